// Fuzz target for the configuration exchange of a plug-in object: host bytes
// given to setConfiguration under a chosen algorithm id and display mode, then
// the configuration taken back with getConfiguration and given again.
//
// Input: u32 algorithm id (big-endian), one byte display mode, then the
// configuration bytes. A call that answers -1 must leave the configuration
// as it was, except under an analysis-format-6 id, whose algorithm is selected
// before the bytes are looked at. One plug-in object serves every input (see
// reused_plugin.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/tracked_alloc.h"
#include "plugin/plugin.h"
#include "reused_plugin.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/version_id.h"

namespace {

constexpr size_t kMaxInput = 16384;
constexpr size_t kHeader = 5;
constexpr int kAnswerSize = 6152;

// Ids whose algorithm is selected before the conversion, and stays when it fails.
bool selectsFirst(uint32_t id) { return vca_version::format(id) == 0x06; }

void checkConfig(const ZelmovPlus::Plugin& plugin) {
  const BlockConfig& block = PluginTestAccess::blockConfig(plugin);
  if (block.columns < 0 || block.columns > kMaxColumns || block.rows < 0 || block.rows > kMaxRows) std::abort();
}

// Sets, takes back and sets again; 0 when done.
int exchange(ZelmovPlus::Plugin* plugin, const uint8_t* data, size_t size) {
  {
    const uint32_t id = byte_order::loadBE32(data);
    const int mode = data[4] % 4;
    const size_t length = size - kHeader;
    // An exact-size copy so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(copy.get(), data + kHeader, length);

    plugin->setMode(mode, 0xFF05, 0);
    ReusedPlugin::State state;
    ReusedPlugin::snapshot(*plugin, &state);
    const int result = plugin->setConfiguration(id, copy.get(), static_cast<int>(length));
    if (result != 0 && result != -1) std::abort();
    if (result == -1 && !selectsFirst(id) && ReusedPlugin::changed(*plugin, state)) std::abort();
    checkConfig(*plugin);

    std::unique_ptr<uint8_t[]> answer(new uint8_t[kAnswerSize]);
    int answerLength = 0;
    const uint32_t answerId = plugin->getConfiguration(answer.get(), kAnswerSize, &answerLength);
    if (answerLength > kAnswerSize) std::abort();
    if (answerId == 0 || answerLength <= 0) return 0;

    // What the plug-in answers it takes again: a block answer that carries
    // the block format's version word (ids 2 and 0x7A510003 both hold it;
    // a record left cleared or with another magic by a failed or odd decode
    // answers other words), another format without a conversion when the
    // split answer's version is the current id; otherwise (a host that
    // switched algorithms) taking it back needs a conversion, which the
    // version manager may or may not find.
    std::vector<uint8_t> first(answer.get(), answer.get() + answerLength);
    const C_VCASplitConfig split(first.data(), answerLength);
    const bool blockAnswer = answerId == 2 && byte_order::loadBE32(first.data()) == 0x7A510003;
    const bool sameVersion = blockAnswer || split.getVersion() == PluginTestAccess::currentAlgorithmId(*plugin);
    ReusedPlugin::snapshot(*plugin, &state);
    const int again = plugin->setConfiguration(answerId, first.data(), answerLength);
    if (again != 0 && (sameVersion || again != -1)) std::abort();
    if (again == -1 && !selectsFirst(answerId) && ReusedPlugin::changed(*plugin, state)) std::abort();
    checkConfig(*plugin);
    // The block format comes back byte for byte.
    if (answerId == 2) {
      int againLength = 0;
      const uint32_t againId = plugin->getConfiguration(answer.get(), kAnswerSize, &againLength);
      if (againId != 2 || againLength != answerLength || std::memcmp(answer.get(), first.data(), first.size()) != 0) {
        std::abort();
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > kMaxInput) return 0;
  static ReusedPlugin reused;
  ZelmovPlus::Plugin* plugin = &reused.get();
  const int64_t before = tracked::liveBlocks();
  (void)exchange(plugin, data, size);
  reused.settle();
  // A rebuilt object holds what the one it replaced held.
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
