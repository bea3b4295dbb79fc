// Full repaint of a 1920 x 1080 host image with the live display plane's grid
// and all 1575 cells (45 x 35) active, beside a plain Cairo fill of the same
// cell rectangles into an image of the same size and format, in the same run.
// Rows: the surface's full repaint (clear, then the display plane) against
// clear plus fill; the grid's own paint in each drawing mode against the fill
// alone; each also beside pixman_image_fill_boxes of the same cells. And the
// display plane with 64 objects (boxes, outlines, dashes, trails: display
// options 0x1B) and their 64 marks, beside the same figures drawn straight
// with Cairo (checked to give the same pixels before the run). Prints ms per
// repaint and the ratios.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/metadata_decoder.h"
#include "plugin/ui/cell_grid.h"
#include "plugin/ui/display_vca_info.h"
#include "plugin/ui/graphic_canvas.h"
#include "ratio_collector.h"

namespace {

using ZelmovPlus::C_DisplayVCAInfo;
using ZelmovPlus::CellGrid;
using ZelmovPlus::DecodedFrame;
namespace CellGridFlag = ZelmovPlus::CellGridFlag;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 45;
constexpr int kRows = 35;
constexpr int kCellWidth = 42;   // 45 x 42 = 1890
constexpr int kCellHeight = 30;  // 35 x 30 = 1050
constexpr int kOrigin = 15;

std::unique_ptr<DecodedFrame> activeFrame() {
  auto frame = std::make_unique<DecodedFrame>();
  std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
  frame->imageWidth = kWidth;
  frame->imageHeight = kHeight;
  ZelmovPlus::MotionMap& map = frame->motionMap;
  map.valid = 1;
  map.columns = kColumns;
  map.rows = kRows;
  map.cellWidth = kCellWidth;
  map.cellHeight = kCellHeight;
  map.originX = kOrigin;
  map.originY = kOrigin;
  std::memset(map.cells, 1, sizeof map.cells);
  return frame;
}

// The plug-in's path: the surface clears the view and the display plane draws
// its grid (hatch runs of the display's colours).
void surfaceRepaint(benchmark::State& state) {
  Gdiplus::Bitmap bitmap(kWidth, kHeight);
  GraphicCanvas canvas(nullptr, nullptr);
  C_DisplayVCAInfo display;
  canvas.setViewSize(kWidth, kHeight);
  canvas.setBackground(nullptr, &bitmap, nullptr);
  canvas.attachPlane(0, &display);
  auto frame = activeFrame();
  display.update(frame.get());
  for (auto _ : state) {
    canvas.repaintAll();  // no window: the whole view at once
    benchmark::ClobberMemory();
  }
}

// CellGrid::paint alone over the whole view, by mode.
void gridPaint(benchmark::State& state, uint32_t flags, bool intensity) {
  Gdiplus::Bitmap bitmap(kWidth, kHeight);
  Gdiplus::Graphics graphics(&bitmap);
  (void)graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  static uint8_t cells[kRows][kColumns];
  std::memset(cells, intensity ? 255 : 1, sizeof cells);
  CellGrid grid(0xFFFFFF00, 0, 0, 0xFF484848);
  grid.setColours(flags, 0xFFFFFF00, intensity ? 0xFF000000 : 0xFF0000FF, 0xFF484848);
  grid.setIntensity(intensity);
  grid.setGeometry(kOrigin, kOrigin, kCellWidth, kCellHeight, kWidth, kHeight);
  grid.setCells(kColumns, kRows, kColumns, &cells[0][0]);
  grid.setGraphics(&graphics);
  const Gdiplus::Rect clip(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    grid.paint(&clip);
    benchmark::ClobberMemory();
  }
}

// Baseline: the 1575 cell rectangles as one Cairo path, filled once in a
// solid colour with the same anti-aliasing and operator, optionally after
// clearing the image as the surface does.
void cairoFill(benchmark::State& state, bool clearFirst) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  for (auto _ : state) {
    if (clearFirst) {
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_rectangle(cr, 0, 0, kWidth, kHeight);
      cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 1, 1, 0, 1);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        cairo_rectangle(cr, kOrigin + c * kCellWidth, kOrigin + r * kCellHeight, kCellWidth, kCellHeight);
      }
    }
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Baseline: pixman's own fill of the 1575 cell boxes (OVER, solid yellow)
// into an image of the same size and format, optionally after clearing it.
void pixmanFill(benchmark::State& state, bool clearFirst) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  std::vector<pixman_box32_t> boxes;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int x = kOrigin + c * kCellWidth;
      const int y = kOrigin + r * kCellHeight;
      boxes.push_back({x, y, x + kCellWidth, y + kCellHeight});
    }
  }
  const pixman_box32_t whole{0, 0, kWidth, kHeight};
  const pixman_color_t clear{0, 0, 0, 0};
  const pixman_color_t yellow{0xFFFF, 0xFFFF, 0, 0xFFFF};
  for (auto _ : state) {
    if (clearFirst) pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &clear, 1, &whole);
    pixman_image_fill_boxes(PIXMAN_OP_OVER, image, &yellow, static_cast<int>(boxes.size()), boxes.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
}

