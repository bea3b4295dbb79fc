// SGBuilderProxy: one fixed builder interface (the newest, SG::Builder4) over
// whatever builder version the host offers. Operations the host knows are
// forwarded unchanged; newer composite operations are built from older
// primitives; decorative newer operations return their input.
//
// The proxy has no lock and no state that changes after connect; it runs on
// the host thread under the plug-in lock.
#pragma once
#include <cstdint>

#include "zelmov/scene_graph.h"

class SGBuilderProxy final : public SG::Builder4 {
 public:
  // Points of the shape-outline buffer.
  static constexpr int kOutlineCapacity = 1024;

  SGBuilderProxy() = default;
  // Hands the newest builder obtained back to the factory, once.
  ~SGBuilderProxy() override;
  SGBuilderProxy(const SGBuilderProxy&) = delete;
  SGBuilderProxy& operator=(const SGBuilderProxy&) = delete;

  // Asks the factory for SG::Builder4, 6, 5, 3, 2, 1 in this order and takes
  // the first whose object is of that class and reports that id. Objects
  // refused on the way are handed back to the factory. False (holding
  // nothing) for a null factory or when no version answers.
  [[nodiscard]] bool connect(SG::Factory* factory);

  [[nodiscard]] bool connected() const { return builder1_ != nullptr; }
  // The newest version the host answered for, 0 when not connected.
  [[nodiscard]] uint32_t hostVersion() const;

  // --- SG::Interface ---
  uint32_t interfaceId() override { return 0; }

  // --- SG::Builder1, forwarded ---
  void setScene(float width, float height, const SG::SceneRef& root) override;
  void beginGroup() override;
  void addNode(const SG::SceneRef& node) override;
  SG::SceneRef endGroup() override;
  SG::SceneRef translate(SG::Point offset, const SG::SceneRef& node) override;
  SG::SceneRef disc(const SG::SceneRef& base, float radius, const SG::SceneRef& style) override;
  SG::SceneRef rotate(float degrees, const SG::SceneRef& node) override;
  SG::SceneRef scale(SG::Point factors, const SG::SceneRef& node) override;
  SG::SceneRef fillColour(uint32_t argb, const SG::SceneRef& base) override;
  SG::SceneRef strokeColour(uint32_t argb, const SG::SceneRef& base) override;
  SG::SceneRef strokeWidth(float width, const SG::SceneRef& base) override;
  SG::SceneRef opacity(float alpha, const SG::SceneRef& base) override;
  SG::SceneRef fontSize(float size, const SG::SceneRef& base) override;
  SG::SceneRef fontFace(const char16_t* family, uint32_t style, const SG::SceneRef& base) override;
  SG::SceneRef dashPattern(float offset, const float* pattern, int32_t count, const SG::SceneRef& base) override;
  void pushStyle(const SG::SceneRef& style) override;
  void popStyle() override;
  SG::SceneRef line(SG::Point from, SG::Point to, const SG::SceneRef& style) override;
  SG::SceneRef ellipseArc(SG::Point centre, SG::Point radii, float start, float sweep, float rotation,
                          const SG::SceneRef& style) override;
  SG::SceneRef pie(SG::Point centre, SG::Point radii, float start, float sweep, float rotation,
                   const SG::SceneRef& style) override;
  // Fewer than three points or two equal consecutive points: an empty group.
  SG::SceneRef polygon(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) override;
  // Fewer than two points or two equal consecutive points: an empty group.
  SG::SceneRef polyline(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) override;
  SG::SceneRef text(const char16_t* text, const SG::SceneRef& style) override;
  SG::SceneRef rectangle(SG::Rect box, const SG::SceneRef& style) override;
  SG::SceneRef image(const uint32_t* argb, int32_t width, int32_t height, const SG::SceneRef& style) override;
  SG::SceneRef clip(SG::Rect box, const SG::SceneRef& node) override;
  void flush() override;
  SG::SceneRef label(const char16_t* text, SG::Point position, float size, uint32_t argb, uint8_t alignment,
                     const SG::SceneRef& style) override;
  SG::SceneRef visibleDuring(Time64 from, Time64 to, const SG::SceneRef& node) override;

  // --- newer versions: forwarded when the host has them, else built ---
  SG::SceneRef discAt(float radius, SG::Point centre, const SG::SceneRef& style) override;
  // Built without SG::Builder2: a group of the non-degenerate triangles of the
  // strip; fewer than three points give an empty group.
  SG::SceneRef triangleStrip(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) override;
  SG::SceneRef decorateStyle(const SG::StyleDecoration* first, const SG::StyleDecoration* last,
                             const SG::SceneRef& base) override;
  SG::SceneRef repeat(SG::Point origin, SG::Point step, int32_t columns, int32_t rows,
                      const SG::SceneRef& node) override;
  SG::SceneRef transform(float m11, const SG::SceneRef& node, float m12, float m21, float m22, float dx,
                         float dy) override;
  void setViewSize(float width, float height) override;
  SG::SceneRef blur(float radius, const SG::SceneRef& node) override;
  SG::SceneRef shadow(uint32_t argb, const SG::SceneRef& node) override;
  SG::SceneRef glow(uint32_t argb, float width, const SG::SceneRef& node) override;
  SG::SceneRef highlight(uint32_t argb, const SG::SceneRef& node) override;
  SG::SceneRef layer(int32_t depth, const SG::SceneRef& node) override;
  SG::SceneRef timedStyles(Time64 base, const int64_t* firstDuration, const int64_t* lastDuration,
                           const SG::SceneRef* firstStyle, const SG::SceneRef* lastStyle,
                           const SG::SceneRef& node) override;
  void commit() override;
  // Built: fewer than three points give an empty group.
  SG::SceneRef statePolyline(uint32_t id, const SG::Point* first, const SG::Point* last, uint8_t state) override;
  SG::SceneRef stateLine(uint32_t id, SG::Point a, SG::Point b, int32_t side, uint8_t state) override;
  // Built: the bracket modes need four box corners; with fewer the group
  // stays empty.
  SG::SceneRef objectMarker(uint32_t id, const SG::Point* first, const SG::Point* last, uint8_t kind, uint8_t bracket,
                            uint8_t value, const SG::Point* first2, const SG::Point* last2, uint32_t flags) override;
  SG::SceneRef arrowMarker(uint32_t id, float angle, uint8_t yellow, uint8_t size) override;
  // Built: the first kOutlineCapacity records are used.
  SG::SceneRef shapeOutline(const SG::ShapePoint* first, const SG::ShapePoint* last, uint8_t alarm) override;
  SG::SceneRef tag(uint32_t id, const SG::SceneRef& node) override;

 private:
  SG::SceneRef emptyGroup();
  SG::SceneRef whiteLineStyle();
  SG::SceneRef dashedStyle(uint32_t argb);
  SG::Interface* newest() const;
  template <typename B>
  bool accept(SG::Interface* answer, uint32_t id);

  SG::Factory* factory_ = nullptr;
  SG::Builder1* builder1_ = nullptr;
  SG::Builder2* builder2_ = nullptr;
  SG::Builder3* builder3_ = nullptr;
  SG::Builder5* builder5_ = nullptr;
  SG::Builder6* builder6_ = nullptr;
  SG::Builder4* builder4_ = nullptr;
};
