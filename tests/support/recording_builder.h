// A recording scene-graph host for tests: a factory that answers a chosen set
// of interface ids (with builders of a chosen version, builders that report a
// wrong id, or objects that are no builder), builders that record every call
// and build a tree of counted objects, a live-object count that shows leaked
// references, and a text dump of the built tree.
//
// It uses only the host interface (include/zelmov), so host-side tests can
// use it as well.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zelmov/scene_graph.h"

namespace sgtest {

// Objects made by any recording builder and not yet released to zero.
[[nodiscard]] int liveObjects();

class Recording;

// One node or style. Groups and wrappers hold references to their children.
class RecordedObject final : public SG::SceneObject {
 public:
  RecordedObject(std::string text, bool isStyle, std::map<std::string, std::string> attributes);
  ~RecordedObject();
  void addRef() override { ++refs; }
  void release() override;

  // The node's whole description, arguments included, fixed when it is made. For a style the dump
  // prints the attributes instead.
  std::string text;
  bool isStyle;
  std::map<std::string, std::string> attributes;  // styles only
  std::vector<SG::SceneRef> children;
  // Starts at 1 for the creator's own reference, which Recording hands to SceneRef::adopt; a
  // further addRef there would keep the object alive for good.
  int refs = 1;
};

// State shared by the builders of one factory.
class Recording {
 public:
  ~Recording();

  // Names of the builder operations called, in order.
  std::vector<std::string> calls;
  // Misuse seen (addNode outside a group, endGroup or popStyle unmatched).
  std::vector<std::string> errors;
  // The root of the latest setScene. This reference keeps the tree alive, so its objects count in
  // liveObjects until clearScene, the next setScene or the recording's end.
  SG::SceneRef scene;
  float sceneWidth = 0;
  float sceneHeight = 0;
  // Counts setScene calls; clearScene does not set it back.
  int scenes = 0;
  float viewWidth = 0;
  float viewHeight = 0;

  // The tree under `node`, one object a line, children indented by two.
  [[nodiscard]] static std::string dump(const SG::SceneRef& node);
  // The cast is unchecked: the reference must be null or come from a recording builder. Null stays
  // null.
  [[nodiscard]] static RecordedObject* object(const SG::SceneRef& ref) {
    return static_cast<RecordedObject*>(ref.get());
  }
  // How often `name` was called.
  [[nodiscard]] int count(const std::string& name) const;
  // Not 0 after a finished drawing means a beginGroup without its endGroup; that case is not
  // entered in `errors`.
  [[nodiscard]] size_t openGroups() const { return groups_.size(); }
  [[nodiscard]] size_t pushedStyles() const { return styles_.size(); }
  // Drops the root only. The scene's size, the counters, the call list and any open groups or
  // pushed styles stay.
  void clearScene() { scene.reset(); }

  // --- used by the builders ---
  void call(const char* name) { calls.emplace_back(name); }
  SG::SceneRef node(std::string text, std::vector<SG::SceneRef> children = {});
  SG::SceneRef styled(const SG::SceneRef& base, const std::string& key, const std::string& value);
  // A primitive drawn in `style`, or in the pushed style when it is null.
  SG::SceneRef primitive(const std::string& text, const SG::SceneRef& style);
  void beginGroup();
  void addNode(const SG::SceneRef& node);
  SG::SceneRef endGroup();
  void pushStyle(const SG::SceneRef& style);
  void popStyle();

  static std::string points(const SG::Point* first, const SG::Point* last);
  static std::string point(SG::Point p);
  static std::string number(double v);
  static std::string hex(uint32_t v);

 private:
  // A stack with the innermost open group last. Each entry holds a reference, so an unclosed group
  // stays alive with its children.
  std::vector<SG::SceneRef> groups_;
  std::vector<SG::SceneRef> styles_;
};

// A recording builder of the version `Base` that reports `reportedId`.
template <class Base>
class RecordingBuilder final : public Base {
 public:
  // The recording is not owned and must outlive the builder, which writes to it on every call.
  RecordingBuilder(Recording* recording, uint32_t reportedId) : r_(recording), id_(reportedId) {}

  // One set of members serves every Base. None is marked override, because a member that a given
  // Base does not declare is then just an ordinary function. Keep the signatures exactly as in the
  // host interface: one that differs makes a new function instead of overriding.
  uint32_t interfaceId() { return id_; }

