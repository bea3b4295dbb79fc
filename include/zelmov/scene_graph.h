// The host's retained drawing interface: a factory that hands out scene-graph
// builders of several versions, the builders themselves and the counted
// references to the nodes and styles they make. The host implements these
// classes; the plug-in only calls them. Virtual operations are declared in
// slot order and each builder version continues the slots of the one before.
//
// Version order, oldest first, with interface ids:
//   Builder1 0x10005, Builder2 0x20001, Builder3 0x30001, Builder5 0x50001,
//   Builder6 0x60001, Builder4 0x40001 (the newest).
#pragma once
#include <cstdint>
#include <utility>

#include "zelmov/time64.h"

namespace SG {

inline constexpr uint32_t kBuilder1Id = 0x10005;
inline constexpr uint32_t kBuilder2Id = 0x20001;
inline constexpr uint32_t kBuilder3Id = 0x30001;
inline constexpr uint32_t kBuilder5Id = 0x50001;
inline constexpr uint32_t kBuilder6Id = 0x60001;
inline constexpr uint32_t kBuilder4Id = 0x40001;

struct Point {
  float x;
  float y;
};

// A node or style made by a builder: a host object with a reference count.
class SceneObject {
 public:
  /* slot 0 */ virtual void addRef() = 0;
  /* slot 1 */ virtual void release() = 0;

