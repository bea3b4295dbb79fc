// The recording scene-graph host.
#include "support/recording_builder.h"

#include <cstdio>

namespace sgtest {

namespace {

// Raised by the RecordedObject constructor and lowered by its destructor, so it spans all
// recordings in the process. A plain int: make and release objects on one thread.
int gLive = 0;

class ForeignInterface final : public SG::Interface {
 public:
  explicit ForeignInterface(uint32_t id) : id_(id) {}
  uint32_t interfaceId() override { return id_; }

 private:
  uint32_t id_;
};

// The map iterates in key order, so the text does not depend on the order of setting: width 2,
// then fill ff0000ff gives {fill=ff0000ff width=2}.
std::string styleText(const std::map<std::string, std::string>& attributes) {
  std::string out = "{";
  for (const auto& [key, value] : attributes) out += (out.size() > 1 ? " " : "") + key + "=" + value;
  return out + "}";
}

// Walks depth first, parent before children. A node shared by two parents is printed under both.
void dumpInto(const SG::SceneRef& ref, int depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  const RecordedObject* o = Recording::object(ref);
  if (o == nullptr) {
    out += "null\n";
    return;
  }
  out += o->isStyle ? "style " + styleText(o->attributes) : o->text;
  out += "\n";
  for (const SG::SceneRef& child : o->children) dumpInto(child, depth + 1, out);
}

}  // namespace

int liveObjects() { return gLive; }

RecordedObject::RecordedObject(std::string text, bool isStyle, std::map<std::string, std::string> attributes)
    : text(std::move(text)), isStyle(isStyle), attributes(std::move(attributes)) {
  ++gLive;
}

RecordedObject::~RecordedObject() { --gLive; }

// Deleting a node destroys its children vector, which drops one reference on each child, so the
// last release of a root can free a whole tree.
void RecordedObject::release() {
  if (--refs == 0) delete this;
}

Recording::~Recording() {
  groups_.clear();
  styles_.clear();
  scene.reset();
}

std::string Recording::dump(const SG::SceneRef& node) {
  std::string out;
  dumpInto(node, 0, out);
  return out;
}

int Recording::count(const std::string& name) const {
  int n = 0;
  for (const std::string& c : calls) n += c == name;
  return n;
}

SG::SceneRef Recording::node(std::string text, std::vector<SG::SceneRef> children) {
  auto* o = new RecordedObject(std::move(text), false, {});
  o->children = std::move(children);
  return SG::SceneRef::adopt(o);
}

// Copies the base's attributes into a new object, so the base stays as it was and a key set twice
// keeps the later value. A null base starts from no attributes.
SG::SceneRef Recording::styled(const SG::SceneRef& base, const std::string& key, const std::string& value) {
  std::map<std::string, std::string> attributes;
  if (const RecordedObject* b = object(base)) attributes = b->attributes;
  attributes[key] = value;
  return SG::SceneRef::adopt(new RecordedObject("style", true, std::move(attributes)));
}

// The style's text is written into the node now, and no reference to the style is kept. An
// explicit style replaces the pushed one whole; the two are not merged.
SG::SceneRef Recording::primitive(const std::string& text, const SG::SceneRef& style) {
  const RecordedObject* s = object(style);
  // Looks at the top of the stack alone: a null style pushed over another one gives {}, not the
  // outer style.
  if (s == nullptr && !styles_.empty()) s = object(styles_.back());
  return node(text + " " + styleText(s == nullptr ? std::map<std::string, std::string>{} : s->attributes));
}

void Recording::beginGroup() { groups_.push_back(node("group")); }

void Recording::addNode(const SG::SceneRef& added) {
  if (groups_.empty()) {
    errors.emplace_back("addNode outside a group");
    return;
  }
  object(groups_.back())->children.push_back(added);
}

// The closed group is only returned, not put into the group around it; the caller passes it to
// addNode for that. Unmatched, the call returns a null reference.
SG::SceneRef Recording::endGroup() {
  if (groups_.empty()) {
    errors.emplace_back("endGroup without beginGroup");
    return {};
  }
  SG::SceneRef group = std::move(groups_.back());
  groups_.pop_back();
  return group;
}

void Recording::pushStyle(const SG::SceneRef& style) { styles_.push_back(style); }

void Recording::popStyle() {
  if (styles_.empty()) {
    errors.emplace_back("popStyle without pushStyle");
    return;
  }
  styles_.pop_back();
}

// %g keeps six significant digits and drops trailing zeros: 2.0 gives 2, 1234567 gives
// 1.23457e+06. Values that differ only beyond that look the same in a dump.
std::string Recording::number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Recording::point(SG::Point p) { return "(" + number(p.x) + "," + number(p.y) + ")"; }

std::string Recording::points(const SG::Point* first, const SG::Point* last) {
  std::string out;
  for (const SG::Point* p = first; p != nullptr && p < last; ++p) out += (out.empty() ? "" : " ") + point(*p);
  return out;
}

std::string Recording::hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

uint32_t idOf(Level level) {
  switch (level) {
    case Level::k1: return SG::kBuilder1Id;
    case Level::k2: return SG::kBuilder2Id;
    case Level::k3: return SG::kBuilder3Id;
    case Level::k5: return SG::kBuilder5Id;
    case Level::k6: return SG::kBuilder6Id;
    case Level::k4: return SG::kBuilder4Id;
  }
  return 0;
}

RecordingFactory::~RecordingFactory() {
  // Builders go first: the scene they keep belongs to the recording.
  answers_.clear();
}

// The id and the level are independent, so an id can be answered with a builder of another
// version. Offering an id again destroys its former answer, and pointers to that one dangle.
void RecordingFactory::offer(uint32_t id, Level level, uint32_t reportedId) {
  const uint32_t reported = reportedId != 0 ? reportedId : idOf(level);
  Recording* r = &recording_;
  std::unique_ptr<SG::Interface> builder;
  switch (level) {
    case Level::k1: builder = std::make_unique<RecordingBuilder<SG::Builder1>>(r, reported); break;
    case Level::k2: builder = std::make_unique<RecordingBuilder<SG::Builder2>>(r, reported); break;
    case Level::k3: builder = std::make_unique<RecordingBuilder<SG::Builder3>>(r, reported); break;
    case Level::k5: builder = std::make_unique<RecordingBuilder<SG::Builder5>>(r, reported); break;
    case Level::k6: builder = std::make_unique<RecordingBuilder<SG::Builder6>>(r, reported); break;
    case Level::k4: builder = std::make_unique<RecordingBuilder<SG::Builder4>>(r, reported); break;
  }
  answers_[id] = std::move(builder);
}

void RecordingFactory::offerForeign(uint32_t id) { answers_[id] = std::make_unique<ForeignInterface>(id); }

SG::Interface* RecordingFactory::answer(uint32_t id) const {
  auto it = answers_.find(id);
  return it == answers_.end() ? nullptr : it->second.get();
}

SG::Interface* RecordingFactory::query(uint32_t id) {
  // Noted before the lookup, so ids that get no answer are in the list too.
  asked.push_back(id);
  return answer(id);
}

void RecordingFactory::release(SG::Interface* handedOut) { returned.push_back(handedOut); }

int RecordingFactory::handedBack(const SG::Interface* object) const {
  int n = 0;
  for (const SG::Interface* r : returned) n += r == object;
  return n;
}

}  // namespace sgtest
