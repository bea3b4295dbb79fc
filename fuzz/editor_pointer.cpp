// Fuzz target for the block editor's pointer input, through the plug-in's
// onMessage as a host passes it: presses, moves and releases anywhere (also
// far outside the image), the context menu with an entry picked from the
// input, the editor's commands and the settings dialog with texts from the
// input, on a plug-in with a host window and image attached.
//
// Input: a setup byte (bits 1..0: algorithm 0x7A510008, 0x7A510003,
// 0x7A510009 or 2; bits 3..2: the host image 176 x 144, 48 x 40, 352 x 288
// or 1 x 1; bit 4: config mode on), then events of six bytes {kind, big-
// endian u16 key state or command, big-endian u16 x, big-endian u16 y}; the
// dialog texts come from the events that follow a settings command. Every
// input gets a fresh plug-in object, gone when the input ends (see
// reused_plugin.h). The block
// configuration must keep its grid, hold only cleared, set and labelled cells
// inside it and leave the cells outside it alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_host.h"
#include "platform/mfc.h"
#include "platform/mfc_window.h"
#include "plugin/plugin.h"
#include "plugin/ui/block_editor_settings.h"
#include "reused_plugin.h"

namespace {

constexpr size_t kEventSize = 6;
// Every event may repaint the whole view: a few dozen show what a longer
// stroke shows.
constexpr size_t kMaxEvents = 32;
constexpr size_t kMaxInput = 1 + kMaxEvents * kEventSize;
constexpr uint32_t kAlgorithms[4] = {0x7A510008, 0x7A510003, 0x7A510009, 2};
struct Size {
  int width, height;
};
constexpr Size kImages[4] = {{176, 144}, {48, 40}, {352, 288}, {1, 1}};
constexpr uint32_t kMessages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_COMMAND,
                                  0x0102 /* character */, 0x02A3 /* mouse leave */, WM_COMMAND /* timer */};
constexpr uint16_t kCommands[] = {0, 0x8100, 0x8101, 0x8102, 0x8103, 0x8104, 0x8105, 0x8106, 0x8107, 0xF001};
constexpr WPARAM kTimerCommand = 0x8011;

// What the menu and dialog drivers answer, set from the current event.
struct Answers {
  uint16_t pick = 0;
  std::u16string sensitivity;
  std::u16string minSize;
  bool ok = false;
};
Answers answers;

// The entry of the menu (or of its submenus) that `pick` counts to.
UINT pickEntry(HMENU menu, unsigned* left) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    PlatformMenuItem item{};
    if (!platformGetMenuItem(menu, i, &item)) continue;
    if ((item.flags & MF_POPUP) != 0) {
      const UINT inner = pickEntry(reinterpret_cast<HMENU>(item.id), left);
      if (inner != 0) return inner;
      continue;
    }
    if (item.text == nullptr) continue;
    if ((*left)-- == 0) return static_cast<UINT>(item.id);
  }
  return 0;
}

UINT pickMenu(void*, HMENU menu, UINT, int, int) {
  unsigned left = answers.pick % 16;
  return answers.pick >= 0x8000 ? 0 : pickEntry(menu, &left);
}

INT_PTR answerDialog(void*, HWND dialog, UINT templateId) {
  if (templateId != ZelmovPlus::SettingsDialog::kTemplateId) return IDCANCEL;
  (void)SetDlgItemTextW(dialog, ZelmovPlus::SettingsDialog::kSensitivity, answers.sensitivity.c_str());
  (void)SetDlgItemTextW(dialog, ZelmovPlus::SettingsDialog::kMinSize, answers.minSize.c_str());
  return answers.ok ? IDOK : IDCANCEL;
}

std::u16string textOf(const uint8_t* bytes, size_t n) {
  std::u16string text;
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(bytes[i]));
  return text;
}

// The grid size and mask last found sound in this input: the check reads
// nothing else, so a state equal to it needs no second walk.
struct Checked {
  bool valid = false;
  int32_t columns = 0, rows = 0;
  uint8_t mask[kMaxRows][kMaskStride] = {};
};

