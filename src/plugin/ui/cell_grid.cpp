// CellGrid: layout, invalidations and the figures of the three drawing modes.
#include "plugin/ui/cell_grid.h"

#include <algorithm>

#include "plugin/ui/image_painter.h"
#include "plugin/ui/scene_painter.h"
#include "plugin/ui/view_units.h"

namespace ZelmovPlus {

namespace {

constexpr float kOutlinePenWidth = 0.2f;

// How the grid looks on each kind of back end. An image draws neighbours
// that look alike as one figure (one top edge for a run of outlined cells,
// one fill for a run of equal opaque levels) and widens level fills by half a
// unit so that no seam shows between them; a scene keeps one node per cell.
struct GridLook {
  bool mergesRuns;
  float levelOverlap;
};
constexpr GridLook kImageLook{true, 0.5f};
constexpr GridLook kSceneLook{false, 0.0f};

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

void CellGrid::paint(const Gdiplus::Rect* clip) {
  if (graphics_ == nullptr) return;
  ImagePainter painter(*graphics_, clip != nullptr ? *clip : Gdiplus::Rect());
  draw(painter, clip);
}

void CellGrid::paintSceneGraph(const Gdiplus::Rect* clip, SGBuilderProxy* builder) {
  if (builder == nullptr) return;
  ScenePainter painter(*builder);
  draw(painter, clip);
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

// Cell corners fall on whole view units (the geometry is whole), so both back
// ends take the same coordinates.
void CellGrid::draw(PlanePainter& painter, const Gdiplus::Rect* clip) {
  if (!canDraw(clip)) return;
  const Gdiplus::Rect& c = *clip;
  painter.setBlend(Blend::kOver);
  if ((flags_ & CellGridFlag::kFillOutside) != 0 && clearedColour_ != 0) {
    Gdiplus::Rect bands[kOutsideBands];
    const int n = outsideBands(c, bands);
    for (int i = 0; i < n; ++i) {
      const Gdiplus::Rect& b = bands[i];
      painter.fill(Gdiplus::RectF(static_cast<float>(b.X), static_cast<float>(b.Y), static_cast<float>(b.Width),
                                  static_cast<float>(b.Height)),
                   clearedColour_);
    }
  }
  if (painter.meets(trunc32(originX_), trunc32(originY_), gridRight_, gridBottom_)) {
    const CellRange range = cellRange(c);
    if ((flags_ & CellGridFlag::kFilled) == 0) {
      drawOutlines(painter, range);
    } else if (intensity()) {
      drawIntensity(painter, range);
    } else {
      drawHatchRuns(painter, range);
    }
  }
  painter.setBlend(Blend::kCopy);
}

void CellGrid::drawOutlines(PlanePainter& painter, const CellRange& range) const {
  const GridLook& look = painter.retained() ? kSceneLook : kImageLook;
  const uint32_t lastGridRow = rows() - 1u;
  const uint32_t lastGridColumn = columns() - 1u;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y0 = rowY(r);
    const float y1 = rowY(r + 1);
    // Each cell has its top and left edge; the last row adds the bottom, the
    // last column the right. A run of cells of one state shares one pen, and
    // where runs merge its top and bottom edges are one line each.
    for (uint32_t a = range.firstColumn; a <= range.lastColumn;) {
      const bool set = isSetCell(row[a]);
      uint32_t b = a + 1;
      while (b <= range.lastColumn && isSetCell(row[b]) == set) ++b;
      const uint32_t colour = set ? setColour_ : clearedColour_;
      const uint32_t step = look.mergesRuns ? b - a : 1;
      for (uint32_t k = a; colour != 0 && k < b; k += step) {
        const uint32_t e = k + step;
        painter.stroke(colour, kOutlinePenWidth);
        painter.line(columnX(k), y0, columnX(e), y0);
        for (uint32_t j = k; j < e; ++j) painter.line(columnX(j), y0, columnX(j), y1);
        if (r == lastGridRow) painter.line(columnX(k), y1, columnX(e), y1);
        if (e - 1 == lastGridColumn) painter.line(columnX(e), y0, columnX(e), y1);
      }
      a = b;
    }
  }
}

void CellGrid::drawIntensity(PlanePainter& painter, const CellRange& range) const {
  const GridLook& look = painter.retained() ? kSceneLook : kImageLook;
  // Translucent neighbours are filled one by one even where runs merge, since
  // their overlaps would blend.
  const bool merge = look.mergesRuns && (setColour_ >> 24) == 0xFF;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const float y = rowY(r);
    for (uint32_t a = range.firstColumn; a <= range.lastColumn;) {
      uint32_t b = a + 1;
      while (merge && b <= range.lastColumn && row[b] == row[a]) ++b;
      const float w = static_cast<float>(b - a) * cellWidth_ + look.levelOverlap;
      painter.fill(Gdiplus::RectF(columnX(a), y, w, cellHeight_), intensityColour(row[a]));
      a = b;
    }
  }
}

void CellGrid::drawHatchRuns(PlanePainter& painter, const CellRange& range) const {
  const Gdiplus::HatchStyle style = (flags_ & CellGridFlag::kDiagonalHatch) != 0
                                        ? Gdiplus::HatchStyleLightDownwardDiagonal
                                        : Gdiplus::HatchStyle25Percent;
  const Hatch setHatch{style, setColour_, translucentSet_};
  const Hatch clearedHatch{style, clearedColour_, translucentCleared_};
  const Hatch smallHatch{style, smallColour_, translucentSmall_};
  // Without hatch brushes a set run is only a wash: its edges are drawn so
  // that the set area reads as one shape.
  const bool edged = !painter.hatches();
  if (edged) painter.edgeStroke(setColour_, kOutlinePenWidth);

  const uint32_t end = range.lastColumn + 1;
  for (uint32_t r = range.firstRow; r <= range.lastRow; ++r) {
    const uint8_t* row = model_.row(r);
    const uint8_t* above = r > range.firstRow ? model_.row(r - 1) : nullptr;
    const uint8_t* below = r < range.lastRow ? model_.row(r + 1) : nullptr;
    const float y0 = rowY(r);
    const float y1 = y0 + cellHeight_;
    auto run = [&](uint32_t a, uint32_t b, const Hatch& hatch) {
      painter.hatch(Gdiplus::RectF(columnX(a), y0, static_cast<float>(b - a) * cellWidth_, cellHeight_), hatch);
    };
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
        painter.line(columnX(k), y, columnX(e), y);
        k = e;
      }
    };
    uint32_t a = range.firstColumn;
    while (a < end) {
      uint32_t b = a;
      while (b < end && row[b] == CellValue::kClear) ++b;
      if (b > a && clearedColour_ != 0) run(a, b, clearedHatch);
      a = b;
      while (b < end && row[b] != CellValue::kClear && row[b] != CellValue::kSmallBlob) ++b;
      if (b > a && setColour_ != 0) {
        run(a, b, setHatch);
        if (edged) {
          painter.line(columnX(a), y0, columnX(a), y1);
          painter.line(columnX(b), y0, columnX(b), y1);
          edges(a, b, above, y0);
          edges(a, b, below, y1);
        }
      }
      a = b;
      while (b < end && row[b] == CellValue::kSmallBlob) ++b;
      if (b > a && smallColour_ != 0) run(a, b, smallHatch);
      a = b;
    }
  }
}

}  // namespace ZelmovPlus
