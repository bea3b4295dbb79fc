// Trajectory lists: the node list over a pool, appending and extending,
// rescaling, the time step, the fine-pair forms, and simplification with its
// inverse, the expansion, including pool exhaustion and their messages.
#include "vcdcodec/vcd_trajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "test_node_pool.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

using Kind = VCDTrajectoryKind;
using vcd_trajectory::List;

// Copies the points out by value, so a result stays usable after the list is changed or cleared.
// The caller has to know that the nodes hold the `a` form; nothing here checks it.
std::vector<TrajectoryPointA> pointsA(const VCDTrajectory& t) {
  std::vector<TrajectoryPointA> out;
  for (VCDPointNode* n = t.points.head; n != nullptr; n = n->next) out.push_back(n->a);
  return out;
}
std::vector<TrajectoryPointB> pointsB(const VCDTrajectory& t) {
  std::vector<TrajectoryPointB> out;
  for (VCDPointNode* n = t.points.head; n != nullptr; n = n->next) out.push_back(n->b);
  return out;
}
// The kind picks which member of the node is read: `a` for type 65, `b` for types 66 and 6.
// Passing a kind that differs from the one pushed reads the wrong member.
std::vector<uint32_t> times(const VCDTrajectory& t, Kind kind) {
  std::vector<uint32_t> out;
  for (VCDPointNode* n = t.points.head; n != nullptr; n = n->next) out.push_back(kind == Kind::type65 ? n->a.time : n->b.time);
  return out;
}

// The box is 8 wide and 12 high around the centre, and the values and status are the same for each
// point. Two points made here therefore differ only by centre, time and category, unless a test
// edits them. Near the 16-bit limits the corners wrap: cx = -32768 gives x0 = 32764.
TrajectoryPointA pointA(int16_t cx, int16_t cy, uint32_t time, uint8_t category = 0) {
  TrajectoryPointA p{};
  p.centreX = cx;
  p.centreY = cy;
  p.x0 = static_cast<int16_t>(cx - 4);
  p.y0 = static_cast<int16_t>(cy - 6);
  p.x1 = static_cast<int16_t>(cx + 4);
  p.y1 = static_cast<int16_t>(cy + 6);
  p.time = time;
  p.category = category;
  p.valueA = 7;
  p.valueB = 9;
  p.status = 5;
  return p;
}

// Same 8 by 12 box as pointA. The second point and the value depend on the kind, and fine is set
// with the pair 3, -2. Code that treats the pair as increments sees a total growing by 3 and
// falling by 2 with each such point.
TrajectoryPointB pointB(int16_t cx, int16_t cy, uint32_t time, Kind kind, uint8_t category = 0) {
  TrajectoryPointB p{};
  p.centreX = cx;
  p.centreY = cy;
  p.x0 = static_cast<int16_t>(cx - 4);
  p.y0 = static_cast<int16_t>(cy - 6);
  p.x1 = static_cast<int16_t>(cx + 4);
  p.y1 = static_cast<int16_t>(cy + 6);
  if (kind == Kind::type66) {
    p.secondX = static_cast<int16_t>(cx + 1);
    p.secondY = static_cast<int16_t>(cy - 1);
    p.value = 1234;
  } else {
    // What the type-6 reader derives from the box.
    p.secondX = cx;
    p.secondY = p.y0;
    // Width times height of the box above: (cx + 4) - (cx - 4) = 8 and (cy + 6) - (cy - 6) = 12,
    // so 96.
    p.value = 8 * 12;
  }
  p.fineP = 3;
  p.fineQ = -2;
  p.fine = true;
  p.time = time;
  p.category = category;
  return p;
}

// A straight run: centre (x0 + i * dx, y), every `step` ticks; category
// changes to 1 from point `categoryFrom` on.
void fillRun(VCDTrajectory& t, Kind kind, int n, int16_t x0, int16_t dx, int16_t y, uint32_t step, int categoryFrom = 1 << 30) {
  // A failed ASSERT inside this helper returns from the helper only. The calling test goes on with
  // a shorter run, so the first reported failure is the one to look at.
  for (int i = 0; i < n; ++i) {
    const auto cx = static_cast<int16_t>(x0 + i * dx);
    const uint8_t cat = i >= categoryFrom ? 1 : 0;
    const uint32_t time = static_cast<uint32_t>(i) * step;
    if (kind == Kind::type65) {
      ASSERT_TRUE(t.push(pointA(cx, y, time, cat)));
    } else {
      TrajectoryPointB b = pointB(cx, y, time, kind, cat);
      // simplify and expand take the pair as increments, so the later points must carry 0 for the
      // totals to stay at 3 and -2. Only point 0 brings the pair itself.
      b.fineP = 0;  // increments of a constant pair
      b.fineQ = 0;
      if (i == 0) {
        b.fineP = 3;
        b.fineQ = -2;
      }
      ASSERT_TRUE(t.push(b));
    }
  }
}

