// MotionMetadataDecoder: packet framing, record reassembly and the record
// handlers that fill the DecodedFrame.
//
// Packet (at the start of every packet of a payload, big-endian):
//   31      30    29..16       15..12  11..0
//   +-------+-----+------------+-------+--------+------------------+
//   | cont. | more| record type| layer | length | length bytes ... |
//   +-------+-----+------------+-------+--------+------------------+
// A record is a first packet (cont. 0) and the continuation packets behind
// it; both flags 0: the record fits one packet.
#include "plugin/metadata_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/byte_order.h"

namespace ZelmovPlus {

namespace {

// Record types the plug-in reads; 6 and above are skipped.
enum RecordType : uint32_t {
  kTimeStamps = 0,
  kFrameHeader = 1,
  kStatus = 2,
  kMotionMap = 3,
  kObject = 4,
  kAlarmBits = 5,
  kFirstSkipped = 6,
};

enum PropertyType : uint32_t {
  kFinePair = 0,
  kCoarsePair = 1,
  kValue2 = 2,
  kValue3 = 3,
  kShape = 4,
  kOuterShape = 5,
};

// decodeProperty's result for a type-5 property too short for its word: the
// object ends without being counted, and decoding goes on with the next packet.
constexpr int kObjectCut = 1;

constexpr uint32_t kContinuationBit = 0x80000000u;
constexpr uint32_t kMoreBit = 0x40000000u;
constexpr int kPacketHeaderBytes = 4;

// A reader over the unread whole bytes of `reader`.
C_DecodeBitstream restOf(const C_DecodeBitstream& reader) {
  const uint32_t at = reader.bytePosition() + (reader.bitPosition() != 0 ? 1 : 0);
  if (at >= reader.size()) return C_DecodeBitstream(reader.data(), 0);
  return C_DecodeBitstream(reader.data() + at, reader.size() - at);
}

// The bytes of a whole record or property payload.
struct Payload {
  const uint8_t* data;
  uint32_t size;
};

// Feeds one piece of a record (or property) to its assembler. True when a
// whole payload is ready in `whole`: the piece itself when both flags are 0
// (which also drops anything half-assembled), else the reassembled bytes. A
// refused piece resets the assembler. Pointers and sizes rather than
// readers: the caller makes the one reader it reads with, in place.
bool assemble(C_VCD_TagPacket& assembler, bool continuation, bool more, const uint8_t* data, uint32_t size,
              Payload& whole) {
  if (!continuation && !more) {
    assembler.reset();
    whole = Payload{data, size};
    return true;
  }
  if (assembler.append(continuation, more, C_DecodeBitstream(data, size)) != 0) {
    assembler.reset();
    return false;
  }
  C_DecodeBitstream taken;
  if (assembler.take(taken) != 0) return false;
  whole = Payload{taken.data(), taken.size()};
  return true;
}

// Spreads eight 3-bit chain codes (24 bits, the first code on top) into eight
// nibbles, the first on top, so that the big-endian word holds the codes' four
// bytes in their stored form.
constexpr uint32_t spreadCodes(uint32_t group) {
  uint32_t t = (group & 0x000FFFu) | ((group & 0xFFF000u) << 4);  // 12-bit halves in 16-bit lanes
  t = (t & 0x003F003Fu) | ((t & 0x0FC00FC0u) << 2);                // 6-bit quarters in 8-bit lanes
  return (t & 0x07070707u) | ((t & 0x38383838u) << 1);             // codes in nibbles
}
static_assert(spreadCodes(0b101'010'111'000'001'011'100'110u) == 0x52701346u);

// The same for sixteen codes (48 bits) into sixteen nibbles.
constexpr uint64_t spreadCodes16(uint64_t group) {
  uint64_t t = (group & 0x0000'0000'00FF'FFFFu) | ((group & 0x0000'FFFF'FF00'0000u) << 8);  // 24-bit halves
  t = (t & 0x0000'0FFF'0000'0FFFu) | ((t & 0x00FF'F000'00FF'F000u) << 4);
  t = (t & 0x003F'003F'003F'003Fu) | ((t & 0x0FC0'0FC0'0FC0'0FC0u) << 2);
  return (t & 0x0707'0707'0707'0707u) | ((t & 0x3838'3838'3838'3838u) << 1);
}
static_assert(spreadCodes16(0xAAF05C'FFFFFFu) == (uint64_t{spreadCodes(0xAAF05Cu)} << 32 | spreadCodes(0xFFFFFFu)));

// The eight cells (0 or 1) of one byte of a one-bit map, most significant bit
// first, in cell order.
struct BitCells {
  uint8_t cells[256][8];
  constexpr BitCells() : cells() {
    for (int b = 0; b < 256; ++b) {
      for (int i = 0; i < 8; ++i) cells[b][i] = static_cast<uint8_t>((b >> (7 - i)) & 1);
    }
  }
};
constexpr BitCells kBitCells;

// loadBE64Within's end of the array: fewer than eight bytes left.
uint64_t loadBE64Short(const uint8_t* data, uint32_t size, uint32_t at) {
  const uint32_t left = size - at;
  if (left == 0) return 0;
  if (size >= 8) return byte_order::loadBE64(data + size - 8) << (8 * (8 - left));
  uint64_t word = 0;
  for (uint32_t i = 0; i < left; ++i) word |= uint64_t{data[at + i]} << (56 - 8 * i);
  return word;
}

// The eight bytes from data[at] on (at <= size), big-endian, with the bytes
// past `size` read as 0: a field that ends near the end of its array still
// takes one load (of the array's last eight bytes, moved up) instead of one
// per byte.
inline uint64_t loadBE64Within(const uint8_t* data, uint32_t size, uint32_t at) {
  return size - at >= 8 ? byte_order::loadBE64(data + at) : loadBE64Short(data, size, at);
}

// Reads a whole one-bit map of rows x columns cells (columns <= 45) into
// `cells` (row stride 45), starting `bit` bits into data[0, size); the caller
// has checked that the bits are there. Each row is one 64-bit load from the
// byte its first cell is in (45 cells and at most 7 bits before them fit),
// then eight cells a byte through the table. Cells past the columns keep
// their values.
void readBitMap(const uint8_t* data, uint32_t size, uint64_t bit, uint32_t columns, uint32_t rows,
                uint8_t (*cells)[kMapColumns]) {
  static_assert(kMapColumns + 7 <= 64);
  for (uint32_t r = 0; r < rows; ++r, bit += columns) {
    uint64_t word = loadBE64Within(data, size, static_cast<uint32_t>(bit >> 3));
    word <<= bit & 7;  // the first cell on top
    uint8_t* row = cells[r];
    uint32_t c = 0;
    for (; columns - c >= 8; c += 8, word <<= 8) std::memcpy(row + c, kBitCells.cells[word >> 56], 8);
    const uint8_t* last = kBitCells.cells[word >> 56];
    for (uint32_t i = 0; c + i < columns; ++i) row[c + i] = last[i];
  }
}

// Zeroes at least the first `bytes` bytes of p[0, size) in 32-byte blocks
// (size >= 32), the last one moved back to end at `size`: small fixed stores,
// where the compiler makes a memset of a varying or middling length a string
// instruction with a costly start-up. Callers pass `bytes` below `size` only
// where the rest of the range is zero already.
void zeroBlocks(uint8_t* p, uint32_t bytes, uint32_t size) {
  constexpr uint32_t kBlock = 32;
  for (uint32_t at = 0; at < bytes; at += kBlock) {
    const uint32_t start = size - at >= kBlock ? at : size - kBlock;
    std::memset(p + start, 0, kBlock);
  }
}

// Clears one object entry, whose outer and object shape code arrays are
// known to be zero past their first `outerBytes` and `shapeBytes` bytes: the
// entry's 1 KB of codes is mostly untouched.
void clearObject(ObjectRecord& object, uint32_t outerBytes, uint32_t shapeBytes) {
  if (outerBytes >= static_cast<uint32_t>(kChainCodeBytes) && shapeBytes >= static_cast<uint32_t>(kChainCodeBytes)) {
    std::memset(static_cast<void*>(&object), 0, sizeof(object));
    return;
  }
  // Byte ranges of the entry: fields, outer codes, fields, codes, fields.
  constexpr uint32_t kOuterCodes = offsetof(ObjectRecord, outerShape) + offsetof(ObjectShape, codes);
  constexpr uint32_t kShapeCodes = offsetof(ObjectRecord, shape) + offsetof(ObjectShape, codes);
  constexpr uint32_t kAfterOuter = kOuterCodes + kChainCodeBytes;
  constexpr uint32_t kAfterShape = kShapeCodes + kChainCodeBytes;
  constexpr uint32_t kEnd = sizeof(ObjectRecord);
  static_assert(kOuterCodes >= 32 && kShapeCodes - kAfterOuter >= 32 && kEnd - kAfterShape >= 32 &&
                kChainCodeBytes >= 32);
  uint8_t* const base = reinterpret_cast<uint8_t*>(&object);
  zeroBlocks(base, kOuterCodes, kOuterCodes);
  zeroBlocks(object.outerShape.codes, outerBytes, kChainCodeBytes);
  zeroBlocks(base + kAfterOuter, kShapeCodes - kAfterOuter, kShapeCodes - kAfterOuter);
  zeroBlocks(object.shape.codes, shapeBytes, kChainCodeBytes);
  zeroBlocks(base + kAfterShape, kEnd - kAfterShape, kEnd - kAfterShape);
}

// Code bytes a shape may have written: every shape stores its count before
// its codes.
uint32_t codeBytesOf(const ObjectShape& shape) {
  const uint32_t bytes = (shape.codeCount + 1) / 2;
  return bytes < static_cast<uint32_t>(kChainCodeBytes) ? bytes : static_cast<uint32_t>(kChainCodeBytes);
}

// readChainCodes on a reader the caller owns.
inline uint32_t readCodes(C_DecodeBitstream& reader, uint8_t* codes, uint32_t count) {
  const uint64_t whole = reader.bitsLeft() / 3;
  const uint32_t n = whole < count ? static_cast<uint32_t>(whole) : count;
  uint32_t i = 0;
  // Sixteen codes fill 48 bits, six whole bytes, and eight fill three, so
  // every group starts at the reader's bit position within its first byte: a
  // group of sixteen is the top 48 bits of the 64 loaded from there
  // (7 + 48 <= 64), a group of eight the top 24 of 32. i stays a multiple of
  // 8, so each group's bytes of codes start on a byte.
  const uint8_t* at = reader.data() + reader.bytePosition();
  const uint32_t shift = reader.bitPosition();
  uint32_t bytesLeft = reader.size() - reader.bytePosition();
  for (; n - i >= 16 && bytesLeft >= 8; i += 16, at += 6, bytesLeft -= 6) {
    byte_order::storeBE64(codes + i / 2, spreadCodes16((byte_order::loadBE64(at) << shift) >> 16));
  }
  for (; n - i >= 8 && bytesLeft >= 4; i += 8, at += 3, bytesLeft -= 3) {
    byte_order::storeBE32(codes + i / 2, spreadCodes((byte_order::loadBE32(at) << shift) >> 8));
  }
  if (!reader.skipBits(3 * static_cast<uint64_t>(i))) return 0;  // within the n codes counted above
  // A last group within the final three bytes, then fewer than eight codes
  // as one field.
  for (; n - i >= 8; i += 8) {
    uint32_t group = 0;
    if (!reader.readBits(&group, 24)) return i;
    byte_order::storeBE32(codes + i / 2, spreadCodes(group));
  }
  const uint32_t rest = n - i;
  uint32_t tail = 0;
  if (rest == 0 || !reader.readBits(&tail, 3 * rest)) return i;
  for (uint32_t k = rest; k-- > 0; ++i) {
    const uint32_t code = (tail >> (3 * k)) & 7u;
    if ((i & 1) == 0) {
      codes[i / 2] = static_cast<uint8_t>(code << 4);
    } else {
      codes[i / 2] = static_cast<uint8_t>(codes[i / 2] | code);
    }
  }
  return i;
}

// readObjectShape on a reader the caller owns.
//
// Shape (bits, most significant first), P = 4p + 4, E = 4e + 4:
//   2 p | 2 e | P min x | P min y | E dx1 | E dy1 | E dx2 | E dy2 | E dx3 | E dy3
//   | 2E area | 2E count n (<= 1000) | n x 3 chain codes
// (dx1, dy1) = max - min, (dx2, dy2) = centre - min, (dx3, dy3) = chain start - min.
// Each pair is read as one field of 2P or 2E bits (at most 32): nothing is
// stored between the two halves of a pair, so a cut gives the same record.
inline int readShapeFields(C_DecodeBitstream& bits, ObjectShape& shape, uint32_t* area) {
  uint32_t codes = 0;
  if (!bits.readBits(&codes, 4)) return -1;
  const uint32_t positionBits = 4 * (codes >> 2) + 4;
  const uint32_t extentBits = 4 * (codes & 3u) + 4;
  const uint32_t positionMask = (1u << positionBits) - 1;  // positionBits <= 16
  const uint32_t extentMask = (1u << extentBits) - 1;
  uint32_t pair = 0;
  if (!bits.readBits(&pair, 2 * positionBits)) return -1;
  const int32_t x = static_cast<int32_t>(pair >> positionBits);
  const int32_t y = static_cast<int32_t>(pair & positionMask);
  if (!bits.readBits(&pair, 2 * extentBits)) return -1;
  shape.x0 = x;
  shape.y0 = y;
  shape.x1 = x + static_cast<int32_t>(pair >> extentBits);
  shape.y1 = y + static_cast<int32_t>(pair & extentMask);
  if (!bits.readBits(&pair, 2 * extentBits)) return -1;
  shape.centreX = x + static_cast<int32_t>(pair >> extentBits);
  shape.centreY = y + static_cast<int32_t>(pair & extentMask);
  if (!bits.readBits(&pair, 2 * extentBits)) return -1;
  shape.chainStartX = x + static_cast<int32_t>(pair >> extentBits);
  shape.chainStartY = y + static_cast<int32_t>(pair & extentMask);
  uint32_t shapeArea = 0;
  if (!bits.readBits(&shapeArea, 2 * extentBits)) return -1;
  if (area != nullptr) *area = shapeArea;
  uint32_t count = 0;
  if (!bits.readBits(&count, 2 * extentBits)) return -1;
  if (count > static_cast<uint32_t>(kMaxChainCodes)) return -1;
  shape.codeCount = count;
  if (readCodes(bits, shape.codes, count) != count) return -1;
  shape.valid = 1;
  return 0;
}

// n (1..32) bits at bit `bit` of data[0, size), most significant first; the
// caller knows that they are there. One 64-bit load from the field's first
// byte (the field and the at most 7 bits before it fit).
uint32_t bitsAt(const uint8_t* data, uint32_t size, uint64_t bit, uint32_t n) {
  const uint64_t word = loadBE64Within(data, size, static_cast<uint32_t>(bit >> 3));
  return static_cast<uint32_t>((word << (bit & 7)) >> (64 - n));
}

// `count` chain codes at bit `bit` of data[0, size) into `codes`, as
// readChainCodes stores them; the caller knows that all 3 x count bits are
// there. Sixteen codes (48 bits, six whole bytes) at a time from one 64-bit
// load each; the last group, of fewer than sixteen, writes only the bytes
// its codes reach (an odd last code has a low nibble of 0).
void readCodesAt(const uint8_t* data, uint32_t size, uint64_t bit, uint8_t* codes, uint32_t count) {
  auto window = [&](uint64_t at) {
    // The first code on top; 7 + 48 bits fit.
    return loadBE64Within(data, size, static_cast<uint32_t>(at >> 3)) << (at & 7);
  };
  uint32_t i = 0;
  for (; count - i >= 16; i += 16, bit += 48) byte_order::storeBE64(codes + i / 2, spreadCodes16(window(bit) >> 16));
  const uint32_t rest = count - i;
  if (rest == 0) return;
  // The rest's bits on top of a 48-bit group, zeros after them.
  const uint64_t group = (window(bit) >> 16) & ~((uint64_t{1} << (48 - 3 * rest)) - 1);
  uint8_t spread[8];
  byte_order::storeBE64(spread, spreadCodes16(group));
  for (uint32_t b = 0; b < (rest + 1) / 2; ++b) codes[i / 2 + b] = spread[b];
}

// readShapeFields on a shape's own bytes. When every field before the codes
// is there (the common case) they are read straight from the bytes with no
// test per field; otherwise the careful reader keeps the fields read before
// the cut, as it does for a cut in the codes.
int readShape(const uint8_t* data, uint32_t size, ObjectShape& shape, uint32_t* area) {
  C_DecodeBitstream bits(data, size);
  if (size == 0) return readShapeFields(bits, shape, area);
  const uint32_t codes = bitsAt(data, size, 0, 4);
  const uint32_t positionBits = 4 * (codes >> 2) + 4;
  const uint32_t extentBits = 4 * (codes & 3u) + 4;
  const uint64_t fieldBits = 4 + 2 * positionBits + 10 * extentBits;
  if (bits.bitsLeft() < fieldBits) return readShapeFields(bits, shape, area);
  // Each pair is one field of at most 32 bits, as are the area and the count.
  uint64_t at = 4;
  auto field = [&](uint32_t n) {
    const uint32_t v = bitsAt(data, size, at, n);
    at += n;
    return v;
  };
  const uint32_t positionMask = (1u << positionBits) - 1;  // positionBits <= 16
  const uint32_t extentMask = (1u << extentBits) - 1;
  const uint32_t position = field(2 * positionBits);
  const int32_t x = static_cast<int32_t>(position >> positionBits);
  const int32_t y = static_cast<int32_t>(position & positionMask);
  auto pair = [&](int32_t& px, int32_t& py) {
    const uint32_t v = field(2 * extentBits);
    px = x + static_cast<int32_t>(v >> extentBits);
    py = y + static_cast<int32_t>(v & extentMask);
  };
  shape.x0 = x;
  shape.y0 = y;
  pair(shape.x1, shape.y1);
  pair(shape.centreX, shape.centreY);
  pair(shape.chainStartX, shape.chainStartY);
  const uint32_t shapeArea = field(2 * extentBits);
  if (area != nullptr) *area = shapeArea;
  const uint32_t count = field(2 * extentBits);
  if (count > static_cast<uint32_t>(kMaxChainCodes)) return -1;
  shape.codeCount = count;
  if (bits.bitsLeft() - fieldBits >= uint64_t{3} * count) {
    readCodesAt(data, size, fieldBits, shape.codes, count);
  } else if (!bits.skipBits(fieldBits) || readCodes(bits, shape.codes, count) != count) {
    return -1;  // cut in the codes: the careful reader keeps those before the cut
  }
  shape.valid = 1;
  return 0;
}

uint8_t reverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

// --- C_VCD_TagPacket -------------------------------------------------------

C_VCD_TagPacket::~C_VCD_TagPacket() = default;

int C_VCD_TagPacket::append(bool continuation, bool more, const C_DecodeBitstream& piece) {
  if (continuation) {
    if (complete_) {
      // A continuation without its first piece.
      length_ = 0;
      return -1;
    }
  } else {
    length_ = 0;
  }
  complete_ = !more;
  const C_DecodeBitstream rest = restOf(piece);
  const uint32_t n = rest.size();
  if (n == 0) return 0;
  if (n > limit_ - length_) {
    // Past the cap: drop the record as a failed allocation would.
    reset();
    return -1;
  }
  if (n > capacity_ - length_) {
    const uint32_t missing = length_ + n - capacity_;
    const uint32_t grown = capacity_ + (missing + kGrowStep - 1) / kGrowStep * kGrowStep;
    std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[grown]);
    if (fresh == nullptr) return -1;
    if (length_ != 0) std::memcpy(fresh.get(), buffer_.get(), length_);
    buffer_ = std::move(fresh);
    capacity_ = grown;
  }
  std::memcpy(buffer_.get() + length_, rest.data(), n);
  length_ += n;
  return 0;
}

int C_VCD_TagPacket::take(C_DecodeBitstream& out) {
  if (!complete_) return -1;
  out = C_DecodeBitstream(buffer_.get(), length_);
  length_ = 0;
  return 0;
}

// --- MotionMetadataDecoder -------------------------------------------------

void MotionMetadataDecoder::attachFrame(DecodedFrame* frame) {
  frame_ = frame;
  frameOpen_ = false;
  // Unknown contents: the next frame header clears every object entry in full.
  touchedObjects_ = kMaxObjects;
  for (CodeBytes& bytes : codeBytes_) bytes = CodeBytes{kChainCodeBytes, kChainCodeBytes};
}

// The object entries are cleared as late as the payload allows: each just
// before the object that fills it (so its lines are still in the cache when
// the object is written), the rest when the payload ends. Nobody reads the
// frame while a payload is being decoded, so between calls it is exactly as
// a clear at the header leaves it.
void MotionMetadataDecoder::clearFrame() {
  std::memset(static_cast<void*>(frame_), 0, offsetof(DecodedFrame, objects));
  clearEnd_ = std::max(clearEnd_, touchedObjects_);
  clearNext_ = 0;
  touchedObjects_ = 0;
}

void MotionMetadataDecoder::clearObjectsThrough(int index) {
  const int end = std::min(index + 1, clearEnd_);
  for (; clearNext_ < end; ++clearNext_) {
    clearObject(frame_->objects[clearNext_], codeBytes_[clearNext_].outer, codeBytes_[clearNext_].shape);
    codeBytes_[clearNext_] = CodeBytes{};
  }
}

int MotionMetadataDecoder::decode(const uint8_t* data, int length, bool gap) {
  const int result = decodePayload(data, length, gap);
  if (clearNext_ < clearEnd_) clearObjectsThrough(clearEnd_ - 1);
  clearNext_ = clearEnd_ = 0;
  return result;
}

int MotionMetadataDecoder::decodePayload(const uint8_t* data, int length, bool gap) {
  if (gap) {
    frameOpen_ = false;
    records_.reset();
  }
  if (data == nullptr || length <= 0) return 0;
  const uint32_t size = static_cast<uint32_t>(length);
  uint32_t pos = 0;
  while (pos < size) {
    if (size - pos < kPacketHeaderBytes) return -1;
    const uint32_t word = byte_order::loadBE32(data + pos);
    pos += kPacketHeaderBytes;
    const bool continuation = (word & kContinuationBit) != 0;
    const bool more = (word & kMoreBit) != 0;
    const uint32_t type = (word >> 16) & 0x3FFF;
    const uint32_t layer = (word >> 12) & 0xF;
    const uint32_t packetLength = word & 0xFFF;
    if (packetLength > size - pos) return -1;
    const uint8_t* const piece = data + pos;
    pos += packetLength;

    // Other layers are skipped before they can touch the assembler, so a
    // record of this layer survives packets of another in between.
    if (layer < lowestLayer_ || layer > highestLayer_) continue;

    Payload whole;
    if (!assemble(records_, continuation, more, piece, packetLength, whole)) continue;

    if (type >= kFirstSkipped) continue;
    if (type >= kStatus && !frameOpen_) continue;
    if (type == kObject) {
      // Objects are read from their bytes; any error ends the payload quietly.
      if (decodeObject(whole.data, whole.size) != 0) return 0;
      continue;
    }
    C_DecodeBitstream record(whole.data, whole.size);
    if (handleRecord(type, record) == -1) return -1;
  }
  return 0;
}

int MotionMetadataDecoder::handleRecord(uint32_t type, C_DecodeBitstream& record) {
  switch (type) {
    case kTimeStamps:
      return decodeTimeStamps(record);
    case kFrameHeader:
      return decodeFrameHeader(record);
    case kStatus:
      return decodeStatus(record);
    case kMotionMap:
      return decodeMotionMap(record);
    case kObject:
      return decodeObject(record.data() + record.bytePosition(), record.size() - record.bytePosition());
    case kAlarmBits:
      return decodeAlarmBits(record);
    default:
      return 0;
  }
}

// Time stamps: u16, then two u32 (length 10) or two u64 (length 18). Dropped.
int MotionMetadataDecoder::decodeTimeStamps(C_DecodeBitstream& record) {
  uint16_t value = 0;
  if (!record.readU16(&value)) return -1;
  uint32_t word = 0;
  int words = 0;
  if (record.size() == 10) {
    words = 2;
  } else if (record.size() == 18) {
    words = 4;
  } else {
    return -1;
  }
  for (int i = 0; i < words; ++i) {
    if (!record.readU32(&word)) return -1;
  }
  return 0;
}

// Frame header: u16 header value, u16 image width, u16 image height.
int MotionMetadataDecoder::decodeFrameHeader(C_DecodeBitstream& record) {
  if (frame_ != nullptr) clearFrame();
  records_.reset();
  uint16_t value = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  if (!record.readU16(&value) || !record.readU16(&width) || !record.readU16(&height)) return -1;
  frameOpen_ = true;
  if (frame_ != nullptr) {
    frame_->headerValue = value;
    frame_->imageWidth = width;
    frame_->imageHeight = height;
    frame_->motionMap.valid = 0;
  }
  return 0;
}

// Status: only the first byte counts; bits 6, 4, 5, 3, 0 are the five flags.
int MotionMetadataDecoder::decodeStatus(C_DecodeBitstream& record) {
  uint8_t first = 0;
  if (!record.readU8(&first)) return 0;
  if (frame_ != nullptr) {
    static constexpr int kBits[kStatusFlags] = {6, 4, 5, 3, 0};
    for (int i = 0; i < kStatusFlags; ++i) frame_->status[i] = (first >> kBits[i]) & 1;
  }
  return 0;
}

// Motion map (bits, most significant first):
//   1      levels flag (1: a byte per cell, 0: a bit per cell)
//   3      size code w; the six fields below have 4w + 4 bits each
//   4w+4   columns, rows, cell height, cell width, origin x, origin y
//   -      levels map: to the next byte boundary
//   8|1    per cell, row by row
//   -      to the next byte boundary
int MotionMetadataDecoder::decodeMotionMap(C_DecodeBitstream& record) {
  if (frame_ == nullptr) return 0;
  uint32_t levels = 0;
  uint32_t code = 0;
  if (!record.readBits(&levels, 1) || !record.readBits(&code, 3)) return -1;
  const uint32_t fieldBits = 4 * code + 4;
  uint32_t fields[6] = {};
  for (uint32_t& field : fields) {
    if (!record.readBits(&field, fieldBits)) return -1;
  }
  const uint32_t columns = fields[0];
  const uint32_t rows = fields[1];
  if (columns > static_cast<uint32_t>(kMapColumns) || rows > static_cast<uint32_t>(kMapRows)) return -1;
  MotionMap& map = frame_->motionMap;
  map.valid = (levels == 1) == expectLevels_ ? 1 : 0;
  map.levels = static_cast<int32_t>(levels);
  map.columns = static_cast<int32_t>(columns);
  map.rows = static_cast<int32_t>(rows);
  map.cellHeight = static_cast<int32_t>(fields[2]);
  map.cellWidth = static_cast<int32_t>(fields[3]);
  map.originX = static_cast<int32_t>(fields[4]);
  map.originY = static_cast<int32_t>(fields[5]);
  if (levels == 1) {
    record.align();
    // Rows as wide as the stride are one run of bytes, read at once when
    // it is all there.
    const bool whole = columns == static_cast<uint32_t>(kMapColumns) && record.readBytes(map.cells, rows * columns);
    for (uint32_t r = 0; !whole && r < rows; ++r) {
      if (record.readBytes(map.cells[r], columns)) continue;
      // A short row keeps the bytes that are there.
      for (uint32_t c = 0; c < columns; ++c) {
        if (!record.readU8(&map.cells[r][c])) return -1;
      }
    }
  } else if (record.bitsLeft() >= static_cast<uint64_t>(rows) * columns) {
    // The whole map is there: read straight from the bytes, a row a load.
    const uint64_t start = uint64_t{record.bytePosition()} * 8 + record.bitPosition();
    readBitMap(record.data(), record.size(), start, columns, rows, map.cells);
    if (!record.skipBits(static_cast<uint64_t>(rows) * columns)) return -1;  // checked above
  } else {
    // A short map keeps the cells read before the data ends.
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        uint32_t bit = 0;
        if (!record.readBit(&bit)) return -1;
        map.cells[r][c] = static_cast<uint8_t>(bit);
      }
    }
  }
  record.align();
  return 0;
}

