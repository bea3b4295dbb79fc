// Child controls with their texts and fonts, and GDI text extents on Cairo.
#include "platform/mfc_window.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/win_string.h"

struct HFONT__ {
  bool fixed = false;
  LONG advance = 0;     // fixed fonts
  LONG height = 0;      // character height in pixels
  std::string family;   // UTF-8, Cairo fonts
};

struct HDC__ {
  HWND window = nullptr;
  HFONT font = nullptr;
};

namespace {

struct Control {
  HWND window = nullptr;
  HWND parent = nullptr;
  int id = 0;
  std::u16string text;
  LONG width = 0;
  LONG height = 0;
  HFONT font = nullptr;
  bool enabled = true;
};

struct ControlTable {
  std::mutex mutex;
  std::unordered_map<HWND, std::unique_ptr<Control>> controls;
  std::unordered_set<HFONT> fonts;
};

ControlTable& table() {
  static ControlTable t;
  return t;
}

HFONT__ gSystemFont{false, 0, 16, "Arial"};

// Under the table lock.
Control* findControl(HWND window) {
  auto it = table().controls.find(window);
  return it == table().controls.end() ? nullptr : it->second.get();
}

size_t boundedLength(const WCHAR* text) {
  size_t n = 0;
  if (text == nullptr) return 0;
  while (n < static_cast<size_t>(kPlatformMaxWindowText) && text[n] != 0) ++n;
  return n;
}

LRESULT controlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(window);
  if (c == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      c->text.assign(text == nullptr ? u"" : text, boundedLength(text));
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(c->text.size());
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      const size_t n = std::min<size_t>(c->text.size(), wParam - 1);
      c->text.copy(out, n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(c->font);
    case WM_ENABLE:
      c->enabled = wParam != 0;
      return 0;
    default:
      return 0;
  }
}

std::string toUtf8(const WCHAR* text, int count) {
  if (count <= 0) return {};
  const int need = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<size_t>(need), '\0');
  const int done = WideCharToMultiByte(CP_UTF8, 0, text, count, out.data(), need, nullptr, nullptr);
  out.resize(done > 0 ? static_cast<size_t>(done) : 0);
  return out;
}

// The face Cairo asks fontconfig for: the classic dialog face has no file
// here, so it takes the metric-compatible sans face like Arial.
std::string cairoFamily(const std::string& face) {
  if (face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2") return "Arial";
  return face;
}

}  // namespace

HWND platformCreateControl(HWND parent, int id, const WCHAR* text, LONG width, LONG height) {
  auto control = std::unique_ptr<Control>(new (std::nothrow) Control);
  if (!control) return nullptr;
  HWND window = platformCreateWindow(controlProcedure, control.get());
  if (window == nullptr) return nullptr;
  control->window = window;
  control->parent = parent;
  control->id = id;
  control->text.assign(text == nullptr ? u"" : text, boundedLength(text));
  control->width = width < 0 ? 0 : width;
  control->height = height < 0 ? 0 : height;
  std::lock_guard<std::mutex> guard(table().mutex);
  table().controls.emplace(window, std::move(control));
  return window;
}

void platformDestroyControl(HWND control) {
  std::unique_ptr<Control> doomed;
  {
    std::lock_guard<std::mutex> guard(table().mutex);
    auto it = table().controls.find(control);
    if (it == table().controls.end()) return;
    doomed = std::move(it->second);
    table().controls.erase(it);
  }
  platformDestroyWindow(control);
}

BOOL platformSetClientSize(HWND window, LONG width, LONG height) {
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(window);
  if (c == nullptr) return FALSE;
  c->width = width < 0 ? 0 : width;
  c->height = height < 0 ? 0 : height;
  return TRUE;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text) {
  if (!IsWindow(window)) return FALSE;
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  return TRUE;
}

