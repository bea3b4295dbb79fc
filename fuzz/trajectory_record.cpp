// Fuzz target for the trajectory record readers. The first byte picks the
// record (bits 0-1: 0 type 65, 1 type 66, 2 type 6; bit 2: the type-6 signed
// centre); the rest is the record. What reads is written, read back and
// written again: the two records must be equal. The node pool is small, so
// exhaustion is reached too; nothing may stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "small_node_pool.h"
#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;
constexpr size_t kPoolNodes = 512;
constexpr uint32_t kOutSize = 1 << 16;

bool readAs(int kind, bool signedCentre, const uint8_t* data, size_t size, VCDTrajectory& t) {
  C_BitReader r(data, static_cast<uint32_t>(size));
  if (kind == 0) return readTrajectory65(r, t);
  if (kind == 1) return readTrajectory66(r, t);
  return readTrajectory6(r, t, signedCentre);
}

// Writes into a zeroed scratch buffer and hands back the bytes used; the
// scratch is zeroed again behind them, so a partly written last byte never
// carries bits of an earlier write.
bool writeAs(int kind, VCDTrajectory& t, std::vector<uint8_t>& out) {
  static std::vector<uint8_t> scratch(kOutSize, 0);
  C_BitWriter w(scratch.data(), kOutSize);
  bool ok = false;
  if (kind == 0) ok = writeTrajectory65(w, t);
  if (kind == 1) ok = writeTrajectory66(w, t);
  if (kind == 2) ok = writeTrajectory6(w, t);
  const uint32_t used = w.bytesUsed();
  out.assign(scratch.begin(), scratch.begin() + (ok ? used : 0));
  std::memset(scratch.data(), 0, used);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const int kind = (data[0] & 3) == 3 ? 2 : data[0] & 3;
  const bool signedCentre = (data[0] & 4) != 0;
  // A copy of exactly the record's size, so a read past it is seen.
  std::vector<uint8_t> record(data + 1, data + size);
  static SmallNodePool pool(kPoolNodes);
  {
    VCDTrajectory first(&pool), second(&pool);
    if (readAs(kind, signedCentre, record.data(), record.size(), first) && first.points.count < kPoolNodes / 2) {
      std::vector<uint8_t> a, b;
      if (writeAs(kind, first, a)) {
        if (!readAs(kind, signedCentre, a.data(), a.size(), second)) std::abort();
        if (second.points.count != first.points.count) std::abort();
        if (!writeAs(kind, second, b) || a != b) std::abort();
      }
    }
    first.points.clear();
    second.points.clear();
  }
  if (pool.live() != 0) std::abort();
  return 0;
}
