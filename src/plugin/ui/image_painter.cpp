// The GDI+ back end of the planes' drawing interface.
#include "plugin/ui/image_painter.h"

namespace ZelmovPlus {

namespace {

// The label face: one per process, made on first use.
const Gdiplus::Font& labelFont() {
  // The first call has to come after GDI+ has been started, since it constructs the font.
  static const Gdiplus::Font font(u"Arial", kLabelSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  return font;
}

}  // namespace

ImagePainter::ImagePainter(Gdiplus::Graphics& graphics, const Gdiplus::Rect& clip)
    : PlanePainter(false), graphics_(graphics), clip_(clip) {}

// Touching counts as meeting: with a clip of X 10 and Width 5, figures ending at x 10 or starting
// at x 15 still pass, and one starting at 16 does not.
bool ImagePainter::meets(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  const Gdiplus::Rect& c = clip_;
  return !(c.X > x1 || c.X + c.Width < x0 || c.Y > y1 || c.Y + c.Height < y0);
}

void ImagePainter::setBlend(Blend blend) {
  (void)graphics_.SetCompositingMode(blend == Blend::kOver ? Gdiplus::CompositingModeSourceOver
                                                           : Gdiplus::CompositingModeSourceCopy);
}

void ImagePainter::stroke(uint32_t colour, float width) {
  // Colour and width are kept beside the pen so that lineStamp() can copy them.
  penColour_ = colour;
  penWidth_ = width;
  (void)pen_.SetColor(Gdiplus::Color(colour));
  (void)pen_.SetWidth(width);
}

void ImagePainter::fill(const Gdiplus::RectF& box, uint32_t colour) {
  (void)brush_.SetColor(Gdiplus::Color(colour));
  (void)graphics_.FillRectangle(&brush_, box);
}

void ImagePainter::hatch(const Gdiplus::RectF& box, const Hatch& hatch) {
  // The background colour has alpha 0, so under kOver the gaps between strokes leave the image as
  // it was.
  const Gdiplus::HatchBrush brush{hatch.style, Gdiplus::Color(hatch.colour), Gdiplus::Color(0)};
  (void)graphics_.FillRectangle(&brush, box);
}

void ImagePainter::line(float x0, float y0, float x1, float y1) { (void)graphics_.DrawLine(&pen_, x0, y0, x1, y1); }

void ImagePainter::polyline(const Gdiplus::PointF* points, size_t count) {
  if (points == nullptr || count < 2) return;
  (void)Gdiplus::GdipDrawLines(graphics_.nativeGraphics(), pen_.nativePen(), points, static_cast<INT>(count));
}

void ImagePainter::text(const WCHAR* text, float x, float y, uint32_t colour) {
  const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  Gdiplus::StringFormat format;
  (void)format.SetAlignment(Gdiplus::StringAlignmentFar);
  (void)graphics_.DrawString(text, -1, &labelFont(), Gdiplus::PointF(x, y), &format, &brush);
}

// Nothing is drawn yet. The stamp records the pen of this moment, so a later stroke() does not
// change how it looks.
int ImagePainter::lineStamp(float x0, float y0, float x1, float y1) {
  if (stampCount_ == kStamps) return -1;
  stamps_[stampCount_] = Stamp{penColour_, penWidth_, x0, y0, x1, y1};
  return stampCount_++;
}

// Stamps have a pen of their own: drawing one leaves pen_ as stroke() set it, for the lines and
// polylines that follow.
void ImagePainter::place(int stamp, float dx, float dy) {
  if (stamp < 0 || stamp >= stampCount_) return;
  const Stamp& s = stamps_[stamp];
  (void)stampPen_.SetColor(Gdiplus::Color(s.colour));
  (void)stampPen_.SetWidth(s.width);
  (void)graphics_.DrawLine(&stampPen_, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy);
}

}  // namespace ZelmovPlus
