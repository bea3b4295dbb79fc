// Trajectory lists: the node list over the user's pool and the operations on
// whole trajectories, written once for both point kinds.
#include "vcdcodec/vcd_trajectory.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "foundation/rule_log.h"
#include "vcdcodec/vcdcodec_texts.h"

using vcd_trajectory::List;

namespace {

using Kind = VCDTrajectoryKind;
using PointA = TrajectoryPointA;
using PointB = TrajectoryPointB;

// Channels that simplify and expand treat as straight lines: 65: centre, box,
// values a and b; 66: centre, second point, box, fine pair, value; 6: centre,
// box, fine pair.
constexpr int kMaxChannels = 11;
// Each count must equal the number of values getChannels lists for that kind, since the arrays
// there are sized and copied by it. The assertion below keeps the kMaxChannels buffers large
// enough.
constexpr int kChannels65 = 8;
constexpr int kChannels66 = 11;
constexpr int kChannels6 = 8;
static_assert(kChannels66 <= kMaxChannels && kChannels65 <= kMaxChannels && kChannels6 <= kMaxChannels);
// The skipped count is a byte: a segment takes no more points than it can count.
constexpr uint32_t kMaxSkipped = 255;

void logText(const char* text) {
  if (vcaLogIsOn(0)) vcaLogWrite(text);
}

int channelCount(Kind kind) {
  switch (kind) {
    case Kind::type65:
      return kChannels65;
    case Kind::type66:
      return kChannels66;
    case Kind::type6:
      return kChannels6;
  }
  // Reached only for a value outside the enumeration; with 0 channels the per-channel loops do
  // nothing.
  return 0;
}

// Float to integer without undefined conversions: NaN gives 0, values beyond
// +-2^62 saturate; the caller then narrows modulo the field's width.
int64_t toInteger(double v) {
  // 2^62 is exact as a double, unlike the largest int64_t, so the comparisons and casts below have
  // no rounding at the edge.
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return static_cast<int64_t>(kLimit);
  if (v <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

// Division rounding towards minus infinity; b must not be 0. For -7 / 2 the built-in quotient is
// -3 with remainder -1, the signs differ, so the result is -4.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void getChannels(const PointA& p, Kind, float* v) {
  // The order here is the one setChannels reads back by index; change both together. 16-bit fields
  // are exact in a float.
  const float c[kChannels65] = {float(p.centreX), float(p.centreY), float(p.x0),     float(p.y0),
                                float(p.x1),      float(p.y1),      float(p.valueA), float(p.valueB)};
  std::copy(c, c + kChannels65, v);
}

void getChannels(const PointB& p, Kind kind, float* v) {
  if (kind == Kind::type66) {
    // The 32-bit value is the one channel a float may round: beyond 2^24 low bits go, so 16777217
    // becomes 16777216.
    const float c[kChannels66] = {float(p.centreX), float(p.centreY), float(p.secondX), float(p.secondY),
                                  float(p.x0),      float(p.y0),      float(p.x1),      float(p.y1),
                                  float(p.fineP),   float(p.fineQ),   float(p.value)};
    std::copy(c, c + kChannels66, v);
  } else {
    const float c[kChannels6] = {float(p.centreX), float(p.centreY), float(p.x0),    float(p.y0),
                                 float(p.x1),      float(p.y1),      float(p.fineP), float(p.fineQ)};
    std::copy(c, c + kChannels6, v);
  }
}

// Narrowing modulo the field width, as the 16- and 32-bit fields hold them.
int16_t i16(int64_t v) { return static_cast<int16_t>(v); }
uint16_t u16(int64_t v) { return static_cast<uint16_t>(v); }
uint32_t u32(int64_t v) { return static_cast<uint32_t>(v); }

// Writes the channel fields only; time, skipped count, category and status are left to the caller.
void setChannels(PointA& p, Kind, const int64_t* v) {
  p.centreX = i16(v[0]);
  p.centreY = i16(v[1]);
  p.x0 = i16(v[2]);
  p.y0 = i16(v[3]);
  p.x1 = i16(v[4]);
  p.y1 = i16(v[5]);
  p.valueA = u16(v[6]);
  p.valueB = u16(v[7]);
}

void setChannels(PointB& p, Kind kind, const int64_t* v) {
  // Type 66 has the second point between centre and box.
  const int box = kind == Kind::type66 ? 4 : 2;
  p.centreX = i16(v[0]);
  p.centreY = i16(v[1]);
  // With the box at 4 (type 66) the fine pair lands at 8 and 9 and the value at 10; with it at 2
  // (type 6) the pair is at 6 and 7, the last of its 8 channels.
  p.x0 = i16(v[box]);
  p.y0 = i16(v[box + 1]);
  p.x1 = i16(v[box + 2]);
  p.y1 = i16(v[box + 3]);
  p.fineP = i16(v[box + 4]);
  p.fineQ = i16(v[box + 5]);
  if (kind == Kind::type66) {
    p.secondX = i16(v[2]);
    p.secondY = i16(v[3]);
    p.value = u32(v[10]);
    return;
  }
  // Type 6 carries no second point or value of its own: both follow from the
  // box, as the record reader derives them.
  p.secondX = i16((int32_t{p.x0} + p.x1) / 2);
  p.secondY = p.y0;
  // The factors are widened first because 65535 x 65535 = 4294836225 overflows a signed 32-bit
  // product, though it still fits the unsigned field.
  p.value = u32((int64_t{p.x1} - p.x0) * (int64_t{p.y1} - p.y0));
}

// What a segment must share besides the category: the status (65) or the fine
// flag (66, 6).
uint32_t statusOf(const PointA& p) { return p.status; }
// Reduced to 0 or 1 so that simplify can compare both point kinds as one number and setStatus can
// restore the flag.
uint32_t statusOf(const PointB& p) { return p.fine ? 1u : 0u; }
void setStatus(PointA& p, uint32_t s) { p.status = s; }
void setStatus(PointB& p, uint32_t s) { p.fine = s != 0; }

// Picks the union member by type. A node does not record which member it holds, so P must be the
// type the point was pushed as.
template <class P>
P& pointOf(VCDPointNode* node) {
  if constexpr (std::is_same_v<P, PointA>) {
    return node->a;
  } else {
    return node->b;
  }
}

// Takes a node, copies the point into it and links it last, so a missing pool or node leaves the
// list as it was.
template <class P>
bool pushPoint(List& list, const P& point) {
  VCDPointNode* node = list.pool != nullptr ? list.pool->allocateNode() : nullptr;
  if (node == nullptr) return false;
  pointOf<P>(node) = point;
  node->next = nullptr;
  list.push(node);
  return true;
}

// Visits each linked node once, at most `count` of them.
template <class P, class F>
void forEachPoint(const List& list, F f) {
  uint32_t left = list.count;
  for (VCDPointNode* n = list.head; n != nullptr && left != 0; n = n->next, --left) f(pointOf<P>(n));
}

template <class P>
bool appendPoints(VCDTrajectory& self, const VCDTrajectory& other) {
  // A snapshot of the count: appending a list to itself stops after its own points.
  uint32_t left = other.points.count;
  for (VCDPointNode* n = other.points.head; n != nullptr && left != 0; n = n->next, --left) {
    if (!pushPoint(self.points, pointOf<P>(n))) return false;
  }
  return true;
}

template <class P>
bool extendPoints(VCDTrajectory& self, uint32_t time) {
  // Value-initialised, so an empty list yields a point that is zero apart from its time.
  P point{};
  if (self.points.tail != nullptr) point = pointOf<P>(self.points.tail);
  point.time = time;
  return pushPoint(self.points, point);
}

// Converts through 64 bits and adds half the new unit before dividing: 100 at scale 2 becomes (200
// + 1) / 3 = 67 at scale 3. s must not be 0, and a result beyond 16 bits wraps.
int16_t rescaleCoord(int16_t c, uint32_t oldScale, uint32_t s) {
  return i16((int64_t{c} * oldScale + s / 2) / s);
}

template <class P>
void rescaleCoordinates(List& list, uint32_t oldScale, uint32_t s) {
  forEachPoint<P>(list, [&](P& p) {
    p.centreX = rescaleCoord(p.centreX, oldScale, s);
    p.centreY = rescaleCoord(p.centreY, oldScale, s);
    p.x0 = rescaleCoord(p.x0, oldScale, s);
    p.y0 = rescaleCoord(p.y0, oldScale, s);
    p.x1 = rescaleCoord(p.x1, oldScale, s);
    p.y1 = rescaleCoord(p.y1, oldScale, s);
  });
}

template <class P>
void rescaleTimes(List& list, uint32_t oldScale, uint32_t s) {
  forEachPoint<P>(list, [&](P& p) {
    const float q = static_cast<float>(p.time) * static_cast<float>(oldScale) / static_cast<float>(s);
    const double t = std::floor(static_cast<double>(q) + 0.5);
    // Converting a double beyond the range of uint32_t is undefined, hence the test before the
    // cast.
    p.time = t >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
  });
}

// Starts at a huge step s and only ever lowers it. For each time t beyond e, n is the smallest
// multiple with n * s >= t - e; if n * s overshoots t + e, s drops to (t + e) / n. A lower s can
// upset times already visited, so passes repeat until one changes nothing. With e = 1 and times 10
// and 21 after the first, s falls to 11 and stays: 11 and 22 are each within 1.
template <class P>
uint32_t timeStep(const List& list, uint32_t e, uint32_t unconstrained, int maxPasses) {
  if (list.count < 2 || list.head == nullptr) return 1;
  uint64_t s = 1000000000u;
  bool constrained = false;
  for (int pass = 0; pass < maxPasses; ++pass) {
    const uint64_t before = s;
    bool first = true;
    forEachPoint<P>(list, [&](const P& p) {
      // The first point puts no constraint on the step; it counts as the origin.
      if (first) {
        first = false;
        return;
      }
      // 64-bit arithmetic keeps t + e and t - e + s - 1 from wrapping for 32-bit inputs.
      const uint64_t t = p.time;
      if (t <= e) return;
      constrained = true;
      const uint64_t n = (t - e + s - 1) / s;  // n >= 1, so (t + e) / n >= 1
      s = std::min(s, (t + e) / n);
    });
    if (s == before) return constrained ? static_cast<uint32_t>(s) : unconstrained;
    if (s <= 1) return 1;
  }
  return 1;
}

// Declared ahead because the templates below call these with arguments that do not depend on P, so
// the names must be known where the templates are defined.
void fineTotals(List& list);
void fineIncrements(List& list);

// Greedy line fitting. The first point is kept as the anchor; per channel, lo..hi is the range of
// offsets from the anchor, at the segment's last time, through which a line still passes within x
// of the points taken so far. Each new point narrows the range, and when it closes up the segment
// ends in one kept point. With x = 1, anchor 0 at time 0, then 10 at time 10 and 21 at time 20:
// the range is 9..11, then 18..22 cut by 20..22, so 21 is kept with skipped = 1.
template <class P>
void simplifyPoints(List& points, float x, Kind kind) {
  // The line is fitted to the fine pairs' running sums, as expand
  // interpolates them: fitting the increments themselves would not keep the
  // pair within the tolerance once points are dropped.
  constexpr bool kFine = std::is_same_v<P, PointB>;
  if constexpr (kFine) fineTotals(points);
  const int nc = channelCount(kind);
  List out(points.pool);
  float anchor[kMaxChannels] = {};
  float hi[kMaxChannels] = {};
  float lo[kMaxChannels] = {};
  uint32_t anchorTime = 0;
  bool haveAnchor = false;
  bool open = false;
  uint32_t step = 0;
  uint32_t prevTime = 0;
  uint8_t category = 0;
  uint32_t status = 0;
  uint32_t skipped = 0;

  auto openSegment = [&](const P& p, const float* v) {
    for (int c = 0; c < nc; ++c) {
      hi[c] = (v[c] - anchor[c]) + x;
      lo[c] = (v[c] - anchor[c]) - x;
    }
    // The spacing from the anchor to the first point is the spacing each later point must repeat,
    // because expand places dropped points at even intervals.
    step = p.time - anchorTime;
    category = p.category;
    status = statusOf(p);
    skipped = 0;
    prevTime = p.time;
    open = true;
  };
  // The segment's middle line at its last time becomes a kept point and the
  // next anchor.
  auto closeSegment = [&](const char* failure) {
    int64_t values[kMaxChannels] = {};
    for (int c = 0; c < nc; ++c) {
      // Middle of the range rounded to an integer: lo = 20 and hi = 22 give floor(21.5) = 21.
      values[c] = toInteger(static_cast<double>(anchor[c] + std::floor((lo[c] + hi[c] + 1.0f) * 0.5f)));
    }
    P q{};
    setChannels(q, kind, values);
    q.time = prevTime;
    // Fits a byte because a point joins only while skipped is below kMaxSkipped.
    q.skipped = static_cast<uint8_t>(skipped);
    q.category = category;
    setStatus(q, status);
    if (!pushPoint(out, q)) logText(failure);
    // The anchor is read back from the stored point, rounded and narrowed, so the next line starts
    // exactly where expand will start it.
    getChannels(q, kind, anchor);
    anchorTime = prevTime;
    open = false;
  };

  while (points.head != nullptr) {
    // A copy, since pop_front hands the node back to the pool. Releasing before pushing lets a
    // pool that reuses nodes serve the new list from the old one's.
    const P p = pointOf<P>(points.head);
    points.pop_front();
    float v[kMaxChannels] = {};
    getChannels(p, kind, v);
    if (!haveAnchor) {
      if (!pushPoint(out, p)) logText(vcdcodec_texts::kSimplifyPushFirst);
      std::copy(v, v + nc, anchor);
      anchorTime = p.time;
      haveAnchor = true;
      continue;
    }
    // True only for the point right after the first one; later a segment is reopened as soon as it
    // is closed.
    if (!open) {
      openSegment(p, v);
      continue;
    }
    // prevTime != anchorTime keeps the divisor m below from being 0.
    bool joins = p.time - prevTime == step && p.category == category && statusOf(p) == status &&
                 prevTime != anchorTime && skipped < kMaxSkipped;
    float newHi[kMaxChannels] = {};
    float newLo[kMaxChannels] = {};
    if (joins) {
      const float n = static_cast<float>(p.time - anchorTime);
      const float m = static_cast<float>(prevTime - anchorTime);
      for (int c = 0; c < nc && joins; ++c) {
        const float d = v[c] - anchor[c];
        // A line's offset grows in proportion to time, so the old range is stretched by n / m to
        // the new time before it is cut with d - x..d + x.
        newHi[c] = std::min(n * hi[c] / m, d + x);
        newLo[c] = std::max(n * lo[c] / m, d - x);
        // The kept point holds integers, so the range must contain one: 20.6..20.9 has floor 20
        // below ceil 21 and ends the segment.
        joins = std::floor(newHi[c]) >= std::ceil(newLo[c]);
      }
    }
    if (joins) {
      // Committed only after every channel has agreed; on a refusal closeSegment still needs the
      // range without this point.
      std::copy(newHi, newHi + nc, hi);
      std::copy(newLo, newLo + nc, lo);
      ++skipped;
      prevTime = p.time;
    } else {
      // Close comes first: openSegment measures from the anchor and time that closeSegment sets.
      closeSegment(vcdcodec_texts::kSimplifyPushSegment);
      openSegment(p, v);
    }
  }
  if (open) closeSegment(vcdcodec_texts::kSimplifyPushLast);
  points.take(out);
  if constexpr (kFine) fineIncrements(points);
}

// Replaces increments by running sums: 5, 3, -2 become 5, 8, 6. Sums wrap at 16 bits, and as
// fineIncrements subtracts with the same wrap, the round trip is exact even then.
void fineTotals(List& list) {
  int32_t p = 0, q = 0;
  forEachPoint<PointB>(list, [&](PointB& b) {
    p = i16(int64_t{p} + b.fineP);
    q = i16(int64_t{q} + b.fineQ);
    b.fineP = i16(p);
    b.fineQ = i16(q);
  });
}

void fineIncrements(List& list) {
  int16_t prevP = 0, prevQ = 0;
  forEachPoint<PointB>(list, [&](PointB& b) {
    // The totals are saved before being overwritten, because the next point's difference needs
    // them.
    const int16_t p = b.fineP, q = b.fineQ;
    b.fineP = i16(int64_t{p} - prevP);
    b.fineQ = i16(int64_t{q} - prevQ);
    prevP = p;
    prevQ = q;
  });
}

// A point with skipped = k closes k + 1 equal intervals from its predecessor, so k points are
// interpolated ahead of it. Between 0 at time 0 and 21 at time 20 with skipped = 1, the inserted
// point is (21 + 1) / 2 = 11 at time 10.
template <class P>
bool expandPoints(List& points, Kind kind) {
  constexpr bool kFine = std::is_same_v<P, PointB>;
  if constexpr (kFine) fineTotals(points);
  const int nc = channelCount(kind);
  List out(points.pool);
  bool ok = true;
  bool havePrev = false;
  P prev{};
  while (points.head != nullptr) {
    const P p = pointOf<P>(points.head);
    points.pop_front();
    if (!ok) continue;  // only releasing the rest
    if (havePrev && p.skipped != 0) {
      const int64_t e = int64_t{p.skipped} + 1;
      float u[kMaxChannels] = {};
      float v[kMaxChannels] = {};
      getChannels(prev, kind, u);
      getChannels(p, kind, v);
      // The difference is taken modulo 2^32 and then widened, so multiplying by d cannot overflow.
      const uint64_t span = static_cast<uint32_t>(p.time - prev.time);
      for (int64_t d = 1; d < e && ok; ++d) {
        int64_t values[kMaxChannels] = {};
        for (int c = 0; c < nc; ++c) {
          const float product = (v[c] - u[c]) * static_cast<float>(d);
          // Everything is scaled by e, and the added 0.5 * e turns the floor division below into
          // rounding to the nearest integer.
          const double sum = static_cast<double>(product) + (static_cast<double>(u[c]) + 0.5) * static_cast<double>(e);
          // Floor, not truncation: rounds negative coordinates the same way
          // as positive ones.
          values[c] = floorDiv(toInteger(std::floor(sum)), e);
        }
        P q{};
        setChannels(q, kind, values);
        // Adding e / 2 rounds the time to the nearest unit: a span of 10 in 4 intervals gives
        // offsets 3, 5 and 8.
        q.time = prev.time + static_cast<uint32_t>((static_cast<uint64_t>(e / 2) + static_cast<uint64_t>(d) * span) /
                                                   static_cast<uint64_t>(e));
        q.skipped = 0;
        // Category and status come from the later point, which is where simplify stores what the
        // whole segment shares.
        q.category = p.category;
        setStatus(q, statusOf(p));
        if (!pushPoint(out, q)) {
          logText(vcdcodec_texts::kExpandPushInserted);
          ok = false;
        }
      }
      if (!ok) continue;
    }
    P kept = p;
    // Cleared so that expanding again inserts nothing more.
    kept.skipped = 0;
    if (!pushPoint(out, kept)) {
      logText(vcdcodec_texts::kExpandPushKept);
      ok = false;
      continue;
    }
    prev = p;
    havePrev = true;
  }
  points.take(out);
  if constexpr (kFine) fineIncrements(points);
  return ok;
}

}  // namespace

namespace vcd_trajectory {

// The link is reset here because nodes may come from the pool uninitialised. A null tail stands
// for an empty list.
void List::push(VCDPointNode* node) {
  node->next = nullptr;
  if (tail != nullptr) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
  ++count;
}

void List::pop_front() {
  if (head == nullptr) {
    if (count != 0) {
      logText(vcdcodec_texts::kListPopFrontBroken);
      count = 0;
    } else {
      logText(vcdcodec_texts::kListPopFrontEmpty);
    }
    tail = nullptr;
    return;
  }
  VCDPointNode* node = head;
  // The link is read before the node goes back to the pool.
  head = node->next;
  // Otherwise the next push would link onto the released node.
  if (head == nullptr) tail = nullptr;
  if (count != 0) --count;
  if (pool != nullptr) pool->releaseNode(node);
}

// Also ends for a count without nodes, since pop_front sets such a count to 0.
void List::clear() {
  while (head != nullptr || count != 0) pop_front();
}

// Follows the links rather than the count and bypasses pop_front, so destruction logs nothing.
// Without a pool the nodes are just unlinked.
List::~List() {
  while (head != nullptr) {
    VCDPointNode* node = head;
    head = node->next;
    if (pool != nullptr) pool->releaseNode(node);
  }
}

// The pool pointer does not move, so both lists must use the same pool; simplify and expand ensure
// this by building their output on points.pool.
void List::take(List& other) {
  clear();
  head = other.head;
  tail = other.tail;
  count = other.count;
  other.head = other.tail = nullptr;
  other.count = 0;
}

}  // namespace vcd_trajectory

// These repeat the member initialisers in the class; keep the two in step.
void VCDTrajectory::resetHeader() {
  decoded = 0;
  id = 0xFFFFFFFFu;
  coordinateScale = 1;
  timeScale = 1;
  tolerance65 = 1;
  precision = 4;
  tolerance66 = 1;
  timeBase = 0;
  flagBit7 = false;
  extendable = false;
}

bool VCDTrajectory::push(const TrajectoryPointA& point) { return pushPoint(points, point); }
bool VCDTrajectory::push(const TrajectoryPointB& point) { return pushPoint(points, point); }

// The tolerance is raised before the points are copied, so it stays raised even when a push fails.
bool VCDTrajectory::append(const VCDTrajectory& other, VCDTrajectoryKind kind) {
  if (id != other.id || coordinateScale != other.coordinateScale || timeScale != other.timeScale ||
      timeBase != other.timeBase) {
    return false;
  }
  if (kind == Kind::type65) {
    tolerance65 = std::max(tolerance65, other.tolerance65);
    return appendPoints<PointA>(*this, other);
  }
  tolerance66 = std::max(tolerance66, other.tolerance66);
  return appendPoints<PointB>(*this, other);
}

bool VCDTrajectory::extendTo(uint32_t time, VCDTrajectoryKind kind) {
  if (!extendable) return false;
  const bool pushed = kind == Kind::type65 ? extendPoints<PointA>(*this, time) : extendPoints<PointB>(*this, time);
  extendable = true;
  return pushed;
}

bool VCDTrajectory::setCoordinateScale(uint16_t s, VCDTrajectoryKind kind) {
  if (s == 0) return false;
  const uint32_t old = coordinateScale;
  // Rounds up, so the rescaled tolerance is not understated: 5 at scale 1 becomes (5 + 1) / 2 = 3
  // at scale 2.
  auto scaleTolerance = [&](uint16_t t) { return u16((int64_t{t} * old + s - 1) / s); };
  if (kind == Kind::type65) {
    rescaleCoordinates<PointA>(points, old, s);
    tolerance65 = scaleTolerance(tolerance65);
  } else {
    rescaleCoordinates<PointB>(points, old, s);
    tolerance66 = scaleTolerance(tolerance66);
  }
  coordinateScale = s;
  return true;
}

bool VCDTrajectory::setTimeScale(uint32_t s, VCDTrajectoryKind kind) {
  if (s == 0) return false;
  if (kind == Kind::type65) {
    rescaleTimes<PointA>(points, timeScale, s);
  } else {
    rescaleTimes<PointB>(points, timeScale, s);
  }
  // Stored after the rescaling, which still needs the old scale.
  timeScale = s;
  return true;
}

void VCDTrajectory::makeTimesAbsolute(VCDTrajectoryKind kind) {
  (void)setTimeScale(1, kind);  // cannot fail for 1
  // The base is in ticks, so it is added only after the times are: with scale 90, time 10 and base
  // 1000 the result is 900 + 1000 = 1900.
  const uint32_t base = timeBase;
  auto add = [base](auto& p) { p.time += base; };
  if (kind == Kind::type65) {
    forEachPoint<PointA>(points, add);
  } else {
    forEachPoint<PointB>(points, add);
  }
  timeBase = 0;
}

void VCDTrajectory::makeTimesRelative(VCDTrajectoryKind kind) {
  if (points.head == nullptr || points.count == 0) return;
  // Copied out because the first step of the loop below sets the head's own time to 0. The union
  // member must match the kind, as time lies at different offsets in the two point types.
  const uint32_t t0 = kind == Kind::type65 ? points.head->a.time : points.head->b.time;
  // t0 is in units of the time scale and the base in ticks, hence the factor: scale 90, t0 = 10
  // and base 1000 give 1900. The sum wraps at 32 bits.
  timeBase += timeScale * t0;
  auto sub = [t0](auto& p) { p.time -= t0; };
  if (kind == Kind::type65) {
    forEachPoint<PointA>(points, sub);
  } else {
    forEachPoint<PointB>(points, sub);
  }
}

uint32_t VCDTrajectory::findTimeStep(uint32_t tolerance, VCDTrajectoryKind kind) const {
  if (kind == Kind::type65) return timeStep<PointA>(points, tolerance, 1000000000u, kFindTimeStepPasses);
  return timeStep<PointB>(points, tolerance, 1u, kFindTimeStepPasses);
}

void VCDTrajectory::setPrecision(uint8_t bits) {
  const int old = precision;
  if (bits > old) {
    const int shift = bits - old;
    forEachPoint<PointB>(points, [shift](PointB& b) {
      // The shift is done unsigned, then narrowed: from 4 to 6 bits, -3 becomes -12. From 16 on no
      // bit of the field is left, and the test also avoids shifting by the full 32-bit width or
      // more.
      b.fineP = shift >= 16 ? 0 : i16(static_cast<int64_t>(static_cast<uint32_t>(b.fineP) << shift));
      b.fineQ = shift >= 16 ? 0 : i16(static_cast<int64_t>(static_cast<uint32_t>(b.fineQ) << shift));
    });
  } else if (bits < old) {
    // Remainders pass on to the next point, so running sums stay right. A
    // shift past 32 bits gives the same 16-bit results as 32.
    const int k = std::min(old - bits, 32);
    const int64_t mask = (int64_t{1} << k) - 1;
    // Starting near half a unit makes the sums round instead of truncate. From 4 to 2 bits, the
    // increments 5, 5, 5 become 1, 1, 2, whose sum 4 is 15 / 4 rounded.
    int64_t carryP = mask >> 1, carryQ = mask >> 1;
    forEachPoint<PointB>(points, [&](PointB& b) {
      const int64_t p = b.fineP + carryP;
      carryP = p & mask;
      b.fineP = i16(p >> k);
      const int64_t q = b.fineQ + carryQ;
      carryQ = q & mask;
      b.fineQ = i16(q >> k);
    });
  }
  precision = bits;
}

void VCDTrajectory::finePairToIncrements() { fineIncrements(points); }
void VCDTrajectory::finePairToTotals() { fineTotals(points); }

// Points without a fine pair take the pair of the last point that had one, or 0 before the first
// such point; their fine flag stays false.
void VCDTrajectory::fillFinePairs() {
  int16_t p = 0, q = 0;
  forEachPoint<PointB>(points, [&](PointB& b) {
    if (b.fine) {
      p = b.fineP;
      q = b.fineQ;
    } else {
      b.fineP = p;
      b.fineQ = q;
    }
  });
}

void VCDTrajectory::simplify(float tolerance, VCDTrajectoryKind kind) {
  // The first and last times are kept in any case, so two points leave nothing to drop.
  if (points.count <= 2) return;
  const double up = std::ceil(static_cast<double>(tolerance));
  // The header field holds the tolerance rounded up, 1.25 as 2, with NaN and negative values as 0
  // and large ones saturated; the fit itself uses the unrounded value.
  const uint16_t field = std::isnan(up) || up <= 0 ? 0 : up >= 65535.0 ? 65535 : static_cast<uint16_t>(up);
  if (kind == Kind::type65) {
    tolerance65 = field;
    simplifyPoints<PointA>(points, tolerance, kind);
  } else {
    tolerance66 = field;
    simplifyPoints<PointB>(points, tolerance, kind);
  }
}

bool VCDTrajectory::expand(VCDTrajectoryKind kind) {
  if (kind == Kind::type65) return expandPoints<PointA>(points, kind);
  return expandPoints<PointB>(points, kind);
}
