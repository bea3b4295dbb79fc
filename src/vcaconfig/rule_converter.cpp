// C_VCAConfigConverter_tarsel2_to_ruleengine3: rule tags into a rule-engine
// script. Reading fills the arena and the entry table; assembling files each
// record into the rule of its event id, combinators pulling their listed
// events into the same rule; writing numbers the fields, then writes one task
// block per rule.
#include "vcaconfig/rule_converter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/numeric_locale.h"
#include "foundation/rule_log.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/script_tag.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

using namespace rule_script;
namespace texts = vcaconfig_texts;
namespace script = vcaconfig_script;

constexpr uint16_t kTagCamera = 0;
constexpr uint16_t kTagField = 2;
constexpr uint16_t kTagSize = 3;
constexpr uint16_t kTagAspect = 4;
constexpr uint16_t kTagDirection = 5;
constexpr uint16_t kTagVelocity = 6;
constexpr uint16_t kTagLoitering = 10;
constexpr uint16_t kTagIdle = 11;
constexpr uint16_t kTagRemoved = 12;
constexpr uint16_t kTagCombinator = 0x1000;
constexpr uint16_t kTagCombinator2 = 0x1001;
// Event ids above 15 get no rule of their own, but a combinator can still pull records that carry
// them. The value must stay below kRules, because assembleRules uses the id directly as an index
// into rules_.
constexpr uint16_t kMaxRuleEvent = 15;

// Records as the arena holds them.
struct FieldRecord : AttributeRecord {
  uint8_t flags = 0;  // bit 0: entered, bit 1: left; cleared for the other tasks
  uint8_t pointCount = 0;
  uint32_t debounce = 0;  // 90 kHz ticks
  int32_t x[kFieldMaxPoints] = {};
  int32_t y[kFieldMaxPoints] = {};
};
struct LoiteringRecord : AttributeRecord {
  uint16_t radius = 0;
  uint32_t time = 0;  // 90 kHz ticks
};
// Tags 3, 4, 6 (lower, upper) and 5 (i16 centre, i16 spread).
struct RangeRecord : AttributeRecord {
  // For a direction these two hold the raw bits of the signed centre and spread; directionRange
  // casts them back to int16_t before use.
  uint16_t lower = 0;
  uint16_t upper = 0;
};
struct EventRecord : AttributeRecord {};
struct CombinatorRecord : AttributeRecord {
  // At most kCombinatorIds. Elements of ids at or past this count stay zero and do not name event
  // 0.
  uint16_t count = 0;
  uint16_t ids[kCombinatorIds] = {};
};

// Room each tag needs in the arena and the units its record takes. The arena
// counts these, not the size of the typed reader's record, so that a part
// holds as many rules as the stored format allows.
struct TagUnits {
  uint16_t tag;
  // Free space is tested against room, then the arena moves on by units. Each room rounds up to
  // exactly its units, for example 404 bytes to 51 units or 408 bytes. Free space is itself a
  // multiple of 8, so a record that passes the room test also has its whole units.
  uint16_t room;
  uint16_t units;
  // kSlotCount marks the tags that fill no slot: the camera and the two combinators.
  Slot slot;
};
constexpr TagUnits kTagUnits[] = {
    {kTagCamera, 588, 74, kSlotCount},    {kTagField, 404, 51, kSlotField},   {kTagLoitering, 12, 2, kSlotLoitering},
    {kTagSize, 6, 1, kSlotSize},          {kTagAspect, 6, 1, kSlotAspect},    {kTagDirection, 6, 1, kSlotDirection},
    {kTagVelocity, 6, 1, kSlotVelocity},  {kTagIdle, 2, 1, kSlotIdle},        {kTagRemoved, 2, 1, kSlotRemoved},
    {kTagCombinator, 36, 5, kSlotCount},  {kTagCombinator2, 36, 5, kSlotCount},
};
constexpr bool recordsFit() {
  for (const TagUnits& u : kTagUnits) {
    if (u.room > u.units * kUnitBytes) return false;
  }
  return true;
}
static_assert(recordsFit());
// Records are built in place in the arena, so these bounds keep one from running into the next. A
// record type that grows past its units stops the build here.
static_assert(sizeof(VCACameraParameters) <= 74 * kUnitBytes);
static_assert(sizeof(FieldRecord) <= 51 * kUnitBytes);
static_assert(sizeof(LoiteringRecord) <= 2 * kUnitBytes);
static_assert(sizeof(RangeRecord) <= kUnitBytes && sizeof(EventRecord) <= kUnitBytes);
static_assert(sizeof(CombinatorRecord) <= 5 * kUnitBytes);
// The arena is aligned to 8 and records start on unit boundaries, so a type with a stricter
// alignment could not be placed there.
static_assert(alignof(VCACameraParameters) <= kUnitBytes && alignof(FieldRecord) <= kUnitBytes);

