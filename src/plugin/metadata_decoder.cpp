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

#include <cstring>
#include <new>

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

// Feeds one piece of a record (or property) to its assembler. True when a
// whole payload is ready in `whole`: the piece itself when both flags are 0
// (which also drops anything half-assembled), else the reassembled bytes. A
// refused piece resets the assembler.
bool assemble(C_VCD_TagPacket& assembler, bool continuation, bool more, const C_DecodeBitstream& piece,
              C_DecodeBitstream& whole) {
  if (!continuation && !more) {
    assembler.reset();
    whole = piece;
    return true;
  }
  if (assembler.append(continuation, more, piece) != 0) {
    assembler.reset();
    return false;
  }
  return assembler.take(whole) == 0;
}

// Takes bits from a reader up to 32 at a time and hands them out as smaller
// fields. It reads ahead of the fields it has handed out, so it serves only
// where nothing reads the reader afterwards: a shape ends its property.
class BitPump {
 public:
  explicit BitPump(C_DecodeBitstream& reader) : reader_(reader) {}

  // The next n bits (1..32), most significant first. False, as readBits,
  // when fewer than n bits remain.
  [[nodiscard]] bool take(uint32_t n, uint32_t* out) {
    while (held_ < n) {
      // held_ < n <= 32, so the buffer takes another 32 bits.
      const uint64_t left = reader_.bitsLeft();
      if (left == 0) return false;
      const uint32_t k = left < 32 ? static_cast<uint32_t>(left) : 32;
      uint32_t fresh = 0;
      if (!reader_.readBits(&fresh, k)) return false;
      buffer_ = (buffer_ << k) | fresh;
      held_ += k;
    }
    held_ -= n;
    *out = static_cast<uint32_t>((buffer_ >> held_) & ((uint64_t{1} << n) - 1));
    return true;
  }

 private:
  C_DecodeBitstream& reader_;
  uint64_t buffer_ = 0;  // the low held_ bits are the unread ones
  uint32_t held_ = 0;
};

uint8_t reverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

// --- C_VCD_TagPacket -------------------------------------------------------

C_VCD_TagPacket::~C_VCD_TagPacket() { delete[] buffer_; }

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
    uint8_t* fresh = new (std::nothrow) uint8_t[grown];
    if (fresh == nullptr) return -1;
    if (length_ != 0) std::memcpy(fresh, buffer_, length_);
    delete[] buffer_;
    buffer_ = fresh;
    capacity_ = grown;
  }
  std::memcpy(buffer_ + length_, rest.data(), n);
  length_ += n;
  return 0;
}

int C_VCD_TagPacket::take(C_DecodeBitstream& out) {
  if (!complete_) return -1;
  out = C_DecodeBitstream(buffer_, length_);
  length_ = 0;
  return 0;
}

// --- MotionMetadataDecoder -------------------------------------------------

void MotionMetadataDecoder::attachFrame(DecodedFrame* frame) {
  frame_ = frame;
  frameOpen_ = false;
  // Unknown contents: the next frame header clears every object entry.
  touchedObjects_ = kMaxObjects;
}

void MotionMetadataDecoder::clearFrame() {
  std::memset(static_cast<void*>(frame_), 0, offsetof(DecodedFrame, objects));
  std::memset(static_cast<void*>(frame_->objects), 0, sizeof(ObjectRecord) * static_cast<size_t>(touchedObjects_));
  touchedObjects_ = 0;
}

