// The host interface of the motion plug-in module: the five entry points, the
// plug-in base class with its fourteen virtual operations in slot order, the
// callback types and the exported tables. A host compiles against this header
// (and the platform layer's public headers) and nothing else of the module.
#pragma once
#include <cstdint>

#include "platform/gdiplus_types.h"
#include "platform/win_types.h"
#include "zelmov/export.h"
#include "zelmov/time64.h"

namespace SG {
class Factory;
}

// Called by the drawing surface with the repainted rectangle in the pixel
// coordinates of the host's image.
using RepaintCallback = void (*)(void* context, const Gdiplus::Rect* rect);
// Receives a settings packet list: {0, tag, u16 big-endian length, payload}...
// ended by a packet of length 0.
using SettingsCallback = void (*)(void* context, const uint8_t* packets);
// Receives every change of the alarm state with the time of the packet.
using AlarmCallback = void (*)(void* context, Time64 time, uint32_t state);

class ZELMOV_EXPORT VcaUiPluginBase {
 public:
  VcaUiPluginBase();
  VcaUiPluginBase(const VcaUiPluginBase& other);
  VcaUiPluginBase& operator=(const VcaUiPluginBase& other);

  /* slot 0 */ virtual ~VcaUiPluginBase();
  /* slot 1 */ virtual void attach(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* source) = 0;
  /* slot 2 */ virtual void onMessage(uint32_t message, WPARAM wParam, int32_t lParam) = 0;
  /* slot 3 */ virtual void setMode(int displayMode, uint32_t modeFlags, int layer) = 0;
  /* slot 4 */ virtual void processVcaData(Time64 time, const uint8_t* data, int length, const uint8_t* rtpHeader);
  /* slot 5 */ virtual int setConfiguration(uint32_t algorithmId, const uint8_t* data, int length) = 0;
  /* slot 6 */ virtual uint32_t getConfiguration(uint8_t* buffer, int size, int* length) = 0;
  /* slot 7 */ virtual void applySettings(const uint8_t* packets) = 0;
  /* slot 8 */ virtual void setSettingsCallback(SettingsCallback callback, void* context) = 0;
  /* slot 9 */ virtual void setAlarmCallback(AlarmCallback callback, void* context) = 0;
  /* slot 10 */ virtual int getOption(const char* key, char* out, int size);
  /* slot 11 */ virtual int setOption(const char* key, const char* value);
  /* slot 12 */ virtual void setBackground(Gdiplus::Image* image, const Gdiplus::Rect* source);
  /* slot 13 */ virtual unsigned int getConfigurationSize();
};

// One entry of the plug-in table: 32 bytes, an id of 0 ends the table.
struct PluginTableEntry {
  const WCHAR* name;
  uint32_t id;
  uint8_t reserved[20];
};
static_assert(sizeof(PluginTableEntry) == 32);

extern "C" {
ZELMOV_EXPORT VcaUiPluginBase* createUiPlugin(const char* folder, const char* language, RepaintCallback repaint,
                                              void* context);
ZELMOV_EXPORT VcaUiPluginBase* createUiPluginV2(const char* folder, const char* language, RepaintCallback repaint,
                                                void* context, SG::Factory* factory);
ZELMOV_EXPORT void destroyUiPlugin(VcaUiPluginBase* plugin);
// Zero-terminated list of the algorithm ids the module handles.
ZELMOV_EXPORT const uint32_t* getSupportedAlgorithms();
// The process-wide plug-in table, rewritten in place by every call; null for
// an id the module does not handle.
ZELMOV_EXPORT const PluginTableEntry* getSupportedPlugins(uint32_t id);
}

// Function pointer types for hosts that resolve the entry points by name.
using CreateUiPluginFn = decltype(&createUiPlugin);
using CreateUiPluginV2Fn = decltype(&createUiPluginV2);
using DestroyUiPluginFn = decltype(&destroyUiPlugin);
using GetSupportedAlgorithmsFn = decltype(&getSupportedAlgorithms);
using GetSupportedPluginsFn = decltype(&getSupportedPlugins);
