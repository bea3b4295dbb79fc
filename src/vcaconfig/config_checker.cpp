// The configuration checker: the scan of both parts against the tag table,
// the fills of required tags, the reconciling of shared tags and the device
// capability step.
#include "vcaconfig/config_checker.h"

#include <cstring>

#include "foundation/bit_stream.h"
#include "foundation/rule_log.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/tag_list_editing.h"
#include "vcaconfig/tag_list_walk.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace texts = vcaconfig_texts;
using tag_list::detail::TagSpan;
using tag_list::detail::TagWalk;

namespace {

constexpr uint32_t kPartSize = C_VCAContainer::kSize;
// Entries each of a part's edit lists holds; more fail the check.
constexpr uint32_t kEditListCapacity = 15;
// Fills tried for one missing required tag before the check fails.
constexpr uint32_t kMaxFills = 3;
// Version stamped on part 2 by every check.
constexpr VCAVersionId kPart2Version = 0x08000110;
// Part 1 keeps tags from this id on whatever the table says.
constexpr uint32_t kFirstFreeTag = 0xFF00;
constexpr uint16_t kTagOptionFlags = 9;
constexpr uint16_t kTagCapabilities = 31;
// Bit of tag 9's flags byte that only a device with capability 1 may keep.
constexpr uint8_t kOptionNeedsCapability1 = 0x20;
constexpr uint32_t kCapabilityStreamSize = 256;

// The tags to remove and to shorten in one part. The counters keep counting
// past the capacity, so an overflow is seen, but only the first entries are
// stored.
struct EditLists {
  uint16_t remove[kEditListCapacity] = {};
  tag_list::TagLength shorten[kEditListCapacity] = {};
  uint32_t removeCount = 0;
  uint32_t shortenCount = 0;

  void addRemoval(uint16_t id) {
    if (removeCount < kEditListCapacity) remove[removeCount] = id;
    ++removeCount;
  }
  void addShortening(uint16_t id, uint16_t length) {
    if (shortenCount < kEditListCapacity) shorten[shortenCount] = {id, length};
    ++shortenCount;
  }
};

enum class Part { kOne, kTwo };

// The first tag `id` of a part's list.
bool findTag(const uint8_t* part, uint16_t id, TagSpan* found) {
  const tag_list::detail::FoundTag first = tag_list::detail::findTag(part, kPartSize, id);
  if (first.present) *found = first.tag;
  return first.present;
}

// The first rule for `tag` among `count` rules; null when there is none.
const VCATagRule* findRuleIn(const VCATagRule* table, uint32_t count, uint32_t tag) {
  for (uint32_t i = 0; table != nullptr && i < count; ++i) {
    if (static_cast<uint32_t>(table[i].tag) == tag) return &table[i];
  }
  return nullptr;
}

bool samePayload(const uint8_t* part1, const TagSpan& tag1, const uint8_t* part2, const TagSpan& tag2) {
  return tag1.length == tag2.length &&
         std::memcmp(part1 + tag1.payloadOffset, part2 + tag2.payloadOffset, tag1.length) == 0;
}

}  // namespace

C_VCAConfigChecker::C_VCAConfigChecker(VCAVersionId version, const VCATagRule* table, uint32_t count,
                                       uint16_t featureWord)
    : featureWord_(featureWord), table_(table), count_(count), version_(version) {
  if (count_ == 0 && table_ != nullptr) {
    while (table_[count_].flags != 0) ++count_;
  }
  setDefaultCapabilities(&capabilities_);
}

const VCATagRule* C_VCAConfigChecker::findRule(uint32_t tag) const { return findRuleIn(table_, count_, tag); }

bool C_VCAConfigChecker::setDeviceCapabilities(uint32_t word) {
  if (findRule(kTagCapabilities) == nullptr) return true;
  for (uint32_t i = 0; i < 10; ++i) {
    if ((word & (1u << (16 + i))) != 0) setCapabilityBit(&capabilities_, i + 1, (word & (1u << i)) != 0);
  }
  return true;
}

