// The demo host's built-in scene: a plain background with the configuration's
// cell grid, an object that crosses the image (and so the mask) from left to
// right, and the metadata stream of each frame (motion map and object record)
// built with the tests' stream builder. The host feeds the stream, sends its
// timer command between frames, pumps the repaint commands and writes PNGs of
// the background with the plug-in's drawing over it.
#pragma once
#include <string>

#include "platform/gdiplus.h"
#include "platform/win_window.h"
#include "zelmov/vca_ui_plugin.h"

namespace demo {

// The default configuration of algorithm 0x7A510008: a 176 x 144 analysis
// image with 33 x 26 cells of 5 x 5 pixels from (5, 6).
inline constexpr int kViewWidth = 176;
inline constexpr int kViewHeight = 144;
// The host's image shows the view four times larger.
inline constexpr int kImageScale = 4;
inline constexpr int kImageWidth = kViewWidth * kImageScale;
inline constexpr int kImageHeight = kViewHeight * kImageScale;

// Passes the messages posted to `window` back to the plug-in; returns how many.
using PumpFn = int (*)(HWND window, VcaUiPluginBase* plugin);

// Feeds the scene into a plug-in attached to `window` and `image` (of
// kImageWidth x kImageHeight). Writes "<stem>-NN.png" for a few frames and the
// frame where the object carries its mark as `finalPng`. Returns the number of
// PNGs written.
// Writes the scene's background with `image` over it as the PNG `path`.
bool writeFrame(const Gdiplus::Bitmap& image, const std::string& path);

int runBuiltInScene(VcaUiPluginBase* plugin, HWND window, Gdiplus::Bitmap& image, PumpFn pump,
                    const std::string& stem, const std::string& finalPng);

}  // namespace demo