// Null means a tag that the converter does not handle; readRule then skips it without a log
// message.
const TagUnits* unitsOf(uint16_t tag) {
  for (const TagUnits& u : kTagUnits) {
    if (u.tag == tag) return &u;
  }
  return nullptr;
}

[[nodiscard]] bool isCombinator(uint16_t kind) { return kind == kTagCombinator || kind == kTagCombinator2; }

// Reads the current tag into a record placed at `at`; false when it does not
// read. The typed readers fill full-size records, which are then narrowed.
bool readRecord(C_VCAConfigDecoder& d, uint16_t tag, unsigned char* at, AttributeRecord** record) {
  switch (tag) {
    case kTagCamera: {
      // For the camera *record stays null, and readRule uses the address itself. If the read
      // fails, no units are claimed and the next record is built over this one.
      auto* camera = new (at) VCACameraParameters();
      return d.readCameraParameters(camera);
    }
    case kTagField: {
      VCATag2 read;
      // Read into a local first, so that a tag that fails leaves nothing in the arena.
      if (!d.readTag2(&read)) return false;
      auto* field = new (at) FieldRecord();
      field->eventId = read.fieldId;
      field->flags = read.valueA;
      field->pointCount = read.pointCount;
      field->debounce = read.time;
      for (uint32_t i = 0; i < read.pointCount; ++i) {
        field->x[i] = read.points[i].x;
        field->y[i] = read.points[i].y;
      }
      *record = field;
      return true;
    }
    case kTagLoitering: {
      VCATag10 read;
      if (!d.readTag10(&read)) return false;
      auto* loitering = new (at) LoiteringRecord();
      loitering->eventId = read.first;
      loitering->time = read.time;
      loitering->radius = read.third;
      *record = loitering;
      return true;
    }
    case kTagSize:
    case kTagAspect:
    case kTagDirection:
    case kTagVelocity: {
      VCARange read;
      bool ok = false;
      // Exactly one of these four runs, since the case labels admit no other tag; the four kinds
      // then share the copying below.
      if (tag == kTagSize) ok = d.readTag3(static_cast<VCATag3*>(&read));
      if (tag == kTagAspect) ok = d.readTag4(static_cast<VCATag4*>(&read));
      if (tag == kTagDirection) ok = d.readTag5(static_cast<VCATag5*>(&read));
      if (tag == kTagVelocity) ok = d.readTag6(static_cast<VCATag6*>(&read));
      if (!ok) return false;
      auto* range = new (at) RangeRecord();
      range->eventId = read.first;
      range->lower = read.lower;
      range->upper = read.upper;
      *record = range;
      return true;
    }
    case kTagIdle:
    case kTagRemoved: {
      VCAValue16 read;
      const bool ok = tag == kTagIdle ? d.readTag11(static_cast<VCATag11*>(&read))
                                      : d.readTag12(static_cast<VCATag12*>(&read));
      if (!ok) return false;
      auto* event = new (at) EventRecord();
      event->eventId = read.value;
      *record = event;
      return true;
    }
    case kTagCombinator:
    case kTagCombinator2: {
      // Only the first 16 ids are kept: that is what a combinator record holds.
      VCATag4097 read;
      const bool ok = tag == kTagCombinator ? d.readTag4096(&read) : d.readTag4097(&read);
      if (!ok) return false;
      auto* combinator = new (at) CombinatorRecord();
      combinator->eventId = read.first;
      // The count is clipped along with the ids, which keeps the copy here and the loop in Filing
      // inside the array: a tag that lists 20 events gives count 16, and the last four are
      // dropped.
      combinator->count = static_cast<uint16_t>(std::min<uint32_t>(read.count, kCombinatorIds));
      std::copy_n(read.values, combinator->count, combinator->ids);
      *record = combinator;
      return true;
    }
    default:
      return false;
  }
}