namespace {

// Lists the tags of one part that its table does not allow or whose size is
// wrong. Part 1 keeps ids from 0xFF00 on without looking at the table.
void scanPart(const uint8_t* part, Part which, const VCATagRule* table, uint32_t count, EditLists* lists) {
  const int32_t allowed = which == Part::kOne ? vca_tag_rule::kAllowedInPart1 : vca_tag_rule::kAllowedInPart2;
  TagWalk walk(part, kPartSize);
  TagSpan tag;
  while (walk.next(tag)) {
    if (which == Part::kOne && tag.id >= kFirstFreeTag) continue;
    const VCATagRule* rule = findRuleIn(table, count, tag.id);
    if (rule == nullptr || (rule->flags & allowed) == 0) {
      if (vcaLogIsOn(0)) vcaLogPrintf(texts::kUnexpectedTag, static_cast<unsigned>(tag.id));
      lists->addRemoval(tag.id);
    }
    if (rule == nullptr || (rule->flags & vca_tag_rule::kExactSize) == 0) continue;
    // A part cannot hold a payload of 0x10000 bytes or more, so 16 bits
    // compare the whole length.
    const auto length = static_cast<uint16_t>(tag.length);
    if (length == rule->size) continue;
    if (vcaLogIsOn(0)) {
      vcaLogPrintf(texts::kWrongTagSize, static_cast<unsigned>(tag.id), static_cast<int>(rule->size),
                   static_cast<int>(length));
    }
    if (length > rule->size) {
      lists->addShortening(tag.id, static_cast<uint16_t>(rule->size));
    } else {
      lists->addRemoval(tag.id);
    }
  }
}

// Applies a part's lists: false, the part untouched, when either overflowed.
bool applyLists(uint8_t* part, const EditLists& lists) {
  if (lists.removeCount > kEditListCapacity || lists.shortenCount > kEditListCapacity) {
    if (vcaLogIsOn(0)) {
      vcaLogPrintf(texts::kTooManyTags, static_cast<int>(lists.removeCount), static_cast<int>(lists.shortenCount));
    }
    return false;
  }
  tag_list::removeTags(part, kPartSize, lists.remove, lists.removeCount);
  tag_list::shortenTags(part, kPartSize, lists.shorten, lists.shortenCount);
  return true;
}

// Makes part 2's copy of shared tag `id` equal to part 1's, or copies the
// one there is into the other part. A copy that does not fit fails the check
// and leaves the receiving part as it was; in particular part 2 keeps its own
// copy when part 1's cannot take its place.
bool reconcileSharedTag(uint8_t* part1, uint8_t* part2, uint16_t id) {
  TagSpan in1;
  TagSpan in2;
  const bool has1 = findTag(part1, id, &in1);
  const bool has2 = findTag(part2, id, &in2);
  if (!has1 && !has2) return true;
  if (has1 && has2 && samePayload(part1, in1, part2, in2)) return true;

  bool copied = false;
  if (!has2) {
    if (vcaLogIsOn(0)) vcaLogPrintf(texts::kCopiedSharedTag, static_cast<unsigned>(id));
    copied = tag_list::appendTags(part2, kPartSize, part1 + in1.offset, in1.extent);
  } else if (!has1) {
    if (vcaLogIsOn(0)) vcaLogPrintf(texts::kCopiedSharedTag, static_cast<unsigned>(id));
    copied = tag_list::appendTags(part1, kPartSize, part2 + in2.offset, in2.extent);
  } else {
    if (vcaLogIsOn(0)) vcaLogPrintf(texts::kOverwroteSharedTag, static_cast<unsigned>(id));
    // Part 2's copies go only once part 1's is known to fit in their place.
    uint8_t scratch[kPartSize];
    std::memcpy(scratch, part2, kPartSize);
    tag_list::removeTags(scratch, kPartSize, &id, 1);
    copied = tag_list::appendTags(scratch, kPartSize, part1 + in1.offset, in1.extent);
    if (copied) std::memcpy(part2, scratch, kPartSize);
  }
  if (!copied && vcaLogIsOn(0)) vcaLogPrintf(texts::kPatchingFailed, static_cast<unsigned>(id));
  return copied;
}

}  // namespace

