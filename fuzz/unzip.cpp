// Fuzz target for gzip decompression of outside bytes: UnzipMemory into a
// bounded buffer with guard bytes behind it, and the same input through the
// zero-copy call-back path in small pieces. Both must agree, stay inside the
// room, and leave nothing allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "foundation/unzip.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr int kRoom = 1 << 16;
constexpr size_t kGuard = 64;
constexpr unsigned kPiece = 509;

struct Pieces {
  const uint8_t* data;
  size_t size;
  size_t pos;
  std::vector<uint8_t> out;
};

int zeroCopy(const unsigned char** buffer, unsigned length, void* context) {
  auto* p = static_cast<Pieces*>(context);
  size_t n = p->size - p->pos;
  if (n > kPiece) n = kPiece;
  if (n > length) n = length;
  *buffer = p->data + p->pos;
  p->pos += n;
  return static_cast<int>(n);
}

int collect(const void* data, unsigned length, void* context) {
  auto* p = static_cast<Pieces*>(context);
  if (p->out.size() + length > static_cast<size_t>(kRoom)) return -1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  p->out.insert(p->out.end(), bytes, bytes + length);
  return static_cast<int>(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const int64_t before = tracked::liveBlocks();
  {
    // An exact-size copy so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    std::vector<uint8_t> out(static_cast<size_t>(kRoom) + kGuard, 0xA5);
    int length = kRoom;
    const int result = UnzipMemory(copy.get(), static_cast<int>(size), out.data(), &length);
    if (length < 0 || length > kRoom) std::abort();
    for (size_t i = kRoom; i < out.size(); ++i) {
      if (out[i] != 0xA5) std::abort();
    }
    Pieces pieces{copy.get(), size, 0, {}};
    const int viaPieces = UnzipZeroCopyCallbacks(zeroCopy, collect, &pieces);
    if (viaPieces != result) std::abort();
    // Only a whole member has one right output; how much a failing stream
    // delivers before it stops is not part of the call-back contract.
    if (result == 1 && pieces.out.size() != static_cast<size_t>(length)) std::abort();
    if (result == 1 &&
        (length > 0 && std::memcmp(pieces.out.data(), out.data(), static_cast<size_t>(length)) != 0)) {
      std::abort();
    }
  }
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
