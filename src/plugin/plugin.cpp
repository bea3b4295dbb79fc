// Lifecycle, mode and callbacks of the plug-in object.
#include "plugin/plugin.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "foundation/registry_settings.h"
#include "platform/win_time.h"
#include "plugin/plugin_texts.h"
#include "vcaconfig/conversion_graph_wrapper.h"
#include "vcaconfig/version_manager.h"

namespace ZelmovPlus {

namespace {
// The algorithm every plug-in object starts with.
constexpr uint32_t kInitialAlgorithm = 0x7A510008;
// The editor's grid: filled, outside painted, diagonal hatch; yellow set
// cells, no cleared colour, grey small blobs.
constexpr uint32_t kEditorGridFlags = 7;
constexpr uint32_t kEditorSetColour = 0xFFFFFF00;
constexpr uint32_t kEditorClearedColour = 0;
constexpr uint32_t kEditorSmallColour = 0xFF484848;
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

Plugin::Plugin(const char* folder, const char* language, RepaintCallback repaint, void* context,
               SG::Factory* factory)
    : surface_(repaint, context), searchPlugin_(repaint == nullptr) {
  lock::ScopedLock guard(&lock_);
  // Null when no memory is left: conversions then fail and "canConvertFrom"
  // lists the current id alone.
  versionManager_.reset(createVCAConfigVersionManager());
  (void)setAlgorithm(kInitialAlgorithm, nullptr, 0);
  // Null texts from the host are empty ones: without a folder nothing is searched.
  helpLocator_.locate(cstring(folder != nullptr ? folder : "", folder != nullptr ? std::strlen(folder) : 0U),
                      cstring(language != nullptr ? language : "", language != nullptr ? std::strlen(language) : 0U),
                      cstring(plugin_texts::kModuleName, sizeof plugin_texts::kModuleName - 1),
                      cstring(plugin_texts::kHelpTopicFolder, sizeof plugin_texts::kHelpTopicFolder - 1));
  openLog();
  // Planes release it around their popup menu and settings dialog.
  surface_.setPluginLock(&lock_);
  displayPlane_ = &display_;
  editorPlane_ = &editor_;
  setMode(1, 0xFFFF, 0);
  connectBuilder(factory);
}

Plugin::~Plugin() {
  detector_.reset();
  versionManager_.reset();
  // The proxy hands the host's builder back to the factory, once the surface
  // and the editor no longer draw through it.
  surface_.setBuilder(nullptr);
  editor_.setBuilder(nullptr);
  builder_.reset();
  factory_ = nullptr;
}

void Plugin::connectBuilder(SG::Factory* factory) {
  if (factory == nullptr) return;
  factory_ = factory;
  std::unique_ptr<SGBuilderProxy> proxy(new (std::nothrow) SGBuilderProxy);
  if (proxy == nullptr || !proxy->connect(factory)) return;
  builder_ = std::move(proxy);
  display_.setBuilder(builder_.get());
  editor_.setBuilder(builder_.get());
  surface_.setBuilder(builder_.get());
}

void Plugin::editorChanged(void* context, BlockConfig* /*config*/) {
  static_cast<Plugin*>(context)->onEditorChanged();
}

void Plugin::setPlanes(GraphicPlane* display, GraphicPlane* editor) {
  lock::ScopedLock guard(&lock_);
  displayPlane_ = display;
  editorPlane_ = editor;
  placePlanes();
}

void Plugin::placePlanes() {
  surface_.attachPlane(0, (modeFlags_ & ModeFlag::kDisplayMask) != 0 ? displayPlane_ : nullptr);
  surface_.attachPlane(1, (modeFlags_ & ModeFlag::kEditorMask) != 0 ? editorPlane_ : nullptr);
}

void Plugin::sizeSurfaceFromConfig() { surface_.setViewSize(blockConfig_.imageWidth, blockConfig_.imageHeight); }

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

void Plugin::setCurrentAlgorithm(uint32_t algorithmId) {
  currentAlgorithmId_ = algorithmId;
  motionConfig_.algorithmId = algorithmId;
}

int Plugin::setAlgorithm(uint32_t algorithmId, const uint8_t* data, int length) {
  setCurrentAlgorithm(algorithmId);
  motionConfig_.versionWord = algorithmId;
  if (length < 1) {
    defaultBlockConfig(&blockConfig_, algorithmId);
  } else {
    // The result is not used: a record the decoder only partly filled stays.
    (void)decodeBlockConfig(data, length, &blockConfig_);
  }
  handOverToDetector();
  editor_.setConfig(&blockConfig_);
  startDecodedFrame();
  sizeSurfaceFromConfig();
  return 0;
}

void Plugin::attach(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* source) {
  // Takes no lock: the host calls it while it sets up its window.
  surface_.setBackground(window, image, source);
  // The display plane goes into slot 0 whatever the mode flags say.
  surface_.attachPlane(0, displayPlane_);
  if (surface_.viewWidth() != 0) surface_.repaintAll();
}

void Plugin::onMessage(uint32_t message, WPARAM wParam, int32_t lParam) {
  lock::ScopedLock guard(&lock_);
  switch (routeMessage(message, wParam, modeFlags_, builder_ != nullptr)) {
    case MessageRoute::kDrop:
      return;
    case MessageRoute::kTick:
      surface_.onMessage(kPlaneTick, 0, 0);
      return;
    case MessageRoute::kForward:
      surface_.onMessage(message, LOWORD(wParam), lParam);
      return;
  }
}

void Plugin::setMode(int displayMode, uint32_t modeFlags, int layer) {
  lock::ScopedLock guard(&lock_);
  modeFlags_ = normaliseModeFlags(modeFlags);
  displayMode_ = displayMode == 2 ? 1 : displayMode;
  motionConfig_.type = displayMode_;
  applyDecoderMode(modeFlags_, layer);
  placePlanes();
  editor_.setColours(kEditorGridFlags, kEditorSetColour, kEditorClearedColour, kEditorSmallColour);
  if ((modeFlags_ & ModeFlag::kEditing) != 0 && propertyPanel_ == nullptr) {
    editorMode_ = configMode_ ? EditorMode::kEditingConfig : EditorMode::kEditing;
  } else {
    editorMode_ = EditorMode::kOff;
  }
  editor_.setMenuFlags(static_cast<uint32_t>(editorMode_));
  // The next decided or received state is reported again.
  lastAlarmState_ = 0;
  if (surface_.viewWidth() != 0) surface_.repaintAll();
}

void Plugin::setSettingsCallback(SettingsCallback callback, void* context) {
  lock::ScopedLock guard(&lock_);
  settingsCallback_ = callback;
  settingsContext_ = context;
  reportSettings();
}

void Plugin::setAlarmCallback(AlarmCallback callback, void* context) {
  lock::ScopedLock guard(&lock_);
  alarmCallback_ = callback;
  alarmContext_ = context;
  if (alarmCallback_ != nullptr) alarmCallback_(alarmContext_, lastTime_, lastAlarmState_);
}

}  // namespace ZelmovPlus
