// VCDShape: one object outline of the metadata stream as a polygon, with the
// figures derived while it is built (box, centroid, area, anchor), its checks
// and the arrow that points from a view's border towards it. The object codec
// reads shapes into it and writes shapes from it.
//
// Also the four routines that lay a property's bytes out as chunks with room
// for chunk headers between them and gather them back.
//
// The area and centroid are summed exactly, from 0, in 64 bits; coordinates
// come from outside bytes, so for coordinates far beyond any the codec accepts
// the sums wrap instead of overflowing and the divisions are guarded: any
// input gives defined (if meaningless) figures.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"

inline constexpr uint32_t kVCDShapeMaxPoints = 100;
inline constexpr uint32_t kVCDShapeSideBytes = 1024;
// Coordinates the encoder accepts: -kVCDShapeCoordLimit..kVCDShapeCoordLimit.
inline constexpr int32_t kVCDShapeCoordLimit = 32767;
// Floats written by makeArrow: eight (x, y) points.
inline constexpr int kVCDArrowFloats = 16;
static_assert(kVCDShapeMaxPoints == 100 && kVCDShapeSideBytes == 1024);

struct VCDShapePoint {
  int32_t x;
  int32_t y;
};

class VCDShape {
 public:
  VCDShape();
  // Copies keep their side writer on their own side buffer, at the same position.
  VCDShape(const VCDShape& other);
  VCDShape& operator=(const VCDShape& other);

  // Starts a polygon at (x, y): first := last := (x, y), the box is that point,
  // area and centre sums 0, no points, side count 0, not valid, side writer
  // rewound. Always true.
  bool begin(int32_t x, int32_t y);
  // False, leaving the shape unchanged, when 100 points are stored; otherwise
  // stores the point and accumulates the edge from the last point.
  [[nodiscard]] bool addPoint(int32_t x, int32_t y);
  // addPoint (last + (dx, dy)), the sum wrapping in 32 bits.
  [[nodiscard]] bool addPointRelative(int32_t dx, int32_t dy);
  // Stores the first point once more (when there is room) and then finishes;
  // finish runs even when the store failed. True when both succeeded.
  [[nodiscard]] bool close();
  // Derives the figures from the exact sums: centre = sum / (3 x twice the
  // signed area), truncated towards zero (so it stays inside the box), area =
  // |twice the area| / 2, anchor. An area of 0 puts the centre at the box's
  // corner and leaves the anchor. False (valid stays false, the other figures
  // as accumulated) with two stored points or fewer.
  [[nodiscard]] bool finish();

  // Box against the rectangle x0..x1, y0..y1, borders included.
  [[nodiscard]] bool overlaps(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const;
  // Whether the centroid sums of this box fit 32 bits (an estimate in single
  // precision); the magnitude of the coordinate sum is tested, so boxes at
  // negative coordinates are judged as well.
  [[nodiscard]] bool sumsFit() const;
  // The encoder's validity test: valid, centre and first point inside the box,
  // box within -32767..32767, 0 < area <= box area.
  [[nodiscard]] bool isConsistent() const;
  // Eight points (x, y) of an arrow inside the rectangle x0..x1, y0..y1 whose
  // tip points at the centre. False, out untouched, when the box overlaps the
  // rectangle, the centre lies on the rectangle's middle or no border edge is
  // crossed. The shape itself is not changed.
  [[nodiscard]] bool makeArrow(int32_t x0, int32_t x1, int32_t y0, int32_t y1, float (&out)[kVCDArrowFloats]) const;

  // Fields in the codec's order; the object codec reads and fills them directly.
  unsigned char sideBuffer[kVCDShapeSideBytes] = {};
  C_BitWriter sideWriter;
  // While building: the low 32 bits of twice the signed area and of the
  // centroid sums; after finish: the area and the centre.
  int32_t area = 0;
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t minX = 0;
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;
  int32_t firstX = 0;
  int32_t firstY = 0;
  int32_t lastX = 0;
  int32_t lastY = 0;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  VCDShapePoint points[kVCDShapeMaxPoints] = {};
  uint32_t sideCount = 0;
  uint32_t pointCount = 0;
  uint32_t pointDeltaWidth = 0;
  bool valid = false;

 private:
  void accumulate(int32_t x, int32_t y);

  // The exact sums behind area and centre while building (see above).
  int64_t m_twiceArea = 0;
  int64_t m_sumX = 0;
  int64_t m_sumY = 0;
};

// Lays n bytes of src out at dst as pieces of `chunk` bytes, each followed by
// `gap` bytes that are left as they are (the last piece has no gap after it).
// src and dst may overlap in any way; dst must have room for
// chunkedSize(n, chunk, gap) bytes. Returns the bytes left unplaced: 0, or n
// when the arguments make no layout (chunk < 1, gap < 0, a null pointer).
[[nodiscard]] int spreadChunks(const unsigned char* src, int n, unsigned char* dst, int chunk, int gap);
// The inverse: n bytes of spread data (pieces of up to `chunk` bytes, each
// followed by `gap` bytes) packed together at dst; src and dst may overlap.
// Bytes of a last gap count as no data. Returns the data bytes packed (dst
// needs room for that many), or -1 (nothing written) when the arguments make
// no layout.
[[nodiscard]] int gatherChunks(const unsigned char* src, int n, unsigned char* dst, int chunk, int gap);
// Room n data bytes need when every chunk after the first is preceded by a
// header: 0 for n = 0, else n + header * (ceil(n / chunk) - 1). -1 for invalid
// arguments or a result beyond int; callers treat a negative answer as "does
// not fit".
[[nodiscard]] int chunkedSize(int n, int chunk, int header);
// Data bytes in `total` chunked bytes; inverts chunkedSize on its results. -1
// for invalid arguments.
[[nodiscard]] int unchunkedSize(int total, int chunk, int header);
