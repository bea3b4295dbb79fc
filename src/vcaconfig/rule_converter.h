// Script converters: C_VCAConfigConverter is their interface, and
// C_VCAConfigConverter_tarsel2_to_ruleengine3 turns the rule tags of a
// family-2 configuration's part 1 (fields, filter ranges, loitering, idle and
// removed events, combinators, the camera tag 0) into a rule-engine script in
// part 2's tag 17.
//
// The converter is made for one conversion: readRules on part 1, then
// writeScript on part 2, then delete. It holds everything it reads: a record
// arena of 8096 bytes counted in 8-byte units, where each rule tag takes the
// room and units of the table in rule_converter.cpp whatever the size of the
// typed reader's record; up to 256 entries (one per record but the camera);
// and 16 rules, one per event id 0..15, each with nine attribute slots.
// Messages go to the library log.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payload_records.h"

class C_VCAConfigConverter {
 public:
  /* slot 0 */ virtual ~C_VCAConfigConverter() = default;
  // Reads the rules of `size` bytes of a part.
  /* slot 1 */ [[nodiscard]] virtual bool readRules(const uint8_t* /*part*/, uint32_t /*size*/) { return false; }
  // Writes the script into a part whose room is *size; *size becomes the
  // stream's length.
  /* slot 2 */ [[nodiscard]] virtual bool writeScript(uint8_t* /*part*/, uint32_t* /*size*/) { return false; }

 protected:
  C_VCAConfigConverter() = default;
  C_VCAConfigConverter(const C_VCAConfigConverter&) = default;
  C_VCAConfigConverter& operator=(const C_VCAConfigConverter&) = default;
};

namespace rule_script {

// Every attribute record starts with its event id; a field's id becomes its
// number and a loitering record's id its task id while the script is written.
struct AttributeRecord {
  uint16_t eventId = 0;
};

// Attribute slots of a rule.
enum Slot : uint8_t {
  kSlotField,
  kSlotLoitering,
  kSlotSize,
  kSlotAspect,
  kSlotDirection,
  kSlotDirection2,
  kSlotVelocity,
  kSlotIdle,
  kSlotRemoved,
  kSlotCount
};

// One record read from part 1; kind is the tag id it came from.
struct Entry {
  AttributeRecord* record = nullptr;
  uint16_t kind = 0;
};

struct Rule {
  uint8_t present = 0;  // event id + 1, 0 when absent
  AttributeRecord* slots[kSlotCount] = {};
};

inline constexpr uint32_t kArenaBytes = 8096;
inline constexpr uint32_t kUnitBytes = 8;
inline constexpr uint32_t kTextBytes = 8096;
inline constexpr uint32_t kMaxEntries = 256;
inline constexpr uint32_t kRules = 16;
inline constexpr uint32_t kCombinatorIds = 16;  // ids a combinator record holds
static_assert(kArenaBytes % kUnitBytes == 0);

// Version of the part-2 stream that writeScript writes.
inline constexpr uint32_t kScriptPartVersion = 0x08000001;

}  // namespace rule_script

class C_VCAConfigConverter_tarsel2_to_ruleengine3 final : public C_VCAConfigConverter {
 public:
  C_VCAConfigConverter_tarsel2_to_ruleengine3() = default;
  ~C_VCAConfigConverter_tarsel2_to_ruleengine3() override = default;
  C_VCAConfigConverter_tarsel2_to_ruleengine3(const C_VCAConfigConverter_tarsel2_to_ruleengine3&) = delete;
  C_VCAConfigConverter_tarsel2_to_ruleengine3& operator=(const C_VCAConfigConverter_tarsel2_to_ruleengine3&) =
      delete;

  // A new converter on the heap (about 22 KB, every member zero); null when
  // no memory is left. Delete it through either class.
  [[nodiscard]] static C_VCAConfigConverter_tarsel2_to_ruleengine3* create();

  // Starts from an empty arena, reads every rule tag of the stream in `part`
  // and builds the rule table. A tag that does not read, or finds the arena
  // or the entry table full, is logged and left out. True (a null part reads
  // as a part without tags).
  bool readRules(const uint8_t* part, uint32_t size) override;

  // Generates the script of the rules read and writes a new stream into
  // `part` (room min(*size, 2028)): version 0x08000001, tag 0 from the camera
  // record when there is one, tag 17 with the script in plain form (none for
  // an empty script), the end tag; the rest of the room is zeroed and *size
  // becomes the stream's length. Rules without a field are logged and left
  // out. False, with the part and *size unchanged, when a script block did
  // not fit the 8096-byte text area, the script and its zero exceed 2000
  // bytes or do not fit the part (both logged with the script), the camera
  // tag cannot be written, or the "C" numeric locale cannot be had.
  bool writeScript(uint8_t* part, uint32_t* size) override;

  // The camera record of the last tag 0 read; null when there was none.
  [[nodiscard]] const VCACameraParameters* camera() const { return camera_; }
  // The script text of the last writeScript (its zero included in the
  // stored form, not in the length).
  [[nodiscard]] const char* script() const { return text_; }
  [[nodiscard]] uint32_t scriptLength() const { return textLength_; }
  [[nodiscard]] uint32_t entryCount() const { return entryCount_; }
  [[nodiscard]] uint32_t arenaUnits() const { return arenaUnits_; }
  [[nodiscard]] const rule_script::Entry& entry(uint32_t index) const { return entries_[index]; }
  [[nodiscard]] const rule_script::Rule& rule(uint32_t eventId) const { return rules_[eventId]; }

 private:
  class Filing;

  void readRule(C_VCAConfigDecoder& decoder);
  void assembleRules();
  // Entry index of the first record with `id`, or -1.
  [[nodiscard]] int findEntry(uint16_t id) const;

  // Text generation into text_; a piece that does not fit sets nothing.
  [[gnu::format(printf, 2, 3)]] bool appendFormatted(const char* format, ...);
  [[nodiscard]] bool appendCondition(bool* first, bool ok);
  void writeFields();
  void writeTasks();
  [[nodiscard]] bool writeTask(const rule_script::Rule& rule, int taskId);
  [[nodiscard]] bool writeParameterComments(const rule_script::Rule& rule);
  [[nodiscard]] bool writeConditions(const rule_script::Rule& rule);
  void rollBack(uint32_t length);

  alignas(8) unsigned char arena_[rule_script::kArenaBytes] = {};
  uint32_t arenaUnits_ = 0;
  char text_[rule_script::kTextBytes] = {};
  uint32_t textLength_ = 0;
  bool textOverflowed_ = false;
  const VCACameraParameters* camera_ = nullptr;
  rule_script::Entry entries_[rule_script::kMaxEntries];
  uint32_t entryCount_ = 0;
  // Event id -> first entry with it, sorted by id, for the combinators.
  uint16_t indexIds_[rule_script::kMaxEntries] = {};
  uint16_t indexEntries_[rule_script::kMaxEntries] = {};
  uint32_t indexCount_ = 0;
  rule_script::Rule rules_[rule_script::kRules];

  friend bool writeCameraTag(const C_VCAConfigConverter_tarsel2_to_ruleengine3* converter,
                             C_VCAConfigEncoder* encoder);
};

// Writes the converter's camera record as tag 0 through the encoder; true
// without a camera record. False for null arguments, or when the tag cannot
// be written (no room, a zero scale).
[[nodiscard]] bool writeCameraTag(const C_VCAConfigConverter_tarsel2_to_ruleengine3* converter,
                                  C_VCAConfigEncoder* encoder);
