// Trajectory record coding: the header, the first point and the chunked
// further points of records 65, 66 and 6 (see vcd_trajectory_coding.h).
//
// Record layout, bits most significant first:
//
//   id:32 timeBase:32 F:8 tsCount:5 timeScale:tsCount+1 csCount:4
//   coordinateScale:csCount+1 tolerance:4 [precision:3 (66,6 F.2)] tw-1:3 ew:3
//   [pw:4 ps-1:3 (F.0|F.1)] [sw:4 ss-1:3 (F.3)] [ow:4 os:3 (F.4)] [cw-1:3 (F.5)]
//   [vw:4 vs:4 (65)] [nw:5 (66)]
//   first point: [cx cy (66: sx sy):pw+1 (F.0)] [x0 y0:pw+1 (F.1)]
//     [w h:sw+1 (F.3)] [ox oy:ow+1 signed (F.4)] [category:cw (F.5)]
//     [65: status:31 a b:vw+1] [66,6 F.2: fine:1 [k:4 p q:k+1 signed] dw-1:3]
//     [66: value:nw+1]
//   further points, while bits other than the writer's padding are left:
//     [fine:1 (66,6 F.2)] passes r = 0.. { chunk of each open field; more:1 }
//     [new category:1 [category:cw] (F.5)] [65: new status:1 [status:31]]
//
// Every field of a pass has a chunk width and a bit limit (the pass is open
// while width * r < limit); the type-66 value has none, so its passes end only
// with the continuation bit or the payload. Each pass reads at least one bit,
// so every loop is bounded by the payload.
#include "vcdcodec/vcd_trajectory_coding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using Kind = VCDTrajectoryKind;

constexpr uint32_t kFlagCentre = 0x01;
constexpr uint32_t kFlagCorner = 0x02;
constexpr uint32_t kFlagFine = 0x04;
constexpr uint32_t kFlagSize = 0x08;
constexpr uint32_t kFlagOffset = 0x10;
constexpr uint32_t kFlagCategory = 0x20;
constexpr uint32_t kFlagExtendable = 0x40;
constexpr uint32_t kFlagBit7 = 0x80;
constexpr uint32_t kStatusBits = 31;
constexpr uint32_t kStatusMask = 0x7FFFFFFFu;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;  // the type-66 value's passes
constexpr uint32_t kValueBits = 32;         // bits of the type-66 value kept
constexpr uint32_t kCategoryWidth = 8;
constexpr uint32_t kMaxChunk = 7;  // the writer's chunk widths
static_assert(kMaxChunk <= 7, "chunk widths go in 3-bit fields");

// A point of any kind while it is coded; 16-bit fields wrap as they do when
// stored.
struct Pt {
  int16_t cx = 0, cy = 0, sx = 0, sy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, fp = 0, fq = 0;
  uint32_t time = 0;
  uint8_t skipped = 0, category = 0;
  bool fine = false;
  uint16_t a = 0, b = 0;
  uint32_t status = 0, value = 0;
};

Pt fromA(const TrajectoryPointA& p) {
  Pt t;
  t.cx = p.centreX, t.cy = p.centreY, t.x0 = p.x0, t.y0 = p.y0, t.x1 = p.x1, t.y1 = p.y1;
  t.time = p.time, t.skipped = p.skipped, t.category = p.category;
  t.a = p.valueA, t.b = p.valueB, t.status = p.status;
  return t;
}
TrajectoryPointA toA(const Pt& t) {
  TrajectoryPointA p{};
  p.centreX = t.cx, p.centreY = t.cy, p.x0 = t.x0, p.y0 = t.y0, p.x1 = t.x1, p.y1 = t.y1;
  p.time = t.time, p.skipped = t.skipped, p.category = t.category;
  p.valueA = t.a, p.valueB = t.b, p.status = t.status;
  return p;
}
Pt fromB(const TrajectoryPointB& p) {
  Pt t;
  t.cx = p.centreX, t.cy = p.centreY, t.sx = p.secondX, t.sy = p.secondY;
  t.x0 = p.x0, t.y0 = p.y0, t.x1 = p.x1, t.y1 = p.y1, t.fp = p.fineP, t.fq = p.fineQ;
  t.time = p.time, t.skipped = p.skipped, t.category = p.category, t.fine = p.fine, t.value = p.value;
  return t;
}
TrajectoryPointB toB(const Pt& t) {
  TrajectoryPointB p{};
  p.centreX = t.cx, p.centreY = t.cy, p.secondX = t.sx, p.secondY = t.sy;
  p.x0 = t.x0, p.y0 = t.y0, p.x1 = t.x1, p.y1 = t.y1, p.fineP = t.fp, p.fineQ = t.fq;
  p.time = t.time, p.skipped = t.skipped, p.category = t.category, p.fine = t.fine, p.value = t.value;
  return p;
}

