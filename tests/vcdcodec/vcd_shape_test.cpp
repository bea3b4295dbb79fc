// Shape geometry: building and measuring polygons, the consistency and sums
// checks, the arrow towards a shape outside a view, and the chunk layout
// routines with their round trips.
#include "vcdcodec/vcd_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

struct Pt {
  int32_t x, y;
};

// begin at pts[0], addPoint the rest, close.
bool buildClosed(VCDShape& s, const std::vector<Pt>& pts) {
  (void)s.begin(pts[0].x, pts[0].y);
  // The loop starts at 1 because begin has already taken pts[0], so pts must hold at least one
  // point. A refused point returns before close, which leaves the shape unfinished.
  for (size_t i = 1; i < pts.size(); ++i) {
    if (!s.addPoint(pts[i].x, pts[i].y)) return false;
  }
  return s.close();
}

TEST(VCDShape, SquareFiguresEitherWay) {
  struct Case {
    const char* name;
    std::vector<Pt> pts;
    int32_t area, cx, cy, minX, minY, maxX, maxY, ax, ay;
  };
  // Expected figures are area, centre, box and anchor. The anchor is the middle of the box's width
  // at maxY, not the centre: the 12 by 12 triangle has its centre at (4, 4) but its anchor at (6,
  // 12). Halves are cut, as in the small triangle, where (100 + 103) / 2 gives 101.
  const Case cases[] = {
      {"clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 5, 5, 0, 0, 10, 10, 5, 10},
      // The sign is dropped only after the centre division.
      {"counter-clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100, 5, 5, 0, 0, 10, 10, 5, 10},
      {"translated", {{10, 20}, {20, 20}, {20, 30}, {10, 30}}, 100, 15, 25, 10, 20, 20, 30, 15, 30},
      // Twice the area is 9: the centre divides by 27, not by 6 x the cut area
      // 4, and the sums start at 0, so the centre (101, 101) lies in the box.
      {"small triangle", {{100, 100}, {103, 100}, {100, 103}}, 4, 101, 101, 100, 100, 103, 103, 101, 103},
      {"small triangle the other way", {{100, 100}, {100, 103}, {103, 100}}, 4, 101, 101, 100, 100, 103, 103, 101, 103},
      {"negative", {{-30, -30}, {-10, -30}, {-10, -10}, {-30, -10}}, 400, -20, -20, -30, -30, -10, -10, -20, -10},
      {"triangle", {{0, 0}, {12, 0}, {0, 12}}, 72, 4, 4, 0, 0, 12, 12, 6, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VCDShape s;
    ASSERT_TRUE(buildClosed(s, c.pts));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.area, c.area);
    EXPECT_EQ(s.centreX, c.cx);
    EXPECT_EQ(s.centreY, c.cy);
    EXPECT_EQ(s.minX, c.minX);
    EXPECT_EQ(s.minY, c.minY);
    EXPECT_EQ(s.maxX, c.maxX);
    EXPECT_EQ(s.maxY, c.maxY);
    EXPECT_EQ(s.anchorX, c.ax);
    EXPECT_EQ(s.anchorY, c.ay);
    // begin only remembers the first point, and close stores it at the end. A square therefore
    // stores three added points plus the closing one, four in all.
    EXPECT_EQ(s.pointCount, c.pts.size());  // the rest and the closing first point
    EXPECT_EQ(s.points[s.pointCount - 1].x, c.pts[0].x);
    EXPECT_EQ(s.firstX, c.pts[0].x);
    EXPECT_EQ(s.lastY, c.pts[0].y);
    EXPECT_TRUE(s.isConsistent());
  }
}

TEST(VCDShape, RelativePointsFollowTheLastPoint) {
  VCDShape s;
  (void)s.begin(0, 0);
  // Each offset is added to the point before it, so the three calls visit (10, 0), (10, 10) and
  // (0, 10), and close returns to (0, 0).
  ASSERT_TRUE(s.addPointRelative(10, 0));
  ASSERT_TRUE(s.addPointRelative(0, 10));
  ASSERT_TRUE(s.addPointRelative(-10, 0));
  ASSERT_TRUE(s.close());
  EXPECT_EQ(s.area, 100);
  // Index 2 is the third added point, because the begin point takes no slot at the front of the
  // array.
  EXPECT_EQ(s.points[2].x, 0);
  EXPECT_EQ(s.points[2].y, 10);
}

TEST(VCDShape, DegenerateShapes) {
  // Collinear: area 0, centre at the box's corner, anchor untouched, not consistent.
  VCDShape line;
  // A marker value set before building: finding 77 afterwards proves that neither begin nor close
  // writes the anchor when the area is 0.
  line.anchorX = 77;
  ASSERT_TRUE(buildClosed(line, {{0, 0}, {5, 5}, {10, 10}}));
  // valid only says that finishing went through. A shape without area passes here, and it is
  // isConsistent that turns it down.
  EXPECT_TRUE(line.valid);
  EXPECT_EQ(line.area, 0);
  EXPECT_EQ(line.centreX, 0);
  EXPECT_EQ(line.centreY, 0);
  EXPECT_EQ(line.anchorX, 77);
  EXPECT_FALSE(line.isConsistent());

  // Two stored points: finish refuses, valid stays false.
  VCDShape two;
  (void)two.begin(0, 0);
  // The begin point is not stored yet, so this is stored point one, and close adds (0, 0) as point
  // two. That is still too few for finish.
  ASSERT_TRUE(two.addPoint(4, 0));
  EXPECT_FALSE(two.close());
  EXPECT_FALSE(two.valid);
  EXPECT_EQ(two.pointCount, 2u);
  EXPECT_FALSE(two.isConsistent());

  // finish alone when the last point already equals the first.
  VCDShape square;
  (void)square.begin(0, 0);
  for (Pt p : {Pt{10, 0}, Pt{10, 10}, Pt{0, 10}, Pt{0, 0}}) ASSERT_TRUE(square.addPoint(p.x, p.y));
  ASSERT_TRUE(square.finish());
  EXPECT_EQ(square.area, 100);
}

TEST(VCDShape, HundredPointsThenRefused) {
  VCDShape s;
  (void)s.begin(0, 0);
  // The limit counts stored points and begin stores none, so exactly kVCDShapeMaxPoints calls
  // succeed after it.
  for (uint32_t i = 0; i < kVCDShapeMaxPoints; ++i) ASSERT_TRUE(s.addPoint(static_cast<int32_t>(i % 7), 3));
  // A snapshot of the full shape. The refused calls below must change neither the points nor the
  // running bounds, sums and last point, so the capacity check has to come before any update.
  VCDShape before = s;
  EXPECT_FALSE(s.addPoint(50, 50));
  EXPECT_FALSE(s.addPointRelative(1, 1));
  EXPECT_EQ(std::memcmp(s.points, before.points, sizeof s.points), 0);
  EXPECT_EQ(s.pointCount, kVCDShapeMaxPoints);
  EXPECT_EQ(s.area, before.area);
  EXPECT_EQ(s.centreX, before.centreX);
  EXPECT_EQ(s.maxX, before.maxX);
  EXPECT_EQ(s.lastX, before.lastX);
  // close cannot store the first point but still finishes.
  EXPECT_FALSE(s.close());
  // A false from close does not by itself mean an unusable shape. Here it reports the closing
  // point that found no room, while valid is still set; in the two-point case above both are
  // false.
  EXPECT_TRUE(s.valid);
}

TEST(VCDShape, ExtremeCoordinatesStayDefined) {
  // Sums wrap instead of overflowing; the figures are meaningless
  // but the checks answer and nothing traps (the sanitizer build checks).
  VCDShape s;
  // The corners span the whole int32_t range, so even one side length, 2^32 - 1, does not fit in
  // int32_t.
  ASSERT_TRUE(buildClosed(s, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}));
  EXPECT_FALSE(s.isConsistent());
  EXPECT_FALSE(s.sumsFit());
  float out[kVCDArrowFloats] = {};
  (void)s.makeArrow(0, 10, 0, 10, out);
  (void)s.makeArrow(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, out);
  VCDShape r;
  (void)r.begin(INT32_MAX, INT32_MAX);
  // INT32_MAX + INT32_MAX does not fit in int32_t, yet the call reports success: addPointRelative
  // refuses a point for lack of room, not for its range.
  EXPECT_TRUE(r.addPointRelative(INT32_MAX, 1));
}

TEST(VCDShape, ConsistencyChecks) {
  VCDShape base;
  ASSERT_TRUE(buildClosed(base, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  ASSERT_TRUE(base.isConsistent());
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(VCDShape&);
    bool consistent;
  };
  // The cases edit the 10 by 10 square to probe each limit from both sides. Borders count as
  // inside, coordinates may run from -32767 to 32767, and the area must be at least 1 and at most
  // the box's 100. Moving a bound outwards keeps the centre and first point inside, so those cases
  // test the coordinate limit alone. In the last one the box area is 65534 * 65534 = 4294705156,
  // which needs more than a signed 32-bit product to compare correctly.
  const Case cases[] = {
      {"not valid", [](VCDShape& s) { s.valid = false; }, false},
      {"centre left of box", [](VCDShape& s) { s.centreX = -1; }, false},
      {"centre below box", [](VCDShape& s) { s.centreY = 11; }, false},
      {"centre on border", [](VCDShape& s) { s.centreX = 10; }, true},
      {"first point outside", [](VCDShape& s) { s.firstY = 11; }, false},
      {"min x -32767", [](VCDShape& s) { s.minX = -32767; }, true},
      {"min x -32768", [](VCDShape& s) { s.minX = -32768; }, false},
      {"min y -32768", [](VCDShape& s) { s.minY = -32768; }, false},
      {"max x 32767", [](VCDShape& s) { s.maxX = 32767; }, true},
      {"max x 32768", [](VCDShape& s) { s.maxX = 32768; }, false},
      {"max y 32768", [](VCDShape& s) { s.maxY = 32768; }, false},
      {"area 0", [](VCDShape& s) { s.area = 0; }, false},
      {"area negative", [](VCDShape& s) { s.area = -5; }, false},
      {"area = box", [](VCDShape& s) { s.area = 100; }, true},
      {"area > box", [](VCDShape& s) { s.area = 101; }, false},
      {"huge box, area fits", [](VCDShape& s) { s.minX = s.minY = -32767; s.maxX = s.maxY = 32767; s.area = INT32_MAX; }, true},
  };
  for (const Case& c : cases) {
    // Every case edits a fresh copy, so no change carries over into the next one.
    VCDShape s = base;
    c.edit(s);
    EXPECT_EQ(s.isConsistent(), c.consistent) << c.name;
  }
}

TEST(VCDShape, SumsFit) {
  struct Case {
    int32_t minX, minY, maxX, maxY;
    bool fits;
  };
  // The products in the notes are those of the centre sum of a full box, (min + max) * 3 * box
  // area. For 1000 by 1000 that is 1000 * 3000000, above INT32_MAX (2147483647); for 100 by 100 it
  // is 3000000, which fits. With -500 and 500 the first factor is 0, so a box of the same size as
  // the failing one passes.
  const Case cases[] = {
      {0, 0, 10, 10, true},
      {0, 0, 1000, 1000, false},     // 1000 * 3e6 = 3e9
      {0, 0, 100, 100, true},        // 100 * 30000
      {0, 0, 30000, 30000, false},
      {-30000, -30000, 0, 0, false},  // negative sums are judged by magnitude
      {-500, -500, 500, 500, true},   // symmetric: sums near 0
  };
  for (const Case& c : cases) {
    // Only the bounds are filled in. sumsFit judges by the box, so no points need to be added.
    VCDShape s;
    s.minX = c.minX;
    s.minY = c.minY;
    s.maxX = c.maxX;
    s.maxY = c.maxY;
    EXPECT_EQ(s.sumsFit(), c.fits) << c.minX << ".." << c.maxX;
  }
}

TEST(VCDShape, ArrowTowardsShapeRightOfView) {
  VCDShape s;
  ASSERT_TRUE(buildClosed(s, {{290, 50}, {310, 50}, {310, 70}, {290, 70}}));
  ASSERT_EQ(s.centreX, 300);
  ASSERT_EQ(s.centreY, 60);
  float out[kVCDArrowFloats] = {};
  // The view is given as low and high x, then low and high y. The line from its middle (60, 60) to
  // the centre (300, 60) leaves it at x = 120.
  ASSERT_TRUE(s.makeArrow(0, 120, 0, 120, out));
  // G = 10; crossing (120, 60); u = (1, 0), n = (0, 1).
  const float expected[kVCDArrowFloats] = {119.5f, 60.0f, 113.5f, 62.5f, 113.5f, 61.0f, 110.0f, 61.0f,
                                           110.0f, 59.0f, 113.5f, 59.0f, 113.5f, 57.5f, 119.5f, 60.0f};
  for (int i = 0; i < kVCDArrowFloats; ++i) EXPECT_NEAR(out[i], expected[i], 1e-4) << i;
  // Shape in the view: no arrow, out untouched.
  float untouched[kVCDArrowFloats] = {};
  EXPECT_FALSE(s.makeArrow(0, 400, 0, 400, untouched));
  for (float f : untouched) EXPECT_EQ(f, 0.0f);
}

TEST(VCDShape, ArrowOnEachSide) {
  // A shape above-left of the view: the crossing lies on the left or top edge,
  // and every point of the arrow lies inside the view.
  struct Case {
    int32_t cx, cy;
  };
  // The first three cases leave through the left, top and bottom edges. From (60, 60) towards
  // (-100, -150) the top edge is reached first, near x = 14.3. Towards (500, 500) both edges are
  // met at once, in the corner (120, 120).
  for (Case c : {Case{-200, 60}, Case{60, -200}, Case{60, 400}, Case{-100, -150}, Case{500, 500}}) {
    VCDShape s;
    ASSERT_TRUE(buildClosed(s, {{c.cx - 5, c.cy - 5}, {c.cx + 5, c.cy - 5}, {c.cx + 5, c.cy + 5}, {c.cx - 5, c.cy + 5}}));
    float out[kVCDArrowFloats] = {};
    ASSERT_TRUE(s.makeArrow(0, 120, 0, 120, out)) << c.cx << "," << c.cy;
    for (int i = 0; i < kVCDArrowFloats; ++i) {
      EXPECT_GE(out[i], 0.0f) << i;
      EXPECT_LE(out[i], 120.0f) << i;
    }
    // Floats 14 and 15 are the eighth point. The comparison is exact, so the closing point must be
    // the very same values as the tip.
    EXPECT_EQ(out[0], out[14]);
    EXPECT_EQ(out[1], out[15]);
  }
}

TEST(VCDShape, CopyKeepsItsOwnSideWriter) {
  VCDShape a;
  ASSERT_TRUE(a.sideWriter.writeBits(0xA, 4));
  VCDShape b = a;
  // The writer refers to a buffer inside its own shape. A plain member-by-member copy would leave
  // b's writer pointing into a, so copying has to aim it at b.sideBuffer while keeping the bit
  // position.
  EXPECT_EQ(b.sideWriter.data(), b.sideBuffer);
  EXPECT_EQ(b.sideWriter.bitPosition(), 4u);
  ASSERT_TRUE(b.sideWriter.writeBits(0x5, 4));
  // The first four bits came with the copy and fill the high half, 0xA0; the 0x5 written through b
  // fills the low half.
  EXPECT_EQ(b.sideBuffer[0], 0xA5);
  EXPECT_EQ(a.sideBuffer[0] & 0x0F, 0);  // the original's buffer is not written through the copy
}

TEST(ChunkSizes, KnownValuesAndInverse) {
  struct Case {
    int n, chunked;
  };
  // Gaps lie only between chunks, so a full last chunk has none behind it: 126 bytes are two
  // chunks and one gap, 126 + 2 = 128. One byte more opens a third chunk and costs a second gap,
  // 127 + 4 = 131.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{63, 63}, Case{64, 66}, Case{126, 128}, Case{127, 131}, Case{189, 193}}) {
    EXPECT_EQ(chunkedSize(c.n, 63, 2), c.chunked) << c.n;
    EXPECT_EQ(unchunkedSize(c.chunked, 63, 2), c.n) << c.n;
  }
  for (int n = 0; n < 5000; ++n) ASSERT_EQ(unchunkedSize(chunkedSize(n, 63, 2), 63, 2), n) << n;
  // A second chunk and gap size keeps the inverse from holding merely for 63 and 2.
  for (int n = 0; n < 300; ++n) ASSERT_EQ(unchunkedSize(chunkedSize(n, 5, 3), 5, 3), n) << n;
}

TEST(ChunkSizes, InvalidArgumentsAndOverflow) {
  EXPECT_EQ(chunkedSize(-1, 63, 2), -1);
  EXPECT_EQ(chunkedSize(10, 0, 2), -1);
  EXPECT_EQ(chunkedSize(10, 63, -1), -1);
  EXPECT_EQ(chunkedSize(INT_MAX, 63, 2), -1);  // beyond int
  // Without gaps nothing is added, so the largest int is still a valid answer, unlike in the line
  // above.
  EXPECT_EQ(chunkedSize(INT_MAX, 63, 0), INT_MAX);
  EXPECT_EQ(unchunkedSize(-5, 63, 2), -1);
  EXPECT_EQ(unchunkedSize(10, 0, 2), -1);
  // Here chunk + gap is itself beyond int. The test asks only for a result that is not negative,
  // which a wrapped sum could spoil.
  EXPECT_GE(unchunkedSize(INT_MAX, INT_MAX, INT_MAX), 0);
}

// Reference layout: chunk i at i * (chunk + gap).
std::vector<unsigned char> referenceSpread(const std::vector<unsigned char>& data, int chunk, int gap, unsigned char fill) {
  // The arguments must be valid: the -1 that chunkedSize returns for bad ones would turn into an
  // enormous size_t here.
  std::vector<unsigned char> out(static_cast<size_t>(chunkedSize(static_cast<int>(data.size()), chunk, gap)), fill);
  // With chunk 63 and gap 2, byte 64 is byte 1 of chunk 1 and lands at 1 * 65 + 1 = 66.
  for (size_t i = 0; i < data.size(); ++i) out[i / chunk * (chunk + gap) + i % chunk] = data[i];
  return out;
}

std::vector<unsigned char> pattern(int n) {
  std::vector<unsigned char> v(static_cast<size_t>(n));
  // Since 7 is odd, the values repeat only after 256 bytes, so data moved by a few bytes cannot
  // pass for correct data.
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);
  return v;
}

