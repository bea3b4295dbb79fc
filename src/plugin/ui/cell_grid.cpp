// CellGrid: layout, invalidations and both drawing paths.
#include "plugin/ui/cell_grid.h"

#include <algorithm>
#include <cstring>

#include "plugin/ui/view_units.h"

namespace ZelmovPlus {

namespace {

constexpr float kOutlinePenWidth = 0.2f;

SG::Point pt(float x, float y) { return SG::Point{x, y}; }

// One filled quadrilateral as a four-point strip (top-left, top-right,
// bottom-left, bottom-right).
void addQuad(SGBuilderProxy& builder, float x0, float y0, float x1, float y1, uint32_t colour) {
  const SG::Point points[4] = {pt(x0, y0), pt(x1, y0), pt(x0, y1), pt(x1, y1)};
  const SG::SceneRef style = builder.fillColour(colour, SG::SceneRef());
  const SG::SceneRef node = builder.triangleStrip(points, points + 4, style);
  builder.addNode(node);
}

void addLine(SGBuilderProxy& builder, float x0, float y0, float x1, float y1, const SG::SceneRef& style) {
  const SG::SceneRef node = builder.line(pt(x0, y0), pt(x1, y1), style);
  builder.addNode(node);
}

}  // namespace

CellGrid::CellGrid(uint32_t setColour, uint32_t clearedColour, uint32_t /*unusedColour*/, uint32_t smallColour)
    : setColour_(setColour),
      clearedColour_(clearedColour),
      smallColour_(smallColour),
      translucentSet_(translucent(setColour)),
      translucentCleared_(translucent(clearedColour)),
      translucentSmall_(translucent(smallColour)) {}

CellGrid::~CellGrid() = default;

void CellGrid::setColours(uint32_t flags, uint32_t setColour, uint32_t clearedColour, uint32_t smallColour) {
  flags_ = flags;
  setColour_ = setColour;
  clearedColour_ = clearedColour;
  smallColour_ = smallColour;
  translucentSet_ = translucent(setColour);
  translucentCleared_ = translucent(clearedColour);
  translucentSmall_ = translucent(smallColour);
}

void CellGrid::setGeometry(uint16_t originX, uint16_t originY, uint16_t cellWidth, uint16_t cellHeight,
                           uint16_t imageWidth, uint16_t imageHeight) {
  geometry_[0] = originX;
  geometry_[1] = originY;
  geometry_[2] = cellWidth;
  geometry_[3] = cellHeight;
  geometry_[4] = imageWidth;
  geometry_[5] = imageHeight;
  originX_ = originX;
  originY_ = originY;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  updateGridEdges();
}

void CellGrid::updateGridEdges() {
  gridRight_ = static_cast<uint16_t>(trunc32(static_cast<float>(columns()) * cellWidth_ + originX_));
  gridBottom_ = static_cast<uint16_t>(trunc32(static_cast<float>(rows()) * cellHeight_ + originY_));
}

void CellGrid::invalidateCell(uint32_t column, uint32_t row) {
  surface_->invalidate(trunc32(columnX(column)), trunc32(rowY(row)), trunc32(cellWidth_ + 2.5f),
                       trunc32(cellHeight_ + 2.5f));
}

void CellGrid::invalidateGrid() {
  if (surface_ == nullptr) return;
  surface_->invalidate(trunc32(originX_), trunc32(originY_), trunc32(gridRight_ - originX_ + 1.0f),
                       trunc32(gridBottom_ - originY_ + 1.0f));
}

void CellGrid::setCells(uint16_t columns, uint16_t rows, uint16_t stride, uint8_t* cells) {
  const bool invalidateCells = surface_ != nullptr && !sceneGraph_;
  const CellBinding binding = model_.bind(columns, rows, stride, cells, invalidateCells ? this : nullptr);
  if (binding == CellBinding::kUnbound || binding == CellBinding::kUnsized) return;
  // Keeps the grid's edges true to a new size; otherwise they would stay
  // those of the previous size until the next setGeometry.
  if (binding == CellBinding::kResized) updateGridEdges();
  if (!sceneGraph_) invalidateGrid();
}

void CellGrid::setMinObjectSize(uint16_t size) {
  model_.setMinObjectSize(size);
  invalidateGrid();
}

bool CellGrid::setAll(uint8_t value) { return model_.setAll(value, surface_ != nullptr ? this : nullptr); }

bool CellGrid::paintSquare(uint32_t column, uint32_t row, uint8_t value, uint32_t half) {
  if (!model_.paintSquare(column, row, value, half)) return false;
  invalidateGrid();
  return true;
}

bool CellGrid::fillRectangle(uint32_t column0, uint32_t row0, uint32_t column1, uint32_t row1, uint8_t value) {
  return model_.fillRectangle(column0, row0, column1, row1, value);
}

void CellGrid::onMessage(uint32_t message, uint16_t /*word*/, uint32_t /*value*/, Gdiplus::PointF* /*point*/) {
  if ((message == PlaneMessage::kAttached || message == PlaneMessage::kGeometry) && surface_ != nullptr) {
    graphics_ = surface_->graphics();
  }
}

bool CellGrid::canDraw(const Gdiplus::Rect* clip) const {
  return cells() != nullptr && clip != nullptr && clip->Width != 0 && clip->Height != 0 && cellWidth_ != 0.0f &&
         cellHeight_ != 0.0f && columns() != 0 && rows() != 0;
}

CellGrid::CellRange CellGrid::cellRange(const Gdiplus::Rect& clip) const {
  const int32_t dx = trunc32(static_cast<float>(clip.X) - originX_);
  const int32_t dy = trunc32(static_cast<float>(clip.Y) - originY_);
  CellRange range{};
  range.firstColumn = originX_ > static_cast<float>(clip.X) ? 0 : static_cast<uint32_t>(trunc32(dx / cellWidth_));
  range.firstRow = originY_ > static_cast<float>(clip.Y) ? 0 : static_cast<uint32_t>(trunc32(dy / cellHeight_));
  const int32_t lastColumn = trunc32((static_cast<float>(clip.Width) + dx + cellWidth_ - 1.0f) / cellWidth_);
  const int32_t lastRow = trunc32((static_cast<float>(clip.Height) + dy + cellHeight_ - 1.0f) / cellHeight_);
  // A clip that ends before the grid starts gives an empty range.
  range.lastColumn = lastColumn < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(lastColumn), columns() - 1u);
  range.lastRow = lastRow < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(lastRow), rows() - 1u);
  if (lastColumn < 0) range.firstColumn = 1;
  if (lastRow < 0) range.firstRow = 1;
  return range;
}

