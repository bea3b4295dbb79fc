// Trajectory record coding: round trips per record kind, hand-built records
// for the header flags the writer never uses, truncation sweeps and pool
// exhaustion.
#include "vcdcodec/vcd_trajectory_coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_node_pool.h"

namespace {

using Kind = VCDTrajectoryKind;

// Deterministic pseudo-random numbers for the round trips.
struct Lcg {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  int32_t range(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

std::vector<uint8_t> writeRecord(Kind kind, VCDTrajectory& t, bool* ok = nullptr) {
  std::vector<uint8_t> bytes(1 << 16);
  C_BitWriter w(bytes.data(), static_cast<uint32_t>(bytes.size()));
  bool done = false;
  if (kind == Kind::type65) done = writeTrajectory65(w, t);
  if (kind == Kind::type66) done = writeTrajectory66(w, t);
  if (kind == Kind::type6) done = writeTrajectory6(w, t);
  if (ok != nullptr) *ok = done;
  bytes.resize(done ? w.bytesUsed() : 0);
  return bytes;
}

bool readRecord(Kind kind, const std::vector<uint8_t>& bytes, VCDTrajectory& t, bool signedCentre = true) {
  C_BitReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (kind == Kind::type65) return readTrajectory65(r, t);
  if (kind == Kind::type66) return readTrajectory66(r, t);
  return readTrajectory6(r, t, signedCentre);
}

std::vector<TrajectoryPointA> pointsA(const VCDTrajectory& t) {
  std::vector<TrajectoryPointA> out;
  for (const VCDPointNode* n = t.points.head; n != nullptr; n = n->next) out.push_back(n->a);
  return out;
}
std::vector<TrajectoryPointB> pointsB(const VCDTrajectory& t) {
  std::vector<TrajectoryPointB> out;
  for (const VCDPointNode* n = t.points.head; n != nullptr; n = n->next) out.push_back(n->b);
  return out;
}

void fillHeader(VCDTrajectory& t) {
  t.id = 0x12345678;
  t.timeBase = 0xCAFEBABE;
  t.timeScale = 90000;
  t.coordinateScale = 3;
  t.tolerance65 = 5;
  t.tolerance66 = 9;
  t.precision = 6;
  t.extendable = true;
  t.flagBit7 = true;
}

void expectHeader(const VCDTrajectory& t, Kind kind) {
  EXPECT_EQ(t.decoded, 1);
  EXPECT_EQ(t.id, 0x12345678u);
  EXPECT_EQ(t.timeBase, 0xCAFEBABEu);
  EXPECT_EQ(t.timeScale, 90000u);
  EXPECT_EQ(t.coordinateScale, 3);
  if (kind == Kind::type65) {
    EXPECT_EQ(t.tolerance65, 5);
  } else {
    EXPECT_EQ(t.tolerance66, 9);
  }
  EXPECT_TRUE(t.extendable);
  EXPECT_TRUE(t.flagBit7);
}

// A path: small steps mostly, sometimes a jump across the whole 16-bit range;
// spread = 0 keeps every value small.
void makePathA(VCDTrajectory& t, int count, uint64_t seed, int32_t spread) {
  Lcg g{seed};
  TrajectoryPointA p{};
  p.status = 7;
  for (int i = 0; i < count; ++i) {
    const bool jump = spread != 0 && g.next() % 5 == 0;
    auto step = [&](int16_t v) {
      return static_cast<int16_t>(jump ? g.range(-32768, 32767) : v + g.range(-3, 3));
    };
    p.centreX = step(p.centreX), p.centreY = step(p.centreY);
    p.x0 = step(p.x0), p.y0 = step(p.y0);
    p.x1 = step(p.x1), p.y1 = step(p.y1);
    p.time = i == 0 ? 0 : p.time + static_cast<uint32_t>(jump ? g.next() : g.range(1, 5));
    p.skipped = i == 0 ? 0 : static_cast<uint8_t>(g.next() % 3 == 0 ? g.range(0, 255) : 0);
    p.category = static_cast<uint8_t>(g.next() % 4 == 0 ? g.range(0, 255) : p.category);
    p.valueA = static_cast<uint16_t>(jump ? g.next() : p.valueA + g.range(0, 2));
    p.valueB = static_cast<uint16_t>(p.valueB + g.range(-1, 1));
    if (g.next() % 4 == 0) p.status = g.next() & 0x7FFFFFFFu;
    ASSERT_TRUE(t.push(p));
  }
}

void makePathB(VCDTrajectory& t, int count, uint64_t seed, int32_t spread, Kind kind) {
  Lcg g{seed};
  TrajectoryPointB p{};
  for (int i = 0; i < count; ++i) {
    const bool jump = spread != 0 && g.next() % 5 == 0;
    auto step = [&](int16_t v) {
      return static_cast<int16_t>(jump ? g.range(-32768, 32767) : v + g.range(-3, 3));
    };
    p.centreX = step(p.centreX), p.centreY = step(p.centreY);
    if (kind == Kind::type66) p.secondX = step(p.secondX), p.secondY = step(p.secondY);  // 66 only
    p.x0 = step(p.x0), p.y0 = step(p.y0);
    p.x1 = step(p.x1), p.y1 = step(p.y1);
    p.time = i == 0 ? 0 : p.time + static_cast<uint32_t>(jump ? g.next() : g.range(0, 5));
    p.skipped = i == 0 ? 0 : static_cast<uint8_t>(g.next() % 3 == 0 ? g.range(0, 255) : 0);
    p.category = static_cast<uint8_t>(g.next() % 4 == 0 ? g.range(0, 255) : p.category);
    p.fine = g.next() % 3 != 0;
    if (p.fine) p.fineP = step(p.fineP), p.fineQ = step(p.fineQ);  // a point without keeps the last pair
    p.value = kind == Kind::type6 ? static_cast<uint32_t>(static_cast<uint64_t>((int64_t{p.x1} - p.x0) * (int64_t{p.y1} - p.y0)))
                                  : (jump ? g.next() : p.value + static_cast<uint32_t>(g.range(0, 9)));
    ASSERT_TRUE(t.push(p));
  }
}

void expectSameA(const std::vector<TrajectoryPointA>& a, const std::vector<TrajectoryPointA>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].centreX, b[i].centreX);
    EXPECT_EQ(a[i].centreY, b[i].centreY);
    EXPECT_EQ(a[i].x0, b[i].x0);
    EXPECT_EQ(a[i].y0, b[i].y0);
    EXPECT_EQ(a[i].x1, b[i].x1);
    EXPECT_EQ(a[i].y1, b[i].y1);
    EXPECT_EQ(a[i].time, b[i].time);
    EXPECT_EQ(a[i].skipped, b[i].skipped);
    EXPECT_EQ(a[i].category, b[i].category);
    EXPECT_EQ(a[i].valueA, b[i].valueA);
    EXPECT_EQ(a[i].valueB, b[i].valueB);
    EXPECT_EQ(a[i].status, b[i].status);
  }
}

