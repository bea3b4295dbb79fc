// The GDI+ value types that cross the host interface. The drawing classes
// themselves are declared by the platform's drawing header.
#pragma once
#include "platform/win_types.h"

namespace Gdiplus {

class Image;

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

}  // namespace Gdiplus