TEST(SpreadChunks, EveryOverlapMatchesTheReference) {
  // The base leaves room for every shift. The lowest write is at 700 - 400 = 300, and the furthest
  // ends at 700 + 400 + 412 = 1512, 412 being the spread size of 400 bytes.
  constexpr int kChunk = 63, kGap = 2, kBuffer = 2048, kBase = 700;
  for (int n : {0, 1, 62, 63, 64, 126, 127, 200, 400}) {
    const std::vector<unsigned char> data = pattern(n);
    const std::vector<unsigned char> expected = referenceSpread(data, kChunk, kGap, 0xEE);
    // Shift -3 is the awkward one. Chunk i moves from 63 * i to 65 * i - 3, so chunks 0 and 1 move
    // down while later ones move up. With 200 or 400 bytes, copying strictly front to back or
    // strictly back to front would overwrite source bytes not yet read.
    for (int shift : {-400, -66, -3, 0, 2, 3, 65, 400}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " shift=" << shift);
      std::vector<unsigned char> buf(kBuffer, 0xEE);
      std::copy(data.begin(), data.end(), buf.begin() + kBase);
      // The result is the number of bytes that were not placed, so 0 is success.
      ASSERT_EQ(spreadChunks(buf.data() + kBase, n, buf.data() + kBase + shift, kChunk, kGap), 0);
      for (size_t i = 0; i < expected.size(); ++i) {
        // Gap bytes are left as they are: they may hold old source bytes.
        if (i % (kChunk + kGap) >= kChunk) continue;
        ASSERT_EQ(buf[kBase + shift + i], expected[i]) << i;
      }
      // And the way back, over the same overlap.
      std::vector<unsigned char> back(kBuffer, 0xEE);
      std::copy(expected.begin(), expected.end(), back.begin() + kBase);
      // gatherChunks takes the length with gaps and returns the count of data bytes, the reverse
      // of the lengths given to spreadChunks.
      ASSERT_EQ(gatherChunks(back.data() + kBase, static_cast<int>(expected.size()), back.data() + kBase + shift, kChunk, kGap), n);
      ASSERT_TRUE(std::equal(data.begin(), data.end(), back.begin() + kBase + shift));
    }
  }
}

