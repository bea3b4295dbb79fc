// CellGrid: blob labelling, the editing operations with their change results
// and invalidations, pixels of the three GDI+ modes on a real bitmap (written
// as PNGs under the build folder's png/ for a person to look at), and the
// scene-graph figures against the recording builder.
#include "plugin/ui/cell_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/sg_builder_proxy.h"
#include "support/recording_builder.h"

namespace {

using ZelmovPlus::CellGrid;
namespace CellGridFlag = ZelmovPlus::CellGridFlag;

constexpr uint16_t kStride = 45;
constexpr uint16_t kRows = 35;

// A 45 x 35 cell array with a grid bound to its top-left corner.
struct Fixture {
  uint8_t cells[kRows][kStride] = {};
  CellGrid grid{0xFFFFFF00, 0, 0, 0xFF484848};

  void bind(uint16_t columns, uint16_t rows) { grid.setCells(columns, rows, kStride, &cells[0][0]); }
  // Rows of '.' (0) and digits.
  void load(const std::vector<std::string>& picture) {
    for (size_t r = 0; r < picture.size(); ++r) {
      for (size_t c = 0; c < picture[r].size(); ++c) {
        cells[r][c] = picture[r][c] == '.' ? 0 : static_cast<uint8_t>(picture[r][c] - '0');
      }
    }
  }
  std::vector<std::string> picture(int columns, int rows) const {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
      std::string line;
      for (int c = 0; c < columns; ++c) line += cells[r][c] == 0 ? '.' : static_cast<char>('0' + cells[r][c]);
      out.push_back(line);
    }
    return out;
  }
};