  void setScene(float width, float height, const SG::SceneRef& root) {
    r_->call("setScene");
    r_->scene = root;
    r_->sceneWidth = width;
    r_->sceneHeight = height;
    ++r_->scenes;
  }
  void beginGroup() {
    r_->call("beginGroup");
    r_->beginGroup();
  }
  // As in the other operations, the name is logged before the work is done, so count("addNode")
  // includes calls that were refused and entered in `errors`.
  void addNode(const SG::SceneRef& node) {
    r_->call("addNode");
    r_->addNode(node);
  }
  SG::SceneRef endGroup() {
    r_->call("endGroup");
    return r_->endGroup();
  }
  // Wrappers return a new node that holds a reference to the given one; nothing is added to the
  // open group until the caller passes the result to addNode. A null node becomes a child that
  // dumps as null.
  SG::SceneRef translate(SG::Point offset, const SG::SceneRef& node) {
    r_->call("translate");
    return r_->node("translate " + Recording::point(offset), {node});
  }
  // Only whether a base was given shows, as in "disc 5 based {}"; the base itself is not
  // referenced.
  SG::SceneRef disc(const SG::SceneRef& base, float radius, const SG::SceneRef& style) {
    r_->call("disc");
    return r_->primitive("disc " + Recording::number(radius) + (base ? " based" : ""), style);
  }
  SG::SceneRef rotate(float degrees, const SG::SceneRef& node) {
    r_->call("rotate");
    return r_->node("rotate " + Recording::number(degrees), {node});
  }
  SG::SceneRef scale(SG::Point factors, const SG::SceneRef& node) {
    r_->call("scale");
    return r_->node("scale " + Recording::point(factors), {node});
  }
  // Style calls chain through `base`: fillColour(0xFF00FF00) on null gives {fill=ff00ff00}, and
  // strokeWidth(2) on that result gives {fill=ff00ff00 width=2}.
  SG::SceneRef fillColour(uint32_t argb, const SG::SceneRef& base) {
    r_->call("fillColour");
    return r_->styled(base, "fill", Recording::hex(argb));
  }
  SG::SceneRef strokeColour(uint32_t argb, const SG::SceneRef& base) {
    r_->call("strokeColour");
    return r_->styled(base, "stroke", Recording::hex(argb));
  }
  SG::SceneRef strokeWidth(float width, const SG::SceneRef& base) {
    r_->call("strokeWidth");
    return r_->styled(base, "width", Recording::number(width));
  }
  // Replaces the base's opacity and does not multiply: 0.5 on a base of 0.5 is recorded as 0.5.
  SG::SceneRef opacity(float alpha, const SG::SceneRef& base) {
    r_->call("opacity");
    return r_->styled(base, "opacity", Recording::number(alpha));
  }
  SG::SceneRef fontSize(float size, const SG::SceneRef& base) {
    r_->call("fontSize");
    return r_->styled(base, "font", Recording::number(size));
  }
  // Only the style number is recorded, so two face names with the same number give equal dumps.
  SG::SceneRef fontFace(const char16_t*, uint32_t style, const SG::SceneRef& base) {
    r_->call("fontFace");
    return r_->styled(base, "face", std::to_string(style));
  }
  // Offset 0 with the pattern 4, 2 is recorded as "0:4,2". A null pattern or a count of 0 or less
  // leaves just "0:".
  SG::SceneRef dashPattern(float offset, const float* pattern, int32_t count, const SG::SceneRef& base) {
    r_->call("dashPattern");
    std::string text = Recording::number(offset) + ":";
    for (int32_t i = 0; pattern != nullptr && i < count; ++i) text += (i ? "," : "") + Recording::number(pattern[i]);
    return r_->styled(base, "dash", text);
  }
  void pushStyle(const SG::SceneRef& style) {
    r_->call("pushStyle");
    r_->pushStyle(style);
  }
  void popStyle() {
    r_->call("popStyle");
    r_->popStyle();
  }
  SG::SceneRef line(SG::Point from, SG::Point to, const SG::SceneRef& style) {
    r_->call("line");
    return r_->primitive("line " + Recording::point(from) + " " + Recording::point(to), style);
  }
  // Only the centre and the drawing style are recorded; calls that differ in the unnamed arguments
  // dump alike. The same holds for pie.
  SG::SceneRef ellipseArc(SG::Point centre, SG::Point, float, float, float, const SG::SceneRef& style) {
    r_->call("ellipseArc");
    return r_->primitive("ellipseArc " + Recording::point(centre), style);
  }
  SG::SceneRef pie(SG::Point centre, SG::Point, float, float, float, const SG::SceneRef& style) {
    r_->call("pie");
    return r_->primitive("pie " + Recording::point(centre), style);
  }
  // The points are turned into text during the call, so the caller's array need not live longer. A
  // null or empty range records no points.
  SG::SceneRef polygon(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) {
    r_->call("polygon");
    return r_->primitive("polygon " + Recording::points(first, last), style);
  }
  SG::SceneRef polyline(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) {
    r_->call("polyline");
    return r_->primitive("polyline " + Recording::points(first, last), style);
  }
  SG::SceneRef text(const char16_t* text, const SG::SceneRef& style) {
    r_->call("text");
    std::string narrow;
    // Works on UTF-16 code units: those below 0x80 are kept and each other one becomes '?', so a
    // character stored as a surrogate pair gives two.
    for (; text != nullptr && *text != 0; ++text) narrow += static_cast<char>(*text < 0x80 ? *text : '?');
    return r_->primitive("text \"" + narrow + "\"", style);
  }
  // The second pair is the size, not the opposite corner: x 10, y 20, width 30, height 40 gives
  // "rectangle (10,20) (30,40)".
  SG::SceneRef rectangle(SG::Rect box, const SG::SceneRef& style) {
    r_->call("rectangle");
    return r_->primitive("rectangle " + Recording::point({box.x, box.y}) + " " + Recording::point({box.width, box.height}),
                         style);
  }
  // The pixels are never read, so a test cannot tell two images of equal size apart.
  SG::SceneRef image(const uint32_t*, int32_t width, int32_t height, const SG::SceneRef& style) {
    r_->call("image");
    return r_->primitive("image " + std::to_string(width) + "x" + std::to_string(height), style);
  }
  // Records the box's corner but not its width and height.
  SG::SceneRef clip(SG::Rect box, const SG::SceneRef& node) {
    r_->call("clip");
    return r_->node("clip " + Recording::point({box.x, box.y}), {node});
  }
  void flush() { r_->call("flush"); }
  SG::SceneRef label(const char16_t*, SG::Point position, float, uint32_t, uint8_t, const SG::SceneRef& style) {
    r_->call("label");
    return r_->primitive("label " + Recording::point(position), style);
  }
  // Writes the raw time values, for example "visible 100..200"; nothing checks that the start
  // comes before the end.
  SG::SceneRef visibleDuring(Time64 from, Time64 to, const SG::SceneRef& node) {
    r_->call("visibleDuring");
    return r_->node("visible " + std::to_string(from.value) + ".." + std::to_string(to.value), {node});
  }