bool C_VCAConfigChecker::checkConfig(C_VCAConfigChameleon* config) {
  if (findRule(kTagCapabilities) != nullptr && !checkDeviceCapabilities(config)) {
    if (vcaLogIsOn(0)) vcaLogWrite(texts::kCheckCapabilitiesFailed);
    return false;
  }
  C_VCASplitConfig* split = config != nullptr ? config->split() : nullptr;
  if (split == nullptr) {
    if (vcaLogIsOn(0)) vcaLogWrite(texts::kSplitFailed);
    return false;
  }
  uint8_t* part1 = split->part1().data();
  uint8_t* part2 = split->part2().data();

  EditLists lists1;
  scanPart(part1, Part::kOne, table_, count_, &lists1);
  if (!applyLists(part1, lists1)) return false;

  // Part 2 always leaves with the common part's version; it is checked only
  // when it had a version and holds a tag.
  const bool hadVersion = split->part2().getVersion() != 0;
  tag_list::stampVersion(part2, kPart2Version);
  const bool part2Present = hadVersion && (part2[4] | part2[5] | part2[6] | part2[7]) != 0;
  if (part2Present) {
    EditLists lists2;
    scanPart(part2, Part::kTwo, table_, count_, &lists2);
    if (!applyLists(part2, lists2)) return false;
  }

  for (uint32_t i = 0; i < count_; ++i) {
    const VCATagRule& current = table_[i];
    const auto id = static_cast<uint16_t>(current.tag);
    if ((current.flags & vca_tag_rule::kRequiredPart1) != 0) {
      TagSpan found;
      for (uint32_t fills = 0; !findTag(part1, id, &found); ++fills) {
        if (fills == kMaxFills) {
          if (vcaLogIsOn(0)) vcaLogPrintf(texts::kPatchingFailed, static_cast<unsigned>(id));
          return false;
        }
        if (vcaLogIsOn(0)) vcaLogPrintf(texts::kFilledMissingTag, static_cast<unsigned>(id));
        // Whether it went in is what the next look tells.
        (void)tag_list::appendTag(part1, kPartSize, current.defaultTag);
      }
    }
    if (part2Present && (current.flags & vca_tag_rule::kShared) != 0 && !reconcileSharedTag(part1, part2, id)) {
      return false;
    }
  }
  return true;
}

bool C_VCAConfigChecker::checkDeviceCapabilities(C_VCAConfigChameleon* config) {
  C_VCASplitConfig* split = config != nullptr ? config->split() : nullptr;
  if (split == nullptr) return false;
  uint8_t* part1 = split->part1().data();
  const bool hasCapability1 = capabilityBit(capabilities_, 1);
  const bool hasCapability2 = capabilityBit(capabilities_, 2);

  // The ids to rewrite, each once, in the order they were first listed.
  uint16_t listed[2] = {};
  uint32_t listedCount = 0;
  const auto list = [&](uint16_t id) {
    for (uint32_t i = 0; i < listedCount; ++i) {
      if (listed[i] == id) return;
    }
    listed[listedCount++] = id;
  };

  VCATag31 stored;
  setDefaultCapabilities(&stored);
  bool seenCapabilities = false;
  // Of several tags 9 the last one read counts, as in every rewrite of a tag.
  VCATag9 options;
  TagWalk walk(part1, kPartSize);
  TagSpan tag;
  while (walk.next(tag)) {
    C_BitReader payload(part1 + tag.payloadOffset, tag.length);
    if (tag.id == kTagOptionFlags) {
      VCATag9 read;
      if (!tag_payload::readTag9(payload, &read)) continue;
      options = read;
      if (!hasCapability1 && (read.flags & kOptionNeedsCapability1) != 0) list(kTagOptionFlags);
    } else if (tag.id == kTagCapabilities) {
      seenCapabilities = true;
      // A payload cut short still applies the bytes it holds.
      (void)tag_payload::readTag31(payload, &stored);
      if (std::memcmp(stored.mask, capabilities_.mask, sizeof(stored.mask)) != 0) list(kTagCapabilities);
    }
  }
  tag_list::removeTags(part1, kPartSize, listed, listedCount);
  if (!seenCapabilities && (!hasCapability1 || !hasCapability2)) list(kTagCapabilities);

  for (uint32_t i = 0; i < listedCount; ++i) {
    uint8_t buffer[kCapabilityStreamSize] = {};
    C_VCAConfigEncoder encoder(C_BitWriter(buffer, sizeof(buffer)));
    bool written = encoder.begin(0);
    if (listed[i] == kTagCapabilities) {
      written = written && encoder.writeTag31(&capabilities_);
    } else {
      options.flags = static_cast<uint8_t>(options.flags & ~kOptionNeedsCapability1);
      written = written && encoder.writeTag9(&options);
    }
    if (!written || !tag_list::copyTags(part1, kPartSize, buffer, sizeof(buffer), &listed[i], 1)) return false;
  }
  return true;
}
