// The round-trip harness of the tag payload tests: one tag written through
// the encoder, read back with its typed reader and written again, and the
// truncation sweep over its payload.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "tag_stream_bytes.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"

namespace tagbytes {

inline constexpr VCAVersionId kRoundTripVersion = 0x7A510009;
inline constexpr uint32_t kRoundTripBufferSize = 4096;

// Stream of one tag written by `write`; empty when the writer failed.
inline Bytes encodeOne(const std::function<bool(C_VCAConfigEncoder&)>& write) {
  std::vector<unsigned char> buffer(kRoundTripBufferSize);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), kRoundTripBufferSize));
  if (!encoder.begin(kRoundTripVersion) || !write(encoder) || !encoder.end()) return {};
  buffer.resize(encoder.getWriter().bytesUsed());
  return buffer;
}

// The payload of the first tag of a stream.
inline Bytes payloadOf(const Bytes& stream) {
  const uint32_t length = uint32_t{stream.at(6)} << 8 | stream.at(7);
  return Bytes(stream.begin() + 8, stream.begin() + 8 + length);
}

// Reads the current tag into a record of its own and, when `encoder` is
// given, writes that record. Returns the reader's result; *wrote the writer's.
using ReadWrite = std::function<bool(C_VCAConfigDecoder&, C_VCAConfigEncoder*, bool* wrote)>;

// Written, read back and written again, the tag comes out byte for byte, and
// nothing stays allocated. `Case` has id, writeSample and reread.
template <typename Case>
void expectReadThenWriteGivesTheSameBytes(const Case& c) {
  const int64_t before = tracked::liveBlocks();
  const Bytes first = encodeOne(c.writeSample);
  ASSERT_FALSE(first.empty());
  bool wrote = false;
  const Bytes second = encodeOne([&](C_VCAConfigEncoder& e) {
    C_VCAConfigDecoder decoder;
    if (!decoder.open(C_BitReader(first.data(), static_cast<uint32_t>(first.size())))) return false;
    EXPECT_EQ(decoder.getTagId(), c.id);
    return c.reread(decoder, &e, &wrote) && wrote;
  });
  EXPECT_EQ(second, first);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

// Every cut of the payload from `firstCut` on: no read past it (the stream is
// an exact-size heap copy), a failure below c.required, nothing left allocated.
template <typename Case>
void expectTruncationSweep(const Case& c, size_t firstCut) {
  const int64_t before = tracked::liveBlocks();
  const Bytes payload = payloadOf(encodeOne(c.writeSample));
  for (size_t cut = firstCut; cut < payload.size(); ++cut) {
    const Bytes stream = streamOf(c.id, Bytes(payload.begin(), payload.begin() + cut));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size()]);
    std::memcpy(exact.get(), stream.data(), stream.size());
    C_VCAConfigDecoder decoder;
    ASSERT_TRUE(decoder.open(C_BitReader(exact.get(), static_cast<uint32_t>(stream.size()))));
    const bool ok = c.reread(decoder, nullptr, nullptr);
    if (cut < c.required) {
      EXPECT_FALSE(ok) << c.name << " cut at " << cut;
    }
    EXPECT_EQ(tracked::liveBlocks(), before) << c.name << " cut at " << cut;
  }
}

}  // namespace tagbytes