TEST(CellGridLabelling, BlobsAgainstTheMinimumSize) {
  struct Case {
    const char* name;
    uint16_t minimum;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<uint16_t> sizes;  // by label, in the order of the blobs' first cells
  };
  const Case cases[] = {
      {"2-cell blob too small, 6-cell blob large enough", 4,
       {"11....", "......", "..111.", "..111."},
       {"77....", "......", "..333.", "..333."},
       {2, 6}},
      {"corner contact makes two blobs", 2,
       {"1.....", ".1....", "......"},
       {"7.....", ".7....", "......"},
       {1, 1}},
      {"size equal to the minimum is large enough", 3,
       {"1.1...", "1.1...", "1....."},
       {"3.7...", "3.7...", "3....."},
       {3, 2}},
      {"non-zero values count as set", 2,
       {"59....", "......"},
       {"33....", "......"},
       {2}},
      {"4-connected around a bend", 5,
       {"111...", "..1...", "..11.."},
       {"333...", "..3...", "..33.."},
       {6}},
      {"a U joins its arms in the last row", 7,
       {"1...1.", "1...1.", "11111."},
       {"3...3.", "3...3.", "33333."},
       {9}},
      {"a run below joins two blobs that began apart", 4,
       {"1.1.1.", "1.1.1.", "11111.", ".....1"},
       {"3.3.3.", "3.3.3.", "33333.", ".....7"},
       {11, 1}},
      {"labels follow each blob's first cell, not its size", 3,
       {"...111", "1.....", "11...."},
       {"...333", "3.....", "33...."},
       {3, 3}},
      {"a spiral is one blob", 16,
       {"111111", ".....1", "111..1", "1.1..1", "1....1", "111111"},
       {"333333", ".....3", "333..3", "3.3..3", "3....3", "333333"},
       {22}},
      {"a checkerboard is single cells", 2,
       {"1.1.1.", ".1.1.1", "1.1.1."},
       {"7.7.7.", ".7.7.7", "7.7.7."},
       {1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.load(c.before);
    f.grid.setMinObjectSize(c.minimum);
    f.bind(6, static_cast<uint16_t>(c.before.size()));
    EXPECT_EQ(f.picture(6, static_cast<int>(c.before.size())), c.after) << c.name;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(f.grid.componentSize(static_cast<uint32_t>(i + 2)), c.sizes[i]) << c.name << " blob " << i;
    }
  }
}

TEST(CellGridLabelling, MinimumBelowTwoTurnsOldMarksBackIntoSetCells) {
  Fixture f;
  f.load({"1..111", "......"});
  f.grid.setMinObjectSize(2);
  f.bind(6, 2);
  EXPECT_EQ(f.picture(6, 2), (std::vector<std::string>{"7..333", "......"}));
  f.grid.setMinObjectSize(1);
  EXPECT_EQ(f.picture(6, 2), (std::vector<std::string>{"3..333", "......"}));
  f.grid.setMinObjectSize(0);
  EXPECT_EQ(f.picture(6, 2), (std::vector<std::string>{"3..333", "......"}));
}

TEST(CellGridLabelling, IntensityCellsAreNeverLabelled) {
  Fixture f;
  f.load({"7..1..", "......"});
  f.grid.setIntensity(true);
  f.grid.setMinObjectSize(4);
  f.bind(6, 2);
  EXPECT_EQ(f.picture(6, 2), (std::vector<std::string>{"7..1..", "......"}));
}

TEST(CellGridLabelling, FullGridIsOneBlobWithoutRecursion) {
  Fixture f;
  std::memset(f.cells, 1, sizeof f.cells);
  f.grid.setMinObjectSize(2000);  // larger than the grid: every cell too small
  f.bind(45, 35);
  EXPECT_EQ(f.grid.componentSize(2), 45 * 35);
  EXPECT_EQ(f.grid.componentSize(3), 0);
  for (int r = 0; r < 35; ++r) {
    for (int c = 0; c < 45; ++c) ASSERT_EQ(f.cells[r][c], 7) << c << "," << r;
  }
}

TEST(CellGridEditing, PaintSquareCutsAtTheEdges) {
  struct Case {
    uint32_t column, row, half;
    uint32_t c0, c1, r0, r1;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 1, 0, 1},      // (2 half + 1) = 3, cut at the top-left
      {0, 0, 2, 0, 2, 0, 2},      // columns 0..2 and rows 0..2
      {44, 34, 2, 42, 44, 32, 34},
      {20, 10, 0, 20, 20, 10, 10},
      {100, 100, 0, 1, 0, 1, 0},  // outside: nothing
  };
  for (const Case& c : cases) {
    Fixture f;
    f.bind(45, 35);
    const bool changed = f.grid.paintSquare(c.column, c.row, 1, c.half);
    EXPECT_EQ(changed, c.c0 <= c.c1) << c.column << "," << c.row;
    for (uint32_t r = 0; r < 35; ++r) {
      for (uint32_t col = 0; col < 45; ++col) {
        const bool inside = col >= c.c0 && col <= c.c1 && r >= c.r0 && r <= c.r1;
        ASSERT_EQ(f.cells[r][col] != 0, inside) << "square at " << c.column << "," << c.row << " cell " << col << ","
                                                << r;
        ASSERT_EQ(f.grid.shadow()[r * kStride + col] != 0, inside);
      }
    }
  }
}

TEST(CellGridEditing, EmptyGridsAndUnboundGridsChangeNothing) {
  Fixture f;
  EXPECT_FALSE(f.grid.paintSquare(0, 0, 1, 1));
  EXPECT_FALSE(f.grid.fillRectangle(0, 0, 3, 3, 1));
  EXPECT_FALSE(f.grid.setAll(1));
  // Bound with no columns or no rows: no cell exists, nothing is written.
  f.cells[0][0] = 0;
  f.grid.setCells(0, 5, kStride, &f.cells[0][0]);
  EXPECT_FALSE(f.grid.paintSquare(0, 0, 1, 1));
  EXPECT_FALSE(f.grid.fillRectangle(0, 0, 3, 3, 1));
  f.grid.setCells(5, 0, kStride, &f.cells[0][0]);
  EXPECT_FALSE(f.grid.paintSquare(0, 0, 1, 1));
  EXPECT_FALSE(f.grid.fillRectangle(0, 0, 3, 3, 1));
  for (const auto& row : f.cells) {
    for (uint8_t v : row) ASSERT_EQ(v, 0);
  }
}