  // SG::Builder2
  SG::SceneRef discAt(float radius, SG::Point centre, const SG::SceneRef& style) {
    r_->call("discAt");
    return r_->primitive("discAt " + Recording::number(radius) + " " + Recording::point(centre), style);
  }
  SG::SceneRef triangleStrip(const SG::Point* first, const SG::Point* last, const SG::SceneRef& style) {
    r_->call("triangleStrip");
    return r_->primitive("triangleStrip " + Recording::points(first, last), style);
  }
  SG::SceneRef decorateStyle(const SG::StyleDecoration* first, const SG::StyleDecoration* last,
                             const SG::SceneRef& base) {
    r_->call("decorateStyle");
    // Only the number of decorations is kept, 0 for a null or reversed range. Decorating an
    // already decorated style overwrites that number and does not add to it.
    return r_->styled(base, "decorations", std::to_string(first && last > first ? last - first : 0));
  }
  // The node becomes one child however often it is repeated: 3 columns and 2 rows give "repeat
  // 3x2" with a single child. The two points are not recorded.
  SG::SceneRef repeat(SG::Point, SG::Point, int32_t columns, int32_t rows, const SG::SceneRef& node) {
    r_->call("repeat");
    return r_->node("repeat " + std::to_string(columns) + "x" + std::to_string(rows), {node});
  }
  // SG::Builder3
  SG::SceneRef transform(float, const SG::SceneRef& node, float, float, float, float, float) {
    r_->call("transform");
    return r_->node("transform", {node});
  }
  // SG::Builder5
  void setViewSize(float width, float height) {
    r_->call("setViewSize");
    r_->viewWidth = width;
    r_->viewHeight = height;
  }
  // SG::Builder6
  SG::SceneRef blur(float, const SG::SceneRef& node) { return wrap("blur", node); }
  // Like the other effects that go through wrap, it drops its own arguments: the dump shows that a
  // shadow was applied, and to what.
  SG::SceneRef shadow(uint32_t, const SG::SceneRef& node) { return wrap("shadow", node); }
  SG::SceneRef glow(uint32_t, float, const SG::SceneRef& node) { return wrap("glow", node); }
  SG::SceneRef highlight(uint32_t, const SG::SceneRef& node) { return wrap("highlight", node); }
  SG::SceneRef layer(int32_t, const SG::SceneRef& node) { return wrap("layer", node); }
  // SG::Builder4
  SG::SceneRef timedStyles(Time64, const int64_t*, const int64_t*, const SG::SceneRef*, const SG::SceneRef*,
                           const SG::SceneRef& node) {
    // The times and the style arrays are never read and leave no trace in the dump.
    return wrap("timedStyles", node);
  }
  // Only logged; the recorded scene does not change, so tests check it through `calls`.
  void commit() { r_->call("commit"); }
  // Takes no style and is built with node, not primitive, so a pushed style does not show in its
  // text. to_string promotes the byte to int, so the state prints as a number and not as a
  // character.
  SG::SceneRef statePolyline(uint32_t, const SG::Point* first, const SG::Point* last, uint8_t state) {
    r_->call("statePolyline");
    return r_->node("statePolyline " + Recording::points(first, last) + " state " + std::to_string(state));
  }
  SG::SceneRef stateLine(uint32_t, SG::Point a, SG::Point b, int32_t side, uint8_t state) {
    r_->call("stateLine");
    return r_->node("stateLine " + Recording::point(a) + " " + Recording::point(b) + " side " + std::to_string(side) +
                    " state " + std::to_string(state));
  }
  // Of the many arguments only the first point range, the kind and the bracket reach the text.
  SG::SceneRef objectMarker(uint32_t, const SG::Point* first, const SG::Point* last, uint8_t kind, uint8_t bracket,
                            uint8_t, const SG::Point*, const SG::Point*, uint32_t) {
    r_->call("objectMarker");
    return r_->node("objectMarker " + Recording::points(first, last) + " kind " + std::to_string(kind) + " bracket " +
                    std::to_string(bracket));
  }
  SG::SceneRef arrowMarker(uint32_t, float, uint8_t yellow, uint8_t size) {
    r_->call("arrowMarker");
    return r_->node("arrowMarker " + std::to_string(yellow) + " " + std::to_string(size));
  }
  // Records how many points the outline has, not where they are.
  SG::SceneRef shapeOutline(const SG::ShapePoint* first, const SG::ShapePoint* last, uint8_t alarm) {
    r_->call("shapeOutline");
    return r_->node("shapeOutline " + std::to_string(first && last > first ? last - first : 0) + " alarm " +
                    std::to_string(alarm));
  }
  SG::SceneRef tag(uint32_t, const SG::SceneRef& node) { return wrap("tag", node); }

