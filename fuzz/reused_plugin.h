// One plug-in object kept across a fuzz target's inputs, so that an input
// pays for what it does rather than for building a plug-in. The object lives
// in static storage. After each input (settle) its configuration state is
// compared with that of a fresh object; when it differs, the fresh
// configuration is put back the way selecting an algorithm puts one in, and
// only if that does not give the fresh state is the object built anew.
// Inputs must set everything else they rely on (mode, callbacks) themselves,
// as a host does after creating a plug-in. Targets whose inputs reach further
// (the intake's decoder, detector and display) take a fresh object for each
// input (ReusedPlugin::Fresh), gone again when the input ends: an input then
// frees whatever it allocated, and libFuzzer's leak check, which re-runs an
// input and scans the heap whenever one ends with more allocations than
// frees, runs only for a real leak.
//
// The targets reach the object's state and private steps through
// PluginTestAccess (tests/support/plugin_access.h).
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "plugin/plugin.h"
#include "support/plugin_access.h"

using ZelmovPlus::PluginTestAccess;

class ReusedPlugin {
 public:
  ReusedPlugin() = default;
  ~ReusedPlugin() {
    if (plugin_ != nullptr) plugin_->~Plugin();
  }
  ReusedPlugin(const ReusedPlugin&) = delete;
  ReusedPlugin& operator=(const ReusedPlugin&) = delete;

  // The object, built on first use; `settle` must follow each input.
  ZelmovPlus::Plugin& get() {
    if (plugin_ == nullptr) build();
    return *plugin_;
  }

  // Callbacks cleared and the mode set back to a fresh object's; then, when
  // the configuration state differs from a fresh object's, the fresh one is
  // put back (or, should that not restore it, the object is built anew).
  void settle() {
    if (plugin_ == nullptr) return;
    plugin_->setSettingsCallback(nullptr, nullptr);
    plugin_->setAlarmCallback(nullptr, nullptr);
    plugin_->setMode(1, 0xFFFF, 0);
    if (!changed(*plugin_, fresh_)) return;
    ZelmovPlus::PluginTestAccess::putConfiguration(*plugin_, freshBlock_, freshMotion_, freshStored_,
                                                   fresh_.algorithm, fresh_.configMode != 0);
    if (changed(*plugin_, fresh_)) (void)rebuild();
  }

  // A fresh object in the same storage, whatever the old one held.
  ZelmovPlus::Plugin& rebuild() {
    release();
    build();
    return *plugin_;
  }

  // The object destroyed; the next get builds one.
  void release() {
    if (plugin_ != nullptr) plugin_->~Plugin();
    plugin_ = nullptr;
  }

  // A fresh object for the guard's scope.
  class Fresh {
   public:
    explicit Fresh(ReusedPlugin& reused) : reused_(reused), plugin_(reused.rebuild()) {}
    ~Fresh() { reused_.release(); }
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;
    [[nodiscard]] ZelmovPlus::Plugin& get() const { return plugin_; }

   private:
    ReusedPlugin& reused_;
    ZelmovPlus::Plugin& plugin_;
  };

  // Byte images of what setConfiguration and the settings packets change.
  struct State {
    unsigned char block[sizeof(BlockConfig)];
    unsigned char motion[sizeof(MotionConfig)];
    unsigned char stored[sizeof(settings_packets::StoredSettingsList)];
    uint32_t algorithm;
    uint32_t configMode;
  };
  static void snapshot(const ZelmovPlus::Plugin& plugin, State* out) {
    static_assert(std::is_trivially_copyable_v<BlockConfig> && std::is_trivially_copyable_v<MotionConfig> &&
                  std::is_trivially_copyable_v<settings_packets::StoredSettingsList>);
    std::memcpy(out->block, &PluginTestAccess::blockConfig(plugin), sizeof(BlockConfig));
    std::memcpy(out->motion, &PluginTestAccess::motionConfig(plugin), sizeof(MotionConfig));
    std::memcpy(out->stored, &PluginTestAccess::storedSettings(plugin), sizeof(settings_packets::StoredSettingsList));
    out->algorithm = PluginTestAccess::currentAlgorithmId(plugin);
    out->configMode = PluginTestAccess::configMode(plugin) ? 1 : 0;
  }
  // Whether the configuration state differs from `before` (taken with snapshot).
  static bool changed(const ZelmovPlus::Plugin& plugin, const State& before) {
    State now;
    snapshot(plugin, &now);
    return std::memcmp(&now, &before, sizeof(State)) != 0;
  }

 private:
  static void noRepaint(void*, const Gdiplus::Rect*) {}

  void build() {
    plugin_ = new (storage_) ZelmovPlus::Plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    snapshot(*plugin_, &fresh_);
    std::memcpy(static_cast<void*>(&freshBlock_), &PluginTestAccess::blockConfig(*plugin_), sizeof freshBlock_);
    std::memcpy(static_cast<void*>(&freshMotion_), &PluginTestAccess::motionConfig(*plugin_), sizeof freshMotion_);
    std::memcpy(static_cast<void*>(&freshStored_), &PluginTestAccess::storedSettings(*plugin_), sizeof freshStored_);
  }

  alignas(ZelmovPlus::Plugin) unsigned char storage_[sizeof(ZelmovPlus::Plugin)];
  ZelmovPlus::Plugin* plugin_ = nullptr;
  State fresh_{};
  BlockConfig freshBlock_{};
  MotionConfig freshMotion_{};
  settings_packets::StoredSettingsList freshStored_;
};