TEST(CellGridEditing, FillRectangleOrdersAndClampsCorners) {
  Fixture f;
  f.bind(45, 35);
  EXPECT_TRUE(f.grid.fillRectangle(5, 7, 2, 3, 1));
  for (int r = 0; r < 35; ++r) {
    for (int c = 0; c < 45; ++c) ASSERT_EQ(f.cells[r][c], (c >= 2 && c <= 5 && r >= 3 && r <= 7) ? 1 : 0);
  }
  // Same again: no change of set-ness.
  EXPECT_FALSE(f.grid.fillRectangle(2, 3, 5, 7, 1));
  // Corners past the grid clamp to the last column and row.
  EXPECT_TRUE(f.grid.fillRectangle(40, 30, 1000, 1000, 1));
  EXPECT_EQ(f.cells[34][44], 1);
  EXPECT_EQ(f.cells[30][40], 1);
  EXPECT_EQ(f.cells[29][40], 0);
  EXPECT_TRUE(f.grid.fillRectangle(1000, 1000, 44, 34, 0));
  EXPECT_EQ(f.cells[34][44], 0);
}

TEST(CellGridEditing, FillRectangleEvaluatesEvenWithoutChange) {
  Fixture f;
  f.bind(6, 2);
  EXPECT_TRUE(f.grid.fillRectangle(0, 0, 0, 0, 1));
  EXPECT_EQ(f.cells[0][0], 1);
  f.grid.setMinObjectSize(2);  // evaluates: 7
  EXPECT_EQ(f.cells[0][0], 7);
  EXPECT_FALSE(f.grid.fillRectangle(3, 0, 3, 0, 0));
  EXPECT_EQ(f.cells[0][0], 7);
}

TEST(CellGridEditing, SetAllReportsOnlySetClearChanges) {
  Fixture f;
  f.load({"11.", "..."});
  f.grid.setMinObjectSize(2);
  f.bind(3, 2);
  ASSERT_EQ(f.cells[0][0], 3);
  // Set cells rewritten 3 -> 1 and some 0 -> 1: a change.
  EXPECT_TRUE(f.grid.setAll(1));
  EXPECT_EQ(f.picture(3, 2), (std::vector<std::string>{"333", "333"}));
  // All set already: rewriting 3 -> 1 is no change, and evaluation runs again.
  EXPECT_FALSE(f.grid.setAll(1));
  EXPECT_EQ(f.picture(3, 2), (std::vector<std::string>{"333", "333"}));
  EXPECT_EQ(0, std::memcmp(f.grid.shadow(), &f.cells[0][0], kStride * 2));
  EXPECT_TRUE(f.grid.setAll(0));
  EXPECT_FALSE(f.grid.setAll(0));
}

// A surface without window or image: invalidations only grow its dirty
// rectangle, which the tests read.
struct Surface {
  GraphicCanvas canvas{nullptr, nullptr};
  Surface() { canvas.setViewSize(400, 300); }
};

TEST(CellGridInvalidation, RectanglesOfCellsAndGrid) {
  Fixture f;
  Surface s;
  f.grid.setGeometry(10, 20, 8, 6, 400, 300);
  f.grid.attachTo(&s.canvas);
  f.bind(10, 5);
  // The first binding invalidates the grid: (origin, right - origin + 1, ...).
  EXPECT_EQ(f.grid.gridRight(), 90);
  EXPECT_EQ(f.grid.gridBottom(), 50);
  EXPECT_EQ(s.canvas.dirty(), Gdiplus::Rect(10, 20, 81, 31));

  // setAll invalidates each changed cell, (x, y, trunc(w + 2.5), trunc(h + 2.5)).
  Surface s2;
  f.grid.attachTo(&s2.canvas);
  f.cells[4][9] = 1;
  EXPECT_TRUE(f.grid.setAll(0));
  EXPECT_EQ(s2.canvas.dirty(), Gdiplus::Rect(10 + 9 * 8, 20 + 4 * 6, 10, 8));

  // A rebinding with changed cells invalidates them and the grid.
  Surface s3;
  f.grid.attachTo(&s3.canvas);
  f.cells[0][0] = 1;
  f.bind(10, 5);
  EXPECT_EQ(s3.canvas.dirty(), Gdiplus::Rect(10, 20, 81, 31));

  // In scene-graph mode the binding itself invalidates nothing.
  Surface s4;
  f.grid.attachTo(&s4.canvas);
  f.grid.setSceneGraph(true);
  f.cells[0][1] = 1;
  f.bind(10, 5);
  EXPECT_TRUE(isEmptyRect(s4.canvas.dirty()));

  // fillRectangle invalidates nothing; paintSquare the whole grid.
  EXPECT_TRUE(f.grid.fillRectangle(3, 3, 4, 4, 1));
  EXPECT_TRUE(isEmptyRect(s4.canvas.dirty()));
  EXPECT_TRUE(f.grid.paintSquare(7, 1, 1, 0));
  EXPECT_EQ(s4.canvas.dirty(), Gdiplus::Rect(10, 20, 81, 31));
}