TEST(SpreadChunks, GapsAreLeftUntouched) {
  const std::vector<unsigned char> data = pattern(130);
  std::vector<unsigned char> out(200, 0xEE);
  ASSERT_EQ(spreadChunks(data.data(), 130, out.data(), 63, 2), 0);
  EXPECT_EQ(out, [&] {
    auto e = referenceSpread(data, 63, 2, 0xEE);
    // 130 bytes spread to 134; padding the reference to 200 also checks that nothing is written
    // behind the last chunk.
    e.resize(200, 0xEE);
    return e;
  }());
}

TEST(SpreadChunks, BadArgumentsPlaceNothing) {
  const std::vector<unsigned char> data = pattern(10);
  std::vector<unsigned char> out(20, 0xEE);
  // Refused arguments report all 10 bytes as not placed. A negative length has nothing to place
  // and gives 0, whereas gatherChunks signals bad arguments with -1.
  EXPECT_EQ(spreadChunks(data.data(), 10, out.data(), 0, 2), 10);
  EXPECT_EQ(spreadChunks(data.data(), 10, out.data(), -4, 2), 10);
  EXPECT_EQ(spreadChunks(data.data(), 10, out.data(), 4, -1), 10);
  EXPECT_EQ(spreadChunks(nullptr, 10, out.data(), 4, 1), 10);
  EXPECT_EQ(spreadChunks(data.data(), -3, out.data(), 4, 1), 0);
  EXPECT_EQ(gatherChunks(data.data(), 10, out.data(), 0, 2), -1);
  EXPECT_EQ(gatherChunks(data.data(), 10, nullptr, 4, 2), -1);
  EXPECT_EQ(gatherChunks(data.data(), 0, out.data(), 4, 2), 0);
  for (unsigned char c : out) EXPECT_EQ(c, 0xEE);
}

