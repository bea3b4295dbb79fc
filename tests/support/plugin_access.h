// The tests' one way into the plug-in object: its state for reading, the
// seams tests swap (planes, version manager) and the private steps they drive
// (algorithm selection, detector hand-over, putting a configuration back).
// ZelmovPlus::Plugin names this struct its friend; nothing in the module uses
// it. Shared by the unit tests, the fuzz targets and the benchmarks.
#pragma once
#include <cstdint>
#include <cstring>

#include "plugin/plugin.h"

namespace ZelmovPlus {

struct PluginTestAccess {
  // --- state ---
  [[nodiscard]] static int displayMode(const Plugin& p) { return p.displayMode_; }
  [[nodiscard]] static uint32_t modeFlags(const Plugin& p) { return p.modeFlags_; }
  [[nodiscard]] static int editorMode(const Plugin& p) { return p.editorMode_; }
  [[nodiscard]] static int searchLayer(const Plugin& p) { return p.searchLayer_; }
  [[nodiscard]] static bool isSearchPlugin(const Plugin& p) { return p.searchPlugin_; }
  [[nodiscard]] static bool configMode(const Plugin& p) { return p.configMode_; }
  [[nodiscard]] static HWND propertyPanel(const Plugin& p) { return p.propertyPanel_; }
  [[nodiscard]] static lock::MutexI* pluginLock(Plugin& p) { return &p.lock_; }
  [[nodiscard]] static const BlockConfig& blockConfig(const Plugin& p) { return p.blockConfig_; }
  [[nodiscard]] static uint32_t currentAlgorithmId(const Plugin& p) { return p.currentAlgorithmId_; }
  [[nodiscard]] static const MotionConfig& motionConfig(const Plugin& p) { return p.motionConfig_; }
  [[nodiscard]] static const settings_packets::StoredSettingsList& storedSettings(const Plugin& p) {
    return p.storedSettings_;
  }
  [[nodiscard]] static C_VCAConfigVersionManager* versionManager(const Plugin& p) { return p.versionManager_.get(); }
  // The log file's path built at construction ("" without a log folder).
  [[nodiscard]] static const char* logFileName(const Plugin& p) { return p.logFileName_; }
  // The help file's path found at construction; empty when none was found.
  [[nodiscard]] static const WCHAR* helpFilePath(const Plugin& p) { return p.helpFilePath(); }
  [[nodiscard]] static const HelpLocator& helpLocator(const Plugin& p) { return p.helpLocator_; }
  [[nodiscard]] static bool frameFitsConfiguration(const Plugin& p) { return p.frameFitsConfiguration(); }
  [[nodiscard]] static const DecodedFrame& decodedFrame(const Plugin& p) { return p.frame_; }
  [[nodiscard]] static const MotionMetadataDecoder& metadataDecoder(const Plugin& p) { return p.decoder_; }
  [[nodiscard]] static const MotionBlockDetector& detector(const Plugin& p) { return p.detector_; }
  [[nodiscard]] static int lastMapColumns(const Plugin& p) { return p.lastMapColumns_; }
  [[nodiscard]] static int lastMapRows(const Plugin& p) { return p.lastMapRows_; }
  [[nodiscard]] static uint16_t lastSequenceNumber(const Plugin& p) { return p.lastSequence_; }
  [[nodiscard]] static Time64 lastTime(const Plugin& p) { return p.lastTime_; }
  [[nodiscard]] static Time64 alarmStart(const Plugin& p) { return p.alarmStart_; }
  [[nodiscard]] static uint32_t lastAlarmState(const Plugin& p) { return p.lastAlarmState_; }
  [[nodiscard]] static const GraphicCanvas& surface(const Plugin& p) { return p.surface_; }
  [[nodiscard]] static GraphicCanvas& surface(Plugin& p) { return p.surface_; }
  // The proxy over the host's builder, null when drawing with GDI+.
  [[nodiscard]] static SGBuilderProxy* builderProxy(const Plugin& p) { return p.builder_.get(); }
  [[nodiscard]] static const BlockEditor& blockEditor(const Plugin& p) { return p.editor_; }
  [[nodiscard]] static const C_DisplayVCAInfo& displayPlane(const Plugin& p) { return p.display_; }

  // --- seams ---
  // The planes setMode puts into surface slots 0 and 1 (null leaves a slot
  // empty), placed at once as the mode flags say. Under the lock.
  static void setPlanes(Plugin& p, GraphicPlane* display, GraphicPlane* editor) { p.setPlanes(display, editor); }
  // Replaces the version manager (owned; the previous one is destroyed; null
  // leaves none). Under the lock.
  static void setVersionManager(Plugin& p, C_VCAConfigVersionManager* manager) { p.setVersionManager(manager); }

  // --- private steps ---
  static int setAlgorithm(Plugin& p, uint32_t id, const uint8_t* data, int length) {
    lock::ScopedLock guard(&p.lock_);
    return p.setAlgorithm(id, data, length);
  }
  // The algorithm with its default configuration, without a blob.
  static void setAlgorithm(Plugin& p, uint32_t id) { (void)setAlgorithm(p, id, nullptr, 0); }
  // What setConfiguration and applySettings do after changing the configuration.
  static void handOverToDetector(Plugin& p) {
    lock::ScopedLock guard(&p.lock_);
    p.handOverToDetector();
  }
  // The given configuration records, handed on as setAlgorithm hands on
  // what it selected: detector, editor, decoded frame and view size.
  static void putConfiguration(Plugin& p, const BlockConfig& block, const MotionConfig& motion,
                               const settings_packets::StoredSettingsList& stored, uint32_t algorithm,
                               bool configMode) {
    lock::ScopedLock guard(&p.lock_);
    // Byte for byte, padding too, so that the records compare equal to the
    // ones they were taken from.
    std::memcpy(static_cast<void*>(&p.blockConfig_), &block, sizeof block);
    std::memcpy(static_cast<void*>(&p.motionConfig_), &motion, sizeof motion);
    std::memcpy(static_cast<void*>(&p.storedSettings_), &stored, sizeof stored);
    p.currentAlgorithmId_ = algorithm;
    p.configMode_ = configMode;
    p.handOverToDetector();
    p.editor_.setConfig(&p.blockConfig_);
    p.startDecodedFrame();
    p.sizeSurfaceFromConfig();
  }
};

}  // namespace ZelmovPlus