TEST(CellGridInvalidation, ZeroCellSizeNeverDivides) {
  Fixture f;
  Surface s;
  f.grid.setGeometry(0, 0, 0, 0, 400, 300);
  f.grid.attachTo(&s.canvas);
  f.cells[0][0] = 1;
  f.bind(10, 5);
  Gdiplus::Bitmap bitmap(40, 40);
  Gdiplus::Graphics g(&bitmap);
  f.grid.setGraphics(&g);
  const Gdiplus::Rect clip(0, 0, 40, 40);
  f.grid.setColours(CellGridFlag::kFilled, 0xFFFFFF00, 0, 0);
  f.grid.paint(&clip);
  f.grid.setColours(0, 0xFFFFFF00, 0xFF0000FF, 0);
  f.grid.paint(&clip);
  sgtest::RecordingFactory factory;
  factory.offer(SG::kBuilder2Id, sgtest::Level::k2);
  SGBuilderProxy proxy;
  ASSERT_TRUE(proxy.connect(&factory));
  proxy.beginGroup();
  f.grid.paintSceneGraph(&clip, &proxy);
  const SG::SceneRef group = proxy.endGroup();
  EXPECT_EQ(sgtest::Recording::dump(group), "group\n");
}

// --- pixels ---

std::string pngPath(const std::string& name) {
  std::filesystem::create_directories(ZELMOV_BUILD_DIR "/png");
  return ZELMOV_BUILD_DIR "/png/cell_grid_" + name + ".png";
}

struct Canvas {
  Gdiplus::Bitmap bitmap;
  Gdiplus::Graphics graphics;
  Canvas(int w, int h) : bitmap(w, h), graphics(&bitmap) {}
  Gdiplus::ARGB at(int x, int y) const {
    Gdiplus::Color c(0xDEADBEEF);
    (void)bitmap.GetPixel(x, y, &c);
    return c.GetValue();
  }
  // Some pixel of the 3 x 3 block around (x, y) has this colour.
  bool near(int x, int y, Gdiplus::ARGB colour) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (at(x + dx, y + dy) == colour) return true;
      }
    }
    return false;
  }
  // Nothing drawn in the 3 x 3 block around (x, y).
  bool emptyNear(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((at(x + dx, y + dy) >> 24) != 0) return false;
      }
    }
    return true;
  }
};

constexpr Gdiplus::ARGB kSet = 0xFFFFFF00;
constexpr Gdiplus::ARGB kCleared = 0xFF0000FF;
constexpr Gdiplus::ARGB kSmall = 0xFFFF0000;