// ------------------------------------------------------------ value texts
// Values are converted in single precision and printed as doubles.
constexpr float kRadiansPerUnit = static_cast<float>(2.0 * 3.14159265358979323846 / 65536.0);
// With 65536 units to a full turn, 16384 units come out at about 90 degrees.
constexpr float kDegreesPerRadian = 57.29578f;

// 250 becomes 2.5.
double hundredths(uint16_t value) { return static_cast<float>(value) / 100.0f; }
// An 8-bit fraction: 384 becomes 1.5.
double aspectRatio(uint16_t value) { return static_cast<float>(value) / 256.0f; }
// 900000 ticks become 10 seconds. Counts above 2^24 can lose their lowest bits in the float.
double seconds(uint32_t ticks) { return static_cast<float>(ticks) / 90000.0f; }

struct Degrees {
  double low;
  double high;
};
// The centre is shifted by half a turn, the spread is not. With lower 0xC000 (-16384) and upper
// 8192 the centre is -90 + 180 = 90 and the spread 45, which gives about 45 to 135. The result is
// not wrapped: a centre of 0 with the same spread gives -45 to 45.
Degrees directionRange(const RangeRecord& r) {
  const float centre =
      static_cast<float>(static_cast<int16_t>(r.lower)) * kRadiansPerUnit * kDegreesPerRadian + 180.0f;
  const float spread = static_cast<float>(static_cast<int16_t>(r.upper)) * kRadiansPerUnit * kDegreesPerRadian;
  return {centre - spread, spread + centre};
}

// An empty slot gives null, which callers use as the test for an absent attribute. The cast is
// unchecked, so Record must be the type that readRecord builds for that slot's tag.
template <typename Record>
const Record* slotOf(const Rule& rule, Slot slot) {
  return static_cast<const Record*>(rule.slots[slot]);
}

}  // namespace

C_VCAConfigConverter_tarsel2_to_ruleengine3* C_VCAConfigConverter_tarsel2_to_ruleengine3::create() {
  return new (std::nothrow) C_VCAConfigConverter_tarsel2_to_ruleengine3();
}

// ---------------------------------------------------------------- reading

bool C_VCAConfigConverter_tarsel2_to_ruleengine3::readRules(const uint8_t* part, uint32_t size) {
  // Resetting the counters is enough to reuse the arena, since the records in it are simply built
  // over. From here until assembleRules has run, slots of an earlier read point to memory that is
  // being refilled.
  camera_ = nullptr;
  entryCount_ = 0;
  arenaUnits_ = 0;
  C_VCAConfigDecoder decoder;
  if (part != nullptr && decoder.open(C_BitReader(part, size))) {
    // The decoder already stands on the first tag once open succeeds, so the tag is read before
    // the step to the next.
    do {
      readRule(decoder);
    } while (decoder.nextTag());
  }
  // Runs even when the part could not be opened, so that rules of an earlier read do not survive.
  assembleRules();
  return true;
}