int16_t to16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu)); }

// Two's complement value of the low `bits` bits (1..64).
int64_t signExtend(uint64_t raw, uint32_t bits) {
  if (bits == 0) return 0;
  if (bits >= 64) return static_cast<int64_t>(raw);
  raw &= (uint64_t{1} << bits) - 1;
  if ((raw >> (bits - 1)) & 1u) return static_cast<int64_t>(raw) - static_cast<int64_t>(uint64_t{1} << bits);
  return static_cast<int64_t>(raw);
}

// The box and the missing centre or corner from what a point carries.
// The centre is taken from the point's own corner (x0 + width), not from a
// corner left over from the predecessor.
void completePoint(Kind kind, uint32_t flags, Pt& p, uint16_t w, uint16_t h, int16_t ox, int16_t oy) {
  for (int round = 0; round < 3; ++round) {
    const uint32_t before = flags;
    if ((flags & 0x13u) == 0x12u) {
      const int32_t x1 = to16(int32_t{p.x0} + w), y1 = to16(int32_t{p.y0} + h);
      if (kind == Kind::type66) {
        p.cx = to16((int32_t{p.x0} + x1 + ox) / 2);
        p.cy = to16((int32_t{p.y0} + y1 + oy) / 2);
      } else {
        p.cx = to16((int32_t{p.x0} + x1) / 2 + ox);
        p.cy = to16((int32_t{p.y0} + y1) / 2 + oy);
      }
      flags |= kFlagCentre;
    }
    if ((flags & 0x1Bu) == 0x19u) {
      if (kind == Kind::type66) {
        p.x0 = to16(p.cx - (int32_t{w} + ox) / 2);
        p.y0 = to16(p.cy - (int32_t{h} + oy) / 2);
      } else {
        int16_t x0 = to16(p.cx - int32_t{w >> 1} - ox);
        int16_t y0 = to16(p.cy - int32_t{h >> 1} - oy);
        if (kind == Kind::type6) {
          if (x0 < 0 && (w & 1u) != 0) x0 = to16(x0 - 1);
          if (y0 < 0 && (h & 1u) != 0) y0 = to16(y0 - 1);
        }
        p.x0 = x0, p.y0 = y0;
      }
      flags |= kFlagCorner;
    }
    if (flags == before) break;
  }
  p.x1 = to16(int32_t{p.x0} + w);
  p.y1 = to16(int32_t{p.y0} + h);
  if (kind == Kind::type6) {
    // Up to 65535 squared: 64 bits, kept modulo 2^32 in the 32-bit value.
    const int64_t area = (int64_t{p.x1} - p.x0) * (int64_t{p.y1} - p.y0);
    p.value = static_cast<uint32_t>(static_cast<uint64_t>(area));
  }
}

// The offset the reader predicts for a point from its predecessor.
int32_t predictedOffset(Kind kind, int16_t centre, int16_t lo, int16_t hi) {
  if (kind == Kind::type66) return 2 * int32_t{centre} - hi - lo;
  return int32_t{centre} - (int32_t{lo} + hi) / 2;
}

// Header widths as the fields give them (head widths and chunk widths).
struct Header {
  uint32_t flags = 0;
  uint32_t tw = 1, ew = 0, pw = 1, ps = 1, sw = 1, ss = 1, ow = 1, os = 0, cw = 1, vw = 1, vs = 0, nw = 1;
  uint32_t dw = 1;  // fine chunk width, from the first point
};

