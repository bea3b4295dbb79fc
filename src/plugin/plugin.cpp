// Lifecycle, mode and callbacks of the plug-in object.
#include "plugin/plugin.h"

#include <cstdio>

#include "foundation/registry_settings.h"
#include "platform/win_time.h"
#include "plugin/plugin_texts.h"

namespace ZelmovPlus {

namespace {
// The algorithm every plug-in object starts with.
constexpr uint32_t kInitialAlgorithm = 0x7A510008;
}  // namespace

MessageRoute routeMessage(uint32_t message, WPARAM wParam, uint32_t modeFlags, bool hasBuilderProxy) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kTimerCommand) return hasBuilderProxy ? MessageRoute::kDrop : MessageRoute::kTick;
      return MessageRoute::kForward;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      return (modeFlags & ModeFlag::kEditing) != 0 ? MessageRoute::kForward : MessageRoute::kDrop;
    default:
      return MessageRoute::kForward;
  }
}

Plugin::Plugin(const char* /*folder*/, const char* /*language*/, RepaintCallback repaint, void* /*context*/,
               SG::Factory* factory)
    : searchPlugin_(repaint == nullptr) {
  lock::ScopedLock guard(&lock_);
  searchLayer_ = -1;
  propertyPanel_ = nullptr;
  (void)setAlgorithm(kInitialAlgorithm, nullptr, 0);
  settingsCallback_ = nullptr;
  openLog();
  alarmCallback_ = nullptr;
  alarmStart_ = Time64(0);
  lastTime_ = Time64(0);
  lastAlarmState_ = 0;
  setMode(1, 0xFFFF, 0);
  factory_ = factory;
}

Plugin::~Plugin() {
  detector_.reset();
  factory_ = nullptr;
}

void Plugin::openLog() {
  log_.level = getVcaLogLevel();
  char folder[kLogPathBufferSize];
  (void)getVcaLogPath(folder, sizeof(folder));
  logFileName_[0] = 0;
  if (folder[0] == 0) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const char* prefix = searchPlugin_ ? plugin_texts::kLogPrefixSearch : plugin_texts::kLogPrefixDisplay;
  const int written = std::snprintf(logFileName_, sizeof(logFileName_), plugin_texts::kLogNamePattern, folder, prefix,
                                    now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  // A name cut at the member's size would name another file: make none.
  if (written < 0 || static_cast<size_t>(written) >= sizeof(logFileName_)) {
    logFileName_[0] = 0;
    return;
  }
  if (PluginLog::levelOpens(log_.level)) log_.open(mstring(logFileName_, false));
}

int Plugin::setAlgorithm(uint32_t algorithmId, const uint8_t* data, int length) {
  currentAlgorithmId_ = algorithmId;
  if (length < 1) {
    defaultBlockConfig(&blockConfig_, algorithmId);
  } else {
    // The result is not used: a record the decoder only partly filled stays.
    (void)decodeBlockConfig(data, length, &blockConfig_);
  }
  handOverToDetector();
  startDecodedFrame();
  return 0;
}

void Plugin::attach(HWND /*window*/, Gdiplus::Image* /*image*/, const Gdiplus::Rect* /*source*/) {
  // Takes no lock: the host calls it while it sets up its window.
}

void Plugin::onMessage(uint32_t message, WPARAM wParam, int32_t /*lParam*/) {
  lock::ScopedLock guard(&lock_);
  const MessageRoute route = routeMessage(message, wParam, modeFlags_, /*hasBuilderProxy=*/false);
  (void)route;
}

void Plugin::setMode(int displayMode, uint32_t modeFlags, int layer) {
  lock::ScopedLock guard(&lock_);
  modeFlags_ = normaliseModeFlags(modeFlags);
  displayMode_ = displayMode == 2 ? 1 : displayMode;
  applyDecoderMode(modeFlags_, layer);
  if ((modeFlags_ & ModeFlag::kEditing) != 0 && propertyPanel_ == nullptr) {
    editorMode_ = configMode_ ? EditorMode::kEditingConfig : EditorMode::kEditing;
  } else {
    editorMode_ = EditorMode::kOff;
  }
  // The next decided or received state is reported again.
  lastAlarmState_ = 0;
}

int Plugin::setConfiguration(uint32_t algorithmId, const uint8_t* /*data*/, int /*length*/) {
  lock::ScopedLock guard(&lock_);
  logLine(plugin_texts::LogMask::kEntry, plugin_texts::kLogConfigureAlg, LogHex{algorithmId});
  return -1;
}

uint32_t Plugin::getConfiguration(uint8_t* buffer, int size, int* length) {
  if (buffer == nullptr || size < 1) return 0;
  lock::ScopedLock guard(&lock_);
  if (length != nullptr) *length = 0;
  return 0;
}

void Plugin::applySettings(const uint8_t* /*packets*/) { lock::ScopedLock guard(&lock_); }

void Plugin::setSettingsCallback(SettingsCallback callback, void* context) {
  lock::ScopedLock guard(&lock_);
  settingsCallback_ = callback;
  settingsContext_ = context;
}

void Plugin::setAlarmCallback(AlarmCallback callback, void* context) {
  lock::ScopedLock guard(&lock_);
  alarmCallback_ = callback;
  alarmContext_ = context;
  if (alarmCallback_ != nullptr) alarmCallback_(alarmContext_, lastTime_, lastAlarmState_);
}

}  // namespace ZelmovPlus
