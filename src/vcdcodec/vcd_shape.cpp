// Shape geometry: building a polygon's sums, deriving its figures, the checks,
// the arrow, and the chunk layout routines.
#include "vcdcodec/vcd_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// Two's complement arithmetic: wraps instead of overflowing.
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int64_t wrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrapMul64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

bool below(const void* a, const void* b) { return std::less<const void*>()(a, b); }

// Moves pieces between the packed form (piece i at packed + i * chunk) and the
// spread form (piece i at spread + i * (chunk + gap)). Pieces that move down
// go front to back, pieces that move up back to front, pieces in place are
// skipped: in either layout the displacement changes monotonically with i, so
// no piece overwrites a source that is still to be read.
struct Piece {
  const unsigned char* from;
  unsigned char* to;
  int length;
};

template <class PieceAt>
void movePieces(int count, PieceAt pieceAt) {
  // Down-moving pieces first, in order; then up-moving ones from the last.
  for (int i = 0; i < count; ++i) {
    const Piece p = pieceAt(i);
    if (below(p.to, p.from)) std::memmove(p.to, p.from, static_cast<size_t>(p.length));
  }
  for (int i = count - 1; i >= 0; --i) {
    const Piece p = pieceAt(i);
    if (below(p.from, p.to)) std::memmove(p.to, p.from, static_cast<size_t>(p.length));
  }
}

}  // namespace

VCDShape::VCDShape() { sideWriter.set(sideBuffer, kVCDShapeSideBytes); }

VCDShape::VCDShape(const VCDShape& other) { *this = other; }

VCDShape& VCDShape::operator=(const VCDShape& other) {
  if (this == &other) return *this;
  std::memcpy(sideBuffer, other.sideBuffer, sizeof sideBuffer);
  sideWriter.set(sideBuffer, other.sideWriter.size() <= kVCDShapeSideBytes ? other.sideWriter.size()
                                                                           : kVCDShapeSideBytes);
  // Same position over our own buffer (the skip fails only past the size).
  (void)sideWriter.skipBits(static_cast<uint32_t>(std::min<uint64_t>(other.sideWriter.bitPosition(), UINT32_MAX)));
  m_twiceArea = other.m_twiceArea;
  m_sumX = other.m_sumX;
  m_sumY = other.m_sumY;
  area = other.area;
  centreX = other.centreX;
  centreY = other.centreY;
  minX = other.minX;
  minY = other.minY;
  maxX = other.maxX;
  maxY = other.maxY;
  firstX = other.firstX;
  firstY = other.firstY;
  lastX = other.lastX;
  lastY = other.lastY;
  anchorX = other.anchorX;
  anchorY = other.anchorY;
  std::memcpy(points, other.points, sizeof points);
  sideCount = other.sideCount;
  pointCount = other.pointCount;
  pointDeltaWidth = other.pointDeltaWidth;
  valid = other.valid;
  return *this;
}

bool VCDShape::begin(int32_t x, int32_t y) {
  firstX = lastX = x;
  firstY = lastY = y;
  minX = maxX = x;
  minY = maxY = y;
  area = 0;
  centreX = 0;
  centreY = 0;
  m_twiceArea = 0;
  m_sumX = 0;
  m_sumY = 0;
  pointCount = 0;
  sideCount = 0;
  valid = false;
  sideWriter.rewind();
  return true;
}

void VCDShape::accumulate(int32_t x, int32_t y) {
  const int32_t px = lastX;
  const int32_t py = lastY;
  points[pointCount] = {x, y};
  ++pointCount;
  lastX = x;
  lastY = y;
  // |px * y - py * x| < 2^63 for any 32-bit coordinates; the sums over 100
  // edges stay exact for coordinates within +-2^17 (the encoder takes
  // +-32767) and wrap beyond.
  const int64_t c = static_cast<int64_t>(px) * y - static_cast<int64_t>(py) * x;
  m_twiceArea = wrapAdd64(m_twiceArea, c);
  m_sumX = wrapAdd64(m_sumX, wrapMul64(static_cast<int64_t>(px) + x, c));
  m_sumY = wrapAdd64(m_sumY, wrapMul64(static_cast<int64_t>(py) + y, c));
  area = static_cast<int32_t>(m_twiceArea);
  centreX = static_cast<int32_t>(m_sumX);
  centreY = static_cast<int32_t>(m_sumY);
  if (x < minX) {
    minX = x;
  } else if (x > maxX) {
    maxX = x;
  }
  if (y < minY) {
    minY = y;
  } else if (y > maxY) {
    maxY = y;
  }
}

