/*
 * Draws into small in-memory bitmaps through the GDI+ classes and reads single pixels back to
 * check colours, clips, transforms, hatch patterns and text. The drawing cases share one path: a
 * Graphics is built over a Bitmap, its clip, matrix or compositing mode is set, a brush or pen
 * paints, and pixel() fetches the result as ARGB. Clip, matrix and mode are state of the Graphics,
 * so the order of the calls before a fill decides what is expected. Failures are checked through
 * the returned status and, in places, through GetLastStatus().
 */
#include "platform/gdiplus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;

// A failed read marks the test as failed but does not end it; the value returned is then that of a
// default-constructed Color.
ARGB pixel(const Bitmap& bitmap, INT x, INT y) {
  Color c;
  EXPECT_EQ(bitmap.GetPixel(x, y, &c), Ok);
  return c.GetValue();
}

TEST(GdiplusBitmap, StartsTransparentAndKeepsStraightArgb) {
  Bitmap bitmap(8, 4);
  EXPECT_EQ(bitmap.GetLastStatus(), Ok);
  EXPECT_EQ(bitmap.GetWidth(), 8u);
  EXPECT_EQ(bitmap.GetHeight(), 4u);
  EXPECT_EQ(pixel(bitmap, 7, 3), 0u);
  EXPECT_EQ(bitmap.SetPixel(1, 1, Color(0xFF336699)), Ok);
  EXPECT_EQ(pixel(bitmap, 1, 1), 0xFF336699u);
  // Column 8 is one past the last of 8 columns. The odd start value shows that a failed read
  // leaves the caller's colour untouched.
  Color c(0x12345678);
  EXPECT_EQ(bitmap.GetPixel(8, 0, &c), InvalidParameter);
  EXPECT_EQ(c.GetValue(), 0x12345678u);
  EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(bitmap.GetLastStatus(), Ok);  // reading resets it

  // A zero width does not throw: the bitmap carries the error, reports width 0, and a Graphics
  // built over it refuses to draw.
  Bitmap bad(0, 5);
  EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(bad.GetWidth(), 0u);
  Graphics onBad(&bad);
  EXPECT_EQ(onBad.Clear(Color(0xFFFFFFFF)), InvalidParameter);
}

TEST(GdiplusGraphics, SourceCopyClearsAndSourceOverBlends) {
  Bitmap bitmap(10, 10);
  Graphics g(&bitmap);
  ASSERT_EQ(g.Clear(Color(0xFF0000FF)), Ok);
  SolidBrush clear(Color(0x00000000));
  EXPECT_EQ(g.GetCompositingMode(), CompositingModeSourceOver);
  EXPECT_EQ(g.FillRectangle(&clear, 0, 0, 5, 5), Ok);
  EXPECT_EQ(pixel(bitmap, 2, 2), 0xFF0000FFu);  // transparent over: nothing changes
  // Source copy replaces the whole pixel, alpha included, so the same transparent brush now
  // erases. The 5x5 fill covers 0 to 4, which makes (5, 5) the first pixel that must stay blue.
  g.SetCompositingMode(CompositingModeSourceCopy);
  EXPECT_EQ(g.FillRectangle(&clear, 0, 0, 5, 5), Ok);
  EXPECT_EQ(pixel(bitmap, 2, 2), 0u);
  EXPECT_EQ(pixel(bitmap, 5, 5), 0xFF0000FFu);
  g.SetCompositingMode(CompositingModeSourceOver);
  SolidBrush half(Color(0x80FF0000));
  g.FillRectangle(&half, 6, 6, 2, 2);
  // Alpha 0x80 is 128/255, about 0.502. Red becomes 255 * 0.502 = 128 and the blue below keeps 255
  // * 0.498 = 127, while the opaque ground keeps alpha at 0xFF. The tolerance of 2 leaves room for
  // rounding in the blend.
  const ARGB blended = pixel(bitmap, 6, 6);
  EXPECT_EQ(blended >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 0x80, 2);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x7F, 2);
}

TEST(GdiplusGraphics, ClipLimitsDrawingAndIsKeptInDeviceSpace) {
  Bitmap bitmap(20, 20);
  Graphics g(&bitmap);
  ASSERT_EQ(g.SetClip(Rect(2, 2, 4, 4)), Ok);
  g.ScaleTransform(2, 2);  // the clip set before stays in device pixels
  SolidBrush red(Color(0xFFFF0000));
  // Scaled by 2 this covers the whole 20x20 bitmap, so only the clip can leave pixels empty: it
  // lets through device pixels 2 to 5 in both directions.
  g.FillRectangle(&red, 0, 0, 10, 10);
  EXPECT_EQ(pixel(bitmap, 2, 2), 0xFFFF0000u);
  EXPECT_EQ(pixel(bitmap, 5, 5), 0xFFFF0000u);
  EXPECT_EQ(pixel(bitmap, 6, 6), 0u);
  EXPECT_EQ(pixel(bitmap, 1, 1), 0u);
  g.ResetClip();
  g.FillRectangle(&red, 8, 8, 1, 1);  // device (16, 16)-(18, 18)
  EXPECT_EQ(pixel(bitmap, 17, 17), 0xFFFF0000u);
}