// --- the display plane's figures ---

constexpr int kObjects = 64;
constexpr int kTrailFrames = 12;
constexpr uint32_t kFigures = 0x1B;  // outlines, boxes, dashes, trails

// Frame `k` of a scene of 64 objects on an 8 x 8 layout, each moving right by
// 3 pixels a frame: a box, an octagon outline of 64 chain codes and, in the
// last frame only, the cross flag (even ids) or the value flag (odd ids), so
// that the last frame makes one mark per object.
void sceneFrame(DecodedFrame& frame, int k) {
  std::memset(static_cast<void*>(&frame), 0, sizeof(DecodedFrame));
  frame.imageWidth = kWidth;
  frame.imageHeight = kHeight;
  frame.status[0] = 1;
  frame.status[3] = 1;
  frame.alarmBits = 0x8421u;
  frame.objectCount = kObjects;
  const bool last = k == kTrailFrames - 1;
  for (int i = 0; i < kObjects; ++i) {
    ZelmovPlus::ObjectRecord& o = frame.objects[i];
    o.id = static_cast<uint32_t>(i);
    o.alarm = i % 3 == 0 ? 1 : 0;
    o.cross = last && i % 2 == 0 ? 1 : 0;
    o.valuePresent = last && i % 2 == 1 ? 1 : 0;
    ZelmovPlus::ObjectShape& s = o.shape;
    s.valid = 1;
    s.x0 = 60 + (i % 8) * 230 + 3 * k;
    s.y0 = 60 + (i / 8) * 125;
    s.x1 = s.x0 + 120;
    s.y1 = s.y0 + 90;
    s.centreX = s.x0 + 60;
    s.centreY = s.y0 + 45;
    s.chainStartX = s.x0 + 40;
    s.chainStartY = s.y0 + 20;
    s.codeCount = 64;
    for (uint32_t c = 0; c < 64; ++c) {
      const uint32_t code = (c / 8 + 6) % 8;  // eight steps each way round
      s.codes[c / 2] = static_cast<uint8_t>(c % 2 == 0 ? code << 4 : s.codes[c / 2] | code);
    }
  }
}

// The display plane on a surface over a 1920 x 1080 image, fed the scene's
// frames so that it holds 64 trails and 64 marks.
struct DisplayScene {
  Gdiplus::Bitmap bitmap{kWidth, kHeight};
  GraphicCanvas canvas{nullptr, nullptr};
  C_DisplayVCAInfo display;
  std::unique_ptr<DecodedFrame> frame = std::make_unique<DecodedFrame>();