bool VCDShape::addPoint(int32_t x, int32_t y) {
  if (pointCount >= kVCDShapeMaxPoints) return false;
  accumulate(x, y);
  return true;
}

bool VCDShape::addPointRelative(int32_t dx, int32_t dy) { return addPoint(wrapAdd(lastX, dx), wrapAdd(lastY, dy)); }

bool VCDShape::close() {
  const bool stored = addPoint(firstX, firstY);
  const bool finished = finish();
  return stored && finished;
}

bool VCDShape::finish() {
  valid = pointCount > 2;
  if (!valid) return false;
  const int64_t twice = m_twiceArea;
  const uint64_t magnitude = twice < 0 ? 0 - static_cast<uint64_t>(twice) : static_cast<uint64_t>(twice);
  const uint64_t half = magnitude / 2;
  if (half == 0) {
    area = 0;
    centreX = minX;
    centreY = minY;
    return true;
  }
  // Signed area: the walking direction cancels out in the quotient. The
  // centroid of a simple polygon lies inside its box, and truncating towards
  // zero keeps it there.
  constexpr int64_t kWideLimit = INT64_MAX / 3;
  if (twice <= kWideLimit && twice >= -kWideLimit) {
    centreX = static_cast<int32_t>(m_sumX / (3 * twice));
    centreY = static_cast<int32_t>(m_sumY / (3 * twice));
  } else {
    // Only for wrapped sums of far-out coordinates: defined, not meaningful.
    centreX = static_cast<int32_t>(m_sumX / twice / 3);
    centreY = static_cast<int32_t>(m_sumY / twice / 3);
  }
  anchorX = static_cast<int32_t>((static_cast<int64_t>(minX) + maxX) / 2);
  anchorY = maxY;
  area = half > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(half);
  return true;
}

bool VCDShape::overlaps(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
  return minX <= x1 && maxX >= x0 && minY <= y1 && maxY >= y0;
}

bool VCDShape::sumsFit() const {
  const float k = static_cast<float>(static_cast<int64_t>(maxY) - minY) *
                  static_cast<float>(static_cast<int64_t>(maxX) - minX) * 3.0f;
  constexpr float kLimit = 2147483648.0f;
  const float sx = std::fabs(static_cast<float>(static_cast<int64_t>(minX) + maxX));
  const float sy = std::fabs(static_cast<float>(static_cast<int64_t>(minY) + maxY));
  return sx * k < kLimit && sy * k < kLimit;
}

bool VCDShape::isConsistent() const {
  if (!valid) return false;
  if (centreX < minX || centreX > maxX || centreY < minY || centreY > maxY) return false;
  if (firstX < minX || firstX > maxX || firstY < minY || firstY > maxY) return false;
  if (minX < -kVCDShapeCoordLimit || minY < -kVCDShapeCoordLimit) return false;
  if (maxX > kVCDShapeCoordLimit || maxY > kVCDShapeCoordLimit) return false;
  const int64_t boxArea = (static_cast<int64_t>(maxX) - minX) * (static_cast<int64_t>(maxY) - minY);
  return area > 0 && area <= boxArea;
}