void C_VCAConfigConverter_tarsel2_to_ruleengine3::readRule(C_VCAConfigDecoder& decoder) {
  const TagUnits* units = unitsOf(decoder.getTagId());
  if (units == nullptr) return;
  const uint32_t room = kArenaBytes - arenaUnits_ * kUnitBytes;
  // The camera takes no entry, so a full entry table does not keep it out.
  const bool entryFull = units->tag != kTagCamera && entryCount_ == kMaxEntries;
  // Checked before anything is built at the arena's end. The arena has 1012 units: 19 fields take
  // 969 and leave 43, or 344 bytes, so a 20th field is refused while a smaller record still fits.
  if (room < units->room || entryFull) {
    if (vcaLogIsOn(0)) vcaLogWrite(texts::kConverterOverflow);
    return;
  }
  unsigned char* const at = arena_ + arenaUnits_ * kUnitBytes;
  AttributeRecord* record = nullptr;
  if (!readRecord(decoder, units->tag, at, &record)) {
    if (vcaLogIsOn(0)) vcaLogWrite(texts::kConverterDecoderError);
    return;
  }
  // Claimed only after a successful read, so a failed tag costs no space.
  arenaUnits_ += units->units;
  if (units->tag == kTagCamera) {
    // A further camera tag takes another 74 units and replaces the pointer; the earlier record
    // stays in the arena unused.
    camera_ = reinterpret_cast<const VCACameraParameters*>(at);
    return;
  }
  // The pointer stays valid because the arena is a member that does not move and the class cannot
  // be copied.
  entries_[entryCount_++] = {record, units->tag};
}

// A binary search, so the index must be complete and sorted, as the first part of assembleRules
// leaves it.
int C_VCAConfigConverter_tarsel2_to_ruleengine3::findEntry(uint16_t id) const {
  const uint16_t* const end = indexIds_ + indexCount_;
  const uint16_t* const found = std::lower_bound(indexIds_, end, id);
  // lower_bound stops at the first id that is not smaller. With ids 1, 4, 9 a search for 5 lands
  // on 9, which this comparison rejects.
  if (found == end || *found != id) return -1;
  return indexEntries_[found - indexIds_];
}

// Files records into one rule. Each combinator is expanded at most once per
// filing, so that combinators that list themselves or each other end.
class C_VCAConfigConverter_tarsel2_to_ruleengine3::Filing {
 public:
  Filing(const C_VCAConfigConverter_tarsel2_to_ruleengine3& converter, Rule& rule)
      : converter_(converter), rule_(rule) {}

  // Calls itself through pull for combinators and stores any other record in a slot. Because a
  // combinator expands once, the depth is bounded by the number of combinator entries.
  void file(int index) {
    const Entry& entry = converter_.entries_[index];
    if (isCombinator(entry.kind)) {
      // If combinator 3 lists 4 and 4 lists 3, filing 3 expands 4, which pulls 3 again, and that
      // second visit ends here.
      if (expanded_[index]) return;
      expanded_[index] = true;
      const auto* combinator = static_cast<const CombinatorRecord*>(entry.record);
      // The listed order matters: where two pulled records want the same slot, the earlier one
      // gets it.
      for (uint32_t i = 0; i < combinator->count; ++i) pull(combinator->ids[i]);
      return;
    }
    // The look-up cannot give null, as entries are made only for tags in the table. The slot is a
    // real one too, because combinators returned above and the camera has no entry.
    const Slot slot = unitsOf(entry.kind)->slot;
    if (rule_.slots[slot] == nullptr) {
      rule_.slots[slot] = entry.record;
    } else if (slot == kSlotDirection && rule_.slots[kSlotDirection2] == nullptr) {
      // Directions are the one attribute with two places; writeConditions joins both into one
      // condition. A third is logged and left out.
      rule_.slots[kSlotDirection2] = entry.record;
    } else if (vcaLogIsOn(0)) {
      vcaLogWrite(texts::kAttributeUsedTwice);
    }
  }