uint32_t CellGrid::intensityColour(uint8_t value) const {
  const double t = value / 255.0;
  auto channel = [t](uint32_t cleared, uint32_t set) {
    return static_cast<uint32_t>(trunc32(cleared * (1.0 - t) + set * t + 0.5)) & 0xFFu;
  };
  const uint32_t r = channel((clearedColour_ >> 16) & 0xFF, (setColour_ >> 16) & 0xFF);
  const uint32_t g = channel((clearedColour_ >> 8) & 0xFF, (setColour_ >> 8) & 0xFF);
  const uint32_t b = channel(clearedColour_ & 0xFF, setColour_ & 0xFF);
  return (setColour_ & 0xFF000000u) | r << 16 | g << 8 | b;
}

int CellGrid::outsideBands(const Gdiplus::Rect& c, Gdiplus::Rect bands[kOutsideBands]) const {
  const int32_t right = c.X + c.Width;
  const int32_t bottom = c.Y + c.Height;
  int n = 0;
  if (originY_ > static_cast<float>(c.Y)) {
    const int32_t h = originY_ > static_cast<float>(bottom) ? c.Height : trunc32(originY_ - static_cast<float>(c.Y));
    bands[n++] = Gdiplus::Rect(c.X, c.Y, c.Width, h);
  }
  if (gridBottom_ < bottom) {
    const int32_t top = std::max<int32_t>(c.Y, gridBottom_);
    bands[n++] = Gdiplus::Rect(c.X, top, c.Width, bottom - top);
  }
  if (originX_ > static_cast<float>(c.X)) {
    const int32_t w = right < trunc32(originX_) ? c.Width : trunc32(originX_) - c.X;
    bands[n++] = Gdiplus::Rect(c.X, c.Y, w, c.Height);
  }
  if (gridRight_ < right) {
    const int32_t left = std::max<int32_t>(c.X, gridRight_);
    bands[n++] = Gdiplus::Rect(left, c.Y, right - left, c.Height);
  }
  return n;
}