TEST(GdiplusGraphics, TransformsBothWaysWithPrependAndAppendOrder) {
  Bitmap bitmap(4, 4);
  Graphics g(&bitmap);
  g.ScaleTransform(2, 3);
  g.TranslateTransform(5, 7);  // prepend: translation applies first
  // The point is moved before it is scaled: x = (1 + 5) * 2 = 12 and y = (1 + 7) * 3 = 24. The way
  // back divides first: 12 / 2 - 5 = 1.
  PointF p(1, 1);
  ASSERT_EQ(g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, &p, 1), Ok);
  EXPECT_FLOAT_EQ(p.X, 12);
  EXPECT_FLOAT_EQ(p.Y, 24);
  ASSERT_EQ(g.TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, &p, 1), Ok);
  EXPECT_FLOAT_EQ(p.X, 1);
  EXPECT_FLOAT_EQ(p.Y, 1);
  Point q(1, 2);
  ASSERT_EQ(g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, &q, 1), Ok);
  EXPECT_EQ(q, Point(12, 27));

  g.ResetTransform();
  g.ScaleTransform(2, 2);
  g.TranslateTransform(1, 1, MatrixOrderAppend);  // scale first, then translate
  // Here x = 3 * 2 + 1 = 7; with the default prepend order it would be (3 + 1) * 2 = 8.
  PointF r(3, 3);
  g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, &r, 1);
  EXPECT_FLOAT_EQ(r.X, 7);

  // A matrix that cannot be inverted fails device-to-world and drawing.
  g.ResetTransform();
  g.ScaleTransform(0, 1);
  PointF s(1, 1);
  EXPECT_EQ(g.TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, &s, 1), InvalidParameter);
  SolidBrush red(Color(0xFFFF0000));
  EXPECT_EQ(g.FillRectangle(&red, 0, 0, 1, 1), InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
  // A Cairo context that is given a matrix without an inverse stays in an error state for good.
  // The fill that succeeds after this reset shows that the refused one did not leave the context
  // like that.
  g.ResetTransform();
  EXPECT_EQ(g.FillRectangle(&red, 0, 0, 1, 1), Ok);  // the context survived
  EXPECT_EQ(pixel(bitmap, 0, 0), 0xFFFF0000u);

  // Integer points past the int range fail; the same space leaves points as
  // they are.
  g.ScaleTransform(1e10f, 1);
  // Scaled, x would be 1e10, far above the int limit of about 2.1e9. The final check on this point
  // also shows that the failed call wrote nothing back.
  Point far(1, 1);
  EXPECT_EQ(g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, &far, 1), ValueOverflow);
  EXPECT_EQ(g.GetLastStatus(), ValueOverflow);
  EXPECT_EQ(g.TransformPoints(CoordinateSpaceDevice, CoordinateSpacePage, &far, 1), Ok);
  EXPECT_EQ(far, Point(1, 1));
}

TEST(GdiplusGraphics, HatchBrushAlternatesForegroundAndTransparentBackground) {
  Bitmap bitmap(8, 8);
  Graphics g(&bitmap);
  HatchBrush hatch(HatchStyle50Percent, Color(0xFF00FF00), Color(0x00000000));
  g.FillRectangle(&hatch, 0, 0, 8, 8);
  int set = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const ARGB c = pixel(bitmap, x, y);
      EXPECT_TRUE(c == 0 || c == 0xFF00FF00u) << x << "," << y;
      set += c != 0;
    }
  }
  // Half of the 64 pixels. With the colour check in the loop this excludes both a solid fill and
  // blended in-between colours.
  EXPECT_EQ(set, 32);
}