  DisplayScene() {
    canvas.setViewSize(kWidth, kHeight);
    canvas.setBackground(nullptr, &bitmap, nullptr);
    canvas.attachPlane(0, &display);
    canvas.setDisplayOptions(kFigures);
    for (int k = 0; k < kTrailFrames; ++k) {
      sceneFrame(*frame, k);
      display.update(frame.get());
    }
  }
  void repaint() { canvas.repaintAll(); }  // no window: the whole view at once
};

void displayRepaint(benchmark::State& state) {
  DisplayScene scene;
  for (auto _ : state) {
    scene.repaint();
    benchmark::ClobberMemory();
  }
}

// The same figures drawn straight with Cairo into a surface of the same size
// and format: each line and trail stroked on its own one pixel wide with the
// same anti-aliasing, the labels in the same face, right-aligned.
class StraightCairo {
 public:
  explicit StraightCairo(const C_DisplayVCAInfo& display) : display_(display) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cr_ = cairo_create(surface_);
  }
  ~StraightCairo() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  StraightCairo(const StraightCairo&) = delete;
  StraightCairo& operator=(const StraightCairo&) = delete;

  void draw() {
    cairo_t* cr = cr_;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, ZelmovPlus::kLabelSize);
    const DecodedFrame& f = *display_.frame();
    dashes(display_.statusBox(), display_.shownStatus(), 5);
    dashes(display_.alarmBox(), f.alarmBits, 16);
    for (const auto& entry : display_.trails()) {
      const std::vector<Gdiplus::PointF>& p = entry.second.points;
      if (p.size() < 2) continue;
      cairo_move_to(cr, p[0].X, p[0].Y);
      for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].X, p[i].Y);
      stroke(0xFF00FF00u);
    }
    for (uint32_t i = 0; i < f.objectCount; ++i) {
      const ZelmovPlus::ObjectRecord& o = f.objects[i];
      const ZelmovPlus::ObjectShape& s = o.shape;
      line(s.x0, s.y0, s.x1, s.y0, 0xFF80FF80u);
      line(s.x0, s.y0, s.x0, s.y1, 0xFF80FF80u);
      line(s.x1, s.y0, s.x1, s.y1, 0xFF80FF80u);
      line(s.x0, s.y1, s.x1, s.y1, 0xFF80FF80u);
      static constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
      static constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
      int x = s.chainStartX;
      int y = s.chainStartY;
      const uint32_t colour = ZelmovPlus::objectColour(o);
      for (uint32_t c = 0; c < s.codeCount; ++c) {
        const uint32_t code = (c % 2 == 0 ? s.codes[c / 2] >> 4 : s.codes[c / 2]) & 7u;
        line(x, y, x + kStepX[code], y + kStepY[code], colour);
        x += kStepX[code];
        y += kStepY[code];
      }
    }
    for (const ZelmovPlus::DisplayMark& m : display_.marks()) {
      const uint32_t colour = m.blinkCount % 2 != 0 ? m.colour : 0xFF101010u;
      const Gdiplus::Rect& b = m.box;
      const int x = b.X, y = b.Y, w = b.Width, h = b.Height;
      line(x, y, x + w / 4, y, colour);
      line(x, y, x, y + h / 4, colour);
      line(x + 3 * w / 4, y, x + w, y, colour);
      line(x + w, y, x + w, y + h / 4, colour);
      line(x, y + h, x + w / 4, y + h, colour);
      line(x, y + 3 * h / 4, x, y + h, colour);
      line(x + 3 * w / 4, y + h, x + w, y + h, colour);
      line(x + w, y + 3 * h / 4, x + w, y + h, colour);
      const char text[2] = {static_cast<char>(m.glyph[0]), 0};
      cairo_text_extents_t extents;
      cairo_font_extents_t font;
      cairo_text_extents(cr, text, &extents);
      cairo_font_extents(cr, &font);
      source(colour);
      cairo_move_to(cr, x + w - 1 - extents.x_advance, y + h - 9 + font.ascent);
      cairo_show_text(cr, text);
    }
    cairo_surface_flush(surface_);
  }

  [[nodiscard]] uint32_t pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
  }

 private:
  void source(uint32_t c) {
    cairo_set_source_rgba(cr_, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
  }
  void stroke(uint32_t colour) {
    source(colour);
    cairo_stroke(cr_);
  }
  void line(double x0, double y0, double x1, double y1, uint32_t colour) {
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    stroke(colour);
  }
  void dashes(const Gdiplus::Rect& box, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      const double x = box.X + box.Width - 2 * i;
      line(x, box.Y, x, box.Y + box.Height, ((value >> i) & 1u) != 0 ? 0xFFFF0000u : 0xFF00FF00u);
    }
  }

  const C_DisplayVCAInfo& display_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