TEST(CellGridPixels, OutlinesDrawBottomAndRightEdgesOnlyAtTheGridsEnd) {
  Fixture f;
  Canvas canvas(40, 40);
  f.load({"...", ".1.", "..."});
  f.grid.setColours(0, kSet, 0, kSmall);  // cleared colour 0: clear cells draw nothing
  f.grid.setGeometry(5, 5, 10, 10, 40, 40);
  f.bind(3, 3);
  f.grid.setGraphics(&canvas.graphics);
  const Gdiplus::Rect clip(0, 0, 40, 40);
  f.grid.paint(&clip);
  EXPECT_TRUE(canvas.bitmap.savePng(pngPath("outline_middle").c_str()) == Gdiplus::Ok);
  EXPECT_TRUE(canvas.near(20, 15, kSet));  // top edge of the middle cell
  EXPECT_TRUE(canvas.near(15, 20, kSet));  // its left edge
  EXPECT_TRUE(canvas.emptyNear(20, 26));   // no bottom edge: not the last row
  EXPECT_TRUE(canvas.emptyNear(26, 20));   // no right edge: not the last column
  EXPECT_TRUE(canvas.emptyNear(10, 5));    // clear cells with colour 0

  // All cells set: the last row draws bottoms and the last column rights.
  Fixture g;
  Canvas all(40, 40);
  g.load({"111", "111", "111"});
  g.grid.setColours(0, kSet, kCleared, kSmall);
  g.grid.setGeometry(5, 5, 10, 10, 40, 40);
  g.bind(3, 3);
  g.grid.setGraphics(&all.graphics);
  g.grid.paint(&clip);
  EXPECT_TRUE(all.bitmap.savePng(pngPath("outline_full").c_str()) == Gdiplus::Ok);
  EXPECT_TRUE(all.near(20, 35, kSet));  // bottom of the last row
  EXPECT_TRUE(all.near(35, 20, kSet));  // right of the last column
  EXPECT_TRUE(all.emptyNear(20, 20));   // cell interiors stay empty
  EXPECT_EQ(all.graphics.GetCompositingMode(), Gdiplus::CompositingModeSourceCopy);
}

TEST(CellGridPixels, IntensityInterpolatesBetweenClearedAndSet) {
  Fixture f;
  Canvas canvas(40, 20);
  f.cells[0][0] = 0;
  f.cells[0][1] = 255;
  f.cells[0][2] = 128;
  f.cells[0][3] = 128;
  f.grid.setIntensity(true);
  f.grid.setColours(CellGridFlag::kFilled, 0xFFFFFF00, 0x00000000, kSmall);
  f.grid.setGeometry(0, 0, 10, 10, 40, 20);
  f.bind(4, 1);
  f.grid.setGraphics(&canvas.graphics);
  const Gdiplus::Rect clip(0, 0, 40, 20);
  f.grid.paint(&clip);
  EXPECT_TRUE(canvas.bitmap.savePng(pngPath("intensity").c_str()) == Gdiplus::Ok);
  EXPECT_EQ(canvas.at(5, 5), 0xFF000000u);   // value 0: cleared RGB, set alpha
  EXPECT_EQ(canvas.at(15, 5), 0xFFFFFF00u);  // 255: the set colour
  EXPECT_EQ(canvas.at(25, 5), 0xFF808000u);  // 128
  EXPECT_EQ(canvas.at(35, 5), 0xFF808000u);
  EXPECT_EQ((canvas.at(5, 15) >> 24), 0u);   // below the grid: nothing

  // A translucent set colour fills cell by cell with the set alpha.
  Fixture t;
  Canvas translucent(20, 10);
  t.cells[0][0] = 255;
  t.cells[0][1] = 255;
  t.grid.setIntensity(true);
  t.grid.setColours(CellGridFlag::kFilled, 0x80FF0000, 0x000000FF, kSmall);
  t.grid.setGeometry(0, 0, 10, 10, 20, 10);
  t.bind(2, 1);
  t.grid.setGraphics(&translucent.graphics);
  const Gdiplus::Rect small(0, 0, 20, 10);
  t.grid.paint(&small);
  EXPECT_EQ(translucent.at(5, 5), 0x80FF0000u);
  EXPECT_EQ(translucent.at(15, 5), 0x80FF0000u);
}

