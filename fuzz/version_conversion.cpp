// Fuzz target for conversions through the built-in graph: the first byte
// picks the target among the graph's 67 versions, the rest is a received
// configuration, split into its parts, searched and converted in place. Every
// conversion must end; a part that was a walkable stream stays one within its
// 2028 bytes; a conversion that answers true leaves the target as part 1's
// version; nothing stays allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/conversion_graph_wrapper.h"

namespace {

constexpr size_t kMaxInput = 3 * kVCAPartSize + 256;

// A part whose walk reaches its end tag with the whole tag inside the part.
bool walkable(const C_VCAContainer& part) {
  const uint32_t end = usedConfigLength(part.data(), C_VCAContainer::kSize);
  return end <= C_VCAContainer::kSize - 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  // One graph for the whole run, as a plug-in object keeps its own: every
  // search replaces the state the last one left.
  static C_VCAConversionGraph_Wrapper* graph = new C_VCAConversionGraph_Wrapper;
  const VCAVersionId target = graph->nodeVersion(data[0] % graph->nodeCount());
  const int64_t before = tracked::liveBlocks();
  {
    // An exact-size copy so that any read past the end is caught.
    const size_t length = size - 1;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(copy.get(), data + 1, length);
    C_VCASplitConfig split(copy.get(), static_cast<int>(length));
    C_VCAContainer* parts[] = {&split.part1(), &split.part2(), &split.part3()};
    bool wasWalkable[3];
    for (int i = 0; i < 3; ++i) wasWalkable[i] = walkable(*parts[i]);

    C_VCAConfigChameleon chameleon(&split);
    if (graph->findConversionPath(split.getVersion(), target)) {
      const bool converted = graph->convertConfig(&chameleon);
      if (converted && split.part1().getVersion() != target) std::abort();
      for (int i = 0; i < 3; ++i) {
        if (wasWalkable[i] && !walkable(*parts[i])) std::abort();
      }
    }
  }
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