  // Goes through the index, so of several records with this id the first one read is used. An
  // unknown id is logged and the remaining ids are still pulled.
  void pull(uint16_t id) {
    const int index = converter_.findEntry(id);
    if (index < 0) {
      if (vcaLogIsOn(0)) vcaLogWrite(texts::kEventIdNotFound);
      return;
    }
    file(index);
  }

 private:
  const C_VCAConfigConverter_tarsel2_to_ruleengine3& converter_;
  Rule& rule_;
  // Belongs to one Filing, so a combinator that was expanded for one rule can be expanded again
  // for another.
  bool expanded_[kMaxEntries] = {};
};

void C_VCAConfigConverter_tarsel2_to_ruleengine3::assembleRules() {
  // The index of first entries by event id, sorted for the look-ups.
  indexCount_ = 0;
  for (uint32_t i = 0; i < entryCount_; ++i) {
    const uint16_t id = entries_[i].record->eventId;
    bool seen = false;
    // A linear scan, because the index is still in reading order at this point. Keeping only the
    // first entry of an id makes the ids unique for the search.
    for (uint32_t j = 0; j < indexCount_ && !seen; ++j) seen = indexIds_[j] == id;
    if (seen) continue;
    indexIds_[indexCount_] = id;
    indexEntries_[indexCount_] = static_cast<uint16_t>(i);
    ++indexCount_;
  }
  for (uint32_t i = 1; i < indexCount_; ++i) {  // insertion sort: at most 256 ids
    const uint16_t id = indexIds_[i];
    const uint16_t entry = indexEntries_[i];
    uint32_t j = i;
    // Both arrays shift in step, so that an id and its entry index stay at the same position.
    for (; j > 0 && indexIds_[j - 1] > id; --j) {
      indexIds_[j] = indexIds_[j - 1];
      indexEntries_[j] = indexEntries_[j - 1];
    }
    indexIds_[j] = id;
    indexEntries_[j] = entry;
  }

  // Clears the slots and presence marks of an earlier read before any rule is filled.
  for (Rule& rule : rules_) rule = Rule();
  for (uint32_t i = 0; i < entryCount_; ++i) {
    const uint16_t id = entries_[i].record->eventId;
    if (id > kMaxRuleEvent) continue;
    Rule& rule = rules_[id];
    // The offset of one keeps event 0 apart from an absent rule, whose value is 0.
    rule.present = static_cast<uint8_t>(id + 1);
    Filing(*this, rule).file(findEntry(id));
  }
}

// ---------------------------------------------------------------- writing

bool C_VCAConfigConverter_tarsel2_to_ruleengine3::appendFormatted(const char* format, ...) {
  // A piece needs room for its format and 30 more bytes, and must fit whole.
  const uint32_t room = kTextBytes - textLength_;
  if (room < std::strlen(format) + 30) return false;
  va_list args;
  va_start(args, format);
  // The result is the length the whole piece would need without its zero, so a result equal to
  // room already means that it was cut.
  const int n = std::vsnprintf(text_ + textLength_, room, format, args);
  va_end(args);
  if (n < 0 || static_cast<uint32_t>(n) >= room) {
    // A cut piece has left characters behind the old end; putting the zero back there makes the
    // text match textLength_ again.
    text_[textLength_] = 0;
    return false;
  }
  textLength_ += static_cast<uint32_t>(n);
  return true;
}

// The length must not exceed the current textLength_, or the text would take in bytes that no
// piece wrote.
void C_VCAConfigConverter_tarsel2_to_ruleengine3::rollBack(uint32_t length) {
  textLength_ = length;
  text_[length] = 0;
}