void expectSameB(const std::vector<TrajectoryPointB>& a, const std::vector<TrajectoryPointB>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].centreX, b[i].centreX);
    EXPECT_EQ(a[i].centreY, b[i].centreY);
    EXPECT_EQ(a[i].secondX, b[i].secondX);
    EXPECT_EQ(a[i].secondY, b[i].secondY);
    EXPECT_EQ(a[i].x0, b[i].x0);
    EXPECT_EQ(a[i].y0, b[i].y0);
    EXPECT_EQ(a[i].x1, b[i].x1);
    EXPECT_EQ(a[i].y1, b[i].y1);
    EXPECT_EQ(a[i].fine, b[i].fine);
    EXPECT_EQ(a[i].fineP, b[i].fineP);
    EXPECT_EQ(a[i].fineQ, b[i].fineQ);
    EXPECT_EQ(a[i].time, b[i].time);
    EXPECT_EQ(a[i].skipped, b[i].skipped);
    EXPECT_EQ(a[i].category, b[i].category);
    EXPECT_EQ(a[i].value, b[i].value);
  }
}

struct PathCase {
  const char* name;
  int count;
  int32_t spread;
};
constexpr PathCase kPaths[] = {{"one point", 1, 0}, {"smooth", 40, 0}, {"jumps", 60, 1}, {"two", 2, 1}};