// Compares field by field and reports the first differing point through ADD_FAILURE. Lists of
// different length return false without a message of their own. The skipped count is compared too,
// so an expanded list matches an original only if its counts are back at 0.
bool samePoints(const VCDTrajectory& a, const VCDTrajectory& b, Kind kind) {
  if (kind == Kind::type65) {
    const auto pa = pointsA(a), pb = pointsA(b);
    if (pa.size() != pb.size()) return false;
    for (size_t i = 0; i < pa.size(); ++i) {
      const auto &x = pa[i], &y = pb[i];
      if (x.centreX != y.centreX || x.centreY != y.centreY || x.x0 != y.x0 || x.y0 != y.y0 || x.x1 != y.x1 ||
          x.y1 != y.y1 || x.time != y.time || x.skipped != y.skipped || x.category != y.category ||
          x.valueA != y.valueA || x.valueB != y.valueB || x.status != y.status) {
        ADD_FAILURE() << "point " << i;
        return false;
      }
    }
    return true;
  }
  const auto pa = pointsB(a), pb = pointsB(b);
  if (pa.size() != pb.size()) return false;
  for (size_t i = 0; i < pa.size(); ++i) {
    const auto &x = pa[i], &y = pb[i];
    if (x.centreX != y.centreX || x.centreY != y.centreY || x.secondX != y.secondX || x.secondY != y.secondY ||
        x.x0 != y.x0 || x.y0 != y.y0 || x.x1 != y.x1 || x.y1 != y.y1 || x.fineP != y.fineP || x.fineQ != y.fineQ ||
        x.time != y.time || x.skipped != y.skipped || x.category != y.category || x.fine != y.fine ||
        x.value != y.value) {
      ADD_FAILURE() << "point " << i << ": centre " << x.centreX << "," << x.centreY << " vs " << y.centreX << ","
                    << y.centreY << " fine " << x.fineP << " vs " << y.fineP << " value " << x.value << " vs " << y.value;
      return false;
    }
  }
  return true;
}

TEST(TrajectoryList, PushPopClearReturnEveryNode) {
  TestNodePool pool;
  {
    VCDTrajectory t(&pool);
    for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(t.push(pointA(1, 2, i)));
    EXPECT_EQ(t.points.count, 5u);
    EXPECT_EQ(pool.live(), 5);
    // Removes the point with time 0, so the head becomes the one with time 1 and the count goes
    // from 5 to 4.
    t.points.pop_front();
    EXPECT_EQ(t.points.head->a.time, 1u);
    EXPECT_EQ(t.points.count, 4u);
    t.points.clear();
    EXPECT_EQ(t.points.count, 0u);
    EXPECT_EQ(t.points.head, nullptr);
    EXPECT_EQ(t.points.tail, nullptr);
  }
  // Checked after the inner scope, so it also covers the destructor running on a list that was
  // already cleared: no node may be given back twice or kept.
  EXPECT_EQ(pool.live(), 0);
}

TEST(TrajectoryList, PushFailsWhenThePoolIsEmpty) {
  // The pool hands out two nodes. The third push has to return false and leave the count at 2,
  // with the first two points still linked.
  TestNodePool pool(2);
  VCDTrajectory t(&pool);
  EXPECT_TRUE(t.push(pointA(0, 0, 0)));
  EXPECT_TRUE(t.push(pointA(0, 0, 1)));
  EXPECT_FALSE(t.push(pointA(0, 0, 2)));
  EXPECT_EQ(t.points.count, 2u);
  // A trajectory without a pool can be built, but a push on it fails instead of reaching through
  // the null pointer.
  VCDTrajectory noPool(nullptr);
  EXPECT_FALSE(noPool.push(pointB(0, 0, 0, Kind::type66)));
  t.points.clear();
}

TEST(TrajectoryList, PopFrontInconsistenciesAreLogged) {
  // Has to exist before the first pop, because the test compares the whole text logged during its
  // lifetime.
  LibraryLogOn log;
  TestNodePool pool;
  List list(&pool);
  list.pop_front();  // empty
  // Breaks the list's invariant by hand: the count says 3 while the head is null. The pop reports
  // it and resets the count to 0, not to 2.
  list.count = 3;    // a count without nodes
  list.pop_front();
  EXPECT_EQ(list.count, 0u);
  list.count = 2;
  list.clear();  // ends at the missing head
  EXPECT_EQ(list.count, 0u);
  // The order is one empty message, one broken message from the pop and one from clear. Although
  // the count was 2, clear logs once, since the first broken pop already sets the count to 0 and
  // ends the work.
  EXPECT_EQ(log.logText(), std::string(vcdcodec_texts::kListPopFrontEmpty) + vcdcodec_texts::kListPopFrontBroken +
                               vcdcodec_texts::kListPopFrontBroken);
  EXPECT_STREQ(vcdcodec_texts::kListPopFrontEmpty, "ERROR List::pop_front call of empty list!\n");
  EXPECT_STREQ(vcdcodec_texts::kListPopFrontBroken, "ERROR List::pop_front\n");
}

// A trajectory dropped without clear gives its nodes back; a count without
// nodes goes quietly.
TEST(TrajectoryList, DestructionGivesTheNodesBack) {
  LibraryLogOn log;
  TestNodePool pool;
  {
    VCDTrajectory t(&pool);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(t.push(pointA(1, 2, i)));
    EXPECT_EQ(pool.live(), 3);
  }
  EXPECT_EQ(pool.live(), 0);
  {
    // The same broken state that clear reports above. The destructor must cope with it without
    // logging, which is why the log is expected to be empty.
    List list(&pool);
    list.count = 2;
  }
  EXPECT_EQ(log.logText(), "");
}