// Numbers the fields in reading order, whatever their event ids: fields with ids 7 and 2 become 1
// and 2. The text is all or nothing, as one failed piece removes every field block.
void C_VCAConfigConverter_tarsel2_to_ruleengine3::writeFields() {
  const uint32_t start = textLength_;
  bool ok = true;
  int number = 0;
  for (uint32_t i = 0; i < entryCount_; ++i) {
    if (entries_[i].kind != kTagField) continue;
    auto* field = static_cast<FieldRecord*>(entries_[i].record);
    // Tasks refer to fields by this number from here on.
    field->eventId = static_cast<uint16_t>(++number);
    ok = ok && appendFormatted(script::kFieldOpen, number);
    for (uint32_t p = 0; ok && p < field->pointCount; ++p) {
      ok = appendFormatted(script::kFieldPoint, field->x[p], field->y[p]);
    }
    ok = ok && appendFormatted(script::kFieldDebounce, seconds(field->debounce)) &&
         appendFormatted("%s", script::kFieldClose);
  }
  if (!ok) {
    rollBack(start);
    // Makes writeScript fail later even if the tasks then fit in the freed space.
    textOverflowed_ = true;
  }
}

// Lists the filters that the rule has and skips empty slots. On failure some pieces may remain in
// the text; writeTasks removes them with the rest of the block.
bool C_VCAConfigConverter_tarsel2_to_ruleengine3::writeParameterComments(const Rule& rule) {
  bool ok = true;
  if (const auto* size = slotOf<RangeRecord>(rule, kSlotSize)) {
    ok = ok && appendFormatted(script::kParamSize, hundredths(size->lower), hundredths(size->upper));
  }
  if (const auto* aspect = slotOf<RangeRecord>(rule, kSlotAspect)) {
    ok = ok && appendFormatted(script::kParamAspect, aspectRatio(aspect->lower), aspectRatio(aspect->upper));
  }
  if (const auto* direction = slotOf<RangeRecord>(rule, kSlotDirection)) {
    const Degrees d = directionRange(*direction);
    ok = ok && appendFormatted(script::kParamDirection, d.low, d.high);
  }
  if (const auto* direction = slotOf<RangeRecord>(rule, kSlotDirection2)) {
    const Degrees d = directionRange(*direction);
    ok = ok && appendFormatted(script::kParamDirection2, d.low, d.high);
  }
  if (const auto* velocity = slotOf<RangeRecord>(rule, kSlotVelocity)) {
    ok = ok && appendFormatted(script::kParamVelocity, hundredths(velocity->lower), hundredths(velocity->upper));
  }
  // The last piece may end in a separator with nothing to follow it, so one trailing comma is cut.
  // The length test keeps the index from going below zero.
  if (ok && textLength_ > 0 && text_[textLength_ - 1] == ',') rollBack(textLength_ - 1);
  return ok;
}

// Puts the join in front of every condition but the first.
bool C_VCAConfigConverter_tarsel2_to_ruleengine3::appendCondition(bool* first, bool ok) {
  // Passes an earlier failure on, so that the condition chained behind this call is not written
  // either.
  if (!ok) return false;
  if (*first) {
    *first = false;
    return true;
  }
  return appendFormatted("%s", script::kConditionJoin);
}