// The grid inside the mask; inside it only cleared, set and labelled cells,
// outside it the cells as they were before the events (the defaults set all
// 45 x 35).
void checkConfig(const ZelmovPlus::Plugin& plugin, const BlockConfig& before, Checked& last) {
  const BlockConfig& block = PluginTestAccess::blockConfig(plugin);
  if (last.valid && block.columns == last.columns && block.rows == last.rows &&
      std::memcmp(block.mask, last.mask, sizeof last.mask) == 0) {
    return;
  }
  if (block.columns != before.columns || block.rows != before.rows) std::abort();
  if (block.columns < 0 || block.columns > kMaxColumns || block.rows < 0 || block.rows > kMaxRows) std::abort();
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < kMaskStride; ++c) {
      const uint8_t cell = block.mask[r][c];
      const bool inside = r < block.rows && c < block.columns;
      if (inside ? cell != 0 && cell != 1 && cell != 3 && cell != 7 : cell != before.mask[r][c]) std::abort();
    }
  }
  last.valid = true;
  last.columns = block.columns;
  last.rows = block.rows;
  std::memcpy(last.mask, block.mask, sizeof last.mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  static FuzzHost host;
  static ReusedPlugin reused;
  static const bool drivers = [] {
    static const PlatformMenuDriver menu{nullptr, pickMenu};
    static const PlatformDialogDriver dialog{nullptr, answerDialog};
    platformSetMenuDriver(&menu);
    platformSetDialogDriver(&dialog);
    return true;
  }();
  (void)drivers;
  const FuzzHost::Input hostInput(host);
  const ReusedPlugin::Fresh fresh(reused);
  ZelmovPlus::Plugin& plugin = fresh.get();
  const uint8_t setup = data[0];
  const uint32_t algorithm = kAlgorithms[setup & 3];
  if (algorithm != PluginTestAccess::currentAlgorithmId(plugin)) PluginTestAccess::setAlgorithm(plugin, algorithm);
  const Size image = kImages[(setup >> 2) & 3];
  plugin.attach(host.window(), &host.newBitmap(image.width, image.height), nullptr);
  if ((setup & 0x10) != 0) (void)plugin.setOption("configMode", "true");
  // Display and editor planes shown, pointer input on.
  plugin.setMode(1, 0xFF01 | ZelmovPlus::ModeFlag::kEditing, 0);
  (void)host.pump(plugin);
  const BlockConfig before = PluginTestAccess::blockConfig(plugin);
  static Checked checked;
  checked.valid = false;

  for (size_t pos = 1; size - pos >= kEventSize; pos += kEventSize) {
    const uint8_t* e = data + pos;
    const uint8_t kind = e[0] & 7;
    const uint16_t word = static_cast<uint16_t>(e[1] << 8 | e[2]);
    const uint32_t point = static_cast<uint32_t>(e[3] << 8 | e[4]) | static_cast<uint32_t>(e[5]) << 16 |
                           static_cast<uint32_t>(e[0] & 0xF8) << 24;
    // The drivers answer from the bytes of the next event.
    const size_t next = size - (pos + kEventSize) >= kEventSize ? pos + kEventSize : pos;
    answers.pick = static_cast<uint16_t>(data[next + 1] << 8 | data[next + 2]);
    answers.sensitivity = textOf(data + next, 3);
    answers.minSize = textOf(data + next + 3, 3);
    answers.ok = (data[next] & 0x80) != 0;
    switch (kind) {
      case 4:
        plugin.onMessage(WM_COMMAND, kCommands[word % (sizeof(kCommands) / sizeof(kCommands[0]))], 0);
        break;
      case 5:
        plugin.onMessage(kMessages[kind], (word & 1) != 0 ? 26 : word, static_cast<int32_t>(point));
        break;
      case 7:
        plugin.onMessage(WM_COMMAND, kTimerCommand, 0);
        break;
      default:
        plugin.onMessage(kMessages[kind], word, static_cast<int32_t>(point));
        break;
    }
    (void)host.pump(plugin);
    checkConfig(plugin, before, checked);
  }
  return 0;
}