// The fields of a pass, in their order on the wire.
enum Field : int { fTime, fSkip, fCx, fCy, fSx, fSy, fX0, fY0, fW, fH, fOx, fOy, fA, fB, fP, fQ, fV, fCount };

struct Slot {
  bool present = false;
  uint32_t width = 0;
  uint32_t limit = 0;
  bool isSigned = false;
};

std::array<Slot, fCount> passLayout(Kind kind, const Header& h, bool pointFine) {
  std::array<Slot, fCount> s{};
  auto set = [&](Field f, bool on, uint32_t width, uint32_t limit, bool sgn) {
    s[f] = Slot{on && width != 0, width, limit, sgn};
  };
  const uint32_t f = h.flags;
  set(fTime, true, h.tw, 32, false);
  set(fSkip, true, h.ew, 8, false);
  set(fCx, f & kFlagCentre, h.ps, 16, true);
  set(fCy, f & kFlagCentre, h.ps, 16, true);
  set(fSx, (f & kFlagCentre) && kind == Kind::type66, h.ps, 16, true);
  set(fSy, (f & kFlagCentre) && kind == Kind::type66, h.ps, 16, true);
  set(fX0, f & kFlagCorner, h.ps, 16, true);
  set(fY0, f & kFlagCorner, h.ps, 16, true);
  set(fW, f & kFlagSize, h.ss, 16, true);
  set(fH, f & kFlagSize, h.ss, 16, true);
  set(fOx, f & kFlagOffset, h.os, 16, true);
  set(fOy, f & kFlagOffset, h.os, 16, true);
  set(fA, kind == Kind::type65, h.vs, 16, false);
  set(fB, kind == Kind::type65, h.vs, 16, false);
  const bool fine = kind != Kind::type65 && (f & kFlagFine) && pointFine;
  set(fP, fine, h.dw, 16, true);
  set(fQ, fine, h.dw, 16, true);
  set(fV, kind == Kind::type66, h.nw, kNoLimit, false);
  return s;
}

bool slotOpen(const Slot& s, uint64_t pass) {
  return s.present && (s.limit == kNoLimit || static_cast<uint64_t>(s.width) * pass < s.limit);
}

// Reads with a sticky failure: once a field fails, every later one fails too,
// so a truncated record ends where it ends.
class In {
 public:
  explicit In(C_BitReader& r) : r_(r) {}
  bool get(uint32_t& v, uint32_t n) {
    if (failed_) return false;
    uint32_t x = 0;
    if (!r_.readBits(x, n)) {
      failed_ = true;
      return false;
    }
    v = x;
    return true;
  }
  bool failed() const { return failed_; }
  C_BitReader& reader() { return r_; }

 private:
  C_BitReader& r_;
  bool failed_ = false;
};

// True when the reader holds no further point: no bits left, or fewer than
// 8 that are all 1, the writer's padding of the last byte. A whole point is
// never all 1 bits: its last pass ends with a 0 continuation bit. Points
// shorter than a byte (4 bits with only the centre sent, 7 with the writer's
// flags and no offset chunks) may start in the last byte.
bool onlyPaddingLeft(const C_BitReader& reader) {
  const uint64_t left = reader.bitsLeft();
  if (left == 0) return true;
  if (left >= 8) return false;
  C_BitReader probe = reader;
  uint32_t bits = 0;
  const auto n = static_cast<uint32_t>(left);
  return probe.readBits(bits, n) && bits == (1u << n) - 1u;
}

bool pushPoint(VCDTrajectory& t, Kind kind, const Pt& p) {
  return kind == Kind::type65 ? t.push(toA(p)) : t.push(toB(p));
}