bool C_VCAConfigConverter_tarsel2_to_ruleengine3::writeConditions(const Rule& rule) {
  // Not tested for null, because writeTasks skips rules without a field. writeFields and writeTask
  // must have run their updates first, as the ids and flags read here come from them.
  const auto* field = slotOf<FieldRecord>(rule, kSlotField);
  bool first = true;
  bool ok = true;
  // Flags 0 stands for the tasks that only need the object in the field, and bit 0 for entering
  // it. With flags 2, a pure leaving event, no inside condition is written.
  if (field->flags == 0 || (field->flags & 1) != 0) {
    ok = appendCondition(&first, ok) && appendFormatted(script::kInsideField, field->eventId);
  }
  if (const auto* size = slotOf<RangeRecord>(rule, kSlotSize)) {
    ok = appendCondition(&first, ok) &&
         appendFormatted(script::kObjectSize, hundredths(size->lower), hundredths(size->upper));
  }
  if (const auto* aspect = slotOf<RangeRecord>(rule, kSlotAspect)) {
    ok = appendCondition(&first, ok) &&
         appendFormatted(script::kAspectRatio, aspectRatio(aspect->lower), aspectRatio(aspect->upper));
  }
  const auto* direction = slotOf<RangeRecord>(rule, kSlotDirection);
  const auto* direction2 = slotOf<RangeRecord>(rule, kSlotDirection2);
  // The second slot is filled only after the first, so there is no case with the second direction
  // alone.
  if (direction != nullptr && direction2 != nullptr) {
    const Degrees d = directionRange(*direction);
    const Degrees d2 = directionRange(*direction2);
    ok = appendCondition(&first, ok) && appendFormatted(script::kDirections, d.low, d.high, d2.low, d2.high);
  } else if (direction != nullptr) {
    const Degrees d = directionRange(*direction);
    ok = appendCondition(&first, ok) && appendFormatted(script::kDirection, d.low, d.high);
  }
  if (const auto* velocity = slotOf<RangeRecord>(rule, kSlotVelocity)) {
    ok = appendCondition(&first, ok) &&
         appendFormatted(script::kVelocity, hundredths(velocity->lower), hundredths(velocity->upper));
  }
  if (const auto* loitering = slotOf<LoiteringRecord>(rule, kSlotLoitering)) {
    ok = appendCondition(&first, ok) && appendFormatted(script::kIsLoitering, loitering->eventId);
  }
  // Reached without any condition when, for example, a leaving event has no filters; the place
  // must still hold an expression.
  if (ok && first) ok = appendFormatted("%s", script::kConditionTrue);
  return ok;
}

// One task block; the caller rolls back when it returns false.
bool C_VCAConfigConverter_tarsel2_to_ruleengine3::writeTask(const Rule& rule, int taskId) {
  // The rule is const, but its slots point to writable records, and this method changes the flags
  // and the loitering id in them. Loitering is tested first, then idle, removed, entered and left;
  // what remains becomes an in-field task.
  auto* field = static_cast<FieldRecord*>(rule.slots[kSlotField]);
  auto* loitering = static_cast<LoiteringRecord*>(rule.slots[kSlotLoitering]);
  const int f = field->eventId;
  const int i = taskId;
  if (loitering != nullptr) {
    // Set before writeConditions, which prints it. Two rules can share one loitering record
    // through combinators, so each task writes its own id just before use.
    loitering->eventId = static_cast<uint16_t>(taskId);
    // Makes writeConditions include the inside condition.
    field->flags = 0;
    const double radius = hundredths(loitering->radius);
    const double time = seconds(loitering->time);
    return appendFormatted(script::kTaskLoitered, i, i) &&
           appendFormatted(script::kParamsLoitered, f, i, i, radius, time) && writeParameterComments(rule) &&
           appendFormatted("%s", script::kParamsClose) && appendFormatted(script::kLoitering, i, radius, time) &&
           appendFormatted(script::kObjectState, i) && writeConditions(rule) &&
           appendFormatted("%s", script::kObjectStateClose) && appendFormatted("%s", script::kTaskEnd);
  }
  const char* header = nullptr;
  const char* event = nullptr;  // the Event line; null for an ObjectState task
  bool eventNamesField = false;
  if (rule.slots[kSlotIdle] != nullptr) {
    field->flags = 0;
    header = script::kTaskIdled;
    event = script::kEventIdled;
  } else if (rule.slots[kSlotRemoved] != nullptr) {
    field->flags = 0;
    header = script::kTaskRemoved;
    event = script::kEventRemoved;
  } else if ((field->flags & 1) != 0) {
    // Entering wins over leaving: flags 3 gives only the entered task.
    header = script::kTaskEntered;
    event = script::kEventEntered;
    eventNamesField = true;
  } else if ((field->flags & 2) != 0) {
    header = script::kTaskLeft;
    event = script::kEventLeft;
    eventNamesField = true;
  } else {
    // Clears bits other than 0 and 1 as well; flags 4 would otherwise leave out the inside
    // condition.
    field->flags = 0;
    header = script::kTaskInField;
  }
  bool ok = appendFormatted(header, i, i) && appendFormatted(script::kParams, f, i) && writeParameterComments(rule) &&
            appendFormatted("%s", script::kParamsClose);
  if (event == nullptr) {
    ok = ok && appendFormatted(script::kObjectState, i) && writeConditions(rule) &&
         appendFormatted("%s", script::kObjectStateClose);
  } else {
    // The entered and left formats take the field number as a second argument, the others only the
    // task id, so the flag must be set together with the event text.
    ok = ok && (eventNamesField ? appendFormatted(event, i, f) : appendFormatted(event, i)) &&
         writeConditions(rule) && appendFormatted("%s", script::kEventClose);
  }
  return ok && appendFormatted("%s", script::kTaskEnd);
}