// Alarm bits: the i-th bit read sets bit (i mod 32), so a byte's most
// significant bit lands lowest; later bytes past the fourth OR onto the word.
int MotionMetadataDecoder::decodeAlarmBits(C_DecodeBitstream& record) {
  uint32_t value = 0;
  uint8_t byte = 0;
  for (uint32_t k = 0; record.readU8(&byte); ++k) value |= static_cast<uint32_t>(reverseBits(byte)) << (8 * (k % 4));
  if (frame_ != nullptr) frame_->alarmBits = value;
  return 0;
}

// Object: u32 id; flag byte (bit 6 alarm, bit 5 value present, bit 4 cross);
// u32 value in thousandths when bit 5 is set; then chunks to the end:
//   +------+------------------------------------+-------------+
//   | type | cont.(7) more(6) length(5..0)      | length bytes|
//   +------+------------------------------------+-------------+
// A property is one chunk (both flags 0) or a run of chunks reassembled like
// the packets of a record.
int MotionMetadataDecoder::decodeObject(const uint8_t* data, uint32_t size) {
  if (frame_ == nullptr) return 0;
  if (frame_->objectCount >= static_cast<uint32_t>(kMaxObjects)) return -1;
  properties_.reset();
  const uint32_t index = frame_->objectCount;
  clearObjectsThrough(static_cast<int>(index));
  if (static_cast<int>(index) >= touchedObjects_) touchedObjects_ = static_cast<int>(index) + 1;
  ObjectRecord& object = frame_->objects[index];

  if (size < 4) return -1;
  object.id = byte_order::loadBE32(data);
  if (size < 5) return 0;
  const uint8_t flags = data[4];
  object.alarm = (flags >> 6) & 1;
  object.valuePresent = (flags >> 5) & 1;
  object.cross = (flags >> 4) & 1;
  uint32_t pos = 5;
  if ((flags & 0x20) != 0) {
    if (size - pos < 4) return -1;
    object.value = static_cast<float>(byte_order::loadBE32(data + pos)) * 0.001f;
    pos += 4;
  }

  while (true) {
    if (pos >= size) {
      frame_->objectCount = index + 1;
      return 0;
    }
    const uint32_t type = data[pos++];
    if (pos >= size) return -1;
    const uint8_t chunkHeader = data[pos++];
    const bool continuation = (chunkHeader & 0x80) != 0;
    const bool more = (chunkHeader & 0x40) != 0;
    const uint32_t chunkLength = chunkHeader & 0x3F;
    if (chunkLength > size - pos) return -1;
    const uint8_t* const chunk = data + pos;
    pos += chunkLength;

    Payload property;
    if (!assemble(properties_, continuation, more, chunk, chunkLength, property)) continue;
    const int result = decodeProperty(type, property.data, property.size, object);
    if (type == kShape || type == kOuterShape) {
      uint16_t& bytes = type == kShape ? codeBytes_[index].shape : codeBytes_[index].outer;
      const uint32_t written = codeBytesOf(type == kShape ? object.shape : object.outerShape);
      if (written > bytes) bytes = static_cast<uint16_t>(written);
    }
    if (result == kObjectCut) return 0;
    if (result != 0) return -1;
  }
}

