// The GDI+ subset on Cairo. Images are Cairo ARGB32 surfaces (premultiplied
// inside; GetPixel and SetPixel speak straight ARGB). A graphics keeps its own
// world matrix and hands it to Cairo before each drawing call, so a matrix
// that cannot be inverted fails the call instead of breaking the context.
#include "platform/gdiplus.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/win_string.h"

namespace Gdiplus {

// The struct holds one reference to its surface. It has no destructor of its own, so Image's
// destructor must release the surface before deleting it.
struct GpImage {
  cairo_surface_t* surface = nullptr;
};

// For a solid brush only `colour` matters; the background and style are read just when `hatch` is
// true. Both colours are straight ARGB and are converted when a fill needs them, so changing a
// brush affects later drawing only.
struct GpBrush {
  bool hatch = false;
  ARGB colour = 0;      // solid colour, or hatch foreground
  ARGB background = 0;  // hatch background
  HatchStyle style = HatchStyle50Percent;
};

// Whole device pixels of a rectangle or a clip: [x0, x1) x [y0, y1).
struct PixelBox {
  int x0, y0, x1, y1;
};

// The settings here take effect when prepare copies them to Cairo at the next drawing call, so the
// setters need not touch `cr`. The clip is the exception: it is applied to Cairo at once and
// mirrored in the fields below, and both must change together.
struct GpGraphics {
  cairo_t* cr = nullptr;
  cairo_matrix_t world{};
  CompositingMode compositing = CompositingModeSourceOver;
  SmoothingMode smoothing = SmoothingModeNone;
  // The clip as the pixel fills see it, kept beside Cairo's own so that they
  // need not ask Cairo (whose clip copies come from a pool shared by every
  // thread). `clipWhole` is false once any rectangle of it was not whole
  // device pixels; those fills are then left to Cairo.
  bool clipped = false;
  bool clipWhole = true;
  // Device pixels, valid only while `clipped` and `clipWhole` are both true. Opposite edges may
  // cross after disjoint clips were intersected; a fill then finds no pixels.
  PixelBox clip{};
};

namespace {

// Cairo takes straight colour components from 0 to 1 and does the premultiplying itself, so the
// ARGB value must not be premultiplied first. For example, 0x80FF0000 becomes red 1.0 with alpha
// 128/255, about 0.502.
void setSource(cairo_t* cr, ARGB colour) {
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        (colour >> 24) / 255.0);
}

// One byte per row, most significant bit the leftmost pixel.
struct HatchPattern {
  HatchStyle style;
  BYTE rows[8];
};
// The order matters in one place: hatchRows uses entry 7, the 50 percent pattern, as its fallback.
// Add new styles at the end, or change that index too.
constexpr HatchPattern kHatches[] = {
    {HatchStyleHorizontal, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {HatchStyleVertical, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HatchStyleForwardDiagonal, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {HatchStyleBackwardDiagonal, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {HatchStyleCross, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HatchStyleDiagonalCross, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {HatchStyle25Percent, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {HatchStyle50Percent, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {HatchStyleLightDownwardDiagonal, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {HatchStyleLightUpwardDiagonal, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
};

// The tile rows of a hatch style; an unknown style is 50 percent.
const BYTE* hatchRows(HatchStyle style) {
  const BYTE* rows = kHatches[7].rows;
  for (const HatchPattern& h : kHatches) {
    if (h.style == style) rows = h.rows;
  }
  return rows;
}

// Adding 127 before dividing by 255 rounds to the nearest value. With alpha 128 a channel of 100
// gives (12800 + 127) / 255 = 50. No result exceeds alpha, as the premultiplied format requires,
// so the shifted channels cannot run into each other.
uint32_t premultiply(ARGB c) {
  const uint32_t a = c >> 24;
  auto channel = [a](uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | channel((c >> 16) & 0xFF) << 16 | channel((c >> 8) & 0xFF) << 8 | channel(c & 0xFF);
}

// The inverse of premultiply, up to rounding: with alpha 128 a stored 50 gives (12750 + 64) / 128
// = 100. Low alpha loses colour detail, so reading a pixel need not return exactly what was set.
ARGB unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  // Alpha 0 leaves no colour to recover, and the division below would be by zero.
  if (a == 0) return 0;
  // The cap matters for a pixel whose channel is larger than its alpha; without it the quotient
  // could pass 255 and spill into the next channel.
  auto channel = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 | channel(p & 0xFF);
}

// Sets the brush as source, its pattern aligned to device pixels. False when
// the pattern cannot be made.
bool setBrush(cairo_t* cr, const GpBrush& brush) {
  if (!brush.hatch) {
    setSource(cr, brush.colour);
    return true;
  }
  const BYTE* rows = hatchRows(brush.style);
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  // Cairo reports a failed creation through an error surface rather than a null pointer, so the
  // status is what must be tested. That surface can be destroyed like a normal one.
  if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(tile);
    return false;
  }
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  const int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < 8; ++y) {
    // The stride is in bytes, so the row address is computed on the byte pointer before the cast
    // to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 8; ++x) {
      row[x] = premultiply((rows[y] & (0x80 >> x)) != 0 ? brush.colour : brush.background);
    }
  }
  // Cairo must be told that the pixels changed behind its back, or it may go on using what it knew
  // of the tile before.
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so this drops only the local one. The same
  // goes for the pattern after cairo_set_source.
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  // A pattern matrix maps user space to pattern space. Using the current user-to-device matrix
  // makes pattern coordinates equal device coordinates, so the hatch neither scales nor moves with
  // the world transform. The matrix must therefore be on the context already, which is why callers
  // run prepare first.
  cairo_pattern_set_matrix(pattern, &toDevice);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

// Pixel loops over a box the caller has already clipped to the image: no
// branch in them depends on outside bytes, and their per-pixel compares would
// only flood a coverage-guided build with hooks, so they carry no coverage
// instrumentation (the sanitizers still check every access).
#if defined(__clang__)
#define ZELMOV_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define ZELMOV_PIXEL_LOOP
#endif

// d := s OVER d on premultiplied pixels, rounded as pixman rounds.
ZELMOV_PIXEL_LOOP uint32_t over(uint32_t s, uint32_t d) {
  // The share of the destination that stays visible: 0 under an opaque source, 255 under a
  // transparent one.
  const uint32_t ia = 255 - (s >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t t = ((d >> shift) & 0xFF) * ia + 0x80;
    // The shifts divide by 255 with rounding, without a division. With source alpha 128, source
    // channel 100 and destination 200: t = 200 * 127 + 128 = 25528, (25528 + 99) >> 8 = 100, and
    // the sum is 200.
    const uint32_t v = ((t + (t >> 8)) >> 8) + ((s >> shift) & 0xFF);
    // Capping at 255 keeps a channel that is too large from carrying into its neighbour.
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

// The device pixels that (x0, y0)-(x1, y1) covers when its corners fall on
// whole pixels; false otherwise (the caller then lets Cairo rasterise).
bool wholePixels(double x0, double y0, double x1, double y1, PixelBox& box) {
  // A negative width or height, or a mirroring scale, gives corners in reverse order. Sorting them
  // makes the box half-open in the usual direction.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  constexpr double kLimit = 1 << 30;
  for (double v : {x0, y0, x1, y1}) {
    // The negated comparison also turns away NaN. The limit keeps the casts to int below in range.
    // A corner at 10.5 fails the floor test, while an empty rectangle with whole corners passes.
    if (!(std::fabs(v) < kLimit) || v != std::floor(v)) return false;
  }
  box = PixelBox{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
  return true;
}

// The device pixels of a world rectangle under an axis-aligned matrix; false
// for a rotating or shearing matrix or corners off whole pixels.
bool deviceBox(const cairo_matrix_t& m, const RectF& rect, PixelBox& box) {
  // A quarter turn is refused too, although its edges would still be axis-aligned, because the
  // formula below uses only the diagonal terms. With scale 2 and offset 3, X = 1 and Width = 4
  // give the columns from 5 up to 13.
  if (m.xy != 0.0 || m.yx != 0.0) return false;
  return wholePixels(m.xx * rect.X + m.x0, m.yy * rect.Y + m.y0, m.xx * (rect.X + rect.Width) + m.x0,
                     m.yy * (rect.Y + rect.Height) + m.y0, box);
}

// Pixels [x0, x1) of one image row under a hatch row `bits` (bit 7 is tile
// column 0, the tile aligned to device pixels).
ZELMOV_PIXEL_LOOP __attribute__((noinline)) void hatchRow(uint32_t* row, int x0, int x1, BYTE bits, uint32_t fore,
                                                          uint32_t back, bool copy) {
  // The loop runs over the eight tile columns rather than over the pixels, so the colour and the
  // way of writing it are chosen once per column and the inner loops just step by 8.
  for (int bit = 0; bit < 8; ++bit) {
    const uint32_t s = (bits & (0x80 >> bit)) != 0 ? fore : back;
    if (!copy && (s >> 24) == 0) continue;  // OVER a transparent pixel: nothing changes
    // The first pixel at or after x0 whose tile column is `bit`.
    const int first = x0 + ((bit - x0) % 8 + 8) % 8;
    // An opaque source replaces the pixel under OVER as well, so it shares the plain store with
    // source copy. Source copy also stores transparent pixels, which erases what was there.
    if (copy || (s >> 24) == 0xFF) {
      for (int x = first; x < x1; x += 8) row[x] = s;
    } else {
      for (int x = first; x < x1; x += 8) row[x] = over(s, row[x]);
    }
  }
}

// A hatch brush over a rectangle whose corners fall on whole device pixels,
// written straight into the image's pixels: the tile is aligned to device
// pixels, so each pixel takes its tile bit's colour, copied (source copy) or
// composited OVER with pixman's rounding. The pixels are the ones Cairo's
// repeating-pattern composite gives, without a pattern made per call and
// with nothing done for the pixels of a transparent background. False (and
// nothing drawn) when the target, the transform or the clip is not of that
// kind.
bool fillHatchPixels(GpGraphics* g, const GpBrush& brush, const RectF& rect) {
  // The caller must have run prepare. This method checks neither the graphics nor its matrix, and
  // a false answer relies on the context being ready for the ordinary fill.
  cairo_surface_t* target = cairo_get_target(g->cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || !g->clipWhole) {
    return false;
  }
  PixelBox box;
  if (!deviceBox(g->world, rect, box)) return false;

  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  // Without a clip the whole image is the limit. The bounds below still include 0, width and
  // height, since a clip rectangle may reach beyond the image.
  const PixelBox clip = g->clipped ? g->clip : PixelBox{0, 0, width, height};
  const int x0 = std::max({box.x0, clip.x0, 0});
  const int x1 = std::min({box.x1, clip.x1, width});
  const int y0 = std::max({box.y0, clip.y0, 0});
  const int y1 = std::min({box.y1, clip.y1, height});
  // True means handled: an empty intersection leaves nothing to draw, and false would send the
  // caller through the Cairo path for no pixels.
  if (x0 >= x1 || y0 >= y1) return true;

  const BYTE* rows = hatchRows(brush.style);
  const uint32_t fore = premultiply(brush.colour);
  const uint32_t back = premultiply(brush.background);
  const bool copy = g->compositing == CompositingModeSourceCopy;
  // Pending Cairo drawing must reach the pixel memory before it is read or written here; the dirty
  // mark after the loop is the other half of that contract.
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    // The tile row comes from the absolute image row, not from the top of the rectangle, so
    // hatches in adjacent rectangles join without a seam. Row 13 uses tile row 5.
    hatchRow(row, x0, x1, rows[y & 7], fore, back, copy);
  }
  cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  return true;
}

// A determinant of zero, as after a scale by 0, means the plane collapses to a line or a point.
// Infinite or NaN entries fail as well. The check comes before Cairo sees the matrix because a
// Cairo context keeps its first error and ignores later drawing.
bool invertible(const cairo_matrix_t& m) {
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && det != 0.0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Hands the graphics' state to Cairo for one drawing call.
Status prepare(GpGraphics* g) {
  // Callers pass their native pointer unchecked and count on this test for a Graphics whose
  // construction failed.
  if (g == nullptr || g->cr == nullptr) return InvalidParameter;
  if (!invertible(g->world)) return InvalidParameter;
  // Cairo transforms path points as they are added, so the matrix has to be set before the caller
  // builds its path. Pen width, font size and hatch alignment depend on it too.
  cairo_set_matrix(g->cr, &g->world);
  cairo_set_operator(g->cr, g->compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  const bool smooth = g->smoothing == SmoothingModeAntiAlias || g->smoothing == SmoothingModeAntiAlias8x8 ||
                      g->smoothing == SmoothingModeHighQuality;
  cairo_set_antialias(g->cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Removes a path left over from an earlier call, which would otherwise be drawn along with the
  // new one.
  cairo_new_path(g->cr);
  return Ok;
}

// Applies `op` before (prepend) or after (append) the world matrix.
void combine(cairo_matrix_t& world, const cairo_matrix_t& op, MatrixOrder order) {
  // Cairo's multiply(a, b) applies a first.
  if (order == MatrixOrderPrepend) {
    // Cairo allows the result to be one of the operands. With a world that moves by 10 and a scale
    // of 2, x = 3 becomes 3 * 2 + 10 = 16 when prepended and (3 + 10) * 2 = 26 when appended.
    cairo_matrix_multiply(&world, &op, &world);
  } else {
    cairo_matrix_multiply(&world, &world, &op);
  }
}

// Takes the points from `source` to `destination` space (page space is
// device space here); `store` puts a transformed (x, y) back into its point
// and answers false when the point type cannot hold it. Points before a
// failing one stay transformed.
template <typename P, typename Store>
Status transformAll(const GpGraphics* g, CoordinateSpace destination, CoordinateSpace source, P* points, INT count,
                    Store store) {
  if (g == nullptr || points == nullptr || count <= 0) return InvalidParameter;
  const bool toWorld = destination == CoordinateSpaceWorld;
  // With both sides world, or neither, the points are already right. This comes before the
  // inversion, so such a call succeeds even under a matrix that has no inverse.
  if ((source == CoordinateSpaceWorld) == toWorld) return Ok;
  // A copy, since the inversion works in place and the graphics' own matrix must stay as it is.
  cairo_matrix_t m = g->world;
  if (toWorld && cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    double x = points[i].X, y = points[i].Y;
    cairo_matrix_transform_point(&m, &x, &y);
    if (!store(points[i], x, y)) return ValueOverflow;
  }
  return Ok;
}

// Cairo's drawing calls return nothing; a failure stays recorded in the context. One check at the
// end therefore covers the whole sequence, and after a failure later calls on this graphics report
// GenericError too.
Status finish(GpGraphics* g) {
  return cairo_status(g->cr) == CAIRO_STATUS_SUCCESS ? Ok : GenericError;
}

// Strokes the current path with the pen; lines thinner than one device pixel
// are drawn one pixel wide.
Status strokeWith(GpGraphics* g, const GpPen& pen) {
  // The scale is the device length of one unit along the user x axis. At a scale of 0.25 a pen of
  // width 2 would cover half a pixel, so it is widened to 1 / 0.25 = 4 units. A width of 0 takes
  // the same branch and gives a one-pixel line.
  double ux = 1.0, uy = 0.0;
  cairo_user_to_device_distance(g->cr, &ux, &uy);
  const double pixelsPerUnit = std::hypot(ux, uy);  // > 0: the matrix is invertible
  double width = pen.width;
  if (width * pixelsPerUnit < 1.0) width = 1.0 / pixelsPerUnit;
  cairo_set_line_width(g->cr, width);
  cairo_set_line_cap(g->cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(g->cr, CAIRO_LINE_JOIN_MITER);
  setSource(g->cr, pen.colour);
  // Stroking consumes the path, so the caller must have built it after prepare and cannot use it
  // again.
  cairo_stroke(g->cr);
  return finish(g);
}

// Cairo's text calls take UTF-8. A negative length means null-terminated text, otherwise exactly
// `length` units are converted. Null, empty or unconvertible text gives an empty string, which
// callers treat as nothing to draw or measure.
std::string utf8(const WCHAR* text, INT length) {
  if (text == nullptr) return {};
  if (length < 0) {
    length = 0;
    while (text[length] != 0) ++length;
  }
  if (length == 0) return {};
  // The first call only asks for the byte count, the second fills a string of that size. The
  // length is passed explicitly, so no terminator is counted; std::string supplies its own.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr);
  return out;
}

// The font must not be null; callers check that. Cairo's font size is in user units, so text grows
// and shrinks with the world matrix. Measuring and drawing both go through here, so they agree on
// face and size.
void selectFont(cairo_t* cr, const Font* font) {
  const INT style = font->GetStyle();
  cairo_select_font_face(cr, font->familyName(),
                         (style & FontStyleItalic) != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style & FontStyleBold) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, font->pixelSize());
}

// Where text of `width` starts for an anchor x under the alignment.
double alignedStart(double x, double width, const StringFormat* format) {
  const StringAlignment a = format == nullptr ? StringAlignmentNear : format->GetAlignment();
  if (a == StringAlignmentCenter) return x - width / 2;
  if (a == StringAlignmentFar) return x - width;
  return x;
}

}  // namespace

// --- Image and Bitmap ---

Image::~Image() {
  // This gives up the image's own reference only. Cairo surfaces are reference counted, so a
  // drawing context made from this one keeps the pixels alive until it is destroyed.
  if (nativeImage_ != nullptr) cairo_surface_destroy(nativeImage_->surface);
  delete nativeImage_;
}

// An image without a surface measures 0 by 0. GetPixel and SetPixel rely on this: their range
// checks then refuse any coordinate before the surface is touched.
UINT Image::GetWidth() const {
  return nativeImage_ == nullptr ? 0 : static_cast<UINT>(cairo_image_surface_get_width(nativeImage_->surface));
}

UINT Image::GetHeight() const {
  return nativeImage_ == nullptr ? 0 : static_cast<UINT>(cairo_image_surface_get_height(nativeImage_->surface));
}

// Reading the status also clears it, so a failure is reported once and the next call answers Ok
// unless something failed in between.
Status Image::GetLastStatus() const {
  const Status s = lastResult_;
  lastResult_ = Ok;
  return s;
}

// A constructor cannot return a status, so a failure is left in lastResult_ and no native image is
// set. Callers find out through GetLastStatus. A new Cairo image starts fully transparent.
Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  if (width <= 0 || height <= 0 || format != PixelFormat32bppARGB) {
    lastResult_ = InvalidParameter;
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Dimensions beyond what Cairo accepts end here as well and are reported as OutOfMemory.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    lastResult_ = OutOfMemory;
    return;
  }
  nativeImage_ = new (std::nothrow) GpImage{surface};
  if (nativeImage_ == nullptr) {
    cairo_surface_destroy(surface);
    lastResult_ = OutOfMemory;
  }
}

Status Bitmap::GetPixel(INT x, INT y, Color* colour) const {
  // Negative values are refused before the casts to unsigned, where they would turn into large
  // numbers.
  if (colour == nullptr || x < 0 || y < 0 || static_cast<UINT>(x) >= GetWidth() || static_cast<UINT>(y) >= GetHeight()) {
    lastResult_ = InvalidParameter;
    return InvalidParameter;
  }
  cairo_surface_t* s = nativeImage_->surface;
  // Drawing that Cairo still holds back must be in memory before the pixel is read.
  cairo_surface_flush(s);
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                      y * cairo_image_surface_get_stride(s));
  colour->SetValue(unpremultiply(row[x]));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& colour) {
  if (x < 0 || y < 0 || static_cast<UINT>(x) >= GetWidth() || static_cast<UINT>(y) >= GetHeight()) {
    lastResult_ = InvalidParameter;
    return InvalidParameter;
  }
  cairo_surface_t* s = nativeImage_->surface;
  cairo_surface_flush(s);
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  // The pixel is replaced, not blended, whatever compositing mode a graphics on this bitmap uses.
  // With alpha 0 the colour channels are stored as 0, so reading back gives 0.
  row[x] = premultiply(colour.GetValue());
  cairo_surface_mark_dirty_rectangle(s, x, y, 1, 1);
  return Ok;
}

Status Bitmap::savePng(const char* path) const {
  if (nativeImage_ == nullptr || path == nullptr) return InvalidParameter;
  const cairo_status_t s = cairo_surface_write_to_png(nativeImage_->surface, path);
  if (s == CAIRO_STATUS_SUCCESS) return Ok;
  // Cairo answers with a write error when the file cannot be opened as well as when writing fails,
  // so FileNotFound covers both. The result is only returned, not kept for GetLastStatus.
  return s == CAIRO_STATUS_WRITE_ERROR ? FileNotFound : GenericError;
}

// --- brushes and fonts ---

Brush::~Brush() { delete nativeBrush_; }

// Clears the status as it is read, as Image does.
Status Brush::GetLastStatus() const {
  const Status s = lastResult_;
  lastResult_ = Ok;
  return s;
}

SolidBrush::SolidBrush(const Color& colour) {
  // The values follow the field order of GpBrush; the background and style are fillers that a
  // solid brush does not use.
  nativeBrush_ = new (std::nothrow) GpBrush{false, colour.GetValue(), 0, HatchStyle50Percent};
  if (nativeBrush_ == nullptr) lastResult_ = OutOfMemory;
}

Status SolidBrush::GetColor(Color* colour) const {
  if (nativeBrush_ == nullptr || colour == nullptr) return InvalidParameter;
  colour->SetValue(nativeBrush_->colour);
  return Ok;
}

// The native brush is changed in place, so the next fill with this brush uses the new colour and
// earlier drawing stays as it was.
Status SolidBrush::SetColor(const Color& colour) {
  if (nativeBrush_ == nullptr) return InvalidParameter;
  nativeBrush_->colour = colour.GetValue();
  return Ok;
}

HatchBrush::HatchBrush(HatchStyle style, const Color& foreground, const Color& background) {
  nativeBrush_ = new (std::nothrow) GpBrush{true, foreground.GetValue(), background.GetValue(), style};
  if (nativeBrush_ == nullptr) lastResult_ = OutOfMemory;
}

HatchStyle HatchBrush::GetHatchStyle() const {
  return nativeBrush_ == nullptr ? HatchStyle50Percent : nativeBrush_->style;
}

// A null family converts to an empty name and so ends as InvalidParameter. The name is stored
// before the arguments are judged, so a font refused for its size still has a valid string.
Font::Font(const WCHAR* family, REAL size, INT style, Unit unit) : size_(size), style_(style), unit_(unit) {
  const std::string name = utf8(family, -1);
  // The extra byte is for the terminator, which the copy below includes. The buffer comes from
  // malloc, so the destructor has to use free.
  family_ = static_cast<char*>(std::malloc(name.size() + 1));
  if (family_ == nullptr) {
    lastResult_ = OutOfMemory;
    return;
  }
  std::memcpy(family_, name.c_str(), name.size() + 1);
  // Written as a negation so that a NaN size is refused together with zero and negative ones.
  if (name.empty() || !(size > 0)) lastResult_ = InvalidParameter;
}

Font::~Font() { std::free(family_); }

// --- Graphics ---

Graphics::Graphics(Image* image) {
  if (image == nullptr || image->nativeImage() == nullptr) {
    lastResult_ = InvalidParameter;
    return;
  }
  // The context takes its own reference to the surface. As with surfaces, failure shows in its
  // status rather than as a null pointer.
  cairo_t* cr = cairo_create(image->nativeImage()->surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    lastResult_ = OutOfMemory;
    return;
  }
  nativeGraphics_ = new (std::nothrow) GpGraphics;
  if (nativeGraphics_ == nullptr) {
    // Nothing owns the context until it is stored in the native object, so it must be released
    // here.
    cairo_destroy(cr);
    lastResult_ = OutOfMemory;
    return;
  }
  nativeGraphics_->cr = cr;
  cairo_matrix_init_identity(&nativeGraphics_->world);
}

Graphics::~Graphics() {
  if (nativeGraphics_ != nullptr) {
    // Pushes pending drawing into the image's pixels. The target is borrowed from the context, so
    // this has to come before the context is destroyed.
    cairo_surface_flush(cairo_get_target(nativeGraphics_->cr));
    cairo_destroy(nativeGraphics_->cr);
  }
  delete nativeGraphics_;
}

// The caller owns the result. Null means the object itself could not be allocated; an unusable
// image still gives an object, with the failure in its status.
Graphics* Graphics::FromImage(Image* image) { return new (std::nothrow) Graphics(image); }

// A success does not erase an earlier failure, so a caller may draw several things and then ask
// GetLastStatus once. It reports the most recent failure since the last read.
Status Graphics::record(Status status) const {
  if (status != Ok) lastResult_ = status;
  return status;
}

Status Graphics::GetLastStatus() const {
  const Status s = lastResult_;
  lastResult_ = Ok;
  return s;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
  if (nativeGraphics_ == nullptr) return record(InvalidParameter);
  nativeGraphics_->compositing = mode;
  return Ok;
}

CompositingMode Graphics::GetCompositingMode() const {
  return nativeGraphics_ == nullptr ? CompositingModeSourceOver : nativeGraphics_->compositing;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  // SmoothingModeInvalid is what GetSmoothingMode answers when there is no native graphics, so it
  // is not accepted as a setting.
  if (nativeGraphics_ == nullptr || mode == SmoothingModeInvalid) return record(InvalidParameter);
  nativeGraphics_->smoothing = mode;
  return Ok;
}

SmoothingMode Graphics::GetSmoothingMode() const {
  return nativeGraphics_ == nullptr ? SmoothingModeInvalid : nativeGraphics_->smoothing;
}

// The rectangle is in world units, but the clip is fixed in device space at this moment: later
// transform changes do not move it, neither in Cairo nor in the mirrored box.
Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  GpGraphics* g = nativeGraphics_;
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  if (mode == CombineModeReplace) {
    // cairo_clip can only narrow the clip in force, so replacing means removing the old one first.
    // The mirror is reset with it, which also makes it usable again after a clip off whole pixels.
    cairo_reset_clip(g->cr);
    g->clipped = false;
    g->clipWhole = true;
  }
  cairo_rectangle(g->cr, rect.X, rect.Y, rect.Width, rect.Height);
  cairo_clip(g->cr);
  PixelBox box;
  if (!deviceBox(g->world, rect, box)) {
    // The box keeps its old value here, which does no harm: fills ignore it while clipWhole is
    // false, and only a replace or a reset sets that flag again.
    g->clipWhole = false;
  } else if (!g->clipped) {
    g->clip = box;
  } else {
    // Intersects the two boxes, as Cairo does with its own clip. [0, 10) and [5, 20) give [5, 10);
    // disjoint ranges give a start past the end, which counts as empty.
    g->clip = PixelBox{std::max(g->clip.x0, box.x0), std::max(g->clip.y0, box.y0), std::min(g->clip.x1, box.x1),
                       std::min(g->clip.y1, box.y1)};
  }
  g->clipped = true;
  return record(finish(g));
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
  return SetClip(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                       static_cast<REAL>(rect.Height)),
                 mode);
}

// Cairo's clip and the mirror must be reset together, or hatch fills and other fills would be cut
// differently. This does not go through prepare, so it works even while the world matrix has no
// inverse.
Status Graphics::ResetClip() {
  if (nativeGraphics_ == nullptr) return record(InvalidParameter);
  cairo_reset_clip(nativeGraphics_->cr);
  nativeGraphics_->clipped = false;
  nativeGraphics_->clipWhole = true;
  return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
  GpGraphics* g = nativeGraphics_;
  if (rect == nullptr) return record(InvalidParameter);
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  double x0, y0, x1, y1;
  // Cairo gives the extents in user space, which is why the matrix must be current. An unclipped
  // 100 by 100 image under a scale of 2 answers 0, 0, 50, 50.
  cairo_clip_extents(g->cr, &x0, &y0, &x1, &y1);
  *rect = RectF(static_cast<REAL>(x0), static_cast<REAL>(y0), static_cast<REAL>(x1 - x0), static_cast<REAL>(y1 - y0));
  return Ok;
}

// Restores drawing after a matrix without an inverse. The clip stays where it was on the device.
Status Graphics::ResetTransform() {
  if (nativeGraphics_ == nullptr) return record(InvalidParameter);
  cairo_matrix_init_identity(&nativeGraphics_->world);
  return Ok;
}

// A factor of 0 is accepted here; drawing calls then answer InvalidParameter until the transform
// is reset.
Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  if (nativeGraphics_ == nullptr) return record(InvalidParameter);
  cairo_matrix_t op;
  cairo_matrix_init_scale(&op, sx, sy);
  combine(nativeGraphics_->world, op, order);
  return Ok;
}

// Under a world scale of 2, a prepended move of 5 shifts drawing by 10 pixels, an appended one by
// 5.
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  if (nativeGraphics_ == nullptr) return record(InvalidParameter);
  cairo_matrix_t op;
  cairo_matrix_init_translate(&op, dx, dy);
  combine(nativeGraphics_->world, op, order);
  return Ok;
}

Status Graphics::GetTransformElements(REAL elements[6]) const {
  if (nativeGraphics_ == nullptr || elements == nullptr) return record(InvalidParameter);
  const cairo_matrix_t& m = nativeGraphics_->world;
  // The order is x and y of the first axis, x and y of the second, then the offset; Cairo's yx
  // therefore comes before xy. Scales of 2 and 3 with an offset of (5, 7) give 2, 0, 0, 3, 5, 7.
  const double values[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (int i = 0; i < 6; ++i) elements[i] = static_cast<REAL>(values[i]);
  return Ok;
}

Status Graphics::TransformPoints(CoordinateSpace destination, CoordinateSpace source, PointF* points,
                                 INT count) const {
  return record(transformAll(nativeGraphics_, destination, source, points, count, [](PointF& p, double x, double y) {
    p = PointF(static_cast<REAL>(x), static_cast<REAL>(y));
    return true;
  }));
}

Status Graphics::TransformPoints(CoordinateSpace destination, CoordinateSpace source, Point* points,
                                 INT count) const {
  return record(transformAll(nativeGraphics_, destination, source, points, count, [](Point& p, double x, double y) {
    // The range has to be tested before rounding, since converting a value that does not fit is
    // not defined. The negated form also refuses NaN.
    if (!(std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0)) return false;
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    p = Point(static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)));
    return true;
  }));
}

Status Graphics::Clear(const Color& colour) {
  GpGraphics* g = nativeGraphics_;
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  // Overrides the operator prepare has just set, so the colour and its alpha replace the pixels
  // instead of blending. The graphics' compositing mode is untouched and returns with the next
  // prepare. Painting covers the current clip, not necessarily the whole image.
  cairo_set_operator(g->cr, CAIRO_OPERATOR_SOURCE);
  setSource(g->cr, colour.GetValue());
  cairo_paint(g->cr);
  return record(finish(g));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  const PointF points[2] = {PointF(x1, y1), PointF(x2, y2)};
  return DrawLines(pen, points, 2);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLine(const Pen* pen, const PointF& from, const PointF& to) {
  return DrawLine(pen, from.X, from.Y, to.X, to.Y);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  if (pen == nullptr) return record(InvalidParameter);
  // A missing native graphics is caught further down by prepare. The flat call only returns its
  // status, so it is recorded here.
  return record(GdipDrawLines(nativeGraphics_, pen->nativePen(), points, count));
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  GpGraphics* g = nativeGraphics_;
  if (pen == nullptr) return record(InvalidParameter);
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  // The stroke is centred on the outline: a pen of width 2 around x = 10 and width 20 covers 9 to
  // 31.
  cairo_rectangle(g->cr, x, y, width, height);
  return record(strokeWith(g, *pen->nativePen()));
}

// The other FillRectangle overloads end here. Hatches first try the direct pixel path; solid
// brushes and hatches it declines go through Cairo.
Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  GpGraphics* g = nativeGraphics_;
  if (brush == nullptr || brush->nativeBrush() == nullptr) return record(InvalidParameter);
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  // prepare has to come first even for the direct path, since it rejects a missing graphics and an
  // unusable matrix. If the direct path declines it has drawn nothing, so the Cairo path can start
  // afresh.
  if (brush->nativeBrush()->hatch && fillHatchPixels(g, *brush->nativeBrush(), rect)) return record(finish(g));
  if (!setBrush(g->cr, *brush->nativeBrush())) return record(OutOfMemory);
  cairo_rectangle(g->cr, rect.X, rect.Y, rect.Width, rect.Height);
  cairo_fill(g->cr);
  return record(finish(g));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  return FillRectangle(brush, static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                       static_cast<REAL>(rect.Height));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count) {
  GpGraphics* g = nativeGraphics_;
  // Fewer than three points enclose no area.
  if (brush == nullptr || brush->nativeBrush() == nullptr || points == nullptr || count < 3) {
    return record(InvalidParameter);
  }
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  if (!setBrush(g->cr, *brush->nativeBrush())) return record(OutOfMemory);
  cairo_move_to(g->cr, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(g->cr, points[i].X, points[i].Y);
  cairo_close_path(g->cr);
  // The fill rule is left at Cairo's default, nonzero winding, so where a polygon overlaps itself
  // in the same direction the overlap is filled too.
  cairo_fill(g->cr);
  return record(finish(g));
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  GpGraphics* g = nativeGraphics_;
  if (text == nullptr || font == nullptr || brush == nullptr || brush->nativeBrush() == nullptr) {
    return record(InvalidParameter);
  }
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  const std::string narrow = utf8(text, length);
  // Text that converts to nothing is a success, but only after the arguments and the graphics have
  // passed their checks.
  if (narrow.empty()) return Ok;
  selectFont(g->cr, font);
  cairo_text_extents_t extents;
  cairo_font_extents_t fontExtents;
  cairo_text_extents(g->cr, narrow.c_str(), &extents);
  cairo_font_extents(g->cr, &fontExtents);
  if (!setBrush(g->cr, *brush->nativeBrush())) return record(OutOfMemory);
  // The origin is the top of the text, while Cairo places text by its baseline, hence the added
  // ascent: a top at 20 with an ascent of 12 puts the baseline at 32. Alignment uses the advance
  // rather than the inked width, so trailing spaces count.
  cairo_move_to(g->cr, alignedStart(origin.X, extents.x_advance, format), origin.Y + fontExtents.ascent);
  cairo_show_text(g->cr, narrow.c_str());
  return record(finish(g));
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  const StringAlignment a = format == nullptr ? StringAlignmentNear : format->GetAlignment();
  // Picks the anchor inside the layout and leaves the shift by the text's width to the call below.
  // For X = 10 and Width = 100 the anchor is 10, 60 or 110; centred text 40 wide then starts at
  // 40.
  const REAL x = a == StringAlignmentNear ? layout.X
                 : a == StringAlignmentCenter ? layout.X + layout.Width / 2
                                              : layout.X + layout.Width;
  return DrawString(text, length, font, PointF(x, layout.Y), format, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const {
  GpGraphics* g = nativeGraphics_;
  if (text == nullptr || font == nullptr || bounds == nullptr) return record(InvalidParameter);
  const Status s = prepare(g);
  if (s != Ok) return record(s);
  // Although the method is const and draws nothing, it changes the font and matrix of the shared
  // Cairo context. Drawing calls set what they need again, so they are not affected.
  selectFont(g->cr, font);
  const std::string narrow = utf8(text, length);
  cairo_text_extents_t extents;
  cairo_font_extents_t fontExtents;
  cairo_text_extents(g->cr, narrow.c_str(), &extents);
  cairo_font_extents(g->cr, &fontExtents);
  // Empty text has no width but keeps the font's line height. The start and width follow the same
  // alignment rule as DrawString, so the box matches where the text would be drawn.
  const double width = narrow.empty() ? 0.0 : extents.x_advance;
  *bounds = RectF(static_cast<REAL>(alignedStart(origin.X, width, format)), origin.Y, static_cast<REAL>(width),
                  static_cast<REAL>(fontExtents.ascent + fontExtents.descent));
  return record(finish(g));
}

// Returns its status without recording it, as there is no Graphics object here to keep it. The
// line is left open: the last point is not joined to the first, and fewer than two points are
// refused.
GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
  if (pen == nullptr || points == nullptr || count < 2) return InvalidParameter;
  const Status s = prepare(graphics);
  if (s != Ok) return s;
  cairo_move_to(graphics->cr, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(graphics->cr, points[i].X, points[i].Y);
  return strokeWith(graphics, *pen);
}

}  // namespace Gdiplus