TEST(CellGridPixels, HatchRunsByCellKind) {
  Fixture f;
  Canvas canvas(60, 20);
  // One row: clear, a 3-cell blob, clear, a 1-cell blob (too small for 3).
  f.load({".111.1"});
  f.grid.setMinObjectSize(3);
  f.grid.setColours(CellGridFlag::kFilled, kSet, kCleared, kSmall);
  f.grid.setGeometry(0, 0, 8, 8, 60, 20);
  f.bind(6, 1);
  ASSERT_EQ(f.picture(6, 1), (std::vector<std::string>{".333.7"}));
  f.grid.setGraphics(&canvas.graphics);
  const Gdiplus::Rect clip(0, 0, 60, 20);
  f.grid.paint(&clip);
  EXPECT_TRUE(canvas.bitmap.savePng(pngPath("hatch_25").c_str()) == Gdiplus::Ok);
  // 25 percent: device pixels (0,0) and (4,0) of each 8 x 8 tile carry the
  // foreground, (1,0) stays transparent.
  EXPECT_EQ(canvas.at(0, 0), kCleared);
  EXPECT_EQ(canvas.at(8, 0), kSet);
  EXPECT_EQ(canvas.at(12, 0), kSet);
  EXPECT_EQ(canvas.at(24, 0), kSet);
  EXPECT_EQ(canvas.at(32, 0), kCleared);
  EXPECT_EQ(canvas.at(40, 0), kSmall);
  EXPECT_EQ(canvas.at(44, 0), kSmall);
  EXPECT_EQ(canvas.at(9, 0) >> 24, 0u);
  EXPECT_EQ(canvas.at(48, 0) >> 24, 0u);  // right of the grid

  // Style 18 (light downward diagonal): pixels (0,0), (1,1), (2,2), (3,3).
  Fixture d;
  Canvas diagonal(16, 8);
  d.load({"11"});
  d.grid.setColours(CellGridFlag::kFilled | CellGridFlag::kDiagonalHatch, kSet, 0, kSmall);
  d.grid.setGeometry(0, 0, 8, 8, 16, 8);
  d.bind(2, 1);
  d.grid.setGraphics(&diagonal.graphics);
  const Gdiplus::Rect all(0, 0, 16, 8);
  d.grid.paint(&all);
  EXPECT_TRUE(diagonal.bitmap.savePng(pngPath("hatch_18").c_str()) == Gdiplus::Ok);
  EXPECT_EQ(diagonal.at(1, 1), kSet);
  EXPECT_EQ(diagonal.at(3, 3), kSet);
  EXPECT_EQ(diagonal.at(1, 0) >> 24, 0u);
}

TEST(CellGridPixels, ClipOutsideTheGridDrawsOnlyTheOutsideBands) {
  Fixture f;
  Canvas canvas(100, 60);
  std::memset(f.cells, 1, sizeof f.cells);
  f.grid.setColours(CellGridFlag::kFilled | CellGridFlag::kFillOutside, kSet, kCleared, kSmall);
  f.grid.setGeometry(20, 10, 8, 8, 100, 60);
  f.bind(4, 3);  // grid (20, 10) to (52, 34)
  f.grid.setGraphics(&canvas.graphics);
  const Gdiplus::Rect clip(60, 0, 40, 60);
  f.grid.paint(&clip);
  EXPECT_TRUE(canvas.bitmap.savePng(pngPath("outside_bands").c_str()) == Gdiplus::Ok);
  EXPECT_EQ(canvas.at(70, 30), kCleared);
  EXPECT_EQ(canvas.at(99, 59), kCleared);
  EXPECT_EQ(canvas.at(40, 20) >> 24, 0u);  // cells not drawn: outside the clip

  // With the clip over the whole image: the bands surround the hatch.
  Canvas whole(100, 60);
  f.grid.setGraphics(&whole.graphics);
  const Gdiplus::Rect everything(0, 0, 100, 60);
  f.grid.paint(&everything);
  EXPECT_TRUE(whole.bitmap.savePng(pngPath("bands_and_cells").c_str()) == Gdiplus::Ok);
  EXPECT_EQ(whole.at(5, 5), kCleared);
  EXPECT_EQ(whole.at(24, 16), kSet);
  EXPECT_EQ(whole.at(25, 16) >> 24, 0u);
}

// --- scene graph ---

struct SceneFixture {
  sgtest::RecordingFactory factory;
  SGBuilderProxy proxy;
  SceneFixture() {
    // Builder3: decorateStyle reaches the host.
    factory.offer(SG::kBuilder3Id, sgtest::Level::k3);
    EXPECT_TRUE(proxy.connect(&factory));
  }
  std::string build(CellGrid& grid, const Gdiplus::Rect& clip) {
    proxy.beginGroup();
    grid.paintSceneGraph(&clip, &proxy);
    const SG::SceneRef group = proxy.endGroup();
    return sgtest::Recording::dump(group);
  }
};