bool readRecord(Kind kind, C_BitReader& reader, VCDTrajectory& t, bool signedCentre) {
  t.resetHeader();
  t.points.clear();
  t.decoded = 1;
  In in(reader);
  Header h;
  uint32_t v = 0;
  if (in.get(v, 32)) t.id = v;
  if (in.get(v, 32)) t.timeBase = v;
  if (in.get(v, 8)) h.flags = v;
  const uint32_t f = h.flags;
  if (!in.failed()) {
    t.extendable = (f & kFlagExtendable) != 0;
    t.flagBit7 = (f & kFlagBit7) != 0;
  }
  uint32_t count = 0;
  if (in.get(count, 5) && in.get(v, count + 1)) t.timeScale = v;
  if (in.get(count, 4) && in.get(v, count + 1)) t.coordinateScale = static_cast<uint16_t>(v);
  if (in.get(v, 4)) (kind == Kind::type65 ? t.tolerance65 : t.tolerance66) = static_cast<uint16_t>(v);
  if (kind != Kind::type65 && (f & kFlagFine) && in.get(v, 3)) t.precision = static_cast<uint8_t>(v);
  if (in.get(v, 3)) h.tw = v + 1;
  if (in.get(v, 3)) h.ew = v;
  if (f & (kFlagCentre | kFlagCorner)) {
    if (in.get(v, 4)) h.pw = v + 1;
    if (in.get(v, 3)) h.ps = v + 1;
  }
  if (f & kFlagSize) {
    if (in.get(v, 4)) h.sw = v + 1;
    if (in.get(v, 3)) h.ss = v + 1;
  }
  if (f & kFlagOffset) {
    if (in.get(v, 4)) h.ow = v + 1;
    if (in.get(v, 3)) h.os = v;
  }
  if ((f & kFlagCategory) && in.get(v, 3)) h.cw = v + 1;
  if (kind == Kind::type65) {
    if (in.get(v, 4)) h.vw = v + 1;
    if (in.get(v, 4)) h.vs = v;
  }
  if (kind == Kind::type66 && in.get(v, 5)) h.nw = v + 1;
  if (in.failed()) return true;

  // First point.
  Pt p;
  uint16_t w = 0, hh = 0;
  int16_t ox = 0, oy = 0;
  auto coord = [&](int16_t& target, bool sgn) {
    uint32_t raw = 0;
    if (in.get(raw, h.pw)) target = to16(sgn ? signExtend(raw, h.pw) : int64_t{raw});
  };
  if (f & kFlagCentre) {
    const bool sgn = kind == Kind::type66 || (kind == Kind::type6 && signedCentre);
    coord(p.cx, sgn);
    coord(p.cy, sgn);
    if (kind == Kind::type66) {
      coord(p.sx, true);
      coord(p.sy, true);
    }
  }
  if (f & kFlagCorner) {
    coord(p.x0, kind == Kind::type66);
    coord(p.y0, kind == Kind::type66);
  }
  if (f & kFlagSize) {
    if (in.get(v, h.sw)) w = static_cast<uint16_t>(v);
    if (in.get(v, h.sw)) hh = static_cast<uint16_t>(v);
  }
  if (f & kFlagOffset) {
    if (in.get(v, h.ow)) ox = to16(signExtend(v, h.ow));
    if (in.get(v, h.ow)) oy = to16(signExtend(v, h.ow));
  }
  if ((f & kFlagCategory) && in.get(v, h.cw)) p.category = static_cast<uint8_t>(v);
  if (kind == Kind::type65) {
    if (in.get(v, kStatusBits)) p.status = v;
    if (in.get(v, h.vw)) p.a = static_cast<uint16_t>(v);
    if (in.get(v, h.vw)) p.b = static_cast<uint16_t>(v);
  }
  if (kind != Kind::type65 && (f & kFlagFine)) {
    if (in.get(v, 1)) p.fine = v != 0;
    if (p.fine) {
      uint32_t k = 0;
      if (in.get(k, 4)) {
        if (in.get(v, k + 1)) p.fp = to16(signExtend(v, k + 1));
        if (in.get(v, k + 1)) p.fq = to16(signExtend(v, k + 1));
      }
    }
    if (in.get(v, 3)) h.dw = v + 1;
  }
  if (kind == Kind::type66 && in.get(v, h.nw)) p.value = v;
  completePoint(kind, f, p, w, hh, ox, oy);
  if (!pushPoint(t, kind, p)) return false;

  while (!in.failed() && !onlyPaddingLeft(reader)) {
    const Pt prev = p;
    bool pointFine = false;
    if (kind != Kind::type65 && (f & kFlagFine) && in.get(v, 1)) pointFine = v != 0;
    const auto layout = passLayout(kind, h, pointFine);
    std::array<uint64_t, fCount> acc{};
    std::array<uint32_t, fCount> passes{};
    bool more = true;
    for (uint64_t r = 0; more && !in.failed(); ++r) {
      for (int i = 0; i < fCount; ++i) {
        const Slot& s = layout[i];
        if (!slotOpen(s, r)) continue;
        if (!in.get(v, s.width)) break;
        const uint64_t pos = static_cast<uint64_t>(s.width) * r;
        if (pos < 48) acc[i] |= static_cast<uint64_t>(v) << pos;  // bits past 32 are dropped below
        if (passes[i] < 64) ++passes[i];
      }
      if (!in.get(v, 1)) break;
      more = v != 0;
    }
    auto sdiff = [&](Field i) -> int64_t {
      const uint64_t bits = uint64_t{layout[i].width} * passes[i];
      return bits < 16 ? signExtend(acc[i], static_cast<uint32_t>(bits)) : static_cast<int64_t>(acc[i] & 0xFFFFu);
    };
    Pt q = prev;
    q.fine = pointFine;
    q.time = static_cast<uint32_t>(prev.time + static_cast<uint32_t>(acc[fTime] & 0xFFFFFFFFu));
    q.skipped = static_cast<uint8_t>(acc[fSkip] & 0xFFu);
    q.cx = to16(prev.cx + sdiff(fCx));
    q.cy = to16(prev.cy + sdiff(fCy));
    q.sx = to16(prev.sx + sdiff(fSx));
    q.sy = to16(prev.sy + sdiff(fSy));
    q.x0 = to16(prev.x0 + sdiff(fX0));
    q.y0 = to16(prev.y0 + sdiff(fY0));
    const auto qw = static_cast<uint16_t>(to16(sdiff(fW) + (int32_t{prev.x1} - prev.x0)));
    const auto qh = static_cast<uint16_t>(to16(sdiff(fH) + (int32_t{prev.y1} - prev.y0)));
    const int16_t qox = to16(sdiff(fOx) + predictedOffset(kind, prev.cx, prev.x0, prev.x1));
    const int16_t qoy = to16(sdiff(fOy) + predictedOffset(kind, prev.cy, prev.y0, prev.y1));
    q.fp = to16(prev.fp + sdiff(fP));
    q.fq = to16(prev.fq + sdiff(fQ));
    q.a = static_cast<uint16_t>(prev.a + (acc[fA] & 0xFFFFu));
    q.b = static_cast<uint16_t>(prev.b + (acc[fB] & 0xFFFFu));
    q.value = static_cast<uint32_t>(prev.value + static_cast<uint32_t>(acc[fV] & 0xFFFFFFFFu));
    if ((f & kFlagCategory) && in.get(v, 1) && v != 0 && in.get(v, h.cw)) q.category = static_cast<uint8_t>(v);
    if (kind == Kind::type65 && in.get(v, 1) && v != 0 && in.get(v, kStatusBits)) q.status = v;
    completePoint(kind, f, q, qw, qh, qox, qoy);
    if (!pushPoint(t, kind, q)) return false;
    p = q;
  }
  return true;
}