TEST(TrajectoryCodingTest, RoundTripType65) {
  for (const auto& c : kPaths)
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << " seed " << seed);
      TestNodePool pool;
      VCDTrajectory t(&pool), back(&pool);
      fillHeader(t);
      makePathA(t, c.count, seed, c.spread);
      const auto bytes = writeRecord(Kind::type65, t);
      ASSERT_FALSE(bytes.empty());
      ASSERT_TRUE(readRecord(Kind::type65, bytes, back));
      expectHeader(back, Kind::type65);
      expectSameA(pointsA(back), pointsA(t));
    }
}

TEST(TrajectoryCodingTest, RoundTripTypes66And6) {
  for (Kind kind : {Kind::type66, Kind::type6})
    for (bool signedCentre : {true, false})
      for (const auto& c : kPaths)
        for (uint64_t seed = 1; seed <= 20; ++seed) {
          SCOPED_TRACE(testing::Message() << (kind == Kind::type66 ? "66 " : "6 ") << c.name << " seed " << seed
                                          << " signed " << signedCentre);
          TestNodePool pool;
          VCDTrajectory t(&pool), back(&pool);
          fillHeader(t);
          makePathB(t, c.count, seed, c.spread, kind);
          const auto bytes = writeRecord(kind, t);
          ASSERT_FALSE(bytes.empty());
          ASSERT_TRUE(readRecord(kind, bytes, back, signedCentre));
          expectHeader(back, kind);
          bool anyFine = false;
          for (const auto& p : pointsB(t)) anyFine = anyFine || p.fine;
          EXPECT_EQ(back.precision, anyFine ? 6 : 4);
          expectSameB(pointsB(back), pointsB(t));
        }
}

TEST(TrajectoryCodingTest, WriterRefusals) {
  for (Kind kind : {Kind::type65, Kind::type66, Kind::type6}) {
    TestNodePool pool;
    VCDTrajectory t(&pool);
    bool ok = true;
    (void)writeRecord(kind, t, &ok);
    EXPECT_FALSE(ok) << "no points";
    ASSERT_TRUE(t.push(TrajectoryPointB{}));
    (kind == Kind::type65 ? t.tolerance65 : t.tolerance66) = 16;
    (void)writeRecord(kind, t, &ok);
    EXPECT_FALSE(ok) << "tolerance 16";
    (kind == Kind::type65 ? t.tolerance65 : t.tolerance66) = 15;
    (void)writeRecord(kind, t, &ok);
    EXPECT_TRUE(ok) << "tolerance 15";
  }
  // A precision that its 3-bit field cannot hold, when it is sent.
  TestNodePool pool;
  VCDTrajectory t(&pool);
  TrajectoryPointB p{};
  p.fine = true;
  ASSERT_TRUE(t.push(p));
  t.precision = 8;
  bool ok = true;
  (void)writeRecord(Kind::type66, t, &ok);
  EXPECT_FALSE(ok);
  // No room.
  t.precision = 4;
  unsigned char small[4];
  C_BitWriter w(small, sizeof small);
  EXPECT_FALSE(writeTrajectory66(w, t));
}

TEST(TrajectoryCodingTest, OnePointAndZeroStep) {
  TestNodePool pool;
  VCDTrajectory t(&pool), back(&pool);
  TrajectoryPointA p{};
  p.centreX = 5;
  p.x1 = 4;
  ASSERT_TRUE(t.push(p));
  const auto one = writeRecord(Kind::type65, t);
  ASSERT_TRUE(t.push(p));
  const auto two = writeRecord(Kind::type65, t);
  ASSERT_TRUE(readRecord(Kind::type65, one, back));
  EXPECT_EQ(back.points.count, 1u);
  ASSERT_TRUE(readRecord(Kind::type65, two, back));
  EXPECT_EQ(back.points.count, 2u);
  // A repeated point costs one pass: time 1 bit, skipped none, centre 2 x 1,
  // size 2 x 1, offset 2 x 1, values none, continuation, category, status:
  // 11 bits, so the record grows by one or two bytes at most.
  EXPECT_LE(two.size() - one.size(), 2u);
}

