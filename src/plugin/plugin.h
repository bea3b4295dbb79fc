// ZelmovPlus::Plugin: the plug-in object behind VcaUiPluginBase. It owns its
// configurations, metadata decoder, detector, drawing surface, planes and log;
// the host owns the window, the image, the callbacks and the scene-graph
// factory. Members are declared in construction order, so that their
// destruction runs in the reverse order the object's teardown needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/lock.h"
#include "foundation/plugin_log.h"
#include "plugin/block_config.h"
#include "plugin/metadata_decoder.h"
#include "plugin/help_locator.h"
#include "plugin/motion_block_detector.h"
#include "plugin/motion_config.h"
#include "plugin/settings_packets.h"
#include "plugin/ui/block_editor.h"
#include "plugin/ui/display_vca_info.h"
#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/sg_builder_proxy.h"
#include "vcaconfig/version_id.h"
#include "zelmov/vca_ui_plugin.h"

class C_VCAConfigVersionManager;
class C_VCASplitConfig;
class TextBuffer;

namespace ZelmovPlus {

// Mode flags given by setMode.
namespace ModeFlag {
inline constexpr uint32_t kDisplayMask = 0x000000FF;  // display plane shown, stream decoded
inline constexpr uint32_t kOwnDecision = 0x00000004;  // the plug-in decides alarms itself
inline constexpr uint32_t kEditorMask = 0x0000FF00;   // editor plane shown
inline constexpr uint32_t kEditing = 0x00001000;      // mouse input reaches the surface
}  // namespace ModeFlag

// Editor modes handed to the block editor.
namespace EditorMode {
inline constexpr int kOff = 0;
inline constexpr int kEditing = 2;
inline constexpr int kEditingConfig = 6;
}  // namespace EditorMode

// The host's timer command and the tick the planes receive for it.
inline constexpr uint32_t kTimerCommand = 0x8011;
inline constexpr uint32_t kPlaneTick = 0x10000001;

// Characters of the log file name member, terminator included.
inline constexpr size_t kLogFileNameSize = 1024;

// What onMessage does with one host message.
enum class MessageRoute { kDrop, kTick, kForward };
[[nodiscard]] MessageRoute routeMessage(uint32_t message, WPARAM wParam, uint32_t modeFlags, bool hasBuilderProxy);

// setMode's reduction of the flags: a low byte of 0xFF means 0x01.
[[nodiscard]] constexpr uint32_t normaliseModeFlags(uint32_t flags) {
  return (flags & ModeFlag::kDisplayMask) == 0xFF ? (flags & ~ModeFlag::kDisplayMask) | 0x01 : flags;
}

class Plugin final : public VcaUiPluginBase {
 public:
  // A null repaint callback makes a search plug-in (no display).
  Plugin(const char* folder, const char* language, RepaintCallback repaint, void* context, SG::Factory* factory);
  ~Plugin() override;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  void attach(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* source) override;
  void onMessage(uint32_t message, WPARAM wParam, int32_t lParam) override;
  void setMode(int displayMode, uint32_t modeFlags, int layer) override;
  int setConfiguration(uint32_t algorithmId, const uint8_t* data, int length) override;
  uint32_t getConfiguration(uint8_t* buffer, int size, int* length) override;
  void setSettingsCallback(SettingsCallback callback, void* context) override;
  void setAlarmCallback(AlarmCallback callback, void* context) override;