// Fixed-size properties are read straight from their bytes.
int MotionMetadataDecoder::decodeProperty(uint32_t type, const uint8_t* data, uint32_t size, ObjectRecord& object) {
  switch (type) {
    case kFinePair: {
      if (size < 4) return -1;
      object.fine.valid = 1;
      object.fine.a = static_cast<float>(static_cast<int16_t>(byte_order::loadBE16(data))) * (1.0f / 16.0f);
      object.fine.b = static_cast<float>(static_cast<int16_t>(byte_order::loadBE16(data + 2))) * (1.0f / 16.0f);
      return 0;
    }
    case kCoarsePair: {
      if (size < 4) return -1;
      object.coarse.valid = 1;
      object.coarse.a = static_cast<float>(byte_order::loadBE16(data)) * 0.25f;
      object.coarse.b = static_cast<float>(byte_order::loadBE16(data + 2)) * 0.25f;
      return 0;
    }
    case kValue2:
    case kValue3: {
      if (size < 4) return -1;
      uint32_t& count = type == kValue2 ? object.type2Count : object.type3Count;
      uint32_t* values = type == kValue2 ? object.type2Values : object.type3Values;
      if (count >= static_cast<uint32_t>(kMaxObjectValues)) return -1;
      values[count++] = byte_order::loadBE32(data);
      return 0;
    }
    case kShape:
      return readShape(data, size, object.shape, &object.area);
    case kOuterShape:
      if (size < 4) return kObjectCut;
      object.outerShapeWord = byte_order::loadBE32(data);
      return readShape(data + 4, size - 4, object.outerShape, nullptr);
    default:
      return 0;
  }
}

int readObjectShape(C_DecodeBitstream& reader, ObjectShape& shape, uint32_t* area) {
  // A local reader keeps its positions in registers: the shape's stores could
  // alias the caller's reader.
  C_DecodeBitstream bits = reader;
  const int result = readShapeFields(bits, shape, area);
  reader = bits;
  return result;
}

uint32_t readChainCodes(C_DecodeBitstream& reader, uint8_t* codes, uint32_t count) {
  if (codes == nullptr) return 0;
  C_DecodeBitstream bits = reader;  // in registers while the codes are stored
  const uint32_t read = readCodes(bits, codes, count);
  reader = bits;
  return read;
}

}  // namespace ZelmovPlus