int GetWindowTextW(HWND window, WCHAR* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL GetClientRect(HWND window, RECT* out) {
  if (out == nullptr) return FALSE;
  *out = RECT{0, 0, 0, 0};
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(window);
  if (c == nullptr) return FALSE;
  out->right = c->width;
  out->bottom = c->height;
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(window);
  if (c == nullptr) return FALSE;
  const BOOL wasDisabled = c->enabled ? FALSE : TRUE;
  c->enabled = enable != FALSE;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(window);
  return c != nullptr && c->enabled ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  if (dialog == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(table().mutex);
  for (const auto& [window, c] : table().controls) {
    if (c->parent == dialog && c->id == id) return window;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  std::lock_guard<std::mutex> guard(table().mutex);
  Control* c = findControl(control);
  return c == nullptr ? 0 : c->id;
}

BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text) {
  HWND item = GetDlgItem(dialog, id);
  return item == nullptr ? FALSE : SetWindowTextW(item, text);
}

UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* out, int capacity) {
  if (out != nullptr && capacity > 0) out[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item == nullptr ? 0 : static_cast<UINT>(GetWindowTextW(item, out, capacity));
}

HFONT platformCreateFont(const WCHAR* face, LONG pixelHeight) {
  if (face == nullptr || pixelHeight == 0) return nullptr;
  auto* font = new (std::nothrow) HFONT__;
  if (font == nullptr) return nullptr;
  font->height = pixelHeight < 0 ? -pixelHeight : pixelHeight;
  font->family = cairoFamily(toUtf8(face, static_cast<int>(boundedLength(face))));
  std::lock_guard<std::mutex> guard(table().mutex);
  table().fonts.insert(font);
  return font;
}

HFONT platformCreateFixedFont(LONG advance, LONG height) {
  auto* font = new (std::nothrow) HFONT__;
  if (font == nullptr) return nullptr;
  font->fixed = true;
  font->advance = advance < 0 ? 0 : advance;
  font->height = height < 0 ? 0 : height;
  std::lock_guard<std::mutex> guard(table().mutex);
  table().fonts.insert(font);
  return font;
}

HFONT platformSystemFont() { return &gSystemFont; }

BOOL DeleteObject(HGDIOBJ object) {
  auto* font = static_cast<HFONT>(object);
  {
    std::lock_guard<std::mutex> guard(table().mutex);
    if (font == nullptr || table().fonts.erase(font) == 0) return FALSE;
  }
  delete font;
  return TRUE;
}

HDC GetDC(HWND window) {
  auto* context = new (std::nothrow) HDC__;
  if (context == nullptr) return nullptr;
  context->window = window;
  context->font = &gSystemFont;
  return context;
}

int ReleaseDC(HWND, HDC context) {
  if (context == nullptr) return 0;
  delete context;
  return 1;
}

HGDIOBJ SelectObject(HDC context, HGDIOBJ object) {
  if (context == nullptr || object == nullptr) return nullptr;
  HFONT previous = context->font;
  context->font = static_cast<HFONT>(object);
  return previous;
}

BOOL GetTextExtentPoint32W(HDC context, const WCHAR* text, int count, SIZE* size) {
  if (context == nullptr || text == nullptr || size == nullptr || count < 0) return FALSE;
  const HFONT font = context->font != nullptr ? context->font : &gSystemFont;
  if (font->fixed) {
    size->cx = static_cast<LONG>(static_cast<int64_t>(font->advance) * count > 0x7FFFFFFF
                                     ? 0x7FFFFFFF
                                     : static_cast<int64_t>(font->advance) * count);
    size->cy = font->height;
    return TRUE;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, font->family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, static_cast<double>(font->height));
  cairo_font_extents_t fontExtents;
  cairo_font_extents(cr, &fontExtents);
  double width = 0;
  const std::string utf8 = toUtf8(text, count);
  if (!utf8.empty()) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    width = extents.x_advance;
  }
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) return FALSE;
  size->cx = static_cast<LONG>(std::lround(width));
  size->cy = static_cast<LONG>(std::lround(fontExtents.ascent + fontExtents.descent));
  return TRUE;
}
