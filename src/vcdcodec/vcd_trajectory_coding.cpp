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
//
// Reader and writer walk the same four tables: kHeaderFields (the header),
// kHeadFields (the first point), kPassFields (the passes of a further point)
// and kTailFields (what follows the passes). Each field's width, condition,
// sign and the value its difference is taken against stand there once.
#include "vcdcodec/vcd_trajectory_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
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
// What the writer always sends: centre, size, offset and category.
constexpr uint32_t kWriterFlags = kFlagCentre | kFlagSize | kFlagOffset | kFlagCategory;
static_assert(kWriterFlags == 0x39);
constexpr uint32_t kStatusBits = 31;
constexpr uint32_t kStatusMask = 0x7FFFFFFFu;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;  // the type-66 value's passes
constexpr uint32_t kCategoryWidth = 8;
constexpr uint32_t kMaxChunk = 7;  // the writer's chunk widths
static_assert(kMaxChunk <= 7, "chunk widths go in 3-bit fields");

// A point of any kind while it is coded; 16-bit fields wrap as they do when
// stored. Besides the stored fields it carries the box size and the centre's
// offset from the box as the record sends them.
struct Pt {
  int16_t cx = 0, cy = 0, sx = 0, sy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, fp = 0, fq = 0;
  uint32_t time = 0;
  uint8_t skipped = 0, category = 0;
  bool fine = false;
  uint16_t a = 0, b = 0;
  uint32_t status = 0, value = 0;
  uint16_t width = 0, height = 0;     // x1 - x0, y1 - y0
  int16_t offsetX = 0, offsetY = 0;  // centre against the box (type 66: in half units)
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

uint32_t bitLength(uint64_t v) { return static_cast<uint32_t>(std::bit_width(v)); }
// Bits of the smallest two's complement field that holds v (at least 1).
uint32_t signedBits(int64_t v) {
  return 1 + bitLength(v < 0 ? ~static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
}

// The box and the missing centre or corner from what a point carries.
// The centre is taken from the point's own corner (x0 + width), not from a
// corner left over from the predecessor.
void completePoint(Kind kind, uint32_t flags, Pt& p) {
  const uint16_t w = p.width, h = p.height;
  const int16_t ox = p.offsetX, oy = p.offsetY;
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

// ---- The record's fields ----

// The header as it travels: the trajectory's own fields, then the widths it
// announces for the first point's fields ("head") and for the chunks of the
// further points' passes. The defaults are what the reader assumes for a
// width that is not sent.
struct RecordHeader {
  uint32_t id = 0, timeBase = 0, flags = 0, timeScale = 0, coordinateScale = 0, tolerance = 0, precision = 0;
  uint32_t timeChunk = 1;     // time differences
  uint32_t skipChunk = 0;     // skipped counts; 0: not sent
  uint32_t coordHead = 1;     // first centre, second point and corner
  uint32_t coordChunk = 1;    // their differences
  uint32_t sizeHead = 1;      // first width and height
  uint32_t sizeChunk = 1;     // their differences
  uint32_t offsetHead = 1;    // first centre offset
  uint32_t offsetChunk = 0;   // its differences
  uint32_t categoryBits = 1;  // every category, first or new
  uint32_t valuesHead = 1;    // type 65: first values a and b
  uint32_t valuesChunk = 0;   // type 65: their differences
  uint32_t valueBits = 1;     // type 66: the value, first and chunks alike
  uint32_t fineChunk = 1;     // fine pair differences; sent with the first point
};

// When a field is in the record.
enum class When { always, centreOrCorner, centre, centre66, corner, size, offset, category, type65, type66, finePairs, finePoint };

bool holds(When when, Kind kind, uint32_t flags, bool pointFine) {
  const bool finePairs = kind != Kind::type65 && (flags & kFlagFine) != 0;
  switch (when) {
    case When::always: return true;
    case When::centreOrCorner: return (flags & (kFlagCentre | kFlagCorner)) != 0;
    case When::centre: return (flags & kFlagCentre) != 0;
    case When::centre66: return (flags & kFlagCentre) != 0 && kind == Kind::type66;
    case When::corner: return (flags & kFlagCorner) != 0;
    case When::size: return (flags & kFlagSize) != 0;
    case When::offset: return (flags & kFlagOffset) != 0;
    case When::category: return (flags & kFlagCategory) != 0;
    case When::type65: return kind == Kind::type65;
    case When::type66: return kind == Kind::type66;
    case When::finePairs: return finePairs;
    case When::finePoint: return finePairs && pointFine;
  }
  return false;
}

// Header fields in their order. A counted field sends a count c in `bits`,
// then the value in c + 1 bits; the others send value - bias in `bits`.
struct HeaderField {
  uint32_t RecordHeader::*field;
  uint32_t bits;
  uint32_t bias;
  bool counted;
  When when;
};
constexpr HeaderField kHeaderFields[] = {
    {&RecordHeader::id, 32, 0, false, When::always},
    {&RecordHeader::timeBase, 32, 0, false, When::always},
    {&RecordHeader::flags, 8, 0, false, When::always},
    {&RecordHeader::timeScale, 5, 0, true, When::always},
    {&RecordHeader::coordinateScale, 4, 0, true, When::always},
    {&RecordHeader::tolerance, 4, 0, false, When::always},
    {&RecordHeader::precision, 3, 0, false, When::finePairs},
    {&RecordHeader::timeChunk, 3, 1, false, When::always},
    {&RecordHeader::skipChunk, 3, 0, false, When::always},
    {&RecordHeader::coordHead, 4, 1, false, When::centreOrCorner},
    {&RecordHeader::coordChunk, 3, 1, false, When::centreOrCorner},
    {&RecordHeader::sizeHead, 4, 1, false, When::size},
    {&RecordHeader::sizeChunk, 3, 1, false, When::size},
    {&RecordHeader::offsetHead, 4, 1, false, When::offset},
    {&RecordHeader::offsetChunk, 3, 0, false, When::offset},
    {&RecordHeader::categoryBits, 3, 1, false, When::category},
    {&RecordHeader::valuesHead, 4, 1, false, When::type65},
    {&RecordHeader::valuesChunk, 4, 0, false, When::type65},
    {&RecordHeader::valueBits, 5, 1, false, When::type66},
};

// How a table reaches one member of Pt, whatever its type: load widens it,
// store and wrap cut a value to the member's type.
struct Member {
  int64_t (*load)(const Pt&);
  void (*store)(Pt&, uint64_t);
  int64_t (*wrap)(uint64_t);
};
template <auto M>
constexpr Member member() {
  using T = std::remove_cvref_t<decltype(std::declval<Pt&>().*M)>;
  return Member{[](const Pt& p) { return static_cast<int64_t>(p.*M); },
                [](Pt& p, uint64_t v) { p.*M = static_cast<T>(v); },
                [](uint64_t v) { return static_cast<int64_t>(static_cast<T>(v)); }};
}

// A width a header announces, or a fixed one.
struct Width {
  uint32_t RecordHeader::*of;
  uint32_t fixed;
  uint32_t in(const RecordHeader& h) const { return of != nullptr ? h.*of : fixed; }
};
constexpr Width announced(uint32_t RecordHeader::*of) { return Width{of, 0}; }
constexpr Width fixedWidth(uint32_t bits) { return Width{nullptr, bits}; }

// Sign of a first-point field: centreSign is type 66's, or type 6's with the
// reader's signed-centre flag.
enum class Sign { none, always, in66, centreSign };

bool isSigned(Sign sign, Kind kind, bool signedCentre) {
  switch (sign) {
    case Sign::none: return false;
    case Sign::always: return true;
    case Sign::in66: return kind == Kind::type66;
    case Sign::centreSign: return kind == Kind::type66 || (kind == Kind::type6 && signedCentre);
  }
  return false;
}

// The first point's fields in their order; the fine pair stands where
// finePair is set: its flag, a count k, p and q in k + 1 bits, then the fine
// chunk width.
struct HeadField {
  Member m;
  Width width;
  Sign sign;
  When when;
  bool finePair = false;
};
constexpr HeadField kHeadFields[] = {
    {member<&Pt::cx>(), announced(&RecordHeader::coordHead), Sign::centreSign, When::centre},
    {member<&Pt::cy>(), announced(&RecordHeader::coordHead), Sign::centreSign, When::centre},
    {member<&Pt::sx>(), announced(&RecordHeader::coordHead), Sign::always, When::centre66},
    {member<&Pt::sy>(), announced(&RecordHeader::coordHead), Sign::always, When::centre66},
    {member<&Pt::x0>(), announced(&RecordHeader::coordHead), Sign::in66, When::corner},
    {member<&Pt::y0>(), announced(&RecordHeader::coordHead), Sign::in66, When::corner},
    {member<&Pt::width>(), announced(&RecordHeader::sizeHead), Sign::none, When::size},
    {member<&Pt::height>(), announced(&RecordHeader::sizeHead), Sign::none, When::size},
    {member<&Pt::offsetX>(), announced(&RecordHeader::offsetHead), Sign::always, When::offset},
    {member<&Pt::offsetY>(), announced(&RecordHeader::offsetHead), Sign::always, When::offset},
    {member<&Pt::category>(), announced(&RecordHeader::categoryBits), Sign::none, When::category},
    {member<&Pt::status>(), fixedWidth(kStatusBits), Sign::none, When::type65},
    {member<&Pt::a>(), announced(&RecordHeader::valuesHead), Sign::none, When::type65},
    {member<&Pt::b>(), announced(&RecordHeader::valuesHead), Sign::none, When::type65},
    {Member{}, fixedWidth(0), Sign::always, When::finePairs, true},
    {member<&Pt::value>(), announced(&RecordHeader::valueBits), Sign::none, When::type66},
};

// What a further point's field is sent as a difference against: the
// predecessor's value of the field, nothing (the field itself), the
// predecessor's box size, or the offset predicted from the predecessor.
enum class Base { previous, nothing, boxWidth, boxHeight, offsetX, offsetY };

// The fields of a pass in their order. A field is open while
// chunk * pass < limit; signed fields are sign-extended as assembled.
struct PassField {
  Member m;
  uint32_t RecordHeader::*chunk;
  uint32_t limit;
  bool isSigned;
  When when;
  Base base;
};
constexpr PassField kPassFields[] = {
    {member<&Pt::time>(), &RecordHeader::timeChunk, 32, false, When::always, Base::previous},
    {member<&Pt::skipped>(), &RecordHeader::skipChunk, 8, false, When::always, Base::nothing},
    {member<&Pt::cx>(), &RecordHeader::coordChunk, 16, true, When::centre, Base::previous},
    {member<&Pt::cy>(), &RecordHeader::coordChunk, 16, true, When::centre, Base::previous},
    {member<&Pt::sx>(), &RecordHeader::coordChunk, 16, true, When::centre66, Base::previous},
    {member<&Pt::sy>(), &RecordHeader::coordChunk, 16, true, When::centre66, Base::previous},
    {member<&Pt::x0>(), &RecordHeader::coordChunk, 16, true, When::corner, Base::previous},
    {member<&Pt::y0>(), &RecordHeader::coordChunk, 16, true, When::corner, Base::previous},
    {member<&Pt::width>(), &RecordHeader::sizeChunk, 16, true, When::size, Base::boxWidth},
    {member<&Pt::height>(), &RecordHeader::sizeChunk, 16, true, When::size, Base::boxHeight},
    {member<&Pt::offsetX>(), &RecordHeader::offsetChunk, 16, true, When::offset, Base::offsetX},
    {member<&Pt::offsetY>(), &RecordHeader::offsetChunk, 16, true, When::offset, Base::offsetY},
    {member<&Pt::a>(), &RecordHeader::valuesChunk, 16, false, When::type65, Base::previous},
    {member<&Pt::b>(), &RecordHeader::valuesChunk, 16, false, When::type65, Base::previous},
    {member<&Pt::fp>(), &RecordHeader::fineChunk, 16, true, When::finePoint, Base::previous},
    {member<&Pt::fq>(), &RecordHeader::fineChunk, 16, true, When::finePoint, Base::previous},
    {member<&Pt::value>(), &RecordHeader::valueBits, kNoLimit, false, When::type66, Base::previous},
};
constexpr size_t kPassCount = sizeof(kPassFields) / sizeof(kPassFields[0]);

// After the passes: a change bit, and the new value when it is set (else the
// predecessor's stays).
struct TailField {
  Member m;
  Width width;
  When when;
};
constexpr TailField kTailFields[] = {
    {member<&Pt::category>(), announced(&RecordHeader::categoryBits), When::category},
    {member<&Pt::status>(), fixedWidth(kStatusBits), When::type65},
};

int64_t baseOf(const PassField& f, Kind kind, const Pt& prev) {
  switch (f.base) {
    case Base::previous: return f.m.load(prev);
    case Base::nothing: return 0;
    case Base::boxWidth: return int32_t{prev.x1} - prev.x0;
    case Base::boxHeight: return int32_t{prev.y1} - prev.y0;
    case Base::offsetX: return predictedOffset(kind, prev.cx, prev.x0, prev.x1);
    case Base::offsetY: return predictedOffset(kind, prev.cy, prev.y0, prev.y1);
  }
  return 0;
}

// The difference the writer sends for field f of q after p: signed fields
// as 16-bit values, the others in their own type.
int64_t differenceOf(const PassField& f, Kind kind, const Pt& p, const Pt& q) {
  const uint64_t d = static_cast<uint64_t>(f.m.load(q)) - static_cast<uint64_t>(baseOf(f, kind, p));
  return f.isSigned ? to16(static_cast<int64_t>(d)) : f.m.wrap(d);
}

// A field's place in the passes of one point: its chunk width and how many
// passes it is open for (while width x pass < limit; 0 when it is absent).
struct Slot {
  uint32_t width = 0;
  uint64_t passes = 0;
};
using Layout = std::array<Slot, kPassCount>;
constexpr uint64_t kEveryPass = UINT64_MAX;

Layout passLayout(Kind kind, const RecordHeader& h, bool pointFine) {
  Layout s{};
  for (size_t i = 0; i < kPassCount; ++i) {
    const PassField& f = kPassFields[i];
    const uint32_t width = h.*f.chunk;
    uint64_t passes = 0;
    if (holds(f.when, kind, h.flags, pointFine) && width != 0) {
      passes = f.limit == kNoLimit ? kEveryPass : (uint64_t{f.limit} + width - 1) / width;
    }
    s[i] = Slot{width, passes};
  }
  return s;
}

// The two layouts of a record's further points: without and with the point's
// fine flag.
struct Layouts {
  Layout of[2];
  Layouts(Kind kind, const RecordHeader& h) : of{passLayout(kind, h, false), passLayout(kind, h, true)} {}
};

bool slotOpen(const Layout& layout, size_t i, uint64_t pass) { return pass < layout[i].passes; }

RecordHeader headerOf(const VCDTrajectory& t, Kind kind) {
  RecordHeader h;
  h.id = t.id;
  h.timeBase = t.timeBase;
  h.timeScale = t.timeScale;
  h.coordinateScale = t.coordinateScale;
  h.tolerance = kind == Kind::type65 ? t.tolerance65 : t.tolerance66;
  h.precision = t.precision;
  return h;
}

// ---- Reading ----
//
// Every step stops at the first field that does not fit: what is read so far
// stays, everything after keeps its default.

bool readHeader(C_BitReader& in, Kind kind, RecordHeader& h) {
  for (const HeaderField& f : kHeaderFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    uint32_t v = 0;
    uint32_t bits = f.bits;
    if (f.counted) {
      if (!in.readBits(bits, f.bits)) return false;
      ++bits;
    }
    if (!in.readBits(v, bits)) return false;
    h.*f.field = v + f.bias;
  }
  return true;
}

void storeHeader(const RecordHeader& h, Kind kind, VCDTrajectory& t) {
  t.id = h.id;
  t.timeBase = h.timeBase;
  t.extendable = (h.flags & kFlagExtendable) != 0;
  t.flagBit7 = (h.flags & kFlagBit7) != 0;
  t.timeScale = h.timeScale;
  t.coordinateScale = static_cast<uint16_t>(h.coordinateScale);
  (kind == Kind::type65 ? t.tolerance65 : t.tolerance66) = static_cast<uint16_t>(h.tolerance);
  t.precision = static_cast<uint8_t>(h.precision);
}

bool readSigned(C_BitReader& in, uint32_t bits, const Member& m, Pt& p) {
  uint32_t v = 0;
  if (!in.readBits(v, bits)) return false;
  m.store(p, static_cast<uint64_t>(signExtend(v, bits)));
  return true;
}

bool readFinePair(C_BitReader& in, RecordHeader& h, Pt& p) {
  uint32_t v = 0;
  if (!in.readBits(v, 1)) return false;
  p.fine = v != 0;
  if (p.fine) {
    uint32_t k = 0;
    if (!in.readBits(k, 4)) return false;
    if (!readSigned(in, k + 1, member<&Pt::fp>(), p) || !readSigned(in, k + 1, member<&Pt::fq>(), p)) return false;
  }
  if (!in.readBits(v, 3)) return false;
  h.fineChunk = v + 1;
  return true;
}

bool readFirstPoint(C_BitReader& in, Kind kind, bool signedCentre, RecordHeader& h, Pt& p) {
  for (const HeadField& f : kHeadFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    if (f.finePair) {
      if (!readFinePair(in, h, p)) return false;
      continue;
    }
    const uint32_t bits = f.width.in(h);
    if (isSigned(f.sign, kind, signedCentre)) {
      if (!readSigned(in, bits, f.m, p)) return false;
    } else {
      uint32_t v = 0;
      if (!in.readBits(v, bits)) return false;
      f.m.store(p, v);
    }
  }
  return true;
}

// The chunks of one further point, assembled per field.
struct Assembled {
  std::array<uint64_t, kPassCount> bits{};
  std::array<uint32_t, kPassCount> passes{};
};

bool readPasses(C_BitReader& in, const Layout& layout, Assembled& got) {
  for (uint64_t r = 0;; ++r) {
    uint32_t v = 0;
    for (size_t i = 0; i < kPassCount; ++i) {
      if (!slotOpen(layout, i, r)) continue;
      const uint32_t width = layout[i].width;
      if (!in.readBits(v, width)) return false;
      const uint64_t pos = static_cast<uint64_t>(width) * r;
      if (pos < 48) got.bits[i] |= static_cast<uint64_t>(v) << pos;  // bits past 32 are dropped below
      if (got.passes[i] < 64) ++got.passes[i];
    }
    if (!in.readBits(v, 1)) return false;
    if (v == 0) return true;
  }
}

// A further point from its predecessor and what its passes carried; fields
// that got no chunk take a difference of 0.
Pt rebuild(Kind kind, const Layout& layout, const Assembled& got, const Pt& prev, bool pointFine) {
  Pt q = prev;
  q.fine = pointFine;
  for (size_t i = 0; i < kPassCount; ++i) {
    const PassField& f = kPassFields[i];
    uint64_t d = got.bits[i];
    if (f.isSigned) {
      const uint64_t bits = uint64_t{layout[i].width} * got.passes[i];
      d = bits < 16 ? static_cast<uint64_t>(signExtend(d, static_cast<uint32_t>(bits))) : d & 0xFFFFu;
    }
    f.m.store(q, static_cast<uint64_t>(baseOf(f, kind, prev)) + d);
  }
  return q;
}

bool readTail(C_BitReader& in, Kind kind, const RecordHeader& h, Pt& q) {
  for (const TailField& f : kTailFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    uint32_t changed = 0, v = 0;
    if (!in.readBits(changed, 1)) return false;
    if (changed == 0) continue;
    if (!in.readBits(v, f.width.in(h))) return false;
    f.m.store(q, v);
  }
  return true;
}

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

bool readRecord(Kind kind, C_BitReader& in, VCDTrajectory& t, bool signedCentre) {
  t.resetHeader();
  t.points.clear();
  t.decoded = 1;
  RecordHeader h = headerOf(t, kind);
  const bool wholeHeader = readHeader(in, kind, h);
  storeHeader(h, kind, t);
  if (!wholeHeader) return true;

  // A point that ends early is kept as far as it was read, and ends the record.
  Pt p;
  bool whole = readFirstPoint(in, kind, signedCentre, h, p);
  completePoint(kind, h.flags, p);
  if (!pushPoint(t, kind, p)) return false;
  const Layouts layouts(kind, h);
  const bool finePairs = holds(When::finePairs, kind, h.flags, false);
  while (whole && !onlyPaddingLeft(in)) {
    uint32_t fineBit = 0;
    if (finePairs) whole = in.readBits(fineBit, 1);
    const bool pointFine = fineBit != 0;
    const Layout& layout = layouts.of[pointFine ? 1 : 0];
    Assembled got;
    whole = whole && readPasses(in, layout, got);
    Pt q = rebuild(kind, layout, got, p, pointFine);
    whole = whole && readTail(in, kind, h, q);
    completePoint(kind, h.flags, q);
    if (!pushPoint(t, kind, q)) return false;
    p = q;
  }
  return true;
}

// ---- Writing ----

// The smallest width (1..kMaxChunk) that holds at least three quarters of the
// needs.
uint32_t coveringWidth(const std::vector<uint32_t>& needs) {
  if (needs.empty()) return 1;
  const size_t want = 6 * needs.size() / 8;
  for (uint32_t w = 1; w < kMaxChunk; ++w) {
    const auto held = static_cast<size_t>(std::count_if(needs.begin(), needs.end(), [w](uint32_t n) { return n <= w; }));
    if (held >= want) return w;
  }
  return kMaxChunk;
}

using Differences = std::array<int64_t, kPassCount>;

// The writer's chunk widths, one per group of pass fields that share a chunk.
// A point's need is the widest of its group's differences, measured whether
// or not the field is sent; the fine group counts only points with a fine
// pair. The skipped-count and value groups are 0 (not sent) when every
// difference is 0. The offset chunk stays at least 1 bit: a further point
// then always takes 9 bits or more, so it never fits inside the byte where it
// starts, and readers that start a point only with a whole byte left still
// read every point.
struct ChunkChoice {
  uint32_t RecordHeader::*chunk;
  bool zeroWhenUnused;
  bool finePointsOnly;
};
constexpr ChunkChoice kChunkChoices[] = {
    {&RecordHeader::timeChunk, false, false},  {&RecordHeader::skipChunk, true, false},
    {&RecordHeader::coordChunk, false, false}, {&RecordHeader::sizeChunk, false, false},
    {&RecordHeader::offsetChunk, false, false}, {&RecordHeader::valuesChunk, true, false},
    {&RecordHeader::fineChunk, false, true},
};

void chooseChunks(const std::vector<Pt>& seen, const std::vector<Differences>& diffs, RecordHeader& h) {
  constexpr size_t kChoices = sizeof(kChunkChoices) / sizeof(kChunkChoices[0]);
  // The choice each pass field's chunk belongs to; kChoices for none.
  std::array<size_t, kPassCount> group{};
  for (size_t k = 0; k < kPassCount; ++k) {
    group[k] = kChoices;
    for (size_t c = 0; c < kChoices; ++c) {
      if (kChunkChoices[c].chunk == kPassFields[k].chunk) group[k] = c;
    }
  }
  std::array<std::vector<uint32_t>, kChoices> needs;
  for (std::vector<uint32_t>& list : needs) list.reserve(seen.size());
  std::array<bool, kChoices> used{};
  for (size_t i = 1; i < seen.size(); ++i) {
    std::array<uint32_t, kChoices> need{};
    std::array<bool, kChoices> nonZero{};
    for (size_t k = 0; k < kPassCount; ++k) {
      const size_t c = group[k];
      if (c == kChoices) continue;
      const int64_t d = diffs[i][k];
      need[c] = std::max(need[c], kPassFields[k].isSigned ? signedBits(d) : bitLength(static_cast<uint64_t>(d)));
      nonZero[c] = nonZero[c] || d != 0;
    }
    for (size_t c = 0; c < kChoices; ++c) {
      if (kChunkChoices[c].finePointsOnly && !seen[i].fine) continue;
      needs[c].push_back(need[c]);
      used[c] = used[c] || nonZero[c];
    }
  }
  for (size_t c = 0; c < kChoices; ++c) {
    const ChunkChoice& choice = kChunkChoices[c];
    h.*choice.chunk = choice.zeroWhenUnused && !used[c] ? 0 : coveringWidth(needs[c]);
  }
}

// Head widths: the smallest that hold the first point's values.
void chooseHeads(Kind kind, const Pt& first, RecordHeader& h) {
  uint32_t coord = 1;
  auto holdCoord = [&](int16_t c) {
    // Where the reader may take the field as unsigned, a negative value goes
    // in all 16 bits and a positive one with a clear top bit, so that both
    // readings agree.
    coord = std::max(coord, kind == Kind::type66 || c >= 0 ? signedBits(c) : 16u);
  };
  holdCoord(first.cx), holdCoord(first.cy);
  if (kind == Kind::type66) holdCoord(first.sx), holdCoord(first.sy);
  if (h.flags & kFlagCorner) holdCoord(first.x0), holdCoord(first.y0);
  h.coordHead = std::min<uint32_t>(coord, 16);
  h.sizeHead = std::max<uint32_t>({1, bitLength(first.width), bitLength(first.height)});
  h.offsetHead = std::min<uint32_t>(16, std::max(signedBits(first.offsetX), signedBits(first.offsetY)));
  h.valuesHead = std::max<uint32_t>({1, bitLength(first.a), bitLength(first.b)});
  h.valueBits = std::max<uint32_t>(1, bitLength(first.value));
  h.categoryBits = kCategoryWidth;
}

bool writeHeader(C_BitWriter& out, Kind kind, const RecordHeader& h) {
  for (const HeaderField& f : kHeaderFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    const uint32_t value = h.*f.field;
    uint32_t bits = f.bits;
    if (f.counted) {
      const uint32_t count = value < 2 ? 0u : bitLength(value) - 1;
      if (!out.writeBits(count, f.bits)) return false;
      bits = count + 1;
    }
    if (!out.writeBits(value - f.bias, bits)) return false;
  }
  return true;
}

bool writeBitsOf(C_BitWriter& out, int64_t value, uint32_t bits) {
  return out.writeBits(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu), bits);
}

bool writeFinePair(C_BitWriter& out, const RecordHeader& h, const Pt& p) {
  if (!out.writeBits(p.fine ? 1 : 0, 1)) return false;
  if (p.fine) {
    const uint32_t k = std::min<uint32_t>(16, std::max(signedBits(p.fp), signedBits(p.fq)));
    if (!out.writeBits(k - 1, 4) || !writeBitsOf(out, p.fp, k) || !writeBitsOf(out, p.fq, k)) return false;
  }
  return out.writeBits(h.fineChunk - 1, 3);
}

bool writeFirstPoint(C_BitWriter& out, Kind kind, const RecordHeader& h, const Pt& p) {
  for (const HeadField& f : kHeadFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    const bool ok = f.finePair ? writeFinePair(out, h, p) : writeBitsOf(out, f.m.load(p), f.width.in(h));
    if (!ok) return false;
  }
  return true;
}

bool writePasses(C_BitWriter& out, const Layout& layout, const Differences& d) {
  Differences rem = d;
  std::array<bool, kPassCount> done{};
  for (uint64_t r = 0;; ++r) {
    for (size_t k = 0; k < kPassCount; ++k) {
      if (!slotOpen(layout, k, r)) continue;
      const uint32_t width = layout[k].width;
      const uint64_t chunk = static_cast<uint64_t>(rem[k]) & ((uint64_t{1} << width) - 1);
      if (!writeBitsOf(out, static_cast<int64_t>(chunk), width)) return false;
      rem[k] >>= width;  // arithmetic for the signed fields, whose remainders may be negative
      // A signed field is complete when what is left is the sign of the last chunk.
      const bool isSigned = kPassFields[k].isSigned;
      const bool top = isSigned && ((chunk >> (width - 1)) & 1u) != 0;
      done[k] = isSigned ? rem[k] == (top ? -1 : 0) : rem[k] == 0;
    }
    bool more = false;
    for (size_t k = 0; k < kPassCount; ++k) more = more || (slotOpen(layout, k, r + 1) && !done[k]);
    if (!out.writeBits(more ? 1 : 0, 1)) return false;
    if (!more) return true;
  }
}

bool writeTail(C_BitWriter& out, Kind kind, const RecordHeader& h, const Pt& p, const Pt& q) {
  for (const TailField& f : kTailFields) {
    if (!holds(f.when, kind, h.flags, false)) continue;
    const bool changed = f.m.load(q) != f.m.load(p);
    if (!out.writeBits(changed ? 1 : 0, 1)) return false;
    if (changed && !writeBitsOf(out, f.m.load(q), f.width.in(h))) return false;
  }
  return true;
}

// Size and offset that make the reader rebuild the corner from the centre.
void boxOf(Kind kind, Pt& p) {
  p.width = static_cast<uint16_t>(to16(int32_t{p.x1} - p.x0));
  p.height = static_cast<uint16_t>(to16(int32_t{p.y1} - p.y0));
  auto offset = [&](int16_t c, int16_t lo, uint16_t size) -> int16_t {
    if (kind == Kind::type66) return to16(2 * int32_t{c} - 2 * int32_t{lo} - size);
    int32_t target = lo;
    if (kind == Kind::type6 && lo < 0 && (size & 1u) != 0) target = lo + 1;
    return to16(int32_t{c} - (size >> 1) - target);
  };
  p.offsetX = offset(p.cx, p.x0, p.width);
  p.offsetY = offset(p.cy, p.y0, p.height);
}

bool writeRecord(Kind kind, C_BitWriter& out, const VCDTrajectory& t) {
  RecordHeader h = headerOf(t, kind);
  if (t.points.count == 0 || t.points.head == nullptr || h.tolerance >= 16) return false;
  std::vector<Pt> pts;
  for (const VCDPointNode* n = t.points.head; n != nullptr && pts.size() < t.points.count; n = n->next)
    pts.push_back(kind == Kind::type65 ? fromA(n->a) : fromB(n->b));

  h.flags = kWriterFlags | (t.extendable ? kFlagExtendable : 0u) | (t.flagBit7 ? kFlagBit7 : 0u);
  if (kind != Kind::type65 && std::any_of(pts.begin(), pts.end(), [](const Pt& p) { return p.fine; })) h.flags |= kFlagFine;
  if ((h.flags & kFlagFine) && t.precision > 7) return false;

  // When one point's corner cannot be rebuilt from its centre, the corner is
  // sent as well.
  for (Pt& p : pts) {
    boxOf(kind, p);
    Pt check = p;
    completePoint(kind, h.flags & ~kFlagCorner, check);
    if (check.x0 != p.x0 || check.y0 != p.y0) h.flags |= kFlagCorner;
  }

  // What the reader will hold for each point: the predecessor of the next.
  const size_t n = pts.size();
  std::vector<Pt> seen(pts);
  for (size_t i = 0; i < n; ++i) {
    Pt& s = seen[i];
    if (i == 0) s.time = 0, s.skipped = 0;
    s.status &= kStatusMask;
    if (kind == Kind::type65 || !(h.flags & kFlagFine)) s.fine = false;
    if (!s.fine) s.fp = i == 0 ? 0 : seen[i - 1].fp, s.fq = i == 0 ? 0 : seen[i - 1].fq;
    if (kind == Kind::type6) completePoint(kind, h.flags, s);
  }
  std::vector<Differences> diffs(n);
  for (size_t i = 1; i < n; ++i) {
    for (size_t k = 0; k < kPassCount; ++k) diffs[i][k] = differenceOf(kPassFields[k], kind, seen[i - 1], seen[i]);
  }
  chooseChunks(seen, diffs, h);
  chooseHeads(kind, seen[0], h);

  if (!writeHeader(out, kind, h) || !writeFirstPoint(out, kind, h, seen[0])) return false;
  const bool finePairs = holds(When::finePairs, kind, h.flags, false);
  const Layouts layouts(kind, h);
  for (size_t i = 1; i < n; ++i) {
    const bool pointFine = seen[i].fine;
    if (finePairs && !out.writeBits(pointFine ? 1 : 0, 1)) return false;
    if (!writePasses(out, layouts.of[pointFine ? 1 : 0], diffs[i])) return false;
    if (!writeTail(out, kind, h, seen[i - 1], seen[i])) return false;
  }
  out.padToByte(true);
  return true;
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