  // Options and settings packets (plugin_options.cpp).
  // The answer for `key` copied into out[size]: terminated when shorter than
  // size, unterminated when exactly size long, an empty text when longer (a
  // size of 0 or below takes nothing). Answers the answer's length; with a
  // null out, the capacity the key needs (the path's length for "helpPath");
  // 0 for a null or unknown key. Under the lock, as the answers read what
  // the locked operations of other host threads write.
  int getOption(const char* key, char* out, int size) override;
  // 0 when the option was taken; -1 for an unknown or null key, a null value,
  // a "searchlayer" value without a number (the layer stays) and always for
  // "propertyPanel". Under the lock.
  int setOption(const char* key, const char* value) override;
  // applySettingsList with the size unknown: the list's end mark alone ends
  // the walk, so the host must end every list with one.
  void applySettings(const uint8_t* packets) override;
  // Applies the tag 7 and tag 1 packets of a list of at most `size` bytes;
  // other packets, short ones and one running past `size` are skipped (the
  // walk ends there). Under the lock; reports nothing and does not repaint.
  void applySettingsList(const uint8_t* packets, size_t size);
  // The block editor's change callback: tells the property panel, hands the
  // mask to the detector when the own decision is on, and sends the stored
  // settings list when its bytes no longer match the block configuration.
  // Takes the (recursive) lock again.
  void onEditorChanged();

  // One plug-in log line: the parts as given (LogHex for hexadecimal numbers),
  // then a line end; written only when the log is open and its level holds
  // every bit of `mask` (plugin_texts::LogMask). Caller holds the lock where
  // the operation does.
  template <typename... Parts>
  void logLine(uint32_t mask, const Parts&... parts) {
    log_.writeLine(mask, parts...);
  }
  // Whether a line with `mask` would be written: lets callers skip building it.
  [[nodiscard]] bool logWants(uint32_t mask) const { return log_.wants(mask); }

  // Metadata intake (plugin_intake.cpp). Under the lock, including the alarm
  // callback. A null RTP header counts as a gap (continuity unknown).
  void processVcaData(Time64 time, const uint8_t* data, int length, const uint8_t* rtpHeader) override;

 private:
  // The tests' one way in: state for reading, the seams below and the private
  // steps (tests/support/plugin_access.h).
  friend struct PluginTestAccess;

  // True when the current algorithm id is below 0x7A510005 or the frame's
  // image size equals the block configuration's.
  [[nodiscard]] bool frameFitsConfiguration() const;
  // The help file's path found at construction; empty when none was found.
  [[nodiscard]] const WCHAR* helpFilePath() const { return helpLocator_.path().c_str(); }
  // The planes setMode puts into surface slot 0 (display) and slot 1
  // (editor); null leaves a slot empty. Places them at once as the current
  // mode flags say. Under the lock.
  void setPlanes(GraphicPlane* display, GraphicPlane* editor);
  // Replaces the version manager (owned; the previous one is destroyed; null
  // leaves none). Under the lock.
  void setVersionManager(C_VCAConfigVersionManager* manager);

  // Selects an algorithm with a block configuration: its defaults when
  // `length` is below 1, else the decoded bytes (a failed decode keeps what
  // the decoder left). Always 0. Caller holds the lock.
  int setAlgorithm(uint32_t algorithmId, const uint8_t* data, int length);
  // The current algorithm id, kept in the motion configuration too.
  void setCurrentAlgorithm(uint32_t algorithmId);
  // Configuration exchange (plugin_config.cpp). Caller holds the lock.
  // Steps from the split on: converts to the current id when the versions
  // differ (-1 with nothing changed when that fails), decodes part 1 in the
  // format the received bytes name, hands the result on and reports it.
  // `data` holds at least four bytes.
  int applyConfiguration(uint32_t algorithmId, const uint8_t* data, int length);
  // In place, to the current algorithm id; false without a version manager
  // or a path, or when a step fails.
  [[nodiscard]] bool convertToCurrent(C_VCASplitConfig& split, VCAVersionId version);
  // The received bytes into "<log file>-input-<n>.qxa" when the level asks
  // for dumps and the log is open; a file that cannot be written is ignored.
  void writeDump(const uint8_t* data, int length);
  // Reads the log level and folder, builds the log file name and opens the log
  // when the level has a severity and a category bit. Without a folder, or
  // when the name would not fit its member, no file is made. Caller holds the
  // lock.
  void openLog();

