// Conversions of the converter classes that do more than restamp. Each works
// on the fixed 2028-byte parts of the split configuration the chameleon
// stands for, with the tag-list edits and rewrites, the rule converter and
// the motion script generation; the checker the graph runs after the step
// fills in and repairs what the new version demands.
//
// A failed step answers false and leaves the parts as far as it got (the
// graph then gives the conversion up and the caller keeps its previous
// configuration). A chameleon without a split configuration converts
// nothing: false.
#include "vcaconfig/version_converters.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/byte_order.h"
#include "vcaconfig/checker_tables.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/motion_script.h"
#include "vcaconfig/packed_records.h"
#include "vcaconfig/rule_converter.h"
#include "vcaconfig/script_tag.h"
#include "vcaconfig/tag_list_editing.h"
#include "vcaconfig/tag_list_rewrites.h"
#include "vcaconfig/tag_list_walk.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "vcaconfig/video_format.h"

namespace {

constexpr uint32_t kPart = kVCAPartSize;

// Part 3's byte that takes what the marking of tag 18 hands back.
constexpr uint32_t kMarkByteOffset = 9;

// Tags that the older analytics generations carried beside tag 18 and that
// the later ones keep elsewhere.
constexpr uint16_t kOldOptionTags[] = {15, 14};
// The rule tags that become the rule-engine script, with the old option tags.
constexpr uint16_t kRuleTags[] = {15, 14, 2, 3, 4, 5, 6, 10, 44, 11, 12, 0x1000, 0x1001};
// The tags of part 1 that a part 2 of generations 3.5 to 4.2 holds copies of.
constexpr uint16_t kSharedTags[] = {0, 23};

// Complete tags appended or used as templates.
constexpr unsigned char kTag9Generation2[] = {0x00, 0x09, 0x00, 0x03, 0xC0, 0x00, 0x14};
constexpr unsigned char kTag9Generation4[] = {0x00, 0x09, 0x00, 0x04, 0xC0, 0x00, 0x14, 0x00};
constexpr unsigned char kTag13[] = {0x00, 0x0D, 0x00, 0x03, 0x00, 0x01, 0x00};
constexpr unsigned char kTag24[] = {0x00, 0x18, 0x00, 0x02, 0x0C, 0x11};
constexpr unsigned char kTag9Template[] = {0x00, 0x00, 0x14, 0x00};
constexpr unsigned char kTag24Template[] = {0x0C, 0x11};

// Part-2 versions that the analytics converters write (the checker after
// the step replaces them by the current part-2 version).
constexpr VCAVersionId kPart2Generation35 = 0x08000001;
constexpr VCAVersionId kPart2Generation4 = 0x08000102;
constexpr VCAVersionId kPart2Generation42 = 0x08000101;
constexpr VCAVersionId kPart2Current = 0x08000110;

// The default tag 9 of generation 5.5 (D0 00 14 00 F0 80).
constexpr uint32_t kTag9Generation55Default = 17;

template <size_t N>
constexpr uint32_t countOf(const uint16_t (&)[N]) {
  return static_cast<uint32_t>(N);
}

[[nodiscard]] C_VCASplitConfig* splitOf(C_VCAConfigChameleon* config) {
  return config != nullptr ? config->split() : nullptr;
}

enum class Part2 { Keep, Clear };

// The split configuration behind `config`, with part 2 cleared when asked
// and `version` stamped into part 1; null, nothing changed, without one.
[[nodiscard]] C_VCASplitConfig* stamped(C_VCAConfigChameleon* config, VCAVersionId version, Part2 part2) {
  C_VCASplitConfig* split = splitOf(config);
  if (split == nullptr) return nullptr;
  if (part2 == Part2::Clear) split->part2().clear();
  tag_list::stampVersion(split->part1().data(), version);
  return split;
}

// The start of the analytics 1.x steps: part 2 cleared, the new version, the
// old option tags gone.
[[nodiscard]] C_VCASplitConfig* startGeneration1(C_VCAConfigChameleon* config, VCAVersionId version) {
  C_VCASplitConfig* split = stamped(config, version, Part2::Clear);
  if (split != nullptr) tag_list::removeTags(split->part1().data(), kPart, kOldOptionTags, countOf(kOldOptionTags));
  return split;
}

[[nodiscard]] bool hasTag(const unsigned char* part, uint16_t id) {
  return tag_list::detail::findTag(part, kPart, id).present;
}

// Builds tag 18 from tag 1 and marks it; part 3 keeps the handed-back byte
// (whatever that byte held before).
[[nodiscard]] bool buildAndMarkTag18(C_VCASplitConfig& split) {
  unsigned char* part1 = split.part1().data();
  uint8_t mark = 0;
  if (!tag_list::buildTag18FromTag1(part1, kPart) || !tag_list::markTag18(part1, kPart, &mark)) return false;
  split.part3().data()[kMarkByteOffset] = mark;
  return true;
}

// Generation 5.5 stores tag 9 with its two optional bytes, and its tables
// take no shorter one: a tag 9 without them (the 4 bytes of generation 4.5)
// would be refused there, dropping the user's options for the default (PAL,
// NTSC) or failing the conversion (HD, Nemor, which have no default). The
// missing bytes are taken from the default tag 9 of generation 5.5; a tag
// that has them keeps its own.
[[nodiscard]] bool extendTag9(unsigned char* part1) {
  const unsigned char* fallback = vca_checker_tables::defaultTag(kTag9Generation55Default);
  if (fallback == nullptr) return false;
  return tag_list::setTagToTemplate(part1, kPart, 9, fallback + 4, byte_order::loadBE16(fallback + 2));
}

// The rules of part 1 as a rule-engine script: a new part 2. False, with
// part 2 as it was, when the converter cannot be made or the script cannot be
// written; part 1 is only read.
[[nodiscard]] bool writeRuleScript(C_VCASplitConfig& split) {
  const std::unique_ptr<C_VCAConfigConverter_tarsel2_to_ruleengine3> converter(
      C_VCAConfigConverter_tarsel2_to_ruleengine3::create());
  if (converter == nullptr) return false;
  uint32_t size = kPart;
  return converter->readRules(split.part1().data(), kPart) && converter->writeScript(split.part2().data(), &size);
}

// The start of the steps to rule scripts: the rules of part 1 as the script
// of a new part 2, then the new version and part 1 without the rule tags.
// The rule tags go only once their script is written: when it cannot be,
// null with part 1 and part 2 as they were.
[[nodiscard]] C_VCASplitConfig* withRuleScript(C_VCAConfigChameleon* config, VCAVersionId version) {
  C_VCASplitConfig* split = splitOf(config);
  if (split == nullptr || !writeRuleScript(*split)) return nullptr;
  unsigned char* part1 = split->part1().data();
  tag_list::stampVersion(part1, version);
  tag_list::removeTags(part1, kPart, kRuleTags, countOf(kRuleTags));
  return split;
}

// A part 2 with a version gets `version` and, in place of its own tags 0 and
// 23, copies of part 1's; the result of the copy. A part 2 of version 0 is
// left alone.
[[nodiscard]] bool shareTagsWithPart2(C_VCASplitConfig& split, VCAVersionId version) {
  unsigned char* part2 = split.part2().data();
  if (split.part2().getVersion() == 0) return true;
  tag_list::stampVersion(part2, version);
  tag_list::removeTags(part2, kPart, kSharedTags, countOf(kSharedTags));
  return tag_list::copyTags(part2, kPart, split.part1().data(), kPart, kSharedTags, countOf(kSharedTags));
}

// ------------------------------------------------------------ old aggregation

// Part 3's packed records from behind its version (packed_records.h): a set
// record 92 (two bytes) or 52 (one byte) asks for the old aggregation time.
[[nodiscard]] bool asksForOldAggregation(const unsigned char* part3) {
  constexpr uint32_t kRecords = vca_version::kStoredSize;
  packed_records::Walk walk(part3 + kRecords, kPart - kRecords);
  packed_records::Record record;
  while (walk.next(record)) {
    const unsigned char* payload = record.payload;
    if (record.id == 92 && record.length == 2 && (payload[0] != 0 || payload[1] != 0)) return true;
    if (record.id == 52 && record.length == 1 && payload[0] != 0) return true;
  }
  return false;
}

// Appends the old-aggregation line to the text of `length` characters in
// `text` (room kTextMax with the zero) unless the text holds the marker; the
// line goes in whole or not at all. Returns the new length.
[[nodiscard]] uint32_t withOldAggregationLine(char* text, uint32_t length) {
  using vcaconfig_script::kOldAggregationLine;
  using vcaconfig_script::kOldAggregationMarker;
  constexpr uint32_t kMaxText = script_tag::kTextMax - 1;
  constexpr uint32_t kLine = sizeof kOldAggregationLine - 1;
  text[length] = 0;
  if (std::strstr(text, kOldAggregationMarker) != nullptr || length > kMaxText - kLine) return length;
  std::memcpy(text + length, kOldAggregationLine, kLine + 1);
  return length + kLine;
}

// The script record with the old-aggregation line. A plain text is cut to
// 1999 characters first; a gzip text is decompressed, given the line and
// compressed again with its kind and value. A gzip text that does not
// decompress, or a record of another encoding, is kept as it is. False only
// when the text with its line does not compress into the record.
[[nodiscard]] bool markOldAggregation(VCAScript* record) {
  char text[script_tag::kTextMax + 1] = {};
  uint32_t n = 0;
  const bool plain = record->encoding == script_tag::kPlain;
  if (plain) {
    n = std::min<uint32_t>(record->length, script_tag::kTextMax);
    std::memcpy(text, record->bytes, n);
  } else if (record->encoding != script_tag::kGzip ||
             !script_tag::gunzip(*record, reinterpret_cast<unsigned char*>(text), script_tag::kTextMax, &n)) {
    return true;
  }
  const auto length = static_cast<uint32_t>(std::min<size_t>(strnlen(text, n), script_tag::kTextMax - 1));
  const uint32_t marked = withOldAggregationLine(text, length);
  if (plain) {
    std::memcpy(record->bytes, text, marked + 1);
    record->length = marked + 1;
    return true;
  }
  if (marked == length) return true;
  return script_tag::makeGzip(record, record->kind, record->value, text, marked + 1);
}

// Part 2 rewritten with the current part-2 version: every tag but 17 in its
// order, then the script (the last readable tag 17, else the default script)
// marked for the old aggregation time. False, part 2 unchanged, when the new
// stream does not fit the part or the script does not compress.
[[nodiscard]] bool rewriteWithOldAggregation(C_VCAContainer& part2) {
  VCAScript script;
  if (!script_tag::makePlain(&script, script_tag::kValueDefault, vcaconfig_script::kDefaultScript,
                             sizeof vcaconfig_script::kDefaultScript)) {
    return false;
  }
  unsigned char scratch[kPart] = {};
  C_VCAConfigEncoder encoder{C_BitWriter(scratch, kPart)};
  if (!encoder.begin(kPart2Current)) return false;
  C_VCAConfigDecoder decoder;
  bool more = decoder.open(C_BitReader(part2.data(), kPart));
  bool readScript = false;
  VCAScript read;
  for (; more; more = decoder.nextTag()) {
    if (decoder.getTagId() == script_tag::kTagId) {
      if (decoder.readScript(&read)) {
        script = read;
        readScript = true;
      }
      continue;
    }
    if (!encoder.putCurrentTag(decoder)) return false;
  }
  if (readScript && !markOldAggregation(&script)) return false;
  if (!encoder.writeTag17(&script) || !encoder.end()) return false;
  std::memcpy(part2.data(), scratch, kPart);
  return true;
}

}  // namespace

