// Full repaint of a 1920 x 1080 host image with the live display plane's grid
// and all 1575 cells (45 x 35) active, beside a plain Cairo fill of the same
// cell rectangles into an image of the same size and format, in the same run.
// Rows: the surface's full repaint (clear, then the display plane) against
// clear plus fill; the grid's own paint in each drawing mode against the fill
// alone. Prints ms per repaint and the ratio.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/metadata_decoder.h"
#include "plugin/ui/cell_grid.h"
#include "plugin/ui/display_vca_info.h"
#include "plugin/ui/graphic_canvas.h"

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

// Keeps each benchmark's time per iteration (ms) for the ratio table: the
// median when repetitions are asked for, else the single run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && medians.count(name) == 0) ms[name] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        ms[name] = run.GetAdjustedRealTime();
        medians[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, bool> medians;
  std::map<std::string, double> ms;
};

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
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  struct Row {
    const char* name;
    const char* baseline;
  };
  const Row rows[] = {
      {"repaint/surface_display_hatch", "cairo/clear_and_fill"},
      {"grid/hatch", "cairo/fill"},
      {"grid/hatch_outside", "cairo/fill"},
      {"grid/intensity", "cairo/fill"},
      {"grid/outline", "cairo/fill"},
  };
  std::printf("\n%-32s %12s %-22s %12s %8s\n", "1920x1080, 1575 cells", "ms/repaint", "baseline", "ms", "ratio");
  for (const Row& row : rows) {
    const double ours = collector.ms[row.name];
    const double base = collector.ms[row.baseline];
    std::printf("%-32s %12.3f %-22s %12.3f %8.2f\n", row.name, ours, row.baseline, base, base > 0 ? ours / base : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