TEST(VCDTrajectory, InitialHeader) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  // Only id, precision and extendable are disturbed before the reset. The remaining checks hold
  // the values that a new trajectory and a reset one must share.
  t.id = 5;
  t.precision = 2;
  t.extendable = true;
  t.resetHeader();
  EXPECT_EQ(t.decoded, 0);
  EXPECT_EQ(t.id, 0xFFFFFFFFu);
  EXPECT_EQ(t.coordinateScale, 1);
  EXPECT_EQ(t.timeScale, 1u);
  EXPECT_EQ(t.tolerance65, 1);
  EXPECT_EQ(t.precision, 4);
  EXPECT_EQ(t.tolerance66, 1);
  EXPECT_EQ(t.timeBase, 0u);
  EXPECT_FALSE(t.flagBit7);
  EXPECT_FALSE(t.extendable);
}

TEST(VCDTrajectory, AppendNeedsTheSameIdScalesAndBase) {
  struct Case {
    const char* name;
    void (*edit)(VCDTrajectory&);
  };
  // Each edit changes one field of b, while a keeps id 7, both scales at 1 and the time base at 0.
  // One mismatch alone must be enough to refuse the append.
  const Case mismatches[] = {
      {"id", [](VCDTrajectory& t) { t.id = 8; }},
      {"coordinate scale", [](VCDTrajectory& t) { t.coordinateScale = 2; }},
      {"time scale", [](VCDTrajectory& t) { t.timeScale = 3; }},
      {"time base", [](VCDTrajectory& t) { t.timeBase = 4; }},
  };
  TestNodePool pool;
  for (const Case& c : mismatches) {
    VCDTrajectory a(&pool), b(&pool);
    a.id = b.id = 7;
    ASSERT_TRUE(a.push(pointA(1, 1, 0)));
    ASSERT_TRUE(b.push(pointA(2, 2, 40)));
    // A larger tolerance would be taken over by a successful append. That a still has 1 afterwards
    // shows that the refusal comes before any change to the header.
    b.tolerance65 = 9;
    c.edit(b);
    EXPECT_FALSE(a.append(b, Kind::type65)) << c.name;
    EXPECT_EQ(a.points.count, 1u) << c.name;
    EXPECT_EQ(b.points.count, 1u) << c.name;
    EXPECT_EQ(a.tolerance65, 1) << c.name;
    a.points.clear();
    b.points.clear();
  }
  EXPECT_EQ(pool.live(), 0);
}

TEST(VCDTrajectory, AppendCopiesInOrderAndTakesTheLargerTolerance) {
  TestNodePool pool;
  VCDTrajectory a(&pool), b(&pool);
  ASSERT_TRUE(a.push(pointB(1, 1, 0, Kind::type66)));
  for (uint32_t i = 1; i <= 3; ++i) ASSERT_TRUE(b.push(pointB(2, 2, 40 * i, Kind::type66)));
  b.tolerance66 = 6;
  ASSERT_TRUE(a.append(b, Kind::type66));
  EXPECT_EQ(times(a, Kind::type66), (std::vector<uint32_t>{0, 40, 80, 120}));
  EXPECT_EQ(a.tolerance66, 6);
  EXPECT_EQ(b.points.count, 3u);
  // Onto itself: its own points once more, not forever.
  ASSERT_TRUE(a.append(a, Kind::type66));
  // The four points become eight. The walk must stop at what was the last point before the call,
  // because the list it reads from grows with each push.
  EXPECT_EQ(a.points.count, 8u);
  a.points.clear();
  b.points.clear();
  EXPECT_EQ(pool.live(), 0);
}

TEST(VCDTrajectory, AppendStopsAtTheFirstFailedPush) {
  TestNodePool pool;
  VCDTrajectory a(&pool), b(&pool);
  for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(b.push(pointA(2, 2, i)));
  // Allows two more allocations, then makes them fail. The append returns false but keeps what it
  // already copied, points 0 and 1, so a caller cannot take false to mean that the list is
  // unchanged.
  pool.failAfter(2);
  EXPECT_FALSE(a.append(b, Kind::type65));
  EXPECT_EQ(times(a, Kind::type65), (std::vector<uint32_t>{0, 1}));
  pool.failAfter(-1);
  a.points.clear();
  b.points.clear();
}

TEST(VCDTrajectory, ExtendTo) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  // The extendable flag is off in a new trajectory, and without it the call must refuse and add
  // nothing, even to an empty list.
  EXPECT_FALSE(t.extendTo(100, Kind::type65));  // not extendable
  EXPECT_EQ(t.points.count, 0u);
  t.extendable = true;
  ASSERT_TRUE(t.extendTo(100, Kind::type65));  // a zero point
  EXPECT_EQ(t.points.head->a.time, 100u);
  EXPECT_EQ(t.points.head->a.centreX, 0);
  ASSERT_TRUE(t.push(pointA(30, 40, 140)));
  // With points present, the new point is a copy of the last one with only its time replaced:
  // centre x 30 and status 5 carry over, time 140 becomes 500.
  ASSERT_TRUE(t.extendTo(500, Kind::type65));
  const auto pts = pointsA(t);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[2].centreX, 30);
  EXPECT_EQ(pts[2].status, 5u);
  EXPECT_EQ(pts[2].time, 500u);
  // The flag is still on here, so the false below comes from the failed allocation alone.
  pool.failAfter(0);
  EXPECT_FALSE(t.extendTo(600, Kind::type65));
  pool.failAfter(-1);
  t.points.clear();
}