// ------------------------------------------------------------ kinds

bool C_VCARegridTag18Converter::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Keep);
  if (split == nullptr || !tag_list::regridTag18(split->part1().data(), kPart)) return false;
  return shareTagsWithPart2(*split, kPart2Generation42);
}

bool C_VCATag0ToTag36Converter::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Keep);
  if (split == nullptr) return false;
  unsigned char* part1 = split->part1().data();
  if (!tag_list::moveTag0ToTag36(part1, kPart) || !tag_list::reencodeTag9(part1, kPart) ||
      !extendTag9(part1)) {
    return false;
  }
  // The checkers give every part 2 a version, so a part 2 without camera
  // parameters is the usual case: nothing to move is no failure.
  unsigned char* part2 = split->part2().data();
  if (split->part2().getVersion() == 0 || !hasTag(part2, 0)) return true;
  return tag_list::moveTag0ToTag36(part2, kPart);
}

bool C_VCAMotion8RegridConverter::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Clear);
  // The grid of the target's video format, with the small cells of the
  // generations before it.
  return split != nullptr &&
         tag_list::regridTags(split->part1().data(), kPart, vca_version::make(0, vca_version::format(target_), 0));
}

bool C_VCAToResolutionIndependentConverter::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = splitOf(config);
  if (split == nullptr) return false;
  C_VCAVideoFormat format;
  format.setFromVersion(source_);
  return convertToResolutionIndependent(split, target_, static_cast<uint16_t>(format.imageWidth),
                                        static_cast<uint16_t>(format.imageHeight));
}