void CellGrid::paint(const Gdiplus::Rect* clip) {
  if (!canDraw(clip) || graphics_ == nullptr) return;
  Gdiplus::Graphics& g = *graphics_;
  (void)g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  const Gdiplus::Rect& c = *clip;
  const int32_t right = c.X + c.Width;
  const int32_t bottom = c.Y + c.Height;

  if ((flags_ & CellGridFlag::kFillOutside) != 0 && clearedColour_ != 0) {
    const Gdiplus::SolidBrush brush{Gdiplus::Color(clearedColour_)};
    Gdiplus::Rect bands[kOutsideBands];
    const int n = outsideBands(c, bands);
    for (int i = 0; i < n; ++i) (void)g.FillRectangle(&brush, bands[i]);
  }

  const bool meets = c.X <= gridRight_ && originX_ <= static_cast<float>(right) && c.Y <= gridBottom_ &&
                     originY_ <= static_cast<float>(bottom);
  if (meets) {
    const CellRange range = cellRange(c);
    if ((flags_ & CellGridFlag::kFilled) == 0) {
      paintOutlines(range);
    } else if (intensity()) {
      paintIntensity(range);
    } else {
      paintHatchRuns(range);
    }
  }
  (void)g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
}

void CellGrid::paintOutlines(const CellRange& range) {
  Gdiplus::Graphics& g = *graphics_;
  const Gdiplus::Pen setPen{Gdiplus::Color(setColour_), kOutlinePenWidth};
  const Gdiplus::Pen clearedPen{Gdiplus::Color(clearedColour_), kOutlinePenWidth};
  const uint32_t lastGridRow = rows() - 1u;
  const uint32_t lastGridColumn = columns() - 1u;
  auto xAt = [this](uint32_t column) { return trunc32(static_cast<float>(column) * cellWidth_ + originX_); };
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const int32_t y0 = trunc32(static_cast<float>(r) * cellHeight_ + originY_);
    const int32_t y1 = trunc32(static_cast<float>(r + 1) * cellHeight_ + originY_);
    // Cells of one state in a row share one pen: their top (and, in the last
    // row, bottom) edges form one line; the left edges stay one per cell.
    for (uint32_t a = range.firstColumn; a <= range.lastColumn;) {
      const bool set = isSetCell(row[a]);
      uint32_t b = a + 1;
      while (b <= range.lastColumn && isSetCell(row[b]) == set) ++b;
      const uint32_t colour = set ? setColour_ : clearedColour_;
      if (colour != 0) {
        const Gdiplus::Pen* pen = set ? &setPen : &clearedPen;
        const int32_t xa = xAt(a);
        const int32_t xb = xAt(b);
        (void)g.DrawLine(pen, xa, y0, xb, y0);
        for (uint32_t k = a; k < b; ++k) (void)g.DrawLine(pen, xAt(k), y0, xAt(k), y1);
        if (r == lastGridRow) (void)g.DrawLine(pen, xa, y1, xb, y1);
        if (b - 1 == lastGridColumn) (void)g.DrawLine(pen, xb, y0, xb, y1);
      }
      a = b;
    }
  }
}

