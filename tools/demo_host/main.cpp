// zelmov-host: a small host application that loads the plug-in module the way
// a video host does and exercises it.
//
//   zelmov-host [--module PATH] [--png PATH] [ALGORITHM-ID]
//
// Edits the alarm area first as a user would (a rubber-band drag, a stroke
// taken back with undo, the settings dialog from the context menu, answered
// by a dialog driver), then runs the built-in scene (scene.h): prints the
// alarm changes and settings reports and writes the host image over the
// scene's background as PNGs (by default next to this program:
// zelmov-host.png and zelmov-host-NN.png).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdiplus.h"
#include "platform/mfc.h"
#include "platform/win_window.h"
#include "scene.h"
#include "zelmov/vca_ui_plugin.h"

namespace {

struct Module {
  void* handle = nullptr;
  CreateUiPluginV2Fn createV2 = nullptr;
  DestroyUiPluginFn destroy = nullptr;
  GetSupportedAlgorithmsFn algorithms = nullptr;
  GetSupportedPluginsFn plugins = nullptr;
};

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (out == nullptr) std::fprintf(stderr, "missing entry point %s\n", name);
  return out != nullptr;
}

bool load(const char* path, Module& m) {
  m.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (m.handle == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return false;
  }
  return resolve(m.handle, "createUiPluginV2", m.createV2) && resolve(m.handle, "destroyUiPlugin", m.destroy) &&
         resolve(m.handle, "getSupportedAlgorithms", m.algorithms) &&
         resolve(m.handle, "getSupportedPlugins", m.plugins);
}