TEST(VCDTrajectory, CoordinateScale) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  TrajectoryPointB b{};
  b.centreX = 7;
  b.centreY = -7;
  b.x0 = -1;
  b.y0 = 1;
  b.x1 = 32767;
  b.y1 = -32768;
  b.secondX = 9;
  ASSERT_TRUE(t.push(b));
  t.tolerance66 = 3;
  ASSERT_TRUE(t.setCoordinateScale(2, Kind::type66));
  const TrajectoryPointB& r = t.points.head->b;
  EXPECT_EQ(r.centreX, 4);    // (7 + 1) / 2
  EXPECT_EQ(r.centreY, -3);   // (-7 + 1) / 2, towards zero
  EXPECT_EQ(r.x0, 0);         // (-1 + 1) / 2
  EXPECT_EQ(r.y0, 1);         // (1 + 1) / 2
  // (32767 + 1) / 2: the sum 32768 is already past 16 bits, so the rounding must be done in a
  // wider type. Likewise y1 is (-32768 + 1) / 2 = -16383, cut towards zero.
  EXPECT_EQ(r.x1, 16384);
  EXPECT_EQ(r.y1, -16383);
  EXPECT_EQ(r.secondX, 9);    // the second point keeps its units
  EXPECT_EQ(t.tolerance66, 2);  // (3 + 1) / 2
  EXPECT_EQ(t.coordinateScale, 2);
  // Back to 1: c * 2 / 1.
  ASSERT_TRUE(t.setCoordinateScale(1, Kind::type66));
  // Scaling back does not restore the input: 7 became 4, and 4 * 2 / 1 is 8. The tolerance also
  // ends at 4 instead of its first 3.
  EXPECT_EQ(t.points.head->b.centreX, 8);
  EXPECT_EQ(t.tolerance66, 4);
  // 0 would divide by zero: refused, nothing changes.
  EXPECT_FALSE(t.setCoordinateScale(0, Kind::type66));
  EXPECT_EQ(t.coordinateScale, 1);
  EXPECT_EQ(t.points.head->b.centreX, 8);
  t.points.clear();
}

TEST(VCDTrajectory, TimeScaleRoundsAndRefusesZero) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  for (uint32_t time : {0u, 3u, 5u}) ASSERT_TRUE(t.push(pointA(0, 0, time)));
  // Half the new scale is added before dividing: (3 + 1) / 2 = 2 and (5 + 1) / 2 = 3.
  ASSERT_TRUE(t.setTimeScale(2, Kind::type65));
  EXPECT_EQ(times(t, Kind::type65), (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(t.timeScale, 2u);
  EXPECT_FALSE(t.setTimeScale(0, Kind::type65));
  EXPECT_EQ(t.timeScale, 2u);
  EXPECT_EQ(times(t, Kind::type65), (std::vector<uint32_t>{0, 2, 3}));
  // A product past 32 bits saturates instead of converting out of range.
  t.points.clear();
  // The old scale multiplies before the new one divides, so this gives about 4.29e18. That fits 64
  // bits but not the 32-bit time, and the result has to stop at the largest value.
  ASSERT_TRUE(t.push(pointA(0, 0, 0xFFFFFFFFu)));
  t.timeScale = 1000000000u;
  ASSERT_TRUE(t.setTimeScale(1, Kind::type65));
  EXPECT_EQ(t.points.head->a.time, 0xFFFFFFFFu);
  t.points.clear();
}

TEST(VCDTrajectory, RelativeAndAbsoluteTimes) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  for (uint32_t time : {100u, 140u, 180u}) ASSERT_TRUE(t.push(pointB(0, 0, time, Kind::type6)));
  t.timeScale = 2;
  t.timeBase = 1000;
  // The first time, 100, is taken off each point and moves into the base, multiplied by the time
  // scale: 1000 + 100 * 2 = 1200.
  t.makeTimesRelative(Kind::type6);
  EXPECT_EQ(times(t, Kind::type6), (std::vector<uint32_t>{0, 40, 80}));
  EXPECT_EQ(t.timeBase, 1200u);
  // Each time becomes base plus time times scale, for example 1200 + 40 * 2 = 1280. Base and scale
  // must then go to 0 and 1, or the same offset would count twice.
  t.makeTimesAbsolute(Kind::type6);
  EXPECT_EQ(times(t, Kind::type6), (std::vector<uint32_t>{1200, 1280, 1360}));
  EXPECT_EQ(t.timeBase, 0u);
  EXPECT_EQ(t.timeScale, 1u);
  t.points.clear();
  t.makeTimesRelative(Kind::type6);  // empty: nothing
  EXPECT_EQ(t.timeBase, 0u);
}

// With tolerance 0 the expected step is the greatest common divisor of the times after the first
// point: 40 and 100 give 20, while 7, 40 and 80 give 40 because the 7 is left out. With tolerance
// 1, the times 41, 79 and 121 each lie within 1 of a multiple of 40. Where nothing limits the
// step, the kinds differ: type 65 gives 1000000000 and the others' form gives 1.
TEST(VCDTrajectory, FindTimeStep) {
  struct Case {
    const char* name;
    std::vector<uint32_t> times;
    uint32_t tolerance;
    uint32_t step65;
    uint32_t step66;
  };
  const Case cases[] = {
      {"regular", {0, 40, 80, 120}, 0, 40, 40},
      {"uneven", {0, 40, 100}, 0, 20, 20},
      {"within tolerance", {0, 41, 79, 121}, 1, 40, 40},
      {"one point", {500}, 0, 1, 1},
      {"nothing constrains", {0, 1, 2}, 5, 1000000000u, 1},
      {"coprime", {0, 1000000, 999999}, 0, 1, 1},
      {"slow descent", {0, 2000000, 1999998}, 0, 2, 2},
      {"slowest descent", {0, 4000000000u, 3999999999u}, 0, 1, 1},
      {"first point not counted", {7, 40, 80}, 0, 40, 40},
      {"large times", {0, 0xFFFFFFF0u, 0xFFFFFFFFu}, 0xFFFFFFFFu, 1000000000u, 1},
  };
  TestNodePool pool;
  for (const Case& c : cases) {
    VCDTrajectory a(&pool), b(&pool);
    for (uint32_t time : c.times) {
      ASSERT_TRUE(a.push(pointA(0, 0, time)));
      ASSERT_TRUE(b.push(pointB(0, 0, time, Kind::type66)));
    }
    EXPECT_EQ(a.findTimeStep(c.tolerance, Kind::type65), c.step65) << c.name;
    EXPECT_EQ(b.findTimeStep(c.tolerance, Kind::type66), c.step66) << c.name;
    a.points.clear();
    b.points.clear();
  }
}