// A hatch fill whose corners fall on whole device pixels is written straight
// into the pixels; it must give what Cairo's repeating-pattern composite
// gives. The reference is the same fill a quarter pixel further on without
// anti-aliasing: Cairo draws it (its corners are not whole) and covers the
// same pixels. Every style, opaque, translucent and transparent colours,
// both compositing modes, a clip, and a scaled and moved view.
TEST(GdiplusGraphics, WholePixelHatchFillsMatchTheRasterisedPattern) {
  // Ten styles, four colour pairs and two modes give 80 comparisons of a whole bitmap. The ASSERT
  // on each pixel stops at the first difference, and its message names the combination.
  const HatchStyle styles[] = {HatchStyleHorizontal,           HatchStyleVertical,   HatchStyleForwardDiagonal,
                               HatchStyleBackwardDiagonal,     HatchStyleCross,      HatchStyleDiagonalCross,
                               HatchStyle25Percent,            HatchStyle50Percent,  HatchStyleLightDownwardDiagonal,
                               HatchStyleLightUpwardDiagonal};
  const struct {
    ARGB fore, back;
  } colours[] = {{0xFFFFFF00, 0}, {0x80FF0000, 0}, {0xFF0000FF, 0x4000FF00}, {0x3F123456, 0xC0ABCDEF}};
  for (const HatchStyle style : styles) {
    for (const auto& colour : colours) {
      for (const CompositingMode mode : {CompositingModeSourceOver, CompositingModeSourceCopy}) {
        Bitmap direct(40, 30);
        Bitmap rasterised(40, 30);
        for (Bitmap* b : {&direct, &rasterised}) {
          Graphics g(b);
          // This ground ends at column 24 while the hatch goes on to the right, so each
          // combination is compared over translucent pixels as well as over empty ones.
          SolidBrush under(Color(0x80336699));
          (void)g.FillRectangle(&under, 0, 0, 25, 30);
          (void)g.SetSmoothingMode(SmoothingModeNone);
          (void)g.SetCompositingMode(mode);
          (void)g.SetClip(Rect(3, 2, 30, 24));
          (void)g.TranslateTransform(1, 3);
          (void)g.ScaleTransform(2, 1, MatrixOrderAppend);
          HatchBrush hatch(style, Color(colour.fore), Color(colour.back));
          // World x maps to (x + 1) * 2 and y to y + 3, so the direct fill spans device x 4 to 38
          // and y 4 to 29. The offset moves x by 0.25 and y by 0.125; both stay below the half
          // pixel at which a pixel centre would change sides, so the same pixels are covered.
          const REAL offset = b == &direct ? 0.0f : 0.125f;  // a quarter pixel after the scale of 2
          ASSERT_EQ(g.FillRectangle(&hatch, RectF(1 + offset, 1 + offset, 17, 25)), Ok);
        }
        for (int y = 0; y < 30; ++y) {
          for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(pixel(direct, x, y), pixel(rasterised, x, y))
                << "style " << style << " colour " << std::hex << colour.fore << " mode " << mode << " at " << std::dec
                << x << "," << y;
          }
        }
      }
    }
  }
}

// Whole-pixel hatch fills keep to the clip however it was built: set under a
// transform (it stays in device pixels), intersected, replaced or reset. Both
// hatch colours are opaque, so exactly the clipped pixels are painted.
TEST(GdiplusGraphics, WholePixelHatchFillsKeepToTheClip) {
  struct Step {
    enum { kReplace, kIntersect, kScale, kReset } op;
    // Read for the two clip operations only; scale and reset steps leave it empty.
    Rect rect;
  };
  // Steps run in order on a fresh Graphics. Under a scale of 2, Rect(1, 1, 3, 3) becomes device
  // (2, 2, 6, 6). In "intersected", x runs from max(2, 6) = 6 to min(12, 26) = 12 and y from 2 to
  // 8. An expected rect of zero size means that nothing may be painted.
  const struct {
    const char* name;
    std::vector<Step> steps;
    Rect painted;  // device pixels
  } cases[] = {
      {"replace", {{Step::kReplace, Rect(2, 2, 10, 10)}}, Rect(2, 2, 10, 10)},
      {"set under a scale", {{Step::kScale, {}}, {Step::kReplace, Rect(1, 1, 3, 3)}}, Rect(2, 2, 6, 6)},
      {"intersected", {{Step::kReplace, Rect(2, 2, 10, 10)}, {Step::kIntersect, Rect(6, 0, 20, 8)}}, Rect(6, 2, 6, 6)},
      {"intersect alone", {{Step::kIntersect, Rect(3, 4, 5, 6)}}, Rect(3, 4, 5, 6)},
      {"replaced", {{Step::kReplace, Rect(2, 2, 10, 10)}, {Step::kReplace, Rect(0, 0, 4, 4)}}, Rect(0, 0, 4, 4)},
      {"disjoint", {{Step::kReplace, Rect(0, 0, 4, 4)}, {Step::kIntersect, Rect(8, 8, 4, 4)}}, Rect(0, 0, 0, 0)},
      {"reset", {{Step::kReplace, Rect(2, 2, 3, 3)}, {Step::kReset, {}}}, Rect(0, 0, 16, 16)},
  };
  for (const auto& c : cases) {
    Bitmap bitmap(16, 16);
    Graphics g(&bitmap);
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Step::kReplace: ASSERT_EQ(g.SetClip(step.rect, CombineModeReplace), Ok); break;
        case Step::kIntersect: ASSERT_EQ(g.SetClip(step.rect, CombineModeIntersect), Ok); break;
        case Step::kScale: ASSERT_EQ(g.ScaleTransform(2, 2), Ok); break;
        case Step::kReset: ASSERT_EQ(g.ResetClip(), Ok); break;
      }
    }
    (void)g.ResetTransform();
    HatchBrush hatch(HatchStyleCross, Color(0xFF00FF00), Color(0xFF0000FF));
    // With the transform reset the fill spans exactly the bitmap, so an unpainted pixel can only
    // come from the clip.
    ASSERT_EQ(g.FillRectangle(&hatch, 0, 0, 16, 16), Ok);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= c.painted.X && x < c.painted.X + c.painted.Width && y >= c.painted.Y &&
                            y < c.painted.Y + c.painted.Height;
        ASSERT_EQ(pixel(bitmap, x, y) != 0, inside) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// A clip off whole pixels leaves the fill to Cairo, which still keeps to it.
