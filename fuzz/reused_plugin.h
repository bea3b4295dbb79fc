// One plug-in object kept across a fuzz target's inputs, so that an input
// pays for what it does rather than for building a plug-in. The object lives
// in static storage; after each input its configuration state is compared
// with that of a fresh object, and only when it differs is the object built
// anew. Inputs must set everything else they rely on (mode, callbacks)
// themselves, as a host does after creating a plug-in.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "plugin/plugin.h"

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

  // Rebuilds the object when an input left its configuration state other
  // than a fresh object's. Callbacks are cleared and the mode is set back to
  // a fresh object's either way.
  void settle() {
    if (plugin_ == nullptr) return;
    plugin_->setSettingsCallback(nullptr, nullptr);
    plugin_->setAlarmCallback(nullptr, nullptr);
    plugin_->setMode(1, 0xFFFF, 0);
    State now;
    capture(*plugin_, &now);
    if (std::memcmp(&now, &fresh_, sizeof(State)) != 0) (void)rebuild();
  }

  // Byte images of what setConfiguration and the settings packets change.
  struct State {
    unsigned char block[sizeof(BlockConfig)];
    unsigned char motion[sizeof(MotionConfig)];
    std::array<uint8_t, settings_packets::kStoredListSize> stored;
    uint32_t algorithm;
    uint32_t configMode;
  };

  // A fresh object in the same storage, whatever the old one held.
  ZelmovPlus::Plugin& rebuild() {
    if (plugin_ != nullptr) plugin_->~Plugin();
    plugin_ = nullptr;
    build();
    return *plugin_;
  }

  // Whether the configuration state differs from `before` (taken with `snapshot`).
  static void snapshot(const ZelmovPlus::Plugin& plugin, State* out) { capture(plugin, out); }
  static bool changed(const ZelmovPlus::Plugin& plugin, const State& before) {
    State now;
    capture(plugin, &now);
    return std::memcmp(&now, &before, sizeof(State)) != 0;
  }

 private:
  static void capture(const ZelmovPlus::Plugin& plugin, State* out) {
    std::memcpy(out->block, &plugin.blockConfig(), sizeof(BlockConfig));
    std::memcpy(out->motion, &plugin.motionConfig(), sizeof(MotionConfig));
    std::memcpy(out->stored.data(), plugin.storedSettings().data(), out->stored.size());
    out->algorithm = plugin.currentAlgorithmId();
    out->configMode = plugin.configMode() ? 1 : 0;
  }

  static void noRepaint(void*, const Gdiplus::Rect*) {}

  void build() {
    plugin_ = new (storage_) ZelmovPlus::Plugin(nullptr, nullptr, noRepaint, nullptr, nullptr);
    capture(*plugin_, &fresh_);
  }

  alignas(ZelmovPlus::Plugin) unsigned char storage_[sizeof(ZelmovPlus::Plugin)];
  ZelmovPlus::Plugin* plugin_ = nullptr;
  State fresh_{};
};
