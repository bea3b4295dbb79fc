// The GDI+ subset the plug-in draws with, implemented on Cairo: a 32-bit ARGB
// bitmap that a host creates and hands to the plug-in, graphics on it with
// compositing and smoothing modes, clip, world transform and point transforms,
// solid and hatch brushes, pens, fonts and text, and the flat GdipDrawLines.
//
// Every call returns a Status; a call that fails also records it in the
// object's last-status field, which GetLastStatus returns and resets. Nothing
// throws. Coordinates given to drawing calls are world coordinates; the world
// transform maps them to device pixels of the image.
#pragma once
#include "platform/export.h"
#include "platform/gdiplus_types.h"

namespace Gdiplus {

enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
  SmoothingModeAntiAlias8x8 = 5,
};

enum CombineMode { CombineModeReplace = 0, CombineModeIntersect = 1 };
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum CoordinateSpace { CoordinateSpaceWorld = 0, CoordinateSpacePage = 1, CoordinateSpaceDevice = 2 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// Hatch patterns of 8 x 8 device pixels. Styles without a pattern of their
// own draw as HatchStyle50Percent.
enum HatchStyle {
  HatchStyleHorizontal = 0,
  HatchStyleVertical = 1,
  HatchStyleForwardDiagonal = 2,
  HatchStyleBackwardDiagonal = 3,
  HatchStyleCross = 4,
  HatchStyleDiagonalCross = 5,
  HatchStyle25Percent = 9,
  HatchStyle50Percent = 12,
  HatchStyleLightDownwardDiagonal = 18,
  HatchStyleLightUpwardDiagonal = 19,
};

using PixelFormat = INT;
constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;

struct GpImage;
struct GpGraphics;
struct GpBrush;
struct GpPen {
  ARGB colour;
  REAL width;
};
using GpPointF = PointF;
using GpStatus = Status;

class ZPLATFORM_API Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  [[nodiscard]] UINT GetWidth() const;
  [[nodiscard]] UINT GetHeight() const;
  Status GetLastStatus() const;

  [[nodiscard]] GpImage* nativeImage() const { return nativeImage_; }

 protected:
  Image() = default;
  GpImage* nativeImage_ = nullptr;
  mutable Status lastResult_ = Ok;
};

// A bitmap of 32-bit ARGB pixels, cleared to transparent at creation. A
// bitmap that cannot be allocated reports OutOfMemory and has size 0 x 0.
class ZPLATFORM_API Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);

  // Pixels out of range: InvalidParameter, *colour untouched.
  Status GetPixel(INT x, INT y, Color* colour) const;
  Status SetPixel(INT x, INT y, const Color& colour);
  // Host side: writes the bitmap as a PNG file; FileNotFound / GenericError on
  // failure.
  Status savePng(const char* path) const;
};

class ZPLATFORM_API Brush {
 public:
  virtual ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  Status GetLastStatus() const;
  [[nodiscard]] GpBrush* nativeBrush() const { return nativeBrush_; }

 protected:
  Brush() = default;
  GpBrush* nativeBrush_ = nullptr;
  mutable Status lastResult_ = Ok;
};

class ZPLATFORM_API SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& colour);
  Status GetColor(Color* colour) const;
  Status SetColor(const Color& colour);
};

class ZPLATFORM_API HatchBrush : public Brush {
 public:
  HatchBrush(HatchStyle style, const Color& foreground, const Color& background = Color());
  [[nodiscard]] HatchStyle GetHatchStyle() const;
};

class ZPLATFORM_API Pen {
 public:
  explicit Pen(const Color& colour, REAL width = 1.0f) : nativePen_{colour.GetValue(), width} {}
  Status SetColor(const Color& colour) {
    nativePen_.colour = colour.GetValue();
    return Ok;
  }
  Status SetWidth(REAL width) {
    nativePen_.width = width;
    return Ok;
  }
  [[nodiscard]] REAL GetWidth() const { return nativePen_.width; }
  Status GetLastStatus() const { return Ok; }
  [[nodiscard]] GpPen* nativePen() const { return const_cast<GpPen*>(&nativePen_); }

