// Options and settings packets of the plug-in object: the key/value options
// the host reads and writes (getOption, setOption), the settings packet lists
// it sends (applySettings) and the ones the plug-in reports (reportSettings,
// onEditorChanged).
#include <algorithm>
#include <cstring>

#include "foundation/text_buffer.h"
#include "platform/win_window.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"
#include "vcaconfig/version_id.h"
#include "vcaconfig/version_manager.h"

namespace ZelmovPlus {

namespace {

namespace texts = plugin_texts;

// Answer sizes of the keys, terminator included.
constexpr unsigned kAlarmStateInfoSize = 121;
constexpr unsigned kHelpPathSize = 512;
constexpr unsigned kSearchLayerSize = 3;
constexpr unsigned kInfoSize = 83;
// One "0x%08x" id and its separator or terminator.
constexpr unsigned kVersionIdTextSize = 11;
// The most versions "canConvertFrom" lists: the conversion graph's node
// capacity. A list of them all must fit the answer buffer, which is why that
// buffer is larger than the other keys need.
constexpr uint32_t kMaxConvertibleVersions = 80;
constexpr unsigned kAnswerBufferSize =
    std::max(kHelpPathSize, kVersionIdTextSize * (kMaxConvertibleVersions + 1));
static_assert(kAlarmStateInfoSize <= kAnswerBufferSize && kInfoSize <= kAnswerBufferSize);

// The search layer and the pre and post values when the host set no layer:
// family 0x7A51 from revision 6 on searches layer 10 with 20 frames either
// side, everything else layer 1 without.
constexpr int kDefaultLayerNew = 10;
constexpr int kDefaultLayerOld = 1;
constexpr int kPrePostNew = 20;
constexpr int kPrePostOld = 0;
constexpr uint8_t kFirstNewRevision = 6;
constexpr int kInfoMotion = 1;

// The property panel is told of every mask edit with this message.
constexpr UINT kPanelChangedMessage = 0x444;

constexpr uint64_t kTicksPerMillisecond = 90;
constexpr uint64_t kMillisecondsPerSecond = 1000;

bool isNewMotionRevision(uint32_t algorithmId) {
  return vca_version::family(algorithmId) == vca_version::kFamilyMotion &&
         vca_version::revision(algorithmId) >= kFirstNewRevision;
}

// Seconds of a tick count as the alarm text prints them: a 32-bit signed
// number, so counts past 2^31 s wrap as the host expects of that field.
int alarmSeconds(Time64 time) { return static_cast<int>(static_cast<uint32_t>(time.ticks() / Time64::kTicksPerSecond)); }
int alarmMilliseconds(Time64 time) {
  return static_cast<int>((time.ticks() / kTicksPerMillisecond) % kMillisecondsPerSecond);
}

// The host's copy of an answer: see Plugin::getOption. A size of 0 or below
// leaves out untouched.
int deliver(const TextBuffer& answer, char* out, int size) {
  if (out != nullptr && size > 0) (void)answer.copyTo(out, static_cast<uint32_t>(size));
  return static_cast<int>(answer.length());
}

// A window handle in decimal: leading white space, one sign, then digits up to
// the first other character; 0 without digits. Wraps like an unsigned number
// rather than overflowing.
HWND parseWindowHandle(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uintptr_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uintptr_t>(*p - '0');
  if (negative) value = 0 - value;
  return reinterpret_cast<HWND>(value);
}

}  // namespace

int Plugin::getOption(const char* key, char* out, int size) {
  // Under the lock: the answers read what the locked operations write on
  // other host threads (the alarm start and last time, the current
  // algorithm, the search layer, the version manager's search state).
  lock::ScopedLock guard(&lock_);
  // Built in local memory, then copied, so the host's buffer only ever sees a
  // whole answer or an empty text.
  char memory[kAnswerBufferSize] = {};
  TextBuffer answer(memory, sizeof memory);
  bool built = true;
  if (key == nullptr) {
    // an empty text, as for any unknown key
  } else if (std::strcmp(key, texts::kOptionAlarmStateInfo) == 0) {
    if (out == nullptr) return static_cast<int>(kAlarmStateInfoSize);
    (void)answer.setCapacity(kAlarmStateInfoSize);
    built = answer.appendFormat(texts::kAlarmStateInfoFormat, alarmSeconds(alarmStart_),
                                alarmMilliseconds(alarmStart_), alarmSeconds(lastTime_), alarmMilliseconds(lastTime_));
  } else if (std::strcmp(key, texts::kOptionHelpPath) == 0) {
    (void)answer.setCapacity(kHelpPathSize);
    built = answer.appendUtf16(helpFilePath());
    // With a null out the host learns the path's length.
  } else if (std::strcmp(key, texts::kOptionSearchLayer) == 0) {
    if (out == nullptr) return static_cast<int>(kSearchLayerSize);
    (void)answer.setCapacity(kSearchLayerSize);
    built = answer.appendFormat(texts::kSearchLayerFormat, effectiveSearchLayer());
  } else if (std::strcmp(key, texts::kOptionInfo) == 0) {
    if (out == nullptr) return static_cast<int>(kInfoSize);
    (void)answer.setCapacity(kInfoSize);
    const int prePost = isNewMotionRevision(currentAlgorithmId_) ? kPrePostNew : kPrePostOld;
    built = answer.appendFormat(texts::kInfoFormat, effectiveSearchLayer(), prePost, prePost, kInfoMotion);
  } else if (std::strcmp(key, texts::kOptionCanConvertFrom) == 0) {
    if (out == nullptr) return answerCanConvertFrom(nullptr);
    built = answerCanConvertFrom(&answer) > 0;
  }
  // An answer that does not fit its own size is an empty text, never a part.
  if (!built) answer.clear();
  return deliver(answer, out, size);
}

int Plugin::effectiveSearchLayer() const {
  if (searchLayer_ > 0) return searchLayer_;
  return isNewMotionRevision(currentAlgorithmId_) ? kDefaultLayerNew : kDefaultLayerOld;
}

int Plugin::answerCanConvertFrom(TextBuffer* answer) {
  const uint32_t current = currentAlgorithmId_;
  uint32_t reachable = 0;
  // A target the manager does not know leaves the marks of an earlier
  // search behind: they are not answers for this id, so nothing is reachable.
  if (versionManager_ != nullptr && versionManager_->setTargetVersion(current)) {
    reachable = std::min(versionManager_->countReachable(), kMaxConvertibleVersions);
  }
  const unsigned needed = kVersionIdTextSize * (reachable + 1);
  if (answer == nullptr) return static_cast<int>(needed);

  uint32_t ids[kMaxConvertibleVersions];
  uint32_t listed = 0;
  if (reachable > 0) listed = std::min(versionManager_->listReachable(ids, reachable), reachable);
  if (listed == 0) {
    ids[0] = current;
    listed = 1;
  }
  (void)answer->setCapacity(needed);
  for (uint32_t i = 0; i < listed; ++i) {
    if (i > 0 && !answer->appendChar(texts::kVersionIdSeparator)) return 0;
    if (!answer->appendUnsigned(ids[i], texts::kVersionIdFormat)) return 0;
  }
  return static_cast<int>(needed);
}

int Plugin::setOption(const char* key, const char* value) {
  // The host's texts are read as they come; a null one is refused, since
  // every key but "propertyPanel" needs a text.
  if (key == nullptr) return -1;
  // The fields set here are read by the locked operations, the editor's
  // modes by its message handling.
  lock::ScopedLock guard(&lock_);
  if (std::strcmp(key, texts::kOptionSearchLayer) == 0) {
    if (value == nullptr) return -1;
    int layer = 0;
    if (TextBuffer(value).scan(&layer, 0, texts::kSearchLayerFormat) != 1) return -1;
    searchLayer_ = layer;
    return 0;
  }
  if (std::strcmp(key, texts::kOptionConfigMode) == 0) {
    if (value == nullptr) return -1;
    // Exact comparison: "True" switches config mode off.
    configMode_ = std::strcmp(value, texts::kConfigModeOn) == 0;
    // Switching off from 6 waits for the next setMode.
    if (editorMode_ == EditorMode::kEditing) {
      editorMode_ = configMode_ ? EditorMode::kEditingConfig : EditorMode::kEditing;
    }
    editor_.setMenuFlags(static_cast<uint32_t>(editorMode_));
    return 0;
  }
  if (std::strcmp(key, texts::kOptionPropertyPanel) == 0) {
    if (value == nullptr) {
      propertyPanel_ = nullptr;
    } else {
      // Handle 0 is no window: no panel.
      propertyPanel_ = parseWindowHandle(value);
      editorMode_ = EditorMode::kOff;
      editor_.setMenuFlags(static_cast<uint32_t>(editorMode_));
    }
    // The host has always been answered -1 here, panel taken or not.
    return -1;
  }
  return -1;
}

void Plugin::applySettings(const uint8_t* packets) { applySettingsList(packets, settings_packets::kUnknownSize); }

void Plugin::applySettingsList(const uint8_t* packets, size_t size) {
  lock::ScopedLock guard(&lock_);
  (void)settings_packets::walkPackets(packets, size, [this](const settings_packets::Packet& packet) {
    if (settings_packets::isBlockPacket(packet)) {
      storedSettings_.storePayload(packet.payload);
      settings_packets::applyBlockPayload(packet.payload, &blockConfig_);
      editor_.setConfig(&blockConfig_);
      if ((modeFlags_ & ModeFlag::kOwnDecision) != 0) handOverToDetector();
    } else if (settings_packets::isMotionPacket(packet)) {
      const settings_packets::MotionSettings settings = settings_packets::motionSettingsOf(packet.payload);
      MotionItems& items = motionConfig_.items;
      items.f1 = settings.f1;
      items.f2 = settings.f2;
      items.f3 = settings.f3;
      items.f4 = settings.f4;
      items.f5 = settings.f5;
      items.detectorValue = settings.detectorValue;
      items.detectorWord = settings.detectorWord;
    }
  });
}

void Plugin::reportSettings() {
  if (settingsCallback_ == nullptr) return;
  if (displayMode_ == 3) {
    const MotionItems& items = motionConfig_.items;
    uint8_t list[settings_packets::kMotionListSize];
    settings_packets::writeMotionList(
        {items.f1, items.f2, items.f3, items.f4, items.f5, items.detectorValue, items.detectorWord}, list);
    settingsCallback_(settingsContext_, list);
    return;
  }
  (void)storedSettings_.follow(blockConfig_);
  settingsCallback_(settingsContext_, storedSettings_.data());
}

void Plugin::onEditorChanged() {
  lock::ScopedLock guard(&lock_);
  if (propertyPanel_ != nullptr) (void)SendMessageW(propertyPanel_, kPanelChangedMessage, 0, 0);
  if ((modeFlags_ & ModeFlag::kOwnDecision) != 0) handOverToDetector();
  // Only a real change of the reported bytes goes to the host.
  if (settingsCallback_ != nullptr && storedSettings_.follow(blockConfig_)) {
    settingsCallback_(settingsContext_, storedSettings_.data());
  }
}

void Plugin::setVersionManager(C_VCAConfigVersionManager* manager) {
  lock::ScopedLock guard(&lock_);
  if (manager == versionManager_.get()) return;
  versionManager_.reset(manager);
}

}  // namespace ZelmovPlus