TEST(VCDTrajectory, PrecisionKeepsRunningSums) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  for (int i = 0; i < 4; ++i) {
    TrajectoryPointB b{};
    b.fineP = 3;
    b.fineQ = -3;
    ASSERT_TRUE(t.push(b));
  }
  // Going from 4 to 2 divides by 4, and it must divide the running total, not each increment. The
  // totals 3, 6, 9, 12 become 1, 1, 2, 3, whose increments are 1, 0, 1, 1. Rounding each 3 alone
  // would give four times 1 and let the total drift to 4. A half goes down: 6 / 4 becomes 1 and -6
  // / 4 becomes -2.
  t.setPrecision(2);  // from 4
  std::vector<int> p, q;
  for (const auto& b : pointsB(t)) {
    p.push_back(b.fineP);
    q.push_back(b.fineQ);
  }
  EXPECT_EQ(p, (std::vector<int>{1, 0, 1, 1}));  // sum 3 = 12 / 4
  EXPECT_EQ(q, (std::vector<int>{-1, -1, 0, -1}));  // sum -3 = -12 / 4
  EXPECT_EQ(t.precision, 2);
  // Three steps up multiply by 8, so the first increment 1 becomes 8 and -1 becomes -8.
  t.setPrecision(5);
  EXPECT_EQ(t.points.head->b.fineP, 8);
  EXPECT_EQ(t.points.head->b.fineQ, -8);
  // Shifts past the field's width stay defined.
  t.setPrecision(255);
  EXPECT_EQ(t.points.head->b.fineP, 0);
  t.setPrecision(0);
  EXPECT_EQ(t.precision, 0);
  t.points.clear();
}

TEST(VCDTrajectory, FinePairForms) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  // The last pair jumps across the 16-bit range: -32768 - 4 = -32772 does not fit 16 bits.
  const int16_t totals[][2] = {{5, -1}, {7, -1}, {4, 2}, {4, 2}, {-32768, 32767}};
  for (const auto& v : totals) {
    TrajectoryPointB b{};
    b.fineP = v[0];
    b.fineQ = v[1];
    ASSERT_TRUE(t.push(b));
  }
  t.finePairToIncrements();
  std::vector<int> inc;
  for (const auto& b : pointsB(t)) inc.push_back(b.fineP);
  // Leaves out the fifth increment, which is out of 16-bit range. That point is judged only by the
  // loop below, where the totals have to come back exactly.
  EXPECT_EQ((std::vector<int>(inc.begin(), inc.begin() + 4)), (std::vector<int>{5, 2, -3, 0}));
  t.finePairToTotals();
  size_t i = 0;
  for (const auto& b : pointsB(t)) {
    EXPECT_EQ(b.fineP, totals[i][0]) << i;
    EXPECT_EQ(b.fineQ, totals[i][1]) << i;
    ++i;
  }
  t.points.clear();

  // fillFinePairs: a point without the flag takes the last flagged pair.
  const struct {
    bool fine;
    int16_t p;
  } in[] = {{false, 9}, {true, 4}, {false, 9}, {false, 9}, {true, 6}, {false, 9}};
  for (const auto& v : in) {
    TrajectoryPointB b{};
    b.fine = v.fine;
    b.fineP = v.p;
    b.fineQ = v.p;
    ASSERT_TRUE(t.push(b));
  }
  t.fillFinePairs();
  std::vector<int> filled;
  for (const auto& b : pointsB(t)) filled.push_back(b.fineP);
  // The first point has no flagged pair before it, so it gets 0 and its own 9 is dropped. The
  // later 9s are replaced by 4 and then by 6.
  EXPECT_EQ(filled, (std::vector<int>{0, 4, 4, 4, 6, 6}));
  t.points.clear();
}

constexpr Kind kKinds[] = {Kind::type65, Kind::type66, Kind::type6};

const char* kindName(Kind k) { return k == Kind::type65 ? "65" : k == Kind::type66 ? "66" : "6"; }

