// The smallest host: loads the installed module with dlopen, lists its
// algorithms, creates a plug-in over a window and an image, shows the editor,
// pumps the posted repaints and checks that pixels were drawn. Prints
// "kit host: ok" and returns 0 when every step works.
#include <dlfcn.h>

#include <cstdio>

#include "platform/gdiplus.h"
#include "platform/win_window.h"
#include "zelmov/vca_ui_plugin.h"

namespace {

int gRepaints = 0;
void onRepaint(void*, const Gdiplus::Rect*) { ++gRepaints; }

int fail(const char* what) {
  std::fprintf(stderr, "kit host: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  void* module = dlopen(ZELMOV_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return fail(dlerror());
  auto algorithms = reinterpret_cast<GetSupportedAlgorithmsFn>(dlsym(module, "getSupportedAlgorithms"));
  auto create = reinterpret_cast<CreateUiPluginV2Fn>(dlsym(module, "createUiPluginV2"));
  auto destroy = reinterpret_cast<DestroyUiPluginFn>(dlsym(module, "destroyUiPlugin"));
  if (algorithms == nullptr || create == nullptr || destroy == nullptr) return fail("missing entry point");
  if (algorithms() == nullptr || algorithms()[0] == 0) return fail("no algorithms");

  VcaUiPluginBase* plugin = create(".", "en", onRepaint, nullptr, nullptr);
  if (plugin == nullptr) return fail("createUiPluginV2 failed");
  HWND window = platformCreateWindow(nullptr, nullptr);
  constexpr int kWidth = 176;
  constexpr int kHeight = 144;
  Gdiplus::Bitmap image(kWidth, kHeight);
  plugin->attach(window, &image, nullptr);
  plugin->setMode(1, 0xFF05, 0);  // display plane and editor shown
  MSG msg{};
  for (int i = 0; i < 1000 && platformTakeMessage(window, &msg); ++i) {
    plugin->onMessage(msg.message, msg.wParam, static_cast<int32_t>(msg.lParam));
  }
  int drawn = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Gdiplus::Color colour;
      if (image.GetPixel(x, y, &colour) == Gdiplus::Ok && colour.GetValue() != 0) ++drawn;
    }
  }
  destroy(plugin);
  platformDestroyWindow(window);
  dlclose(module);
  if (gRepaints == 0) return fail("no repaint");
  if (drawn == 0) return fail("nothing drawn");
  std::printf("kit host: ok (%d repaint(s), %d pixel(s) drawn)\n", gRepaints, drawn);
  return 0;
}
