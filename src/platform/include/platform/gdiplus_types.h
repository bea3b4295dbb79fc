// The GDI+ value types: those that cross the host interface (Rect, the
// forward-declared Image) and the points, colours and status codes the
// drawing classes of platform/gdiplus.h take.
#pragma once
#include "platform/win_types.h"

namespace Gdiplus {

class Image;

using REAL = float;
using ARGB = DWORD;

// Result of every drawing call; a failed call also records it in the object's
// last-status field.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
};

struct Rect {
  INT X = 0;
  INT Y = 0;
  INT Width = 0;
  INT Height = 0;

  constexpr Rect() = default;
  constexpr Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
  }
};

struct RectF {
  REAL X = 0;
  REAL Y = 0;
  REAL Width = 0;
  REAL Height = 0;

  constexpr RectF() = default;
  constexpr RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
};

struct Point {
  INT X = 0;
  INT Y = 0;

  constexpr Point() = default;
  constexpr Point(INT x, INT y) : X(x), Y(y) {}
  friend constexpr bool operator==(const Point& a, const Point& b) { return a.X == b.X && a.Y == b.Y; }
};

struct PointF {
  REAL X = 0;
  REAL Y = 0;

  constexpr PointF() = default;
  constexpr PointF(REAL x, REAL y) : X(x), Y(y) {}
  friend constexpr bool operator==(const PointF& a, const PointF& b) { return a.X == b.X && a.Y == b.Y; }
};

// A 32-bit ARGB colour, alpha in the top byte (not premultiplied).
class Color {
 public:
  constexpr Color() = default;
  constexpr explicit Color(ARGB argb) : Argb(argb) {}
  constexpr Color(BYTE a, BYTE r, BYTE g, BYTE b)
      : Argb(static_cast<ARGB>(a) << 24 | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | b) {}
  constexpr Color(BYTE r, BYTE g, BYTE b) : Color(0xFF, r, g, b) {}

  [[nodiscard]] constexpr ARGB GetValue() const { return Argb; }
  constexpr void SetValue(ARGB argb) { Argb = argb; }
  [[nodiscard]] constexpr BYTE GetA() const { return static_cast<BYTE>(Argb >> 24); }
  [[nodiscard]] constexpr BYTE GetR() const { return static_cast<BYTE>(Argb >> 16); }
  [[nodiscard]] constexpr BYTE GetG() const { return static_cast<BYTE>(Argb >> 8); }
  [[nodiscard]] constexpr BYTE GetB() const { return static_cast<BYTE>(Argb); }

  ARGB Argb = 0xFF000000;
};

}  // namespace Gdiplus
