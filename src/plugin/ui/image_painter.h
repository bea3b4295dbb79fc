// ImagePainter: the planes' drawing interface over the GDI+ layer, painting
// into the host's image through the surface's graphics.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gdiplus.h"
#include "plugin/ui/plane_painter.h"

namespace ZelmovPlus {

class ImagePainter final : public PlanePainter {
 public:
  // Borrows `graphics` for the painter's life; `clip` (view units) is the
  // region being repainted.
  ImagePainter(Gdiplus::Graphics& graphics, const Gdiplus::Rect& clip);

  [[nodiscard]] bool meets(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override;
  void setBlend(Blend blend) override;
  void stroke(uint32_t colour, float width) override;
  // Hatch runs are hatch patterns here: never called.
  void edgeStroke(uint32_t /*colour*/, float /*width*/) override {}
  void fill(const Gdiplus::RectF& box, uint32_t colour) override;
  void hatch(const Gdiplus::RectF& box, const Hatch& hatch) override;
  void line(float x0, float y0, float x1, float y1) override;
  void polyline(const Gdiplus::PointF* points, size_t count) override;
  void text(const WCHAR* text, float x, float y, uint32_t colour) override;
  [[nodiscard]] int lineStamp(float x0, float y0, float x1, float y1) override;
  void place(int stamp, float dx, float dy) override;

 private:
  struct Stamp {
    uint32_t colour;
    float width;
    float x0, y0, x1, y1;
  };

  Gdiplus::Graphics& graphics_;
  const Gdiplus::Rect clip_;
  uint32_t penColour_ = 0;
  float penWidth_ = 1.0f;
  Gdiplus::Pen pen_{Gdiplus::Color(0)};
  Gdiplus::Pen stampPen_{Gdiplus::Color(0)};
  Gdiplus::SolidBrush brush_{Gdiplus::Color(0)};
  Stamp stamps_[kStamps] = {};
  int stampCount_ = 0;
};

}  // namespace ZelmovPlus