bool C_VCARegionLayoutConverter::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = splitOf(config);
  return split != nullptr && convertRegionTags(split, target_);
}

// ------------------------------------------------------------ analytics

bool tarsel1_1_to_tarsel2_1::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = startGeneration1(config, target_);
  if (split == nullptr) return false;
  unsigned char* part1 = split->part1().data();
  return tag_list::appendTag(part1, kPart, kTag9Generation2) && tag_list::appendTag(part1, kPart, kTag13);
}

bool tarsel1_1_to_tarsel1_2::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = startGeneration1(config, target_);
  return split != nullptr && buildAndMarkTag18(*split);
}

bool tarsel1_2_to_tarsel1_3::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = startGeneration1(config, target_);
  if (split == nullptr) return false;
  unsigned char* part1 = split->part1().data();
  return tag_list::buildTag18FromTag1(part1, kPart) && tag_list::raiseTag18(part1, kPart);
}

bool tarsel1_3_to_tarsel4::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = withRuleScript(config, target_);
  if (split == nullptr) return false;
  unsigned char* part1 = split->part1().data();
  return tag_list::appendTag(part1, kPart, kTag9Generation4) && tag_list::appendTag(part1, kPart, kTag13) &&
         tag_list::appendTag(part1, kPart, kTag24);
}