 private:
  GpPen nativePen_;
};

// A font by family name ("Arial" resolves through fontconfig), size and style.
// Sizes in UnitPixel and UnitWorld are world units; UnitPoint is 1/72 inch at
// 96 pixels per inch.
class ZPLATFORM_API Font {
 public:
  Font(const WCHAR* family, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] REAL GetSize() const { return size_; }
  [[nodiscard]] INT GetStyle() const { return style_; }
  [[nodiscard]] Unit GetUnit() const { return unit_; }
  // UTF-8 family name.
  [[nodiscard]] const char* familyName() const { return family_; }
  // Size in world units.
  [[nodiscard]] REAL pixelSize() const { return unit_ == UnitPoint ? size_ * 96.0f / 72.0f : size_; }
  Status GetLastStatus() const { return lastResult_; }

 private:
  char* family_ = nullptr;
  REAL size_;
  INT style_;
  Unit unit_;
  Status lastResult_ = Ok;
};

class ZPLATFORM_API StringFormat {
 public:
  Status SetAlignment(StringAlignment alignment) {
    alignment_ = alignment;
    return Ok;
  }
  Status SetLineAlignment(StringAlignment alignment) {
    lineAlignment_ = alignment;
    return Ok;
  }
  [[nodiscard]] StringAlignment GetAlignment() const { return alignment_; }
  [[nodiscard]] StringAlignment GetLineAlignment() const { return lineAlignment_; }

 private:
  StringAlignment alignment_ = StringAlignmentNear;
  StringAlignment lineAlignment_ = StringAlignmentNear;
};

// Drawing on an image. A graphics starts in source-over compositing, no
// smoothing, no clip and the identity transform. A world transform that
// cannot be inverted makes drawing calls and device-to-world transforms fail
// with InvalidParameter.
class ZPLATFORM_API Graphics {
 public:
  // A graphics on no image (or one that cannot be made) fails every call
  // with the status GetLastStatus then reports.
  explicit Graphics(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromImage(Image* image);

  Status SetCompositingMode(CompositingMode mode);
  [[nodiscard]] CompositingMode GetCompositingMode() const;
  Status SetSmoothingMode(SmoothingMode mode);
  [[nodiscard]] SmoothingMode GetSmoothingMode() const;

  // The rectangle is taken in world coordinates and kept in device space.
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  Status ResetClip();
  // Bounds of the clip in world coordinates.
  Status GetClipBounds(RectF* rect) const;

  Status ResetTransform();
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  // {m11, m12, m21, m22, dx, dy}: device x = m11 x + m21 y + dx.
  Status GetTransformElements(REAL elements[6]) const;
  // World and device spaces (page space equals device space here). Integer
  // points are rounded to the nearest pixel.
  Status TransformPoints(CoordinateSpace destination, CoordinateSpace source, PointF* points, INT count) const;
  Status TransformPoints(CoordinateSpace destination, CoordinateSpace source, Point* points, INT count) const;

  Status Clear(const Color& colour);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLine(const Pen* pen, const PointF& from, const PointF& to);
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillPolygon(const Brush* brush, const PointF* points, INT count);
  // Draws `length` UTF-16 units (-1: up to the terminator) with the top of
  // the line at origin.Y; the format's alignment places origin.X at the
  // start (near), middle (center) or end (far) of the text.
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                    const StringFormat* format, const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  // Width (advance) and line height of the text in world units, placed at
  // origin as DrawString would.
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                       const StringFormat* format, RectF* bounds) const;

  Status GetLastStatus() const;
  [[nodiscard]] GpGraphics* nativeGraphics() const { return nativeGraphics_; }

 private:
  Status record(Status status) const;
  GpGraphics* nativeGraphics_ = nullptr;
  mutable Status lastResult_ = Ok;
};

// Flat API: connected lines through the points (at least two) with the pen.
extern "C" ZPLATFORM_API GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);

}  // namespace Gdiplus