void straightCairo(benchmark::State& state) {
  DisplayScene scene;
  StraightCairo cairo(scene.display);
  for (auto _ : state) {
    cairo.draw();
    benchmark::ClobberMemory();
  }
}

// Pixels where the plane's repaint and the straight drawing differ (straight
// ARGB on both sides).
long differingPixels() {
  DisplayScene scene;
  scene.repaint();
  StraightCairo cairo(scene.display);
  cairo.draw();
  long differ = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Gdiplus::Color ours;
      (void)scene.bitmap.GetPixel(x, y, &ours);
      const uint32_t p = cairo.pixel(x, y);
      if (p == 0 && ours.GetValue() == 0) continue;
      // Compare premultiplied values: GetPixel unpremultiplies.
      const uint32_t a = ours.GetValue() >> 24;
      auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
      const uint32_t o = a << 24 | pre((ours.GetValue() >> 16) & 0xFF) << 16 | pre((ours.GetValue() >> 8) & 0xFF) << 8 |
                         pre(ours.GetValue() & 0xFF);
      if (o != p) ++differ;
    }
  }
  return differ;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("repaint/surface_display_hatch", surfaceRepaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("grid/hatch", gridPaint, CellGridFlag::kFilled, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("grid/hatch_outside", gridPaint,
                               CellGridFlag::kFilled | CellGridFlag::kFillOutside | CellGridFlag::kDiagonalHatch,
                               false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("grid/intensity", gridPaint, CellGridFlag::kFilled, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("grid/outline", gridPaint, 0u, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cairo/clear_and_fill", cairoFill, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cairo/fill", cairoFill, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pixman/clear_and_fill", pixmanFill, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pixman/fill", pixmanFill, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("repaint/display_marks", displayRepaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cairo/display_marks", straightCairo)->Unit(benchmark::kMillisecond);

  const long differ = differingPixels();
  std::printf("display marks: the plane and the straight Cairo drawing differ in %ld pixels\n", differ);

  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  const std::vector<bench::TableRow> rows = {
      {"repaint 1920x1080, 1575 cells, hatch (clear + display)", "repaint/surface_display_hatch",
       "Cairo clear + fill", "cairo/clear_and_fill", 1.5},
      {"repaint 1920x1080, 1575 cells, hatch (clear + display)", "repaint/surface_display_hatch",
       "pixman clear + fill_boxes", "pixman/clear_and_fill", 2.5},
      {"grid paint, 1575 cells, hatch", "grid/hatch", "Cairo fill", "cairo/fill", 1.5},
      {"grid paint, 1575 cells, hatch", "grid/hatch", "pixman fill_boxes", "pixman/fill", 2.5},
      {"grid paint, 1575 cells, hatch + outside, diagonal", "grid/hatch_outside", "Cairo fill", "cairo/fill", 0},
      {"grid paint, 1575 cells, intensity", "grid/intensity", "Cairo fill", "cairo/fill", 0},
      {"grid paint, 1575 cells, outlines", "grid/outline", "Cairo fill", "cairo/fill", 0},
      {std::string("repaint 1920x1080, display, 64 objects + marks, options 0x1B") +
           (differ == 0 ? "" : " (pixels differ)"),
       "repaint/display_marks", "the same figures straight with Cairo", "cairo/display_marks", 1.5},
  };
  bench::printTable(collector, rows, "ms");
  benchmark::Shutdown();
  return 0;
}
