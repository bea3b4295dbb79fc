// Writers of the full layer format; see vcd_stream_builder.h.
#include "support/vcd_stream_builder.h"

#include <algorithm>

namespace vcdstream {

namespace {

using streamtest::BitWriter;

// Builds record payloads, frames them as packets and wraps the packet stream in RTP. The payload
// functions write grid headers, cells and boxes through a BitWriter; LayerStream frames each
// record on its current layer and joins the packets; RtpStream cuts those bytes without regard to
// packet borders and uses one sequence number per RTP packet. slice() copies exactly n bytes from
// at, so its callers limit the range to the input first.
Bytes slice(const Bytes& bytes, size_t at, size_t n) {
  return Bytes(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + n));
}

int bitsFor(uint32_t value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

// The grid header; `codeBits` 3 (motion map) or 2. Returns the field width.
int putGridHeader(BitWriter& w, const Grid& g, int codeBits, bool alignAfterCode) {
  int code = g.sizeCode;
  if (code < 0) {
    const uint32_t largest = std::max({g.columns, g.rows, g.cellHeight, g.cellWidth, g.originX, g.originY});
    // Smallest code that holds the largest value: 44 needs 6 bits, (6 - 4 + 3) / 4 = 1, so 8-bit
    // fields. A 2-bit code reaches 3 at most, that is 16-bit fields, so grids using it need values
    // below 65536.
    code = std::max(0, (bitsFor(largest) - 4 + 3) / 4);
  }
  const int width = 4 * code + 4;
  w.put(static_cast<uint32_t>(code), codeBits);
  // Here the 2-bit code gets a byte of its own and the geometry starts at byte 1.
  if (alignAfterCode) w.align();
  for (uint32_t field : {g.columns, g.rows, g.cellHeight, g.cellWidth, g.originX, g.originY}) w.put(field, width);
  return width;
}

void putBox(BitWriter& w, const WireBox& b) {
  w.put(b.x, 16);
  w.put(b.y, 16);
  w.put(b.w, 16);
  w.put(b.h, 16);
}

}  // namespace

Bytes packet(bool continuation, bool more, uint16_t type, uint8_t layer, const Bytes& payload, int length) {
  return streamtest::packet(continuation, more, type, layer, payload, length);
}

Bytes framedRecord(uint16_t type, uint8_t layer, const Bytes& payload, size_t piece) {
  // Keeps each piece within the 12-bit length field and above 0, so that the loop advances.
  piece = std::clamp<size_t>(piece, 1, kMaxPacketPayload);
  Bytes out;
  size_t at = 0;
  // An empty payload still gives one packet with both flags clear. 10000 bytes at the default
  // piece give 4095, 4095 and 1810.
  do {
    const size_t n = std::min(piece, payload.size() - at);
    const Bytes p = packet(at != 0, at + n < payload.size(), type, layer, slice(payload, at, n));
    out.insert(out.end(), p.begin(), p.end());
    at += n;
  } while (at < payload.size());
  return out;
}

Bytes framedRecord(uint16_t type, uint8_t layer, const Bytes& payload, std::initializer_list<size_t> pieces) {
  Bytes out;
  // These sizes are not clamped, so pieces, including the remainder, have to stay within 4095
  // bytes for their length fields to match.
  for (const Bytes& p : streamtest::splitRecord(type, layer, payload, pieces)) out.insert(out.end(), p.begin(), p.end());
  return out;
}

LayerStream& LayerStream::layer(uint8_t layer) {
  layer_ = layer;
  return *this;
}

LayerStream& LayerStream::record(uint16_t type, const Bytes& payload, size_t piece) {
  return raw(framedRecord(type, layer_, payload, piece));
}

LayerStream& LayerStream::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes rtpPacket(uint16_t sequence, const Bytes& payload, const RtpOptions& options) {
  BitWriter w;
  w.put(options.version, 2);
  w.put(options.padding != 0 ? 1 : 0, 1);
  w.put(options.extension ? 1 : 0, 1);
  // The CSRC count has 4 bits; the loop below stops at the same 15, so count and list agree.
  w.put(std::min<size_t>(options.csrcs.size(), 15), 4);
  w.put(options.marker ? 1 : 0, 1);
  w.put(options.payloadType, 7);
  w.put(sequence, 16);
  w.put(options.timestamp, 32);
  w.put(options.ssrc, 32);
  for (size_t i = 0; i < options.csrcs.size() && i < 15; ++i) w.put(options.csrcs[i], 32);
  if (options.extension) {
    w.put(options.extensionProfile, 16);
    // Counted in 32-bit words, without the extension's own 4-byte header.
    w.put(options.extensionWords.size(), 16);
    for (uint32_t word : options.extensionWords) w.put(word, 32);
  }
  Bytes out = w.bytes();
  out.insert(out.end(), payload.begin(), payload.end());
  if (options.padding != 0) {
    // The count byte includes itself: padding 4 appends 00 00 00 04, and padding 1 appends just
    // 01.
    out.insert(out.end(), options.padding - 1u, 0);
    out.push_back(options.padding);
  }
  return out;
}

Bytes RtpStream::next(const Bytes& payload) { return rtpPacket(next_++, payload, options_); }

std::vector<Bytes> RtpStream::cut(const Bytes& stream, std::initializer_list<size_t> sizes) {
  std::vector<Bytes> packets;
  size_t at = 0;
  size_t index = 0;
  for (size_t size : sizes) {
    const bool last = ++index == sizes.size();
    // Both branches keep the piece inside the stream: 10 bytes with sizes {4, 20, 1} give 4, 6 and
    // 0 bytes, and the empty one still uses a sequence number.
    const size_t n = last ? stream.size() - std::min(at, stream.size()) : std::min(size, stream.size() - at);
    packets.push_back(next(slice(stream, at, n)));
    at += n;
  }
  return packets;
}

std::vector<Bytes> RtpStream::cutEvery(const Bytes& stream, size_t size) {
  std::vector<Bytes> packets;
  // A size of 0 would never advance the loop. An empty stream gives no packets at all.
  size = std::max<size_t>(size, 1);
  for (size_t at = 0; at < stream.size(); at += size) {
    packets.push_back(next(slice(stream, at, std::min(size, stream.size() - at))));
  }
  return packets;
}

Bytes motionMap(const Grid& grid, bool byteCells, const Bytes& cells) {
  BitWriter w;
  w.put(byteCells ? 1 : 0, 1);
  (void)putGridHeader(w, grid, 3, false);
  // With 8-bit fields the header takes 1 + 3 + 48 = 52 bits, so byte cells start at byte 7;
  // one-bit cells follow at once.
  if (byteCells) w.align();
  for (uint8_t cell : cells) {
    if (byteCells) {
      w.put(cell, 8);
    } else {
      w.put(cell != 0 ? 1 : 0, 1);
    }
  }
  return w.bytes();
}

Bytes blockTrackingMap(const Grid& grid, const std::vector<TrackingCell>& cells) {
  BitWriter w;
  (void)putGridHeader(w, grid, 2, false);
  w.align();
  for (const TrackingCell& c : cells) {
    w.put(c.valid ? 1 : 0, 1);
    // The masks keep the low 9 bits of the two's complement value, for a range of -256..255; -1
    // becomes 0x1FF. With the flag and the 13-bit value a cell fills exactly 32 bits.
    w.put(static_cast<uint32_t>(c.dx) & 0x1FFu, 9);
    w.put(static_cast<uint32_t>(c.dy) & 0x1FFu, 9);
    w.put(c.value & 0x1FFFu, 13);
  }
  return w.bytes();
}

Bytes polarTrackingMap(const Grid& grid, const std::vector<PolarCell>& cells, uint32_t extra, uint32_t radiusBits,
                       uint32_t angleBits) {
  BitWriter w;
  (void)putGridHeader(w, grid, 2, false);
  // The two widths are only announced here; the cells below keep 2 and 5 bits whatever is passed,
  // so other values describe a layout that the cells do not follow.
  w.put(radiusBits, 4);
  w.put(angleBits, 4);
  w.put(extra, 14);
  w.align();
  for (const PolarCell& c : cells) {
    w.put(c.valid ? 1 : 0, 1);
    // An invalid cell is a single 0 bit and a valid one takes 9 bits, so a cell's position depends
    // on those before it.
    if (!c.valid) continue;
    w.put(c.flag ? 1 : 0, 1);
    w.put(c.radius, 2);
    w.put(c.angle, 5);
  }
  return w.bytes();
}

Bytes type71Map(const Grid& grid, const std::vector<Type71Cell>& cells, uint16_t extra) {
  BitWriter w;
  (void)putGridHeader(w, grid, 2, true);
  w.put(extra, 16);
  // Each cell takes 17 bits with no padding between, so the second starts one bit into a byte.
  for (const Type71Cell& c : cells) {
    w.put(c.bit ? 1 : 0, 1);
    w.put(c.a, 8);
    w.put(c.b, 8);
  }
  return w.bytes();
}

Bytes type72Map(const Grid& grid, const Bytes& bits) {
  BitWriter w;
  (void)putGridHeader(w, grid, 2, true);
  for (uint8_t bit : bits) w.put(bit != 0 ? 1 : 0, 1);
  return w.bytes();
}

Bytes illuminationMap(const Grid& grid, const Bytes& cells) {
  BitWriter w;
  (void)putGridHeader(w, grid, 2, true);
  w.putBytes(cells);
  return w.bytes();
}

Bytes countedBoxes(const std::vector<WireBox>& boxes) {
  BitWriter w;
  // One count byte: the list has to stay within 255 boxes for the count to match.
  w.put(boxes.size(), 8);
  for (const WireBox& b : boxes) putBox(w, b);
  return w.bytes();
}

Bytes boxes69(const std::vector<WireBox>& boxes, int count) {
  BitWriter w;
  w.putBytes(Bytes(20, 0xEE));
  // An explicit count leaves the boxes written unchanged, so the record can announce more or fewer
  // than it holds.
  w.put(count < 0 ? boxes.size() : static_cast<size_t>(count), 16);
  for (const WireBox& b : boxes) putBox(w, b);
  return w.bytes();
}

Bytes boxes70(bool present, uint8_t skippedEntries, const WireBox& box) {
  BitWriter w;
  w.put(present ? 1 : 0, 1);
  w.put(skippedEntries, 4);
  // Fills the first byte: present with 2 entries gives 0x90, followed by 10 filler bytes. The
  // entry count has 4 bits, so it should not exceed 15.
  w.put(0, 3);
  w.putBytes(Bytes(5u * skippedEntries, 0xEE));
  if (present) putBox(w, box);
  return w.bytes();
}

Bytes frame(uint16_t frameNumber, uint32_t columns, uint32_t rows, int objects, uint8_t layer) {
  LayerStream s;
  s.layer(layer);
  s.record(1, streamtest::frameHeader(frameNumber, 352, 288));
  Bytes cells(static_cast<size_t>(columns) * rows);
  // The pattern depends only on cell index and frame number, so equal arguments give equal bytes;
  // cell 40 of frame 5 is 285 & 0xFF = 29.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>((i * 7 + frameNumber) & 0xFF);
  Grid grid;
  grid.columns = columns;
  grid.rows = rows;
  // record() splits at 4095 bytes, so an 80 x 60 grid already spans two packets.
  s.record(3, motionMap(grid, true, cells));
  for (int i = 0; i < objects; ++i) {
    streamtest::ShapeSpec shape;
    shape.minX = static_cast<uint32_t>(10 + i);
    shape.minY = static_cast<uint32_t>(20 + (i % 16));
    shape.dx1 = 12, shape.dy1 = 9, shape.dx2 = 6, shape.dy2 = 4, shape.dx3 = 1;
    shape.area = 80;
    shape.codes = Bytes(24, static_cast<uint8_t>(i % 8));
    streamtest::ObjectSpec o;
    o.id = static_cast<uint32_t>(1000 + i);
    o.flags = streamtest::ObjectFlag::kValuePresent;
    o.value = static_cast<uint32_t>(i * 250);
    o.properties = {streamtest::coarsePair(static_cast<uint16_t>(40 * i), 80), streamtest::shapeProperty(shape)};
    s.record(4, streamtest::object(o));
  }
  // Odd frames set bit 7, which is the eighth bit written: the payload is 01 00 00 00.
  s.record(5, streamtest::alarmBits(frameNumber & 1u ? 0x80u : 0u));
  return s.bytes();
}

}  // namespace vcdstream