TEST(VCDTrajectorySimplify, RunsKeepTheirEndsAndExpandBack) {
  struct Case {
    const char* name;
    int n;
    int16_t x0, dx, y;
    int categoryFrom;
    float tolerance;
    std::vector<uint32_t> keptTimes;
    std::vector<int> keptSkipped;
    std::vector<int> keptX;
  };
  // The skipped count of a kept point covers the points dropped just before it. In the category
  // case points 0 to 4 have category 0, so the segment ends at point 4 (time 160, x 40) with 3
  // skipped. Point 9 (time 360, x 90) then stands for points 5 to 8 as well. Expansion gives
  // inserted points the category of the segment's end, so closing one point later would bring back
  // points 1 to 4 with the wrong category.
  const Case cases[] = {
      {"straight", 10, 100, 10, 50, 1 << 30, 1.0f, {0, 360}, {0, 8}, {100, 190}},
      // The expansion rounds with floor division, so values below 0 come back
      // as they went in.
      {"negative", 7, -200, 15, -37, 1 << 30, 0.5f, {0, 240}, {0, 5}, {-200, -110}},
      // A category change in the middle closes the segment at the point before.
      {"category change", 10, 0, 10, 0, 5, 1.0f, {0, 160, 360}, {0, 3, 4}, {0, 40, 90}},
  };
  for (const Case& c : cases) {
    for (Kind kind : kKinds) {
      SCOPED_TRACE(testing::Message() << c.name << " " << kindName(kind));
      TestNodePool pool;
      VCDTrajectory t(&pool), original(&pool);
      fillRun(t, kind, c.n, c.x0, c.dx, c.y, 40, c.categoryFrom);
      fillRun(original, kind, c.n, c.x0, c.dx, c.y, 40, c.categoryFrom);
      t.simplify(c.tolerance, kind);
      EXPECT_EQ(times(t, kind), c.keptTimes);
      std::vector<int> skipped, xs;
      for (VCDPointNode* n = t.points.head; n != nullptr; n = n->next) {
        skipped.push_back(kind == Kind::type65 ? n->a.skipped : n->b.skipped);
        xs.push_back(kind == Kind::type65 ? n->a.centreX : n->b.centreX);
      }
      EXPECT_EQ(skipped, c.keptSkipped);
      EXPECT_EQ(xs, c.keptX);
      // The tolerance is a whole number in the header and is rounded up, so 0.5 is stored as 1.
      EXPECT_EQ(kind == Kind::type65 ? t.tolerance65 : t.tolerance66, static_cast<uint16_t>(std::ceil(c.tolerance)));
      ASSERT_TRUE(t.expand(kind));
      EXPECT_TRUE(samePoints(t, original, kind));
      t.points.clear();
      original.points.clear();
      EXPECT_EQ(pool.live(), 0);
    }
  }
}

TEST(VCDTrajectorySimplify, FinePairsAreFittedAsRunningSums) {
  // Increments of 2 per point are a straight line of totals: two points stay,
  // and the expansion gives every increment back.
  TestNodePool pool;
  VCDTrajectory t(&pool), original(&pool);
  for (VCDTrajectory* tr : {&t, &original}) {
    for (int i = 0; i < 8; ++i) {
      TrajectoryPointB b = pointB(5, 5, static_cast<uint32_t>(i) * 40, Kind::type6);
      b.fineP = static_cast<int16_t>(i == 0 ? 3 : 2);
      b.fineQ = static_cast<int16_t>(i == 0 ? -1 : -3);
      ASSERT_TRUE(tr->push(b));
    }
  }
  t.simplify(0.5f, Kind::type6);
  ASSERT_EQ(t.points.count, 2u);
  EXPECT_EQ(t.points.head->b.fineP, 3);         // increments again
  EXPECT_EQ(t.points.tail->b.fineP, 2 * 7);     // 3 + 7 * 2 - 3
  // The totals of the second value run from -1 to -1 - 7 * 3 = -22. The difference between the two
  // kept points is -21.
  EXPECT_EQ(t.points.tail->b.fineQ, -3 * 7);
  ASSERT_TRUE(t.expand(Kind::type6));
  EXPECT_TRUE(samePoints(t, original, Kind::type6));
  t.points.clear();
  original.points.clear();
}

TEST(VCDTrajectorySimplify, BreaksTheRunWhereItLeavesTheTolerance) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  // x: 0, 10, 20, 30, then 60, 90 (a bend at t = 120); a gap in the steps at the end.
  const struct {
    int16_t x;
    uint32_t time;
  } in[] = {{0, 0}, {10, 40}, {20, 80}, {30, 120}, {60, 160}, {90, 200}, {95, 300}};
  for (const auto& v : in) ASSERT_TRUE(t.push(pointA(v.x, 0, v.time)));
  t.simplify(1.0f, Kind::type65);
  // A line from time 0 to time 160 would pass x 45 at time 120, where the point has 30, so the
  // first segment ends at 120. From there to time 300 the line would pass about 59 at time 200
  // instead of 90, so 200 is kept too.
  EXPECT_EQ(times(t, Kind::type65), (std::vector<uint32_t>{0, 120, 200, 300}));
  std::vector<int> skipped, xs;
  for (const auto& p : pointsA(t)) {
    skipped.push_back(p.skipped);
    xs.push_back(p.centreX);
  }
  EXPECT_EQ(skipped, (std::vector<int>{0, 2, 1, 0}));
  EXPECT_EQ(xs, (std::vector<int>{0, 30, 90, 95}));
  t.points.clear();
}

TEST(VCDTrajectorySimplify, StatusOrFineFlagChangeClosesTheSegment) {
  TestNodePool pool;
  VCDTrajectory a(&pool), b(&pool);
  fillRun(a, Kind::type65, 6, 0, 10, 0, 40);
  fillRun(b, Kind::type66, 6, 0, 10, 0, 40);
  // The change counts in both directions. The segment before it closes at point 2 (time 80), and
  // since point 4 has the old status again, point 3 (time 120) is closed off as well. The last
  // segment runs to time 200 and skips only point 4.
  a.points.head->next->next->next->a.status = 99;  // the fourth point
  b.points.head->next->next->next->b.fine = false;
  a.simplify(1.0f, Kind::type65);
  b.simplify(1.0f, Kind::type66);
  EXPECT_EQ(times(a, Kind::type65), (std::vector<uint32_t>{0, 80, 120, 200}));
  EXPECT_EQ(times(b, Kind::type66), (std::vector<uint32_t>{0, 80, 120, 200}));
  a.points.clear();
  b.points.clear();
}