void CellGrid::paintIntensity(const CellRange& range) {
  Gdiplus::Graphics& g = *graphics_;
  Gdiplus::SolidBrush brush{Gdiplus::Color(0)};
  // Opaque neighbours of one colour fill as one rectangle; translucent ones
  // are filled one by one, since their half-pixel overlaps blend.
  const bool merge = (setColour_ >> 24) == 0xFF;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y = static_cast<float>(trunc32(static_cast<float>(r) * cellHeight_ + originY_));
    for (uint32_t a = range.firstColumn; a <= range.lastColumn;) {
      uint32_t b = a + 1;
      while (merge && b <= range.lastColumn && row[b] == row[a]) ++b;
      (void)brush.SetColor(Gdiplus::Color(intensityColour(row[a])));
      const float x = static_cast<float>(a) * cellWidth_ + originX_;
      const float w = static_cast<float>(b - a) * cellWidth_ + 0.5f;
      (void)g.FillRectangle(&brush, Gdiplus::RectF(x, y, w, cellHeight_));
      a = b;
    }
  }
}

void CellGrid::paintHatchRuns(const CellRange& range) {
  Gdiplus::Graphics& g = *graphics_;
  const Gdiplus::HatchStyle style = (flags_ & CellGridFlag::kDiagonalHatch) != 0
                                        ? Gdiplus::HatchStyleLightDownwardDiagonal
                                        : Gdiplus::HatchStyle25Percent;
  const Gdiplus::HatchBrush setBrush{style, Gdiplus::Color(setColour_), Gdiplus::Color(0)};
  const Gdiplus::HatchBrush clearedBrush{style, Gdiplus::Color(clearedColour_), Gdiplus::Color(0)};
  const Gdiplus::HatchBrush smallBrush{style, Gdiplus::Color(smallColour_), Gdiplus::Color(0)};
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y = static_cast<float>(trunc32(static_cast<float>(r) * cellHeight_ + originY_));
    auto fillRun = [&](uint32_t a, uint32_t b, const Gdiplus::HatchBrush& brush) {
      (void)g.FillRectangle(&brush, Gdiplus::RectF(static_cast<float>(a) * cellWidth_ + originX_, y,
                                                   static_cast<float>(b - a) * cellWidth_, cellHeight_));
    };
    uint32_t a = range.firstColumn;
    const uint32_t end = range.lastColumn + 1;
    while (a < end) {
      uint32_t b = a;
      while (b < end && row[b] == CellValue::kClear) ++b;
      if (b > a && clearedColour_ != 0) fillRun(a, b, clearedBrush);
      a = b;
      while (b < end && row[b] != CellValue::kClear && row[b] != CellValue::kSmallBlob) ++b;
      if (b > a && setColour_ != 0) fillRun(a, b, setBrush);
      a = b;
      while (b < end && row[b] == CellValue::kSmallBlob) ++b;
      if (b > a && smallColour_ != 0) fillRun(a, b, smallBrush);
      a = b;
    }
  }
}

void CellGrid::paintSceneGraph(const Gdiplus::Rect* clip, SGBuilderProxy* builder) {
  if (builder == nullptr || !canDraw(clip)) return;
  const Gdiplus::Rect& c = *clip;
  if ((flags_ & CellGridFlag::kFillOutside) != 0 && clearedColour_ != 0) {
    Gdiplus::Rect bands[kOutsideBands];
    const int n = outsideBands(c, bands);
    for (int i = 0; i < n; ++i) {
      const Gdiplus::Rect& r = bands[i];
      if (r.Width <= 0 || r.Height <= 0) continue;
      addQuad(*builder, static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.X) + r.Width,
              static_cast<float>(r.Y) + r.Height, clearedColour_);
    }
  }
  const CellRange range = cellRange(c);
  if ((flags_ & CellGridFlag::kFilled) == 0) {
    sceneOutlines(range, *builder);
  } else if (intensity()) {
    sceneIntensity(range, *builder);
  } else {
    sceneHatchRuns(range, *builder);
  }
}