// Writes fields MSB first for the hand-built records.
struct Bits {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(256, 0);
  C_BitWriter w{bytes.data(), 256};
  void put(uint32_t v, uint32_t n) { ASSERT_TRUE(w.writeBits(v, n)); }
  std::vector<uint8_t> done() {
    w.padToByte(true);
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + w.bytesUsed());
  }
};

// Common header start: id, time base, flags, time scale 1, coordinate scale 1,
// tolerance.
void headerStart(Bits& b, uint32_t flags) {
  b.put(7, 32);      // id
  b.put(0, 32);      // time base
  b.put(flags, 8);   // F
  b.put(0, 5);       // ts count
  b.put(1, 1);       // time scale 1
  b.put(0, 4);       // cs count
  b.put(1, 1);       // coordinate scale 1
  b.put(2, 4);       // tolerance
}

TEST(TrajectoryCodingTest, TwoPassDifferenceAndStatusKept) {
  // Type 65, F = centre only; ps = 2; further point centre x -3.
  Bits b;
  headerStart(b, 0x01);
  b.put(0, 3);   // tw - 1: tw 1
  b.put(0, 3);   // ew 0
  b.put(7, 4);   // pw: 8 bits
  b.put(1, 3);   // ps - 1: ps 2
  b.put(0, 4);   // vw: 1 bit
  b.put(0, 4);   // vs 0
  b.put(100, 8); // centre x
  b.put(50, 8);  // centre y
  b.put(7, 31);  // status 7
  b.put(0, 1);   // value a
  b.put(0, 1);   // value b
  // Further point: pass 0 time 1, cx 01, cy 00, more 1; pass 1 time 0,
  // cx 11, cy 00, more 0; status unchanged.
  b.put(1, 1), b.put(1, 2), b.put(0, 2), b.put(1, 1);
  b.put(0, 1), b.put(3, 2), b.put(0, 2), b.put(0, 1);
  b.put(0, 1);  // status: unchanged
  const auto bytes = b.done();
  TestNodePool pool;
  VCDTrajectory t(&pool);
  ASSERT_TRUE(readRecord(Kind::type65, bytes, t));
  const auto pts = pointsA(t);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].centreX, 97);
  EXPECT_EQ(pts[1].centreY, 50);
  EXPECT_EQ(pts[1].time, 1u);
  EXPECT_EQ(pts[1].status, 7u);
}

// Points shorter than a byte may start in the record's last byte; the 1 bits
// after them are the writer's padding, not a further point.
TEST(TrajectoryCodingTest, ShortLastPointInTheLastByte) {
  {
    // Type 6 with the writer's flags (centre, size, offset, category) and no
    // offset chunks: 7-bit further points.
    Bits b;
    headerStart(b, 0x39);        // 87 bits
    b.put(0, 3), b.put(0, 3);    // tw 1, ew 0
    b.put(7, 4), b.put(0, 3);    // pw 7: 8 bits, ps 1
    b.put(3, 4), b.put(0, 3);    // sw 3: 4 bits, ss 1
    b.put(1, 4), b.put(0, 3);    // ow 1: 2 bits, os 0: no offset chunks
    b.put(7, 3);                 // cw - 1: 8-bit category; 117 bits so far
    b.put(100, 8), b.put(50, 8); // centre
    b.put(4, 4), b.put(6, 4);    // width, height
    b.put(0, 2), b.put(0, 2);    // offset
    b.put(5, 8);                 // category; the first point ends at bit 153
    // Second point, bits 153..159: time 1, centre x -1, centre y 0, width 0,
    // height 0, no further pass, category unchanged.
    b.put(1, 1), b.put(1, 1), b.put(0, 1), b.put(0, 1), b.put(0, 1), b.put(0, 1), b.put(0, 1);
    const auto bytes = b.done();
    ASSERT_EQ(bytes.size(), 20u);
    TestNodePool pool;
    VCDTrajectory t(&pool);
    ASSERT_TRUE(readRecord(Kind::type6, bytes, t));
    const auto pts = pointsB(t);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].time, 1u);
    EXPECT_EQ(pts[1].centreX, 99);
    EXPECT_EQ(pts[1].centreY, 50);
    EXPECT_EQ(pts[1].x0, 97);
    EXPECT_EQ(pts[1].x1, 101);
    EXPECT_EQ(pts[1].category, 5);
    EXPECT_EQ(pts[1].value, 24u);
  }
  {
    // Centre only: 4-bit further points; the second starts at bit 114, and
    // the two bits after it are padding.
    Bits b;
    headerStart(b, 0x01);
    b.put(0, 3), b.put(0, 3);    // tw 1, ew 0
    b.put(6, 4), b.put(0, 3);    // pw 6: 7 bits, ps 1; 100 bits so far
    b.put(20, 7), b.put(30, 7);  // centre
    b.put(0, 1), b.put(0, 1), b.put(1, 1), b.put(0, 1);  // time 0, x 0, y -1, no further pass
    const auto bytes = b.done();  // padded with two 1 bits
    ASSERT_EQ(bytes.size(), 15u);
    TestNodePool pool;
    VCDTrajectory t(&pool);
    ASSERT_TRUE(readRecord(Kind::type6, bytes, t));
    const auto pts = pointsB(t);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].centreX, 20);
    EXPECT_EQ(pts[1].centreY, 29);
  }
}