TEST(GatherChunks, TruncationSweep) {
  // Every cut of a spread property packs exactly the data bytes before the
  // cut, and writes nothing beyond them.
  const std::vector<unsigned char> data = pattern(200);
  const std::vector<unsigned char> spread = referenceSpread(data, 63, 2, 0xEE);
  for (size_t cut = 0; cut <= spread.size(); ++cut) {
    int dataBytes = 0;
    // Positions 63 and 64 of every 65 are gap bytes. Cuts at 63, 64 and 65 therefore all give 63
    // data bytes, and a cut at 66 gives 64.
    for (size_t i = 0; i < cut; ++i) dataBytes += i % 65 < 63 ? 1 : 0;
    // The buffer is larger than the 200 data bytes, so even the full length leaves a tail in which
    // a stray write would show.
    std::vector<unsigned char> out(260, 0x11);
    ASSERT_EQ(gatherChunks(spread.data(), static_cast<int>(cut), out.data(), 63, 2), dataBytes) << cut;
    ASSERT_TRUE(std::equal(data.begin(), data.begin() + dataBytes, out.begin())) << cut;
    for (size_t i = static_cast<size_t>(dataBytes); i < out.size(); ++i) ASSERT_EQ(out[i], 0x11) << cut;
  }
}

}  // namespace