int MotionMetadataDecoder::decode(const uint8_t* data, int length, bool gap) {
  if (gap) {
    frameOpen_ = false;
    records_.reset();
  }
  if (data == nullptr || length <= 0) return 0;
  const uint32_t size = static_cast<uint32_t>(length);
  uint32_t pos = 0;
  while (pos < size) {
    C_DecodeBitstream header(data + pos, size - pos);
    uint32_t word = 0;
    if (!header.readU32(&word)) return -1;
    pos += kPacketHeaderBytes;
    const bool continuation = (word & kContinuationBit) != 0;
    const bool more = (word & kMoreBit) != 0;
    const uint32_t type = (word >> 16) & 0x3FFF;
    const uint32_t layer = (word >> 12) & 0xF;
    const uint32_t packetLength = word & 0xFFF;
    if (packetLength > size - pos) return -1;
    const C_DecodeBitstream piece(data + pos, packetLength);
    pos += packetLength;

    // Other layers are skipped before they can touch the assembler, so a
    // record of this layer survives packets of another in between.
    if (layer < lowestLayer_ || layer > highestLayer_) continue;

    C_DecodeBitstream record;
    if (!assemble(records_, continuation, more, piece, record)) continue;

    if (type >= kFirstSkipped) continue;
    if (type >= kStatus && !frameOpen_) continue;
    const int result = handleRecord(type, record);
    if (type == kObject) {
      if (result != 0) return 0;
    } else if (result == -1) {
      return -1;
    }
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
      return decodeObject(record);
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
    for (uint32_t r = 0; r < rows; ++r) {
      if (record.readBytes(map.cells[r], columns)) continue;
      // A short row keeps the bytes that are there.
      for (uint32_t c = 0; c < columns; ++c) {
        if (!record.readU8(&map.cells[r][c])) return -1;
      }
    }
  } else if (record.bitsLeft() >= static_cast<uint64_t>(rows) * columns) {
    // The whole map is there: take the bits 32 at a time.
    uint32_t word = 0;
    uint32_t have = 0;
    uint32_t left = rows * columns;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        if (have == 0) {
          have = left < 32 ? left : 32;
          uint32_t fresh = 0;  // word itself stays in a register
          if (!record.readBits(&fresh, have)) return -1;
          word = fresh << (32 - have);
          left -= have;
        }
        map.cells[r][c] = static_cast<uint8_t>(word >> 31);
        word <<= 1;
        --have;
      }
    }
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
int MotionMetadataDecoder::decodeObject(C_DecodeBitstream& record) {
  if (frame_ == nullptr) return 0;
  if (frame_->objectCount >= static_cast<uint32_t>(kMaxObjects)) return -1;
  properties_.reset();
  const uint32_t index = frame_->objectCount;
  if (static_cast<int>(index) >= touchedObjects_) touchedObjects_ = static_cast<int>(index) + 1;
  ObjectRecord& object = frame_->objects[index];

  uint32_t id = 0;
  if (!record.readU32(&id)) return -1;
  object.id = id;
  uint8_t flags = 0;
  if (!record.readU8(&flags)) return 0;
  object.alarm = (flags >> 6) & 1;
  object.valuePresent = (flags >> 5) & 1;
  object.cross = (flags >> 4) & 1;
  if (object.valuePresent != 0) {
    uint32_t value = 0;
    if (!record.readU32(&value)) return -1;
    object.value = static_cast<float>(value) * 0.001f;
  }

  const uint8_t* data = record.data();
  const uint32_t size = record.size();
  uint32_t pos = record.bytePosition();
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
    const C_DecodeBitstream chunk(data + pos, chunkLength);
    pos += chunkLength;

    C_DecodeBitstream property;
    if (!assemble(properties_, continuation, more, chunk, property)) continue;
    const int result = decodeProperty(type, property, object);
    if (result == kObjectCut) return 0;
    if (result != 0) return -1;
  }
}

