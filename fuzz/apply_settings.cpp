// Fuzz target for applySettings through a plug-in object.
// Input: a choice byte (bit 0: own motion decision on; bit 1: display mode 3;
// bit 2: a settings callback, reported to at once and after the list), then
// the settings packet list. The list is copied into an exactly sized buffer
// that ends in the end mark and walked with its size; when its packets reach
// that end mark inside the buffer, it is also passed as the host passes it,
// without a size. One plug-in object serves every input (see reused_plugin.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "plugin/plugin.h"
#include "reused_plugin.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

// Reads the whole reported list, so a report past its memory shows up.
void readSettings(void* context, const uint8_t* list) {
  const size_t n = settings_packets::listLength(list, settings_packets::kStoredListSize);
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += list[i];
  *static_cast<unsigned*>(context) += sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const uint8_t choice = data[0];
  static ReusedPlugin reused;
  ZelmovPlus::Plugin* plugin = &reused.get();
  plugin->setMode((choice & 2) != 0 ? 3 : 1, (choice & 1) != 0 ? 0xFF05 : 0xFF01, 0);
  unsigned sum = 0;
  if ((choice & 4) != 0) plugin->setSettingsCallback(readSettings, &sum);

  const size_t listSize = size - 1 + settings_packets::kEndMarkSize;
  auto list = std::make_unique<uint8_t[]>(listSize);
  std::memcpy(list.get(), data + 1, size - 1);
  std::memset(list.get() + size - 1, 0, settings_packets::kEndMarkSize);

  plugin->applySettingsList(list.get(), listSize);
  if (settings_packets::listLength(list.get(), listSize) != 0) plugin->applySettings(list.get());
  plugin->onEditorChanged();
  if ((choice & 4) != 0) plugin->setSettingsCallback(readSettings, &sum);
  reused.settle();
  return 0;
}