 protected:
  ~SceneObject() = default;
};

// Holds one reference to a SceneObject (or none). Copying adds a reference,
// destroying releases it.
class SceneRef {
 public:
  SceneRef() = default;
  // Takes over one reference the caller already holds.
  static SceneRef adopt(SceneObject* object) {
    SceneRef r;
    r.object_ = object;
    return r;
  }
  // Adds a reference of its own.
  static SceneRef share(SceneObject* object) {
    if (object != nullptr) object->addRef();
    return adopt(object);
  }
  SceneRef(const SceneRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->addRef();
  }
  SceneRef(SceneRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SceneRef& operator=(const SceneRef& other) {
    if (this != &other) {
      SceneRef copy(other);
      std::swap(object_, copy.object_);
    }
    return *this;
  }
  SceneRef& operator=(SceneRef&& other) noexcept {
    if (this != &other) {
      SceneRef old(std::move(*this));
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~SceneRef() { reset(); }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->release();
  }
  [[nodiscard]] SceneObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  SceneObject* object_ = nullptr;
};

// Record of one shape point as the metadata stream carries it: the point
// itself sits at bytes 8 to 15.
struct ShapePoint {
  uint32_t index;
  uint32_t flags;
  Point position;
  uint32_t extra;
};
static_assert(sizeof(ShapePoint) == 20);

// One decoration of a style (hatching and similar).
struct StyleDecoration {
  float width;
  float spacing;
  float angle;
  uint32_t colour;
  uint32_t reserved[3];
};
static_assert(sizeof(StyleDecoration) == 28);

struct Rect {
  float x;
  float y;
  float width;
  float height;
};

class Interface {
 public:
  /* slot 0 */ virtual uint32_t interfaceId() = 0;
  /* slot 1 */ virtual ~Interface() = default;
};

// The first builder. Operations that create something return a new
// reference; a null style means the style pushed last (or the default).
class Builder1 : public Interface {
 public:
  /* slot 2 */ virtual void setScene(float width, float height, const SceneRef& root) = 0;
  /* slot 3 */ virtual void beginGroup() = 0;
  /* slot 4 */ virtual void addNode(const SceneRef& node) = 0;
  /* slot 5 */ virtual SceneRef endGroup() = 0;
  /* slot 6 */ virtual SceneRef translate(Point offset, const SceneRef& node) = 0;
  /* slot 7 */ virtual SceneRef disc(const SceneRef& base, float radius, const SceneRef& style) = 0;
  /* slot 8 */ virtual SceneRef rotate(float degrees, const SceneRef& node) = 0;
  /* slot 9 */ virtual SceneRef scale(Point factors, const SceneRef& node) = 0;
  /* slot 10 */ virtual SceneRef fillColour(uint32_t argb, const SceneRef& base) = 0;
  /* slot 11 */ virtual SceneRef strokeColour(uint32_t argb, const SceneRef& base) = 0;
  /* slot 12 */ virtual SceneRef strokeWidth(float width, const SceneRef& base) = 0;
  /* slot 13 */ virtual SceneRef opacity(float alpha, const SceneRef& base) = 0;
  /* slot 14 */ virtual SceneRef fontSize(float size, const SceneRef& base) = 0;
  /* slot 15 */ virtual SceneRef fontFace(const char16_t* family, uint32_t style, const SceneRef& base) = 0;
  /* slot 16 */ virtual SceneRef dashPattern(float offset, const float* pattern, int32_t count,
                                             const SceneRef& base) = 0;
  /* slot 17 */ virtual void pushStyle(const SceneRef& style) = 0;
  /* slot 18 */ virtual void popStyle() = 0;
  /* slot 19 */ virtual SceneRef line(Point from, Point to, const SceneRef& style) = 0;
  /* slot 20 */ virtual SceneRef ellipseArc(Point centre, Point radii, float start, float sweep, float rotation,
                                            const SceneRef& style) = 0;
  /* slot 21 */ virtual SceneRef pie(Point centre, Point radii, float start, float sweep, float rotation,
                                     const SceneRef& style) = 0;
  /* slot 22 */ virtual SceneRef polygon(const Point* first, const Point* last, const SceneRef& style) = 0;
  /* slot 23 */ virtual SceneRef polyline(const Point* first, const Point* last, const SceneRef& style) = 0;
  /* slot 24 */ virtual SceneRef text(const char16_t* text, const SceneRef& style) = 0;
  /* slot 25 */ virtual SceneRef rectangle(Rect box, const SceneRef& style) = 0;
  /* slot 26 */ virtual SceneRef image(const uint32_t* argb, int32_t width, int32_t height, const SceneRef& style) = 0;
  /* slot 27 */ virtual SceneRef clip(Rect box, const SceneRef& node) = 0;
  /* slot 28 */ virtual void flush() = 0;
  /* slot 29 */ virtual SceneRef label(const char16_t* text, Point position, float size, uint32_t argb,
                                       uint8_t alignment, const SceneRef& style) = 0;
  /* slot 30 */ virtual SceneRef visibleDuring(Time64 from, Time64 to, const SceneRef& node) = 0;
};

class Builder2 : public Builder1 {
 public:
  /* slot 31 */ virtual SceneRef discAt(float radius, Point centre, const SceneRef& style) = 0;
  /* slot 32 */ virtual SceneRef triangleStrip(const Point* first, const Point* last, const SceneRef& style) = 0;
  /* slot 33 */ virtual SceneRef decorateStyle(const StyleDecoration* first, const StyleDecoration* last,
                                               const SceneRef& base) = 0;
  /* slot 34 */ virtual SceneRef repeat(Point origin, Point step, int32_t columns, int32_t rows,
                                        const SceneRef& node) = 0;
};

class Builder3 : public Builder2 {
 public:
  /* slot 35 */ virtual SceneRef transform(float m11, const SceneRef& node, float m12, float m21, float m22, float dx,
                                           float dy) = 0;
};

class Builder5 : public Builder3 {
 public:
  /* slot 36 */ virtual void setViewSize(float width, float height) = 0;
};

class Builder6 : public Builder5 {
 public:
  /* slot 37 */ virtual SceneRef blur(float radius, const SceneRef& node) = 0;
  /* slot 38 */ virtual SceneRef shadow(uint32_t argb, const SceneRef& node) = 0;
  /* slot 39 */ virtual SceneRef glow(uint32_t argb, float width, const SceneRef& node) = 0;
  /* slot 40 */ virtual SceneRef highlight(uint32_t argb, const SceneRef& node) = 0;
  /* slot 41 */ virtual SceneRef layer(int32_t depth, const SceneRef& node) = 0;
};

// The newest builder: composite markers of the analytics display.
class Builder4 : public Builder6 {
 public:
  /* slot 42 */ virtual SceneRef timedStyles(Time64 base, const int64_t* firstDuration, const int64_t* lastDuration,
                                             const SceneRef* firstStyle, const SceneRef* lastStyle,
                                             const SceneRef& node) = 0;
  /* slot 43 */ virtual void commit() = 0;
  /* slot 44 */ virtual SceneRef statePolyline(uint32_t id, const Point* first, const Point* last, uint8_t state) = 0;
  /* slot 45 */ virtual SceneRef stateLine(uint32_t id, Point a, Point b, int32_t side, uint8_t state) = 0;
  /* slot 46 */ virtual SceneRef objectMarker(uint32_t id, const Point* first, const Point* last, uint8_t kind,
                                              uint8_t bracket, uint8_t value, const Point* first2,
                                              const Point* last2, uint32_t flags) = 0;
  /* slot 47 */ virtual SceneRef arrowMarker(uint32_t id, float angle, uint8_t yellow, uint8_t size) = 0;
  /* slot 48 */ virtual SceneRef shapeOutline(const ShapePoint* first, const ShapePoint* last, uint8_t alarm) = 0;
  /* slot 49 */ virtual SceneRef tag(uint32_t id, const SceneRef& node) = 0;
};

// The host's factory of builders (not an Interface itself).
class Factory {
 public:
  /* slot 0 */ virtual ~Factory() = default;
  // Takes back an interface the factory handed out.
  /* slot 1 */ virtual void release(Interface* handedOut) = 0;
  // The interface for the id, or null when the host does not offer it.
  /* slot 2 */ virtual Interface* query(uint32_t id) = 0;
};

}  // namespace SG