int MotionMetadataDecoder::decodeProperty(uint32_t type, C_DecodeBitstream& property, ObjectRecord& object) {
  switch (type) {
    case kFinePair: {
      uint16_t x = 0;
      uint16_t y = 0;
      if (!property.readU16(&x) || !property.readU16(&y)) return -1;
      object.fine.valid = 1;
      object.fine.a = static_cast<float>(static_cast<int16_t>(x)) * (1.0f / 16.0f);
      object.fine.b = static_cast<float>(static_cast<int16_t>(y)) * (1.0f / 16.0f);
      return 0;
    }
    case kCoarsePair: {
      uint16_t x = 0;
      uint16_t y = 0;
      if (!property.readU16(&x) || !property.readU16(&y)) return -1;
      object.coarse.valid = 1;
      object.coarse.a = static_cast<float>(x) * 0.25f;
      object.coarse.b = static_cast<float>(y) * 0.25f;
      return 0;
    }
    case kValue2:
    case kValue3: {
      uint32_t value = 0;
      if (!property.readU32(&value)) return -1;
      uint32_t& count = type == kValue2 ? object.type2Count : object.type3Count;
      uint32_t* values = type == kValue2 ? object.type2Values : object.type3Values;
      if (count >= static_cast<uint32_t>(kMaxObjectValues)) return -1;
      values[count++] = value;
      return 0;
    }
    case kShape:
      return readObjectShape(property, object.shape, &object.area);
    case kOuterShape: {
      uint32_t word = 0;
      if (!property.readU32(&word)) return kObjectCut;
      object.outerShapeWord = word;
      return readObjectShape(property, object.outerShape, nullptr);
    }
    default:
      return 0;
  }
}

// Shape (bits, most significant first), P = 4p + 4, E = 4e + 4:
//   2 p | 2 e | P min x | P min y | E dx1 | E dy1 | E dx2 | E dy2 | E dx3 | E dy3
//   | 2E area | 2E count n (<= 1000) | n x 3 chain codes
// (dx1, dy1) = max - min, (dx2, dy2) = centre - min, (dx3, dy3) = chain start - min.
int readObjectShape(C_DecodeBitstream& reader, ObjectShape& shape, uint32_t* area) {
  BitPump bits(reader);
  uint32_t p = 0;
  uint32_t e = 0;
  if (!bits.take(2, &p) || !bits.take(2, &e)) return -1;
  const uint32_t positionBits = 4 * p + 4;
  const uint32_t extentBits = 4 * e + 4;
  uint32_t minX = 0;
  uint32_t minY = 0;
  if (!bits.take(positionBits, &minX) || !bits.take(positionBits, &minY)) return -1;
  const int32_t x = static_cast<int32_t>(minX);
  const int32_t y = static_cast<int32_t>(minY);
  uint32_t dx = 0;
  uint32_t dy = 0;
  if (!bits.take(extentBits, &dx) || !bits.take(extentBits, &dy)) return -1;
  shape.x0 = x;
  shape.y0 = y;
  shape.x1 = x + static_cast<int32_t>(dx);
  shape.y1 = y + static_cast<int32_t>(dy);
  if (!bits.take(extentBits, &dx) || !bits.take(extentBits, &dy)) return -1;
  shape.centreX = x + static_cast<int32_t>(dx);
  shape.centreY = y + static_cast<int32_t>(dy);
  if (!bits.take(extentBits, &dx) || !bits.take(extentBits, &dy)) return -1;
  shape.chainStartX = x + static_cast<int32_t>(dx);
  shape.chainStartY = y + static_cast<int32_t>(dy);
  uint32_t shapeArea = 0;
  if (!bits.take(2 * extentBits, &shapeArea)) return -1;
  if (area != nullptr) *area = shapeArea;
  uint32_t count = 0;
  if (!bits.take(2 * extentBits, &count)) return -1;
  if (count > static_cast<uint32_t>(kMaxChainCodes)) return -1;
  shape.codeCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t code = 0;
    if (!bits.take(3, &code)) return -1;
    if ((i & 1) == 0) {
      shape.codes[i / 2] = static_cast<uint8_t>(code << 4);
    } else {
      shape.codes[i / 2] |= static_cast<uint8_t>(code);
    }
  }
  shape.valid = 1;
  return 0;
}

}  // namespace ZelmovPlus