TEST(VCDTrajectorySimplify, SegmentsCountAtMost255Skipped) {
  // The skipped count is a byte: a longer run is cut into segments instead of
  // wrapping the count and losing points on expansion.
  TestNodePool pool(2000);
  VCDTrajectory t(&pool), original(&pool);
  fillRun(t, Kind::type65, 600, -3000, 10, 5, 4);
  fillRun(original, Kind::type65, 600, -3000, 10, 5, 4);
  t.simplify(1.0f, Kind::type65);
  uint32_t total = 0;
  for (const auto& p : pointsA(t)) total += 1u + p.skipped;
  // Each kept point stands for itself and its skipped ones, so this sum must equal the original
  // length. A wrapped count would make it smaller.
  EXPECT_EQ(total, 600u);
  // The first point stands alone and the other 599 fall into segments of at most 256 points, 255
  // skipped plus the end. That needs three segments, so four kept points.
  EXPECT_LE(t.points.count, 4u);
  ASSERT_TRUE(t.expand(Kind::type65));
  EXPECT_TRUE(samePoints(t, original, Kind::type65));
  t.points.clear();
  original.points.clear();
}

TEST(VCDTrajectorySimplify, TwoPointsOrFewerAreLeftAlone) {
  TestNodePool pool;
  VCDTrajectory t(&pool);
  fillRun(t, Kind::type65, 2, 0, 10, 0, 40);
  t.tolerance65 = 9;
  t.simplify(3.0f, Kind::type65);
  EXPECT_EQ(t.points.count, 2u);
  // The early return comes before the tolerance is stored: 9 stays, although the call was made
  // with 3.
  EXPECT_EQ(t.tolerance65, 9);
  t.points.clear();
}

TEST(VCDTrajectorySimplify, OddTolerancesAndTimesStayDefined) {
  // NaN, infinite and negative tolerances, duplicate and falling times: the
  // result is whatever it is, but bounded, without leaks or undefined
  // conversions (the sanitizer build checks).
  const float tolerances[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -4.0f,
                              1e30f, 0.0f, 2.5f};
  // Expected header values, matched to the tolerances by index. NaN and negative values store 0,
  // values past 16 bits store 65535, and 2.5 is rounded up to 3.
  const uint16_t fields[] = {0, 65535, 0, 65535, 0, 3};
  for (size_t i = 0; i < std::size(tolerances); ++i) {
    for (Kind kind : kKinds) {
      TestNodePool pool;
      VCDTrajectory t(&pool);
      const uint32_t timesIn[] = {0, 0, 40, 80, 80, 20, 0xFFFFFFFFu, 7};
      // Starts at the lowest coordinate, with y at the highest, so the box corners from pointA and
      // pointB wrap as well.
      int16_t x = -32768;
      for (uint32_t time : timesIn) {
        if (kind == Kind::type65) {
          ASSERT_TRUE(t.push(pointA(x, 32767, time)));
        } else {
          ASSERT_TRUE(t.push(pointB(x, 32767, time, kind)));
        }
        x = static_cast<int16_t>(x + 9000);
      }
      t.simplify(tolerances[i], kind);
      EXPECT_EQ(kind == Kind::type65 ? t.tolerance65 : t.tolerance66, fields[i]);
      EXPECT_LE(t.points.count, 8u);
      // The pool may hold just the nodes that the list still links. A higher number would mean
      // that nodes of the replaced list were not given back.
      EXPECT_EQ(pool.live(), static_cast<int64_t>(t.points.count));
      (void)t.expand(kind);
      EXPECT_EQ(pool.live(), static_cast<int64_t>(t.points.count));
      t.points.clear();
      EXPECT_EQ(pool.live(), 0);
    }
  }
}

TEST(VCDTrajectorySimplify, FailedPushesAreLoggedAndSkipped) {
  LibraryLogOn log;
  TestNodePool pool;
  VCDTrajectory t(&pool);
  fillRun(t, Kind::type65, 10, 0, 10, 0, 40, 5);  // kept points at 0, 160 and 360
  pool.failAfter(0);
  t.simplify(1.0f, Kind::type65);
  // A failed push does not stop simplify. It goes on to the next kept point and logs once for
  // each, which gives the three messages below. The old nodes are released too, so the points are
  // lost and the list ends up empty.
  EXPECT_EQ(t.points.count, 0u);
  EXPECT_EQ(pool.live(), 0);
  EXPECT_EQ(log.logText(), std::string(vcdcodec_texts::kSimplifyPushFirst) + vcdcodec_texts::kSimplifyPushSegment +
                               vcdcodec_texts::kSimplifyPushLast);
  EXPECT_STREQ(vcdcodec_texts::kSimplifyPushFirst, "ERROR VCDTrajectory: push failed (0)\n");
  EXPECT_STREQ(vcdcodec_texts::kSimplifyPushSegment, "ERROR VCDTrajectory push failed (1)\n");
  EXPECT_STREQ(vcdcodec_texts::kSimplifyPushLast, "ERROR VCDTrajectory push failed (2)\n");
  pool.failAfter(-1);
}