void C_VCAConfigConverter_tarsel2_to_ruleengine3::writeTasks() {
  for (uint32_t r = 0; r < kRules; ++r) {
    const Rule& rule = rules_[r];
    if (rule.present == 0) continue;
    // Follows the event id, not the number of tasks written: event 0 is task 1, and a skipped rule
    // leaves a gap.
    const int taskId = static_cast<int>(r) + 1;
    // Unlike a lack of space, this does not fail the conversion.
    if (rule.slots[kSlotField] == nullptr) {
      if (vcaLogIsOn(0)) vcaLogWrite(texts::kImpossibleRule);
      continue;
    }
    const uint32_t start = textLength_;
    // The remaining rules are still tried, so each one that does not fit is logged, although the
    // overflow mark already decides the result.
    if (!writeTask(rule, taskId)) {
      if (vcaLogIsOn(0)) vcaLogPrintf(texts::kNoSpaceForRule, taskId);
      rollBack(start);
      textOverflowed_ = true;
    }
  }
}

bool C_VCAConfigConverter_tarsel2_to_ruleengine3::writeScript(uint8_t* part, uint32_t* size) {
  if (part == nullptr || size == nullptr) return false;
  rollBack(0);
  textOverflowed_ = false;
  {
    // Script numbers take '.' whatever the thread's locale.
    const CNumericScope numeric;
    if (!numeric.active()) return false;
    // Must come before writeTasks, which prints the field numbers assigned here.
    writeFields();
    writeTasks();
  }

  const uint32_t room = std::min<uint32_t>(*size, kVCAPartSize);
  // The stream is built aside, so every failure up to the final copy leaves the caller's part as
  // it was.
  uint8_t work[kVCAPartSize] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(work, room));
  if (!encoder.begin(kScriptPartVersion) || !writeCameraTag(this, &encoder)) return false;
  // The overflow mark is tested as well, because a rollback can leave the text empty; without it
  // such a loss would pass as a configuration without rules. The stored length is one more than
  // textLength_, for the zero.
  if (textLength_ > 0 || textOverflowed_) {
    // The rules are lost unless the whole script is stored: a script that was
    // cut or does not fit fails the conversion before part 1 is touched.
    if (textOverflowed_ || textLength_ + 1 > script_tag::kTextMax ||
        !writeScriptTag(&encoder, text_, static_cast<int>(textLength_) + 1)) {
      if (vcaLogIsOn(0)) {
        vcaLogWrite(texts::kScriptDidNotFit);
        vcaLogPrintf(texts::kScriptEcho, text_);
      }
      return false;
    }
  }
  // The length is taken only after the end tag, so that it counts that tag too.
  if (!encoder.end()) return false;
  const uint32_t length = encoder.getWriter().bytesUsed();
  std::memcpy(part, work, room);  // the stream and zeros to the end of the room
  *size = length;
  return true;
}

bool writeCameraTag(const C_VCAConfigConverter_tarsel2_to_ruleengine3* converter, C_VCAConfigEncoder* encoder) {
  if (converter == nullptr || encoder == nullptr) return false;
  // A missing camera is not an error; the new stream simply has no tag 0.
  if (converter->camera_ == nullptr) return true;
  return encoder->writeTag0(converter->camera_);
}