// ---- Writing ----

uint32_t bitLength(uint64_t v) {
  uint32_t n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}
// Bits of the smallest two's complement field that holds v (at least 1).
uint32_t signedBits(int64_t v) {
  return 1 + bitLength(v < 0 ? ~static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
}

// The smallest width (1..kMaxChunk) that holds at least three quarters of the
// needs.
uint32_t coveringWidth(std::vector<uint32_t> needs) {
  if (needs.empty()) return 1;
  const size_t want = 6 * needs.size() / 8;
  for (uint32_t w = 1; w < kMaxChunk; ++w) {
    const auto held = static_cast<size_t>(std::count_if(needs.begin(), needs.end(), [w](uint32_t n) { return n <= w; }));
    if (held >= want) return w;
  }
  return kMaxChunk;
}

struct Diff {
  std::array<int64_t, fCount> d{};  // signed fields as int16, unsigned as their value
  bool fine = false;
  bool newCategory = false, newStatus = false;
};

bool writeRecord(Kind kind, C_BitWriter& out, const VCDTrajectory& t) {
  const uint16_t tolerance = kind == Kind::type65 ? t.tolerance65 : t.tolerance66;
  if (t.points.count == 0 || t.points.head == nullptr || tolerance >= 16) return false;
  std::vector<Pt> pts;
  for (const VCDPointNode* n = t.points.head; n != nullptr && pts.size() < t.points.count; n = n->next)
    pts.push_back(kind == Kind::type65 ? fromA(n->a) : fromB(n->b));

  uint32_t f = 0x39u | (t.extendable ? kFlagExtendable : 0u) | (t.flagBit7 ? kFlagBit7 : 0u);
  if (kind != Kind::type65 && std::any_of(pts.begin(), pts.end(), [](const Pt& p) { return p.fine; })) f |= kFlagFine;
  if ((f & kFlagFine) && t.precision > 7) return false;

  // Sizes and offsets that make the reader rebuild each corner from the centre;
  // when one point's corner cannot be rebuilt so, the corner is sent as well.
  const size_t n = pts.size();
  std::vector<uint16_t> ws(n), hs(n);
  std::vector<int16_t> oxs(n), oys(n);
  for (size_t i = 0; i < n; ++i) {
    const Pt& p = pts[i];
    ws[i] = static_cast<uint16_t>(to16(int32_t{p.x1} - p.x0));
    hs[i] = static_cast<uint16_t>(to16(int32_t{p.y1} - p.y0));
    auto offset = [&](int16_t c, int16_t lo, uint16_t size) -> int16_t {
      if (kind == Kind::type66) return to16(2 * int32_t{c} - 2 * int32_t{lo} - size);
      int32_t target = lo;
      if (kind == Kind::type6 && lo < 0 && (size & 1u) != 0) target = lo + 1;
      return to16(int32_t{c} - (size >> 1) - target);
    };
    oxs[i] = offset(p.cx, p.x0, ws[i]);
    oys[i] = offset(p.cy, p.y0, hs[i]);
    Pt check = p;
    completePoint(kind, f & ~kFlagCorner, check, ws[i], hs[i], oxs[i], oys[i]);
    if (check.x0 != p.x0 || check.y0 != p.y0) f |= kFlagCorner;
  }

  // What the reader will hold for each point: the predictor of the next.
  std::vector<Pt> seen(pts);
  for (size_t i = 0; i < n; ++i) {
    Pt& s = seen[i];
    if (i == 0) s.time = 0, s.skipped = 0;
    s.status &= kStatusMask;
    if (kind == Kind::type65 || !(f & kFlagFine)) s.fine = false;
    if (!s.fine) s.fp = i == 0 ? 0 : seen[i - 1].fp, s.fq = i == 0 ? 0 : seen[i - 1].fq;
    if (kind == Kind::type6) completePoint(kind, f, s, ws[i], hs[i], oxs[i], oys[i]);
  }

  Header h;
  h.flags = f;
  std::vector<Diff> diffs(n);
  std::vector<uint32_t> needT, needE, needP, needS, needO, needV, needD;
  bool anySkip = false, anyValue = false;
  for (size_t i = 1; i < n; ++i) {
    const Pt& p = seen[i - 1];
    const Pt& q = seen[i];
    Diff& d = diffs[i];
    d.fine = q.fine;
    d.d[fTime] = static_cast<uint32_t>(q.time - p.time);
    d.d[fSkip] = q.skipped;
    d.d[fCx] = to16(int32_t{q.cx} - p.cx);
    d.d[fCy] = to16(int32_t{q.cy} - p.cy);
    d.d[fSx] = to16(int32_t{q.sx} - p.sx);
    d.d[fSy] = to16(int32_t{q.sy} - p.sy);
    d.d[fX0] = to16(int32_t{q.x0} - p.x0);
    d.d[fY0] = to16(int32_t{q.y0} - p.y0);
    d.d[fW] = to16(int32_t{ws[i]} - ws[i - 1]);
    d.d[fH] = to16(int32_t{hs[i]} - hs[i - 1]);
    d.d[fOx] = to16(oxs[i] - predictedOffset(kind, p.cx, p.x0, p.x1));
    d.d[fOy] = to16(oys[i] - predictedOffset(kind, p.cy, p.y0, p.y1));
    d.d[fA] = static_cast<uint16_t>(q.a - p.a);
    d.d[fB] = static_cast<uint16_t>(q.b - p.b);
    d.d[fP] = to16(int32_t{q.fp} - p.fp);
    d.d[fQ] = to16(int32_t{q.fq} - p.fq);
    d.d[fV] = static_cast<uint32_t>(q.value - p.value);
    d.newCategory = q.category != p.category;
    d.newStatus = q.status != p.status;
    needT.push_back(std::max<uint32_t>(1, bitLength(static_cast<uint64_t>(d.d[fTime]))));
    needE.push_back(bitLength(static_cast<uint64_t>(d.d[fSkip])));
    anySkip = anySkip || d.d[fSkip] != 0;
    uint32_t c = 0;
    for (Field k : {fCx, fCy, fSx, fSy, fX0, fY0}) c = std::max(c, signedBits(d.d[k]));
    needP.push_back(c);
    needS.push_back(std::max(signedBits(d.d[fW]), signedBits(d.d[fH])));
    needO.push_back(std::max(signedBits(d.d[fOx]), signedBits(d.d[fOy])));
    needV.push_back(std::max(bitLength(static_cast<uint64_t>(d.d[fA])), bitLength(static_cast<uint64_t>(d.d[fB]))));
    anyValue = anyValue || d.d[fA] != 0 || d.d[fB] != 0;
    if (q.fine) needD.push_back(std::max(signedBits(d.d[fP]), signedBits(d.d[fQ])));
  }
  h.tw = std::clamp<uint32_t>(coveringWidth(needT), 1, 8);
  h.ew = anySkip ? coveringWidth(needE) : 0;
  h.ps = coveringWidth(needP);
  h.ss = coveringWidth(needS);
  // At least one offset bit: a further point then always takes 9 bits or
  // more, so it never fits inside the byte where it starts, and readers that
  // start a point only with a whole byte left still read every point.
  h.os = coveringWidth(needO);
  h.vs = anyValue ? coveringWidth(needV) : 0;
  h.dw = coveringWidth(needD);
  h.cw = kCategoryWidth;

  const Pt& first = seen[0];
  const bool coordSigned66 = kind == Kind::type66;
  uint32_t headCoord = 1;
  auto holdCoord = [&](int16_t c) {
    // Where the reader may take the field as unsigned, a negative value goes
    // in all 16 bits and a positive one with a clear top bit, so that both
    // readings agree.
    headCoord = std::max(headCoord, coordSigned66 || c >= 0 ? signedBits(c) : 16u);
  };
  holdCoord(first.cx), holdCoord(first.cy);
  if (kind == Kind::type66) holdCoord(first.sx), holdCoord(first.sy);
  if (f & kFlagCorner) holdCoord(first.x0), holdCoord(first.y0);
  h.pw = std::min<uint32_t>(headCoord, 16);
  h.sw = std::max<uint32_t>({1, bitLength(ws[0]), bitLength(hs[0])});
  h.ow = std::min<uint32_t>(16, std::max(signedBits(oxs[0]), signedBits(oys[0])));
  h.vw = std::max<uint32_t>({1, bitLength(first.a), bitLength(first.b)});
  h.nw = std::max<uint32_t>(1, bitLength(first.value));
  const uint32_t fineK = std::min<uint32_t>(16, std::max(signedBits(first.fp), signedBits(first.fq)));

  bool ok = true;
  auto put = [&](uint64_t value, uint32_t bits) {
    ok = ok && out.writeBits(static_cast<uint32_t>(value & 0xFFFFFFFFu), bits);
  };
  auto countOf = [](uint64_t scale) { return scale < 2 ? 0u : bitLength(scale) - 1; };
  put(t.id, 32);
  put(t.timeBase, 32);
  put(f, 8);
  const uint32_t tsCount = countOf(t.timeScale), csCount = countOf(t.coordinateScale);
  put(tsCount, 5);
  put(t.timeScale, tsCount + 1);
  put(csCount, 4);
  put(t.coordinateScale, csCount + 1);
  put(tolerance, 4);
  if (kind != Kind::type65 && (f & kFlagFine)) put(t.precision, 3);
  put(h.tw - 1, 3);
  put(h.ew, 3);
  put(h.pw - 1, 4), put(h.ps - 1, 3);
  put(h.sw - 1, 4), put(h.ss - 1, 3);
  put(h.ow - 1, 4), put(h.os, 3);
  put(h.cw - 1, 3);
  if (kind == Kind::type65) put(h.vw - 1, 4), put(h.vs, 4);
  if (kind == Kind::type66) put(h.nw - 1, 5);

  auto u16 = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
  put(u16(first.cx), h.pw), put(u16(first.cy), h.pw);
  if (kind == Kind::type66) put(u16(first.sx), h.pw), put(u16(first.sy), h.pw);
  if (f & kFlagCorner) put(u16(first.x0), h.pw), put(u16(first.y0), h.pw);
  put(ws[0], h.sw), put(hs[0], h.sw);
  put(u16(oxs[0]), h.ow), put(u16(oys[0]), h.ow);
  put(first.category, h.cw);
  if (kind == Kind::type65) put(first.status, kStatusBits), put(first.a, h.vw), put(first.b, h.vw);
  if (kind != Kind::type65 && (f & kFlagFine)) {
    put(first.fine ? 1 : 0, 1);
    if (first.fine) put(fineK - 1, 4), put(u16(first.fp), fineK), put(u16(first.fq), fineK);
    put(h.dw - 1, 3);
  }
  if (kind == Kind::type66) put(first.value, h.nw);

  for (size_t i = 1; i < n && ok; ++i) {
    const Diff& d = diffs[i];
    if (kind != Kind::type65 && (f & kFlagFine)) put(d.fine ? 1 : 0, 1);
    const auto layout = passLayout(kind, h, d.fine);
    std::array<int64_t, fCount> rem = d.d;
    std::array<bool, fCount> done{};
    for (uint64_t r = 0; ok; ++r) {
      for (int k = 0; k < fCount; ++k) {
        const Slot& s = layout[k];
        if (!slotOpen(s, r)) continue;
        const uint64_t chunk = static_cast<uint64_t>(rem[k]) & ((uint64_t{1} << s.width) - 1);
        put(chunk, s.width);
        rem[k] >>= s.width;  // arithmetic for the signed fields, whose remainders may be negative
        // A signed field is complete when what is left is the sign of the last chunk.
        const bool top = s.isSigned && ((chunk >> (s.width - 1)) & 1u) != 0;
        done[k] = s.isSigned ? rem[k] == (top ? -1 : 0) : rem[k] == 0;
      }
      bool more = false;
      for (int k = 0; k < fCount; ++k) more = more || (slotOpen(layout[k], r + 1) && !done[k]);
      put(more ? 1 : 0, 1);
      if (!more) break;
    }
    if (f & kFlagCategory) {
      put(d.newCategory ? 1 : 0, 1);
      if (d.newCategory) put(seen[i].category, h.cw);
    }
    if (kind == Kind::type65) {
      put(d.newStatus ? 1 : 0, 1);
      if (d.newStatus) put(seen[i].status, kStatusBits);
    }
  }
  if (ok) out.padToByte(true);
  return ok;
}

}  // namespace

bool readTrajectory65(C_BitReader& reader, VCDTrajectory& trajectory) {
  return readRecord(Kind::type65, reader, trajectory, false);
}
bool readTrajectory66(C_BitReader& reader, VCDTrajectory& trajectory) {
  return readRecord(Kind::type66, reader, trajectory, true);
}
bool readTrajectory6(C_BitReader& reader, VCDTrajectory& trajectory, bool signedCentre) {
  return readRecord(Kind::type6, reader, trajectory, signedCentre);
}
bool writeTrajectory65(C_BitWriter& writer, VCDTrajectory& trajectory) {
  return writeRecord(Kind::type65, writer, trajectory);
}
bool writeTrajectory66(C_BitWriter& writer, VCDTrajectory& trajectory) {
  return writeRecord(Kind::type66, writer, trajectory);
}
bool writeTrajectory6(C_BitWriter& writer, VCDTrajectory& trajectory) {
  return writeRecord(Kind::type6, writer, trajectory);
}
