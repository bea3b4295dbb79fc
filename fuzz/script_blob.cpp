// Fuzz target for the script blob operations over outside bytes:
// ExtractREScript into buffers of 0 to 3 bytes and of 2000 bytes, each
// allocated to its exact size, and PutREScript with a capacity taken from the
// input. A failure must leave the buffer (Extract) or the blob and its length
// (Put) as they were; a script put in must come back out.
//   input: byte mode (bits 1..0: small buffer size, bits 7..2: text length / 4)
//          | byte capacity | blob
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/script_tag.h"

namespace {

constexpr size_t kMaxInput = 8192;
constexpr int kLargeBuffer = 2000;

void checkExtract(const uint8_t* blob, int length, int size) {
  std::unique_ptr<char[]> buffer(size > 0 ? new char[static_cast<size_t>(size)] : nullptr);
  if (size > 0) std::memset(buffer.get(), 0x5A, static_cast<size_t>(size));
  std::unique_ptr<char[]> before(new char[static_cast<size_t>(size) + 1]);
  if (size > 0) std::memcpy(before.get(), buffer.get(), static_cast<size_t>(size));
  if (ExtractREScript(blob, length, buffer.get(), size) == 0 && size > 0 &&
      std::memcmp(before.get(), buffer.get(), static_cast<size_t>(size)) != 0) {
    std::abort();  // a failure touched the buffer
  }
}

void checkPut(const uint8_t* blob, int length, uint8_t mode, uint8_t capacityByte) {
  // Capacities below, at and above the blob's length.
  const int capacity = capacityByte < 128 ? length + capacityByte * 16 : capacityByte - 128;
  const size_t room = static_cast<size_t>(capacity > length ? capacity : length);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[room == 0 ? 1 : room]);
  if (length > 0) std::memcpy(buffer.get(), blob, static_cast<size_t>(length));
  if (room > static_cast<size_t>(length)) std::memset(buffer.get() + length, 0xC3, room - static_cast<size_t>(length));
  std::unique_ptr<uint8_t[]> before(new uint8_t[room == 0 ? 1 : room]);
  std::memcpy(before.get(), buffer.get(), room);
  std::string text(static_cast<size_t>(mode >> 2) * 4, 'r');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);

  int newLength = length;
  if (PutREScript(buffer.get(), &newLength, capacity, text.c_str()) == 0) {
    if (newLength != length || std::memcmp(before.get(), buffer.get(), room) != 0) std::abort();
    return;
  }
  if (newLength > capacity || newLength < 16) std::abort();
  char out[kLargeBuffer];
  if (ExtractREScript(buffer.get(), newLength, out, kLargeBuffer) != 1 || text != out) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const int64_t live = tracked::liveBlocks();
  {
    const uint8_t mode = data[0];
    const uint8_t capacity = data[1];
    const int length = static_cast<int>(size - 2);
    // An exact-size copy so that any read past the blob is caught.
    std::unique_ptr<uint8_t[]> blob(new uint8_t[size - 1]);
    std::memcpy(blob.get(), data + 2, size - 2);
    checkExtract(blob.get(), length, mode & 3);
    checkExtract(blob.get(), length, kLargeBuffer);
    checkPut(blob.get(), length, mode, capacity);
  }
  if (tracked::liveBlocks() != live) std::abort();
  return 0;
}