  // Detector hand-over, after every change of the block configuration:
  // parameters rebuilt from it, init with its grid, then the parameters.
  void handOverToDetector();
  // Clears the decoded frame, presets its image size and map geometry from
  // the block configuration, attaches it to the decoder (closing its frame)
  // and forgets the last map size.
  void startDecodedFrame();
  // setMode's decoder settings: accept only `layer`'s low byte, expect
  // one-bit maps (levels when the layer is not 0); with the own decision on,
  // the detector takes freshly rebuilt parameters (without init).
  void applyDecoderMode(uint32_t modeFlags, int layer);
  // init with the map's grid, then the last rebuilt parameters.
  void reinitialiseDetector(int columns, int rows);
  void rebuildDetectorParameters();
  // setMode's planes: display in slot 0 and editor in slot 1 as the flags say.
  void placePlanes();
  // The surface's view size becomes the block configuration's image size.
  void sizeSurfaceFromConfig();
  // The block editor's change callback: context is the plug-in.
  static void editorChanged(void* context, BlockConfig* config);
  // Constructor step: a proxy connected to the host's factory draws from
  // now on; without a builder (or memory) drawing stays with GDI+.
  void connectBuilder(SG::Factory* factory);
  // Sends the settings packet list to the settings callback: the tag 1
  // packet in display mode 3, else the stored list refreshed from the block
  // configuration. Nothing without a callback. Caller holds the lock.
  void reportSettings();
  // getOption's "canConvertFrom": fills `answer` (or only counts, when null)
  // and answers the capacity the key needs. Caller holds the lock: the
  // version manager's search state serves one caller at a time.
  [[nodiscard]] int answerCanConvertFrom(TextBuffer* answer);
  // The search layer the answers show: the host's when above 0, else 10 for
  // family 0x7A51 from revision 6 on and 1 for the rest.
  [[nodiscard]] int effectiveSearchLayer() const;

  // --- constructed without the lock, in this order ---
  // configuration records: block and motion configuration
  BlockConfig blockConfig_{};
  MotionConfig motionConfig_{};  // its type is the display mode
  uint32_t currentAlgorithmId_ = 0;
  MotionMetadataDecoder decoder_;
  uint16_t lastSequence_ = 0;
  DecodedFrame frame_{};
  C_DisplayVCAInfo display_;  // shows frame_; constructed after the metadata decoder
  int lastMapColumns_ = 0;  // grid of the last map given to the detector
  int lastMapRows_ = 0;
  DetectorParameters detectorParameters_{};
  MotionBlockDetector detector_;
  HelpLocator helpLocator_;  // searches once, in the constructor
  GraphicCanvas surface_;  // keeps the repaint callback
  GraphicPlane* displayPlane_ = nullptr;  // slot 0 when the flags' low byte is set
  GraphicPlane* editorPlane_ = nullptr;   // slot 1 when bits 15..8 are set
  // edits blockConfig_'s mask; reports through editorChanged
  BlockEditor editor_{&Plugin::editorChanged, this, false};
  // plug-in log
  bool searchPlugin_;
  int displayMode_ = 0;
  char logFileName_[kLogFileNameSize] = {};
  PluginLog log_;  // closed after the lock is destroyed
  lock::Mutex lock_;

  // --- set while holding the lock ---
  HWND propertyPanel_ = nullptr;
  int searchLayer_ = -1;
  // version manager
  SettingsCallback settingsCallback_ = nullptr;
  void* settingsContext_ = nullptr;
  settings_packets::StoredSettingsList storedSettings_;
  AlarmCallback alarmCallback_ = nullptr;
  void* alarmContext_ = nullptr;
  Time64 alarmStart_{};
  Time64 lastTime_{};
  uint32_t lastAlarmState_ = 0;
  uint32_t modeFlags_ = 0;
  bool configMode_ = false;
  int editorMode_ = EditorMode::kOff;
  SG::Factory* factory_ = nullptr;
  std::unique_ptr<SGBuilderProxy> builder_;  // only while the host's builder is in use
  // The graph's classes allocate through the tracked allocator: deleting one
  // gives its block back there.
  std::unique_ptr<C_VCAConfigVersionManager> versionManager_;
};

}  // namespace ZelmovPlus