TEST(VCDTrajectoryExpand, PoolExhaustionStopsAndReleasesTheOldList) {
  struct Case {
    int64_t allocations;
    const char* message;
    uint32_t kept;
  };
  // Simplified run: two points, the last with 8 skipped. Expanding allocates
  // 10 nodes: the first point, 8 inserted ones, the last point.
  const Case cases[] = {
      {2, vcdcodec_texts::kExpandPushInserted, 2},  // first point, then one inserted point
      {9, vcdcodec_texts::kExpandPushKept, 9},      // every inserted point, not the last one
  };
  for (const Case& c : cases) {
    LibraryLogOn log;
    TestNodePool pool;
    VCDTrajectory t(&pool);
    fillRun(t, Kind::type66, 10, 0, 10, 0, 40);
    t.simplify(1.0f, Kind::type66);
    ASSERT_EQ(t.points.count, 2u);
    // Set only after simplify, so the limit counts just the allocations made by expand.
    pool.failAfter(c.allocations);
    EXPECT_FALSE(t.expand(Kind::type66));
    EXPECT_EQ(t.points.count, c.kept);
    // The two nodes of the simplified list must be gone even though expand failed. What remains is
    // the part of the new list that was built before the failure.
    EXPECT_EQ(pool.live(), static_cast<int64_t>(c.kept));
    // The text tells the two push sites apart: the inserted points and the kept point that ends a
    // segment.
    EXPECT_EQ(log.logText(), c.message);
    t.points.clear();
  }
  EXPECT_STREQ(vcdcodec_texts::kExpandPushInserted, "ERROR VCDTrajectory push failed (3)\n");
  EXPECT_STREQ(vcdcodec_texts::kExpandPushKept, "ERROR VcdTrajectory push failed (4)\n");
}

TEST(VCDTrajectoryExpand, InterpolatesTimesAndValues) {
  // Hand-made kept points: (0, t 0) and (10, t 100) with 3 skipped: E = 4.
  TestNodePool pool;
  VCDTrajectory t(&pool);
  TrajectoryPointA first = pointA(0, 0, 0);
  TrajectoryPointA last = pointA(10, 0, 100, 2);
  last.skipped = 3;
  last.status = 11;
  ASSERT_TRUE(t.push(first));
  ASSERT_TRUE(t.push(last));
  ASSERT_TRUE(t.expand(Kind::type65));
  const auto pts = pointsA(t);
  ASSERT_EQ(pts.size(), 5u);
  // x: (10 * D + 0.5 * 4) div 4 = 3, 5, 8; time: (2 + D * 100) div 4 = 25, 50, 75.
  std::vector<int> xs;
  std::vector<uint32_t> ts;
  for (const auto& p : pts) {
    xs.push_back(p.centreX);
    ts.push_back(p.time);
    EXPECT_EQ(p.skipped, 0);
  }
  EXPECT_EQ(xs, (std::vector<int>{0, 3, 5, 8, 10}));
  EXPECT_EQ(ts, (std::vector<uint32_t>{0, 25, 50, 75, 100}));
  // Inserted points take category and status from the end of their segment, 2 and 11, not from its
  // start, which has 0 and 5.
  EXPECT_EQ(pts[1].category, 2);
  EXPECT_EQ(pts[2].status, 11u);
  EXPECT_EQ(pts[0].status, 5u);
  t.points.clear();
}

TEST(VCDTrajectoryExpand, RandomRunsKeepCountsAndTimes) {
  // Evenly timed random walks: simplify and expand give back every point at
  // its time, within about the tolerance, and no node leaks.
  uint32_t seed = 12345;
  // The fixed seed makes each run of the test repeat the same walks. Overflow of the unsigned
  // product is defined, and the result lies in 0 to 32767.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 60; ++round) {
    const Kind kind = kKinds[round % 3];
    TestNodePool pool;
    VCDTrajectory t(&pool), original(&pool);
    // Gives 3 to 62 points. Fewer than 3 would be left alone by simplify and test nothing.
    const int n = 3 + static_cast<int>(next() % 60);
    int x = static_cast<int>(next() % 2000) - 1000;
    for (int i = 0; i < n; ++i) {
      x += static_cast<int>(next() % 7) - 3;
      const auto time = static_cast<uint32_t>(i * 40);
      if (kind == Kind::type65) {
        ASSERT_TRUE(t.push(pointA(static_cast<int16_t>(x), 3, time)));
        ASSERT_TRUE(original.push(pointA(static_cast<int16_t>(x), 3, time)));
      } else {
        ASSERT_TRUE(t.push(pointB(static_cast<int16_t>(x), 3, time, kind)));
        ASSERT_TRUE(original.push(pointB(static_cast<int16_t>(x), 3, time, kind)));
      }
    }
    t.simplify(2.0f, kind);
    ASSERT_TRUE(t.expand(kind));
    // Equal times also mean equal length. The loop below relies on that, since it advances `a`
    // without checking it for null.
    ASSERT_EQ(times(t, kind), times(original, kind)) << round;
    VCDPointNode* a = t.points.head;
    for (VCDPointNode* o = original.points.head; o != nullptr; o = o->next, a = a->next) {
      const int got = kind == Kind::type65 ? a->a.centreX : a->b.centreX;
      const int want = kind == Kind::type65 ? o->a.centreX : o->b.centreX;
      // One more than the tolerance of 2, which leaves room for the rounding of the interpolated
      // centre.
      EXPECT_LE(std::abs(got - want), 3) << round;
    }
    t.points.clear();
    original.points.clear();
    EXPECT_EQ(pool.live(), 0);
  }
}

}  // namespace
