// Fuzz target for the configuration checkers: the input after a five-byte
// head is split into a configuration; the head picks one of the known
// versions' checkers and gives it a capability word. The configuration is
// checked twice. Every part must stay a walk inside its 2028 bytes, a check
// that succeeded leaves each part ending in an end tag (or at its last byte),
// and a second check after a successful one changes nothing, except in the
// four tables whose own tag 18 default is one byte longer than they allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/checker_tables.h"
#include "vcaconfig/config_checker.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/tag_list_editing.h"
#include "vcaconfig/tag_list_walk.h"

namespace {

namespace tables = vca_checker_tables;

constexpr size_t kMaxInput = 3 * 2048 + 64;
constexpr size_t kHead = 5;
constexpr uint32_t kPart = C_VCAContainer::kSize;

bool shortensItsOwnFill(uint32_t tableNumber) {
  return tableNumber == 2 || tableNumber == 22 || tableNumber == 25 || tableNumber == 26;
}

void requireWalkInside(const C_VCAContainer& part) {
  tag_list::detail::TagWalk walk(part.data(), kPart);
  tag_list::detail::TagSpan tag;
  while (walk.next(tag)) {
    if (tag.offset < 4 || tag.extent > kPart - tag.offset) std::abort();
  }
  if (walk.end() < 4 || walk.end() > kPart) std::abort();
}

void requireEndTag(const C_VCAContainer& part) {
  const uint32_t end = tag_list::listEnd(part.data(), kPart);
  for (uint32_t i = end; i < kPart && i < end + 4; ++i) {
    if (part.data()[i] != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead || size > kMaxInput) return 0;
  const int64_t before = tracked::liveBlocks();
  {
    const tables::CheckedVersion& entry = tables::checkedVersions()[data[0] % tables::kVersionCount];
    const uint32_t capabilities =
        (uint32_t{data[1]} << 24) | (uint32_t{data[2]} << 16) | (uint32_t{data[3]} << 8) | data[4];
    // An exact-size copy so that any read past the end is caught.
    const size_t length = size - kHead;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(copy.get(), data + kHead, length);
    C_VCASplitConfig split(copy.get(), static_cast<int>(length));
    C_VCAConfigChameleon chameleon(&split);

    C_VCAConfigChecker checker(entry.version, entry.rules, 0, entry.featureWord);
    if (!checker.setDeviceCapabilities(capabilities)) std::abort();
    const bool first = checker.checkConfig(&chameleon);
    requireWalkInside(split.part1());
    requireWalkInside(split.part2());
    if (first) {
      requireEndTag(split.part1());
      requireEndTag(split.part2());
    }
    std::unique_ptr<uint8_t[]> parts(new uint8_t[2 * kPart]);
    std::memcpy(parts.get(), split.part1().data(), kPart);
    std::memcpy(parts.get() + kPart, split.part2().data(), kPart);

    const bool second = checker.checkConfig(&chameleon);
    requireWalkInside(split.part1());
    requireWalkInside(split.part2());
    if (first && !shortensItsOwnFill(entry.tableNumber)) {
      if (!second || std::memcmp(parts.get(), split.part1().data(), kPart) != 0 ||
          std::memcmp(parts.get() + kPart, split.part2().data(), kPart) != 0) {
        std::abort();
      }
    }
  }
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
