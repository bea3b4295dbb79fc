// Fuzz target for the split of a received configuration blob into its parts,
// followed by a walk over every tag of every part (nested streams included)
// and the end offset of each part. Clones must equal their originals and
// nothing may stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"

namespace {

// Large enough for a variable part measured with the long length form.
constexpr size_t kMaxInput = 1 << 17;
constexpr int kMaxDepth = 4;

void walk(const uint8_t* data, uint32_t size, int depth) {
  if (usedConfigLength(data, size) > size) std::abort();
  C_VCAConfigDecoder decoder;
  if (!decoder.open(C_BitReader(data, size))) return;
  do {
    const C_BitReader payload = decoder.getPayload();
    if (payload.size() != decoder.getFullLength()) std::abort();
    if (payload.size() != 0 && (payload.data() < data || payload.data() + payload.size() > data + size)) std::abort();
    C_BitReader inner;
    if (depth < kMaxDepth && decoder.getTagId() == kTagNested && decoder.readNestedConfig(&inner)) {
      walk(inner.data(), inner.size(), depth + 1);
    }
  } while (decoder.nextTag());
}

void walkSplit(const C_VCASplitConfig& split) {
  walk(split.part1().data(), C_VCAContainer::kSize, 0);
  walk(split.part2().data(), C_VCAContainer::kSize, 0);
  walk(split.part3().data(), C_VCAContainer::kSize, 0);
  if (const C_VCAVContainer* variable = split.variablePart()) {
    walk(variable->data(), static_cast<uint32_t>(variable->size()), 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const int64_t before = tracked::liveBlocks();
  {
    // An exact-size copy so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    C_VCASplitConfig split;
    (void)split.split(copy.get(), static_cast<int>(size));
    walkSplit(split);

    C_VCAConfigChameleon chameleon(&split);
    std::unique_ptr<C_VCAConfiguration> clone(chameleon.clone());
    if (clone == nullptr) std::abort();
    const C_VCASplitConfig& copySplit = *static_cast<C_VCAConfigChameleon&>(*clone).split();
    if (std::memcmp(copySplit.part1().data(), split.part1().data(), C_VCAContainer::kSize) != 0 ||
        std::memcmp(copySplit.part2().data(), split.part2().data(), C_VCAContainer::kSize) != 0 ||
        std::memcmp(copySplit.part3().data(), split.part3().data(), C_VCAContainer::kSize) != 0 ||
        clone->getVersion() != split.getVersion()) {
      std::abort();
    }
    if ((copySplit.variablePart() == nullptr) != (split.variablePart() == nullptr)) std::abort();
  }
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