bool tarsel2_to_tarsel3::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = withRuleScript(config, target_);
  return split != nullptr && buildAndMarkTag18(*split) &&
         tag_list::setTagToTemplate(split->part1().data(), kPart, 9, kTag9Template, sizeof kTag9Template);
}

bool tarsel3_to_tarsel35::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Keep);
  return split != nullptr && shareTagsWithPart2(*split, kPart2Generation35);
}

bool tarsel35_to_tarsel4::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Keep);
  if (split == nullptr) return false;
  unsigned char* part1 = split->part1().data();
  return tag_list::raiseTag18(part1, kPart) &&
         tag_list::setTagToTemplate(part1, kPart, 24, kTag24Template, sizeof kTag24Template) &&
         shareTagsWithPart2(*split, kPart2Generation4);
}

bool tarsel630_to_tarsel760::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Keep);
  if (split == nullptr) return false;
  if (!asksForOldAggregation(split->part3().data())) return true;
  return rewriteWithOldAggregation(split->part2());
}

// ------------------------------------------------------------ motion

bool motion4_to_motion5::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Clear);
  return split != nullptr && buildAndMarkTag18(*split);
}

bool motion5_to_motion6::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = stamped(config, target_, Part2::Clear);
  return split != nullptr && tag_list::raiseTag18(split->part1().data(), kPart);
}

bool motion6_to_motion7::convertConfig(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = splitOf(config);
  if (split == nullptr) return false;
  split->part2().clear();
  // The regrid comes first: without tag 18 the version stays.
  unsigned char* part1 = split->part1().data();
  if (!tag_list::regridTag18(part1, kPart)) return false;
  tag_list::stampVersion(part1, target_);
  return tag_list::raiseTag18(part1, kPart);
}