TEST(GdiplusGraphics, HatchFillsUnderAFractionalClipStayInside) {
  Bitmap bitmap(16, 16);
  Graphics g(&bitmap);
  (void)g.SetSmoothingMode(SmoothingModeNone);
  // The clip spans x 2.25 to 8.25 and y 2 to 8. Columns 2 and 8 are cut by its edges and are not
  // checked; the pixels read lie clearly inside or outside.
  ASSERT_EQ(g.SetClip(RectF(2.25f, 2, 6, 6)), Ok);
  HatchBrush hatch(HatchStyleCross, Color(0xFF00FF00), Color(0xFF0000FF));
  ASSERT_EQ(g.FillRectangle(&hatch, 0, 0, 16, 16), Ok);
  EXPECT_EQ(pixel(bitmap, 1, 4), 0u);
  EXPECT_NE(pixel(bitmap, 4, 4), 0u);
  EXPECT_EQ(pixel(bitmap, 9, 4), 0u);
  EXPECT_EQ(pixel(bitmap, 4, 9), 0u);
}

TEST(GdiplusGraphics, LinesAndTextPutPixels) {
  Bitmap bitmap(64, 24);
  Graphics g(&bitmap);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  Pen pen(Color(0xFFFFFFFF), 0.1f);  // thinner than a pixel: drawn one pixel wide
  // A one-pixel line centred on y 2.5 covers exactly row 2, so it reaches full alpha even with
  // anti-aliasing. At a whole y it would spread over two rows.
  const PointF line[3] = {PointF(0, 2.5f), PointF(30, 2.5f), PointF(30, 10)};
  ASSERT_EQ(GdipDrawLines(g.nativeGraphics(), pen.nativePen(), line, 3), Ok);
  EXPECT_EQ(pixel(bitmap, 10, 2) >> 24, 0xFFu);
  EXPECT_EQ(GdipDrawLines(g.nativeGraphics(), pen.nativePen(), line, 1), InvalidParameter);

  Font font(u"Arial", 10.0f, FontStyleRegular, UnitPixel);
  ASSERT_EQ(font.GetLastStatus(), Ok);
  RectF bounds;
  ASSERT_EQ(g.MeasureString(u"XI", -1, &font, PointF(40, 10), nullptr, &bounds), Ok);
  // Loose limits keep the check independent of exact font metrics.
  EXPECT_GT(bounds.Width, 5.0f);
  EXPECT_LT(bounds.Width, 15.0f);
  StringFormat far;
  far.SetAlignment(StringAlignmentFar);
  RectF right;
  g.MeasureString(u"XI", -1, &font, PointF(40, 10), &far, &right);
  // With far alignment the given x of 40 is the right edge of the text, not the left.
  EXPECT_FLOAT_EQ(right.X + right.Width, 40.0f);
  SolidBrush brush(Color(0xFFFFFF00));
  ASSERT_EQ(g.DrawString(u"X", -1, &font, PointF(40, 10), nullptr, &brush), Ok);
  // Any coverage counts, including faint anti-aliased edges, so the check does not depend on the
  // exact glyph shape.
  int inked = 0;
  for (int y = 10; y < 22; ++y) {
    for (int x = 40; x < 50; ++x) inked += (pixel(bitmap, x, y) >> 24) != 0;
  }
  EXPECT_GT(inked, 5);
  EXPECT_EQ(pixel(bitmap, 20, 20), 0u);
}

TEST(GdiplusBitmap, WritesPng) {
  Bitmap bitmap(3, 2);
  bitmap.SetPixel(0, 0, Color(0xFFFF0000));
  const std::string path = ::testing::TempDir() + "gdiplus_test.png";
  ASSERT_EQ(bitmap.savePng(path.c_str()), Ok);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  // A PNG signature carries the letters PNG in bytes 1 to 3, after one non-text byte.
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_NE(bitmap.savePng("/nonexistent-dir/x.png"), Ok);
  std::remove(path.c_str());
}

}  // namespace