// Every cut of a record reads with true, no more points than written, and the
// points before the cut as written; no read goes past the cut (the sanitizer
// build watches the copy).
TEST(TrajectoryCodingTest, TruncationSweep) {
  for (Kind kind : {Kind::type65, Kind::type66, Kind::type6}) {
    TestNodePool pool;
    VCDTrajectory t(&pool), back(&pool);
    fillHeader(t);
    if (kind == Kind::type65) {
      makePathA(t, 12, 3, 1);
    } else {
      makePathB(t, 12, 3, 1, kind);
    }
    const auto bytes = writeRecord(kind, t);
    ASSERT_FALSE(bytes.empty());
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      ASSERT_TRUE(readRecord(kind, part, back));
      EXPECT_EQ(back.decoded, 1);
      ASSERT_LE(back.points.count, t.points.count);
      if (cut < 11) {
        EXPECT_EQ(back.points.count, 0u) << "the header is not complete";
      }
      if (cut == bytes.size()) {
        EXPECT_EQ(back.points.count, t.points.count);
      }
      // Points before the last one read are whole.
      if (back.points.count >= 2 && kind == Kind::type65) {
        auto a = pointsA(back), b = pointsA(t);
        a.pop_back();
        b.resize(a.size());
        expectSameA(a, b);
      } else if (back.points.count >= 2) {
        auto a = pointsB(back), b = pointsB(t);
        a.pop_back();
        b.resize(a.size());
        expectSameB(a, b);
      }
    }
    back.points.clear();
    t.points.clear();
    EXPECT_EQ(pool.live(), 0);
  }
}

TEST(TrajectoryCodingTest, PoolExhaustionGivesFalse) {
  for (Kind kind : {Kind::type65, Kind::type66, Kind::type6}) {
    TestNodePool pool;
    VCDTrajectory t(&pool), back(&pool);
    if (kind == Kind::type65) {
      makePathA(t, 10, 5, 0);
    } else {
      makePathB(t, 10, 5, 0, kind);
    }
    const auto bytes = writeRecord(kind, t);
    for (int64_t allowed : {0, 1, 5}) {
      pool.failAfter(allowed);
      EXPECT_FALSE(readRecord(kind, bytes, back));
      EXPECT_EQ(back.points.count, static_cast<uint32_t>(allowed));
      pool.failAfter(-1);
    }
    back.points.clear();
  }
}