std::string narrow(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

void printTable(const Module& m, uint32_t id) {
  const PluginTableEntry* table = m.plugins(id);
  std::printf("plug-in table for 0x%x:", id);
  if (table == nullptr) {
    std::printf(" not supported\n");
    return;
  }
  std::printf("\n");
  for (const PluginTableEntry* e = table; e->id != 0; ++e) {
    std::printf("  0x%08x %s\n", e->id, e->name ? ("\"" + narrow(e->name) + "\"").c_str() : "(no name)");
  }
}

// Counts the repaints the plug-in reports.
int gRepaints = 0;

void onRepaint(void*, const Gdiplus::Rect* rect) {
  ++gRepaints;
  if (rect != nullptr) std::printf("repaint (%d, %d, %d, %d)\n", rect->X, rect->Y, rect->Width, rect->Height);
}

// Passes the commands the plug-in posted to the host window back to it, as a
// host's message loop does; bounded so a plug-in that keeps posting cannot
// hang the demo.
int pump(HWND window, VcaUiPluginBase* plugin) {
  int count = 0;
  MSG msg{};
  while (count < 10000 && platformTakeMessage(window, &msg)) {
    plugin->onMessage(msg.message, msg.wParam, static_cast<int32_t>(msg.lParam));
    ++count;
  }
  return count;
}

std::string besideProgram(const char* argv0, const char* name) {
  const std::string program = argv0 != nullptr ? argv0 : "";
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? name : program.substr(0, slash + 1) + name;
}

void onSettings(void*, const uint8_t* packets) {
  std::printf("settings:");
  for (const uint8_t* p = packets; p != nullptr;) {
    const int length = p[2] << 8 | p[3];
    if (length == 0) break;
    std::printf(" [tag %d:", p[1]);
    for (int i = 0; i < length; ++i) std::printf(" %02x", p[4 + i]);
    std::printf("]");
    p += 4 + length;
  }
  std::printf("\n");
}

void onAlarm(void*, Time64 time, uint32_t state) {
  std::printf("alarm %u at tick %llu\n", state, static_cast<unsigned long long>(time.ticks()));
}

// --- the scripted edit ---

// Grid of the default configuration (scene.h) in host image pixels.
int32_t cellPoint(int column, int row) {
  const int x = (5 + column * 5 + 2) * demo::kImageScale;
  const int y = (6 + row * 5 + 2) * demo::kImageScale;
  return static_cast<int32_t>(y << 16 | x);
}

UINT pickSettings(void*, HMENU, UINT, int, int) { return 0x8102; }  // "Settings"

INT_PTR answerSettings(void*, HWND dialog, UINT) {
  WCHAR sensitivity[16];
  WCHAR minSize[16];
  GetDlgItemTextW(dialog, 1103, sensitivity, 16);
  GetDlgItemTextW(dialog, 1104, minSize, 16);
  std::printf("edit: settings dialog shows sensitivity %s, minimum size %s; entering 90 and 6, OK\n",
              narrow(sensitivity).c_str(), narrow(minSize).c_str());
  SetDlgItemTextW(dialog, 1103, u"90");
  SetDlgItemTextW(dialog, 1104, u"6");
  return IDOK;
}

void drag(VcaUiPluginBase* plugin, HWND window, int c0, int r0, int c1, int r1, WPARAM keys) {
  plugin->onMessage(WM_LBUTTONDOWN, keys | 0x1, cellPoint(c0, r0));
  plugin->onMessage(WM_MOUSEMOVE, keys | 0x1, cellPoint(c1, r1));
  plugin->onMessage(WM_LBUTTONUP, keys, cellPoint(c1, r1));
  (void)pump(window, plugin);
}

// The mask becomes one rectangle across the object's path.
void editAlarmArea(VcaUiPluginBase* plugin, HWND window) {
  plugin->onMessage(WM_COMMAND, 0x8101, 0);  // "Clear All"
  drag(plugin, window, 12, 6, 24, 20, 0);
  std::printf("edit: alarm area cleared, then columns 12..24 of rows 6..20 painted\n");
  drag(plugin, window, 0, 0, 5, 5, 0);
  plugin->onMessage(WM_COMMAND, 0, 0);  // "Undo"
  (void)pump(window, plugin);
  std::printf("edit: a second rectangle painted and undone\n");
  const PlatformMenuDriver menu{nullptr, pickSettings};
  const PlatformDialogDriver dialog{nullptr, answerSettings};
  platformSetMenuDriver(&menu);
  platformSetDialogDriver(&dialog);
  plugin->onMessage(WM_RBUTTONDOWN, 0x2, cellPoint(18, 13));
  (void)pump(window, plugin);
  platformSetMenuDriver(nullptr);
  platformSetDialogDriver(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const char* modulePath = ZELMOV_DEFAULT_MODULE;
  uint32_t id = 0x7A510008;
  std::string pngPath = besideProgram(argv[0], "zelmov-host.png");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
      modulePath = argv[++i];
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      pngPath = argv[++i];
    } else {
      id = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 0));
    }
  }

  Module m;
  if (!load(modulePath, m)) return 1;

  std::printf("supported algorithms:");
  for (const uint32_t* p = m.algorithms(); *p != 0; ++p) std::printf(" 0x%x", *p);
  std::printf("\n");
  printTable(m, 0);
  printTable(m, id);

  VcaUiPluginBase* plugin = m.createV2(".", "en", onRepaint, nullptr, nullptr);
  if (plugin == nullptr) {
    std::fprintf(stderr, "createUiPluginV2 failed\n");
    return 1;
  }
  std::printf("created plug-in\n");
  plugin->setAlarmCallback(onAlarm, nullptr);
  plugin->setSettingsCallback(onSettings, nullptr);
  HWND window = platformCreateWindow(nullptr, nullptr);
  Gdiplus::Bitmap image(demo::kImageWidth, demo::kImageHeight);
  plugin->attach(window, &image, nullptr);
  std::printf("attached a window and a %d x %d image\n", demo::kImageWidth, demo::kImageHeight);
  plugin->setMode(1, 0xFF05, 0);
  std::printf("mode set: display 1, flags 0xff05\n");
  std::printf("pumped %d posted command(s)\n", pump(window, plugin));
  editAlarmArea(plugin, window);
  const std::string stem = pngPath.size() > 4 ? pngPath.substr(0, pngPath.size() - 4) : pngPath;
  const std::string editPng = stem + "-edit.png";
  (void)demo::writeFrame(image, editPng);  // the edited alarm area
  // The editor paints the alarm area last and would hide the live cells in it:
  // the scene runs with the display plane alone, the edited mask still in force.
  plugin->setMode(1, 0x0005, 0);
  std::printf("mode set: display 1, flags 0x0005 (live view, own decision)\n");
  (void)pump(window, plugin);
  const int written = demo::runBuiltInScene(plugin, window, image, pump, stem, pngPath);
  std::printf("%d repaint(s), %d PNG(s) written\n", gRepaints, written);
  m.destroy(plugin);
  std::printf("destroyed plug-in\n");
  platformDestroyWindow(window);
  dlclose(m.handle);
  return 0;
}