bool VCDShape::makeArrow(int32_t x0, int32_t x1, int32_t y0, int32_t y1, float (&out)[kVCDArrowFloats]) const {
  if (overlaps(x0, x1, y0, y1)) return false;
  const int64_t w = static_cast<int64_t>(x1) - x0;
  const int64_t h = static_cast<int64_t>(y1) - y0;
  const float g = static_cast<float>(std::min(w, h) / 12);
  const float mx = static_cast<float>((static_cast<double>(x0) + x1) * 0.5);
  const float my = static_cast<float>((static_cast<double>(y0) + y1) * 0.5);
  const float dx = static_cast<float>(centreX) - mx;
  const float dy = static_cast<float>(centreY) - my;

  // Border edges as start point and vector: left, top, right, bottom.
  const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  struct Edge {
    float sx, sy, vx, vy;
  };
  const Edge edges[4] = {{fx0, fy0, 0, fh}, {fx0, fy0, fw, 0}, {fx1, fy0, 0, fh}, {fx0, fy1, fw, 0}};
  bool found = false;
  float cx = 0, cy = 0;
  for (const Edge& e : edges) {
    // M + t D = S + s V, solved by cross products.
    const float den = dx * e.vy - dy * e.vx;
    if (den == 0.0f || !std::isfinite(den)) continue;
    const float wx = e.sx - mx, wy = e.sy - my;
    const float t = (wx * e.vy - wy * e.vx) / den;
    const float s = (wx * dy - wy * dx) / den;
    if (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f) {
      cx = mx + t * dx;
      cy = my + t * dy;
      found = true;
      break;
    }
  }
  if (!found) return false;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0.0f) || !std::isfinite(len)) return false;
  const float ux = dx / len, uy = dy / len;
  const float nx = -uy, ny = ux;
  const float ax = cx - 0.65f * g * ux, ay = cy - 0.65f * g * uy;
  const float bx = cx - g * ux, by = cy - g * uy;
  const float p[kVCDArrowFloats] = {
      cx - 0.05f * g * ux, cy - 0.05f * g * uy,  // tip
      ax + 0.25f * g * nx, ay + 0.25f * g * ny,  // head, one side
      ax + 0.1f * g * nx,  ay + 0.1f * g * ny,   // shaft start
      bx + 0.1f * g * nx,  by + 0.1f * g * ny,   // shaft end
      bx - 0.1f * g * nx,  by - 0.1f * g * ny,   //
      ax - 0.1f * g * nx,  ay - 0.1f * g * ny,   //
      ax - 0.25f * g * nx, ay - 0.25f * g * ny,  // head, other side
      cx - 0.05f * g * ux, cy - 0.05f * g * uy,  // back at the tip
  };
  std::memcpy(out, p, sizeof p);
  return true;
}

int spreadChunks(const unsigned char* src, int n, unsigned char* dst, int chunk, int gap) {
  if (n <= 0) return 0;
  if (chunk < 1 || gap < 0 || src == nullptr || dst == nullptr) return n;
  const int count = (n - 1) / chunk + 1;
  const int64_t stride = static_cast<int64_t>(chunk) + gap;
  movePieces(count, [&](int i) {
    const int64_t offset = static_cast<int64_t>(i) * chunk;
    return Piece{src + offset, dst + i * stride, static_cast<int>(std::min<int64_t>(chunk, n - offset))};
  });
  return 0;
}

int gatherChunks(const unsigned char* src, int n, unsigned char* dst, int chunk, int gap) {
  if (n <= 0) return 0;
  if (chunk < 1 || gap < 0 || src == nullptr || dst == nullptr) return -1;
  const int64_t stride = static_cast<int64_t>(chunk) + gap;
  const int count = static_cast<int>((n - 1) / stride + 1);
  // Bytes of a last gap that the data does not reach are not data.
  int packed = 0;
  movePieces(count, [&](int i) {
    const int64_t offset = i * stride;
    return Piece{src + offset, dst + static_cast<int64_t>(i) * chunk,
                 static_cast<int>(std::min<int64_t>(chunk, n - offset))};
  });
  for (int i = 0; i < count; ++i) packed += static_cast<int>(std::min<int64_t>(chunk, n - i * stride));
  return packed;
}

int chunkedSize(int n, int chunk, int header) {
  if (n < 0 || chunk < 1 || header < 0) return -1;
  if (n == 0) return 0;
  const int64_t pieces = (static_cast<int64_t>(n) - 1) / chunk + 1;
  const int64_t size = n + static_cast<int64_t>(header) * (pieces - 1);
  return size > INT32_MAX ? -1 : static_cast<int>(size);
}

int unchunkedSize(int total, int chunk, int header) {
  if (total < 0 || chunk < 1 || header < 0) return -1;
  if (total == 0) return 0;
  const int64_t stride = static_cast<int64_t>(chunk) + header;
  const int64_t q = total / stride;
  const int64_t r = total % stride;
  int64_t size = total - header * q;
  if (r == 0) size -= header;
  return size < 0 ? 0 : static_cast<int>(size);
}
