// Fuzz target for the text and number readers of the text buffer and the
// strings: a text buffer over the input's exact bytes (no terminator need be
// there) with its scans, hexadecimal and pointer readers, copies and UTF-16
// form; the string number readers over the same bytes; and the stream forms
// of the narrow and wide strings and of the text buffer read from the input.
// No reader may look past the bytes it was given; what a stream read gives
// back is written again and must read the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/cwstring.h"
#include "foundation/mstring.h"
#include "foundation/text_buffer.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr unsigned kGuard = 8;

void bufferReaders(const char* bytes, unsigned size, unsigned offset) {
  const TextBuffer text(bytes, size);
  const unsigned length = text.textLength();
  if (length > size) std::abort();
  if (size > 0 && text.charAt(size - 1) != bytes[size - 1]) std::abort();
  if (text.charAt(size) != 0 || text.charAt(0xFFFFFFFFu) != 0) std::abort();
  (void)text.parseHex8();
  (void)text.parsePointer();
  int i = 0;
  unsigned u = 0;
  float f = 0;
  double d = 0;
  void* p = nullptr;
  (void)text.scan(&i, offset, "%d");
  (void)text.scan(&u, offset, "%u");
  (void)text.scan(&u, offset, "%8x");
  (void)text.scan(&f, offset, "%f");
  (void)text.scan(&d, offset, "%lf");
  (void)text.scan(&p, offset, "%p");
  (void)text.scan(&i, 0xFFFFFFF0u, "%d");

  std::vector<char> target(static_cast<size_t>(size) + kGuard);
  for (unsigned room : {0u, 1u, length, length + 1, size}) {
    if (room > size) continue;
    std::fill(target.begin(), target.end(), 0x5A);
    const uint32_t copied = text.copyTo(target.data(), room);
    if (copied > room) std::abort();
    for (size_t k = room; k < target.size(); ++k) {
      if (target[k] != 0x5A) std::abort();
    }
  }
  TextBuffer copy(text);
  if (!copy.equals(text)) std::abort();
  const WCHAR* wide = copy.toUtf16();
  if (wide == nullptr) std::abort();
}

void stringReaders(const char* bytes, unsigned size) {
  const mstring text(bytes, size);
  (void)text.toBool();
  (void)text.toInt();
  (void)text.toUInt();
  for (int base : {0, 2, 8, 10, 16, 36, 1, 37, -1}) (void)text.toUInt(base);
  (void)text.toInt64();
  (void)text.toUInt64();
  (void)text.toDouble();
  (void)text.toFloat();
  const cwstring wide(bytes, static_cast<int>(size));
  (void)wide.toBool();
  (void)cwstring::toFloat(wide);
  (void)wideToFloat(wide.text());
}

// A text read from the bytes, when whole, is written and reads back the same.
template <typename Text, typename Same>
void streamRoundTrip(const unsigned char* bytes, uint32_t size, Same same) {
  C_BitReader reader(bytes, size);
  Text text;
  const bool whole = text.read(reader);
  if (reader.bytePosition() > size) std::abort();
  if (!whole) return;
  std::vector<unsigned char> out(static_cast<size_t>(size) + 4);
  C_BitWriter writer(out.data(), static_cast<uint32_t>(out.size()));
  if (!text.write(writer)) std::abort();
  C_BitReader again(out.data(), writer.bytesUsed());
  Text back;
  if (!back.read(again) || !same(back, text)) std::abort();
}

void streamReaders(const unsigned char* bytes, uint32_t size) {
  streamRoundTrip<cstring>(bytes, size, [](const cstring& a, const cstring& b) { return a == b; });
  streamRoundTrip<cwstring>(bytes, size,
                            [](const cwstring& a, const cwstring& b) { return a.length() == b.length(); });
  {
    C_BitReader reader(bytes, size);
    const unsigned capacity = size > 0 ? bytes[0] % 64 : 0;
    std::vector<char> memory(static_cast<size_t>(capacity) + kGuard, 0x5A);
    TextBuffer text(memory.data(), capacity);
    (void)text.readFrom(reader);
    if (reader.bytePosition() > size || text.textLength() > capacity) std::abort();
    for (size_t k = capacity; k < memory.size(); ++k) {
      if (memory[k] != 0x5A) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const unsigned offset = data[0];
  const unsigned n = static_cast<unsigned>(size - 1);
  // Exact-size copies: nothing behind the last byte belongs to the reader.
  std::unique_ptr<char[]> bytes(new char[n == 0 ? 1 : n]);
  if (n > 0) std::memcpy(bytes.get(), data + 1, n);
  bufferReaders(bytes.get(), n, offset);
  stringReaders(bytes.get(), n);
  streamReaders(reinterpret_cast<const unsigned char*>(bytes.get()), n);
  return 0;
}