 private:
  // Uses one name both for the call list and for the node's text, so the two cannot drift apart.
  SG::SceneRef wrap(const char* name, const SG::SceneRef& node) {
    r_->call(name);
    return r_->node(name, {node});
  }
  Recording* r_;
  uint32_t id_;
};

// The builder versions a factory can answer with.
enum class Level { k1, k2, k3, k5, k6, k4 };

[[nodiscard]] uint32_t idOf(Level level);

// Set the answers with offer or offerForeign, pass the factory to the code that draws, then read
// `asked`, `returned` and the recording. All its builders write to the same recording, so calls
// made through different versions land in one list.
class RecordingFactory final : public SG::Factory {
 public:
  RecordingFactory() = default;
  ~RecordingFactory() override;

  // Answers `id` with a builder of `level` that reports `reportedId` (0: the
  // level's own id).
  void offer(uint32_t id, Level level, uint32_t reportedId = 0);
  // Answers `id` with an SG::Interface that is no builder but reports `id`.
  void offerForeign(uint32_t id);
  // The object that answers `id`, or null.
  [[nodiscard]] SG::Interface* answer(uint32_t id) const;

  SG::Interface* query(uint32_t id) override;
  // Only notes the pointer. The factory goes on owning the object, so a later query can hand out
  // the same one again.
  void release(SG::Interface* handedOut) override;

  [[nodiscard]] Recording& recording() { return recording_; }
  // How often `object` was handed back.
  [[nodiscard]] int handedBack(const SG::Interface* object) const;

  std::vector<uint32_t> asked;
  // Holds addresses for comparing only: an entry dangles once its id is offered again.
  std::vector<const SG::Interface*> returned;

 private:
  // Declared before the answers, since members are destroyed in reverse order and the builders
  // point to this one.
  Recording recording_;
  std::map<uint32_t, std::unique_ptr<SG::Interface>> answers_;
};

}  // namespace sgtest
