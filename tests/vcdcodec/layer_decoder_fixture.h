// Test support of the layer decoder tests: a decoder over its own buffer, the
// records it gives back, and the buffer invariant checked after every call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/vcd_stream_builder.h"
#include "vcdcodec/vcd_layer_decoder.h"

namespace layertest {

using vcdstream::Bytes;

struct Record {
  uint16_t type;
  uint8_t layer;
  Bytes payload;
  bool operator==(const Record&) const = default;
};

inline void PrintTo(const Record& r, std::ostream* os) {
  *os << "{type " << r.type << ", layer " << int{r.layer} << ", " << r.payload.size() << " bytes}";
}

inline ::testing::AssertionResult invariantHolds(const C_VCDLayerDecoder& d) {
  const VCDBufferPositions p = d.positions();
  if (p.recordEnd <= p.readPos && p.readPos <= p.streamEnd && p.streamEnd <= p.capacity) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "record end " << p.recordEnd << ", read " << p.readPos << ", stream end "
                                       << p.streamEnd << ", capacity " << p.capacity;
}

// A decoder over a buffer of `capacity` bytes that records every complete
// record it takes, in the calling order the decoder asks for.
class Harness {
 public:
  explicit Harness(uint32_t capacity = 1 << 16) : buffer(capacity), decoder(C_BitWriter(buffer.data(), capacity)) {}

  // decodePacket, then nextRecord until false; returns decodePacket's answer.
  bool feed(const Bytes& rtp) {
    const bool taken = decoder.decodePacket(rtp.data(), static_cast<uint32_t>(rtp.size()));
    EXPECT_TRUE(invariantHolds(decoder));
    if (taken) drain();
    return taken;
  }
  // appendPayload, then the same.
  bool append(const Bytes& bytes, bool discontinuity = false) {
    const bool taken = decoder.appendPayload(bytes.data(), static_cast<uint32_t>(bytes.size()), discontinuity);
    EXPECT_TRUE(invariantHolds(decoder));
    if (taken) drain();
    return taken;
  }
  void drain() {
    do {
      if (decoder.isRecordComplete()) {
        const uint8_t* data = decoder.getRecordData();
        records.push_back({decoder.getRecordType(), decoder.getRecordLayer(),
                           Bytes(data, data + decoder.getRecordSize())});
      }
    } while (next());
  }
  bool next() {
    const bool taken = decoder.nextRecord();
    EXPECT_TRUE(invariantHolds(decoder));
    return taken;
  }

  std::vector<uint8_t> buffer;
  C_VCDLayerDecoder_RTP decoder;
  std::vector<Record> records;
};

// Bytes 0, 1, 2, ... of the given size, offset by `seed`.
inline Bytes counting(size_t size, uint8_t seed = 0) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i + seed);
  return b;
}

}  // namespace layertest