TEST(TrajectoryCodingTest, Type6CentreSignAndArea) {
  // F = centre and size; pw = 11: the centre x 0xFF0 in 12 bits.
  Bits b;
  headerStart(b, 0x09);
  b.put(0, 3), b.put(0, 3);  // tw 1, ew 0
  b.put(11, 4), b.put(0, 3); // pw 11, ps 1
  b.put(15, 4), b.put(0, 3); // sw 15: 16-bit sizes, ss 1
  b.put(0xFF0, 12);          // centre x
  b.put(5, 12);              // centre y
  b.put(60000, 16);          // width
  b.put(60000, 16);          // height
  const auto bytes = b.done();
  for (bool signedCentre : {true, false}) {
    TestNodePool pool;
    VCDTrajectory t(&pool);
    ASSERT_TRUE(readRecord(Kind::type6, bytes, t, signedCentre));
    const auto pts = pointsB(t);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].centreX, signedCentre ? -16 : 4080);
    EXPECT_EQ(pts[0].centreY, 5);
    // (x1 - x0) x (y1 - y0) with 16-bit corners: (60000 - 65536)^2, taken
    // in 64 bits and kept modulo 2^32.
    const int64_t side = int64_t{static_cast<int16_t>(60000)};
    EXPECT_EQ(pts[0].value, static_cast<uint32_t>(static_cast<uint64_t>(side * side)));
  }
}

TEST(TrajectoryCodingTest, Type66CentreFromCornerAndOffset) {
  // F = corner, size, offset (no centre): x0 10, width 10, offset -3 gives
  // centre (10 + 20 - 3) / 2 = 13, from the point's own corner.
  Bits b;
  headerStart(b, 0x1A);
  b.put(0, 3), b.put(0, 3);  // tw 1, ew 0
  b.put(7, 4), b.put(0, 3);  // pw 7: 8 bits, ps 1
  b.put(7, 4), b.put(0, 3);  // sw 7: 8 bits, ss 1
  b.put(3, 4), b.put(1, 3);  // ow 3: 4 bits, os 1
  b.put(0, 5);               // nw 0: 1 bit
  b.put(10, 8), b.put(0, 8); // x0, y0
  b.put(10, 8), b.put(4, 8); // width, height
  b.put(0xD, 4), b.put(0, 4);// offset x -3, offset y 0
  b.put(0, 1);               // value
  const auto bytes = b.done();
  TestNodePool pool;
  VCDTrajectory t(&pool);
  ASSERT_TRUE(readRecord(Kind::type66, bytes, t));
  const auto pts = pointsB(t);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0].centreX, 13);
  EXPECT_EQ(pts[0].centreY, 2);
  EXPECT_EQ(pts[0].x1, 20);
  EXPECT_EQ(pts[0].y1, 4);
}

// A difference of +1 in a 1-bit chunk needs a second pass for its sign bit;
// a writer that stopped at the first chunk would send -1.
TEST(TrajectoryCodingTest, PositiveDifferenceKeepsItsSignBit) {
  TestNodePool pool;
  VCDTrajectory t(&pool), back(&pool);
  TrajectoryPointA p{};
  for (int i = 0; i < 8; ++i) {
    p.centreX = static_cast<int16_t>(i % 2);  // +1, -1, +1, ...
    p.time = static_cast<uint32_t>(i);
    ASSERT_TRUE(t.push(p));
  }
  const auto bytes = writeRecord(Kind::type65, t);
  ASSERT_TRUE(readRecord(Kind::type65, bytes, back));
  expectSameA(pointsA(back), pointsA(t));
}

// Type 6 rebuilds a negative odd-width corner one lower, so x0 = -1 with an
// odd width cannot come from the centre; the writer then sends the corner.
TEST(TrajectoryCodingTest, Type6CornerMinusOneWithOddWidth) {
  TestNodePool pool;
  VCDTrajectory t(&pool), back(&pool);
  TrajectoryPointB p{};
  p.centreX = 1, p.x0 = -1, p.x1 = 2;  // width 3
  p.centreY = 0, p.y0 = -1, p.y1 = 0;  // height 1
  p.value = 3;
  ASSERT_TRUE(t.push(p));
  p.time = 1;
  ASSERT_TRUE(t.push(p));
  const auto bytes = writeRecord(Kind::type6, t);
  for (bool signedCentre : {true, false}) {
    ASSERT_TRUE(readRecord(Kind::type6, bytes, back, signedCentre));
    expectSameB(pointsB(back), pointsB(t));
  }
}

}  // namespace