void CellGrid::sceneOutlines(const CellRange& range, SGBuilderProxy& builder) {
  const uint32_t lastGridRow = rows() - 1u;
  const uint32_t lastGridColumn = columns() - 1u;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y0 = static_cast<float>(r) * cellHeight_ + originY_;
    const float y1 = static_cast<float>(r + 1) * cellHeight_ + originY_;
    for (uint32_t k = range.firstColumn; k <= range.lastColumn; ++k) {
      const uint32_t colour = isSetCell(row[k]) ? setColour_ : clearedColour_;
      if (colour == 0) continue;
      const float x0 = static_cast<float>(k) * cellWidth_ + originX_;
      const float x1 = static_cast<float>(k + 1) * cellWidth_ + originX_;
      const SG::SceneRef stroke = builder.strokeColour(colour, SG::SceneRef());
      const SG::SceneRef style = builder.strokeWidth(kOutlinePenWidth, stroke);
      addLine(builder, x0, y0, x1, y0, style);
      addLine(builder, x0, y0, x0, y1, style);
      if (r == lastGridRow) addLine(builder, x0, y1, x1, y1, style);
      if (k == lastGridColumn) addLine(builder, x1, y0, x1, y1, style);
    }
  }
}

void CellGrid::sceneIntensity(const CellRange& range, SGBuilderProxy& builder) {
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y = static_cast<float>(trunc32(static_cast<float>(r) * cellHeight_ + originY_ + 0.5f));
    for (uint32_t k = range.firstColumn; k <= range.lastColumn; ++k) {
      const float x = static_cast<float>(k) * cellWidth_ + originX_;
      addQuad(builder, x, y, x + cellWidth_, y + cellHeight_, intensityColour(row[k]));
    }
  }
}

void CellGrid::sceneHatchRuns(const CellRange& range, SGBuilderProxy& builder) {
  // One decoration: width 0.5, spacing and angle of bits 0x7F000000, the set
  // colour.
  SG::StyleDecoration decoration{};
  const uint32_t marker = 0x7F000000u;
  decoration.width = 0.5f;
  std::memcpy(&decoration.spacing, &marker, sizeof marker);
  std::memcpy(&decoration.angle, &marker, sizeof marker);
  decoration.colour = setColour_;
  const SG::SceneRef decorated = builder.decorateStyle(&decoration, &decoration + 1, SG::SceneRef());
  const SG::SceneRef edgeStyle = builder.strokeWidth(kOutlinePenWidth, decorated);

  auto xAt = [this](uint32_t column) { return static_cast<float>(column) * cellWidth_ + originX_; };
  const uint32_t end = range.lastColumn + 1;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const uint8_t* above = r > range.firstRow ? row - stride() : nullptr;
    const uint8_t* below = r < range.lastRow ? row + stride() : nullptr;
    const float y0 = static_cast<float>(trunc32(static_cast<float>(r) * cellHeight_ + originY_));
    const float y1 = y0 + cellHeight_;
    // Lines along one side of the run [a, b): one per stretch of cells whose
    // neighbour row (null: the edge of the range) is clear.
    auto edges = [&](uint32_t a, uint32_t b, const uint8_t* neighbour, float y) {
      for (uint32_t k = a; k < b;) {
        if (neighbour != nullptr && isSetCell(neighbour[k])) {
          ++k;
          continue;
        }
        uint32_t e = k + 1;
        while (e < b && (neighbour == nullptr || !isSetCell(neighbour[e]))) ++e;
        addLine(builder, xAt(k), y, xAt(e), y, edgeStyle);
        k = e;
      }
    };
    uint32_t a = range.firstColumn;
    while (a < end) {
      uint32_t b = a;
      while (b < end && row[b] == CellValue::kClear) ++b;
      if (b > a && clearedColour_ != 0) addQuad(builder, xAt(a), y0, xAt(b), y1, translucentCleared_);
      a = b;
      while (b < end && row[b] != CellValue::kClear && row[b] != CellValue::kSmallBlob) ++b;
      if (b > a && setColour_ != 0) {
        addQuad(builder, xAt(a), y0, xAt(b), y1, translucentSet_);
        addLine(builder, xAt(a), y0, xAt(a), y1, edgeStyle);
        addLine(builder, xAt(b), y0, xAt(b), y1, edgeStyle);
        edges(a, b, above, y0);
        edges(a, b, below, y1);
      }
      a = b;
      while (b < end && row[b] == CellValue::kSmallBlob) ++b;
      if (b > a && smallColour_ != 0) addQuad(builder, xAt(a), y0, xAt(b), y1, translucentSmall_);
      a = b;
    }
  }
}

}  // namespace ZelmovPlus
