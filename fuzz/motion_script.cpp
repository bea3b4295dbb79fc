// Fuzz target for the motion script generation and the region-layout
// conversion over outside parts: each operation runs on a fresh copy of the
// configuration; a false result must leave all three parts byte-identical,
// and nothing may stay allocated.
//   input: u16 W | u16 H | u16 n1 | part 1 (n1 bytes) | u16 n2 | part 2 (n2
//          bytes) | part 3 (the rest); each part at most 2028 bytes
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/motion_script.h"

namespace {

constexpr VCAVersionId kTarget = 0x7A510F0B;

struct Input {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> parts[3];
};

// Takes a big-endian u16 and then that many bytes (at most the part size).
bool takeU16(const uint8_t*& p, const uint8_t* end, uint16_t* value) {
  if (end - p < 2) return false;
  *value = static_cast<uint16_t>((p[0] << 8) | p[1]);
  p += 2;
  return true;
}
std::vector<uint8_t> takeBytes(const uint8_t*& p, const uint8_t* end, size_t n) {
  if (n > static_cast<size_t>(end - p)) n = static_cast<size_t>(end - p);
  if (n > kVCAPartSize) n = kVCAPartSize;
  std::vector<uint8_t> bytes(p, p + n);
  p += n;
  return bytes;
}

template <typename Operation>
void check(const Input& input, Operation operation) {
  C_VCASplitConfig config;
  C_VCAContainer* parts[3] = {&config.part1(), &config.part2(), &config.part3()};
  for (int i = 0; i < 3; ++i) {
    if (!input.parts[i].empty() && !parts[i]->assign(input.parts[i].data(), input.parts[i].size())) std::abort();
  }
  uint8_t before[3][kVCAPartSize];
  for (int i = 0; i < 3; ++i) std::memcpy(before[i], parts[i]->data(), kVCAPartSize);
  if (operation(&config)) return;
  for (int i = 0; i < 3; ++i) {
    if (std::memcmp(before[i], parts[i]->data(), kVCAPartSize) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3 * kVCAPartSize + 8) return 0;
  const uint8_t* p = data;
  const uint8_t* const end = data + size;
  Input in;
  uint16_t n = 0;
  if (!takeU16(p, end, &in.width) || !takeU16(p, end, &in.height) || !takeU16(p, end, &n)) return 0;
  in.parts[0] = takeBytes(p, end, n);
  if (takeU16(p, end, &n)) in.parts[1] = takeBytes(p, end, n);
  in.parts[2] = takeBytes(p, end, static_cast<size_t>(end - p));

  const int64_t live = tracked::liveBlocks();
  const uint16_t w = in.width;
  const uint16_t h = in.height;
  check(in, [&](C_VCASplitConfig* c) { return convertToResolutionIndependent(c, kTarget, w, h); });
  check(in, [&](C_VCASplitConfig* c) { return writeMotionScript(c, kTarget, w, h); });
  check(in, [&](C_VCASplitConfig* c) { return writeResolutionLine(c, w, h); });
  check(in, [&](C_VCASplitConfig* c) { return convertRegionTags(c, kTarget); });
  check(in, [&](C_VCASplitConfig* c) { return convertRegionTagsPart2(c); });
  if (tracked::liveBlocks() != live) std::abort();
  return 0;
}