TEST(CellGridScene, HatchRunsWithOutlines) {
  const int before = sgtest::liveObjects();
  {
    Fixture f;
    SceneFixture s;
    f.load({"11.", ".1.", "..1"});
    f.grid.setMinObjectSize(2);
    f.grid.setColours(CellGridFlag::kFilled, kSet, kCleared, kSmall);
    f.grid.setGeometry(0, 0, 10, 10, 30, 30);
    f.bind(3, 3);
    const std::string dump = s.build(f.grid, Gdiplus::Rect(0, 0, 30, 30));
    EXPECT_EQ(dump,
              "group\n"
              // row 0: a set run 0..2, then a clear run
              "  triangleStrip (0,0) (20,0) (0,10) (20,10) {fill=3fffff00}\n"
              "  line (0,0) (0,10) {decorations=1 width=0.2}\n"
              "  line (20,0) (20,10) {decorations=1 width=0.2}\n"
              "  line (0,0) (20,0) {decorations=1 width=0.2}\n"    // first row of the range: the whole top
              "  line (0,10) (10,10) {decorations=1 width=0.2}\n"  // only where the cell below is clear
              "  triangleStrip (20,0) (30,0) (20,10) (30,10) {fill=3f0000ff}\n"
              // row 1: clear, set (no top: the cell above is set), clear
              "  triangleStrip (0,10) (10,10) (0,20) (10,20) {fill=3f0000ff}\n"
              "  triangleStrip (10,10) (20,10) (10,20) (20,20) {fill=3fffff00}\n"
              "  line (10,10) (10,20) {decorations=1 width=0.2}\n"
              "  line (20,10) (20,20) {decorations=1 width=0.2}\n"
              "  line (10,20) (20,20) {decorations=1 width=0.2}\n"
              "  triangleStrip (20,10) (30,10) (20,20) (30,20) {fill=3f0000ff}\n"
              // row 2: clear, then the too-small cell
              "  triangleStrip (0,20) (20,20) (0,30) (20,30) {fill=3f0000ff}\n"
              "  triangleStrip (20,20) (30,20) (20,30) (30,30) {fill=3fff0000}\n");
    EXPECT_EQ(s.factory.recording().count("decorateStyle"), 1);
    EXPECT_TRUE(s.factory.recording().errors.empty());
  }
  EXPECT_EQ(sgtest::liveObjects(), before);
}

TEST(CellGridScene, OutlinesIntensityAndBands) {
  Fixture f;
  SceneFixture s;
  f.load({"1.", ".."});
  f.grid.setColours(0, kSet, 0, kSmall);
  f.grid.setGeometry(0, 0, 10, 10, 20, 20);
  f.bind(2, 2);
  EXPECT_EQ(s.build(f.grid, Gdiplus::Rect(0, 0, 20, 20)),
            "group\n"
            "  line (0,0) (10,0) {stroke=ffffff00 width=0.2}\n"
            "  line (0,0) (0,10) {stroke=ffffff00 width=0.2}\n");

  Fixture i;
  i.cells[0][0] = 128;
  i.grid.setIntensity(true);
  i.grid.setColours(CellGridFlag::kFilled | CellGridFlag::kFillOutside, 0xFFFFFF00, 0xFF000000, kSmall);
  i.grid.setGeometry(10, 5, 10, 10, 40, 20);
  i.bind(1, 1);
  EXPECT_EQ(s.build(i.grid, Gdiplus::Rect(0, 0, 40, 20)),
            "group\n"
            "  triangleStrip (0,0) (40,0) (0,5) (40,5) {fill=ff000000}\n"      // top band
            "  triangleStrip (0,15) (40,15) (0,20) (40,20) {fill=ff000000}\n"  // bottom band
            "  triangleStrip (0,0) (10,0) (0,20) (10,20) {fill=ff000000}\n"    // left band
            "  triangleStrip (20,0) (40,0) (20,20) (40,20) {fill=ff000000}\n"  // right band
            "  triangleStrip (10,5) (20,5) (10,15) (20,15) {fill=ff808000}\n");
}

}  // namespace
