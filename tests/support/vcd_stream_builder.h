// Writes the full layer format of the analytics metadata stream for the
// codec's tests, fuzz seeds and benchmarks: records framed as packets (split
// at 4095 bytes or at chosen sizes, on any layer), the packet stream cut into
// RTP payloads at any byte, and RTP packets with CSRC lists, header extensions,
// padding, payload types and sequence gaps. Also the payloads of the grid and
// box records. It knows the formats only; it shares no code with the decoders
// it feeds (the bit writer and the payloads both formats share come from the
// plug-in's stream builder beside it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/stream_builder.h"

namespace vcdstream {

using Bytes = streamtest::Bytes;

inline constexpr size_t kMaxPacketPayload = 4095;

// One packet: {continuation, more, type:14, layer:4, length:12} and the payload.
// `length` overrides the length field (default: the payload's size).
[[nodiscard]] Bytes packet(bool continuation, bool more, uint16_t type, uint8_t layer, const Bytes& payload,
                           int length = -1);
// A record as its packets, back to back: pieces of at most `piece` bytes
// (1..4095), the first with continuation 0, every one but the last with more.
[[nodiscard]] Bytes framedRecord(uint16_t type, uint8_t layer, const Bytes& payload, size_t piece = kMaxPacketPayload);
// The same with the pieces' sizes given (the last piece takes the rest).
[[nodiscard]] Bytes framedRecord(uint16_t type, uint8_t layer, const Bytes& payload,
                                 std::initializer_list<size_t> pieces);

// Packets one after another.
class LayerStream {
 public:
  // Layer of the records added after this call (default 0).
  LayerStream& layer(uint8_t layer);
  LayerStream& record(uint16_t type, const Bytes& payload, size_t piece = kMaxPacketPayload);
  LayerStream& raw(const Bytes& bytes);
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  uint8_t layer_ = 0;
};

struct RtpOptions {
  uint8_t version = 2;
  uint8_t payloadType = 98;
  bool marker = false;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0x5A454C4D;
  std::vector<uint32_t> csrcs;  // at most 15
  bool extension = false;
  uint16_t extensionProfile = 0xBEDE;
  std::vector<uint32_t> extensionWords;
  // Padding bytes after the payload, the count in the last one (0: none).
  uint8_t padding = 0;
};

// The RTP header, the payload and the padding.
[[nodiscard]] Bytes rtpPacket(uint16_t sequence, const Bytes& payload, const RtpOptions& options = {});

// Numbers the RTP packets of a stream; 16-bit sequence numbers wrap.
class RtpStream {
 public:
  explicit RtpStream(uint16_t firstSequence = 0, RtpOptions options = {}) : next_(firstSequence), options_(options) {}
  // One RTP packet around `payload`.
  [[nodiscard]] Bytes next(const Bytes& payload);
  // The stream cut into RTP payloads of the given sizes (the last piece takes
  // the rest, and sizes beyond the stream give empty payloads), so packets
  // cross RTP packets wherever the cuts fall.
  [[nodiscard]] std::vector<Bytes> cut(const Bytes& stream, std::initializer_list<size_t> sizes);
  // The stream cut into RTP payloads of `size` bytes each.
  [[nodiscard]] std::vector<Bytes> cutEvery(const Bytes& stream, size_t size);
  // Leaves `count` sequence numbers out: a gap.
  void skip(uint16_t count) { next_ = static_cast<uint16_t>(next_ + count); }
  [[nodiscard]] uint16_t peek() const { return next_; }
  RtpOptions& options() { return options_; }

 private:
  uint16_t next_;
  RtpOptions options_;
};

// Grid geometry; sizeCode -1 takes the smallest code whose fields hold every
// value (the motion map's 3-bit code, the other grids' 2-bit code).
struct Grid {
  int sizeCode = -1;
  uint32_t columns = 0;
  uint32_t rows = 0;
  uint32_t cellHeight = 8;
  uint32_t cellWidth = 8;
  uint32_t originX = 0;
  uint32_t originY = 0;
};

struct TrackingCell {
  bool valid = false;
  int dx = 0;  // 9 bits, two's complement
  int dy = 0;
  uint32_t value = 0;  // 13 bits
};

struct PolarCell {
  bool valid = false;
  bool flag = false;
  uint32_t radius = 0;  // 2 bits
  uint32_t angle = 0;   // 5 bits
};

struct Type71Cell {
  bool bit = false;
  uint8_t a = 0;
  uint8_t b = 0;
};

// Box on the wire: x, y, w, h.
struct WireBox {
  uint16_t x, y, w, h;
};

// Grid payloads; cells row by row, as many as given (missing cells are not
// written, so a short vector cuts the grid short).
[[nodiscard]] Bytes motionMap(const Grid& grid, bool byteCells, const Bytes& cells);
[[nodiscard]] Bytes blockTrackingMap(const Grid& grid, const std::vector<TrackingCell>& cells);
[[nodiscard]] Bytes polarTrackingMap(const Grid& grid, const std::vector<PolarCell>& cells, uint32_t extra = 0,
                                     uint32_t radiusBits = 2, uint32_t angleBits = 5);
[[nodiscard]] Bytes type71Map(const Grid& grid, const std::vector<Type71Cell>& cells, uint16_t extra = 0);
[[nodiscard]] Bytes type72Map(const Grid& grid, const Bytes& bits);
[[nodiscard]] Bytes illuminationMap(const Grid& grid, const Bytes& cells);

// Box payloads: types 73 and 74 (count byte), 69 (20 skipped bytes and a u16
// count) and 70 (present bit, n entries of 5 bytes skipped, then the box).
[[nodiscard]] Bytes countedBoxes(const std::vector<WireBox>& boxes);
[[nodiscard]] Bytes boxes69(const std::vector<WireBox>& boxes, int count = -1);
[[nodiscard]] Bytes boxes70(bool present, uint8_t skippedEntries, const WireBox& box);

// A frame as the benchmark and the fuzz seeds use it: a frame header (type 1),
// a levels motion map (type 3), `objects` object records (type 4) with a
// position pair and an outline, and alarm bits (type 5).
[[nodiscard]] Bytes frame(uint16_t frameNumber, uint32_t columns, uint32_t rows, int objects, uint8_t layer = 0);

}  // namespace vcdstream
