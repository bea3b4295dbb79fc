// Fuzz target for the operations on whole trajectories: push, append,
// extension, rescaling of coordinates and times, absolute and relative
// times, the time step, the fine pairs, simplification and expansion, in an
// order and with values taken from the input, on two trajectories over one
// small node pool.
//
// Input: a kind byte (0 type 65, 1 type 66, else type 6), then steps: an op
// byte (bits 3..0 the operation, bit 4 the trajectory) and the operation's
// bytes. After every step each list must hold exactly the nodes it counts
// and the pool must have handed out exactly those; an expansion that succeeds
// leaves no point that counts skipped ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "small_node_pool.h"
#include "vcdcodec/vcd_trajectory.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr size_t kPoolNodes = 256;
// The time step search walks every point per pass: beyond a few points it
// only repeats what a few points show, at far more cost.
constexpr uint32_t kTimeStepPoints = 8;

// Reads the input's bytes; past the end every read gives 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() << 8 | u8()); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) << 16 | u16(); }
  int16_t s16() { return static_cast<int16_t>(u16()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

float toleranceFrom(Bytes& in) {
  const uint8_t mode = in.u8();
  const uint16_t value = in.u16();
  switch (mode & 7) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -static_cast<float>(value);
    case 3: return static_cast<float>(value) * 65536.0f;
    default: return static_cast<float>(value) / 16.0f;
  }
}

bool push(VCDTrajectory& t, VCDTrajectoryKind kind, Bytes& in) {
  if (kind == VCDTrajectoryKind::type65) {
    TrajectoryPointA a{};
    a.centreX = in.s16();
    a.centreY = in.s16();
    a.x0 = in.s16();
    a.y0 = in.s16();
    a.x1 = in.s16();
    a.y1 = in.s16();
    a.time = in.u32();
    a.skipped = in.u8();
    a.category = in.u8();
    a.valueA = in.u16();
    a.valueB = in.u16();
    a.status = in.u32() & 0x7FFFFFFFu;
    return t.push(a);
  }
  TrajectoryPointB b{};
  b.centreX = in.s16();
  b.centreY = in.s16();
  b.secondX = in.s16();
  b.secondY = in.s16();
  b.x0 = in.s16();
  b.y0 = in.s16();
  b.x1 = in.s16();
  b.y1 = in.s16();
  b.fineP = in.s16();
  b.fineQ = in.s16();
  b.time = in.u32();
  b.skipped = in.u8();
  b.category = in.u8();
  b.fine = (in.u8() & 1) != 0;
  b.value = in.u32();
  return t.push(b);
}

uint8_t skippedOf(const VCDPointNode& node, VCDTrajectoryKind kind) {
  return kind == VCDTrajectoryKind::type65 ? node.a.skipped : node.b.skipped;
}

void checkList(const VCDTrajectory& t) {
  uint32_t n = 0;
  const VCDPointNode* last = nullptr;
  for (const VCDPointNode* node = t.points.head; node != nullptr; node = node->next) {
    if (++n > kPoolNodes) std::abort();  // a cycle
    last = node;
  }
  if (n != t.points.count || last != t.points.tail) std::abort();
}

void step(VCDTrajectory& t, VCDTrajectory& other, VCDTrajectoryKind kind, uint8_t op, Bytes& in) {
  switch (op & 15) {
    case 0:
    case 1: {
      const uint8_t count = static_cast<uint8_t>(in.u8() % 8 + 1);
      for (uint8_t i = 0; i < count && !in.done(); ++i) (void)push(t, kind, in);
      break;
    }
    case 2:
      t.simplify(toleranceFrom(in), kind);
      break;
    case 3:
      if (t.expand(kind)) {
        for (const VCDPointNode* node = t.points.head; node != nullptr; node = node->next) {
          if (skippedOf(*node, kind) != 0) std::abort();
        }
      }
      break;
    case 4:
      (void)t.append((in.u8() & 1) != 0 ? t : other, kind);
      break;
    case 5:
      (void)t.extendTo(in.u32(), kind);
      break;
    case 6:
      (void)t.setCoordinateScale(in.u16(), kind);
      break;
    case 7:
      (void)t.setTimeScale(in.u32(), kind);
      break;
    case 8:
      t.makeTimesAbsolute(kind);
      break;
    case 9:
      t.makeTimesRelative(kind);
      break;
    case 10: {
      const uint32_t tolerance = in.u32();
      if (t.points.count <= kTimeStepPoints && t.findTimeStep(tolerance, kind) == 0) std::abort();
      break;
    }
    case 11:
      t.setPrecision(in.u8());
      break;
    case 12:
      if (kind != VCDTrajectoryKind::type65) ((in.u8() & 1) != 0 ? t.finePairToIncrements() : t.finePairToTotals());
      break;
    case 13:
      if (kind != VCDTrajectoryKind::type65) t.fillFinePairs();
      break;
    case 14: {
      // Header fields, as a record reader might leave them.
      const uint8_t which = in.u8();
      t.id = (which & 1) != 0 ? other.id : in.u32();
      t.coordinateScale = (which & 2) != 0 ? other.coordinateScale : in.u16();
      t.timeScale = (which & 4) != 0 ? other.timeScale : in.u32();
      t.timeBase = (which & 8) != 0 ? other.timeBase : in.u32();
      t.extendable = (which & 16) != 0;
      t.tolerance65 = in.u16();
      t.tolerance66 = in.u16();
      break;
    }
    default:
      t.resetHeader();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const VCDTrajectoryKind kind = data[0] == 0   ? VCDTrajectoryKind::type65
                                 : data[0] == 1 ? VCDTrajectoryKind::type66
                                                : VCDTrajectoryKind::type6;
  static SmallNodePool pool(kPoolNodes);
  {
    VCDTrajectory trajectories[2] = {VCDTrajectory(&pool), VCDTrajectory(&pool)};
    Bytes in(data + 1, size - 1);
    while (!in.done()) {
      const uint8_t op = in.u8();
      const int which = (op >> 4) & 1;
      step(trajectories[which], trajectories[1 - which], kind, op, in);
      checkList(trajectories[0]);
      checkList(trajectories[1]);
      if (pool.live() != trajectories[0].points.count + trajectories[1].points.count) std::abort();
    }
    trajectories[0].points.clear();
    trajectories[1].points.clear();
  }
  if (pool.live() != 0) std::abort();
  return 0;
}
