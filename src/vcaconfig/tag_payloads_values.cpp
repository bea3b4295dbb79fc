// Payloads of the value tags: filter ranges, grids, option flags, time
// values, byte lists, parameter sets, capabilities, shapes, polylines and
// angles.
#include <cstring>
#include <new>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// Moves tag payloads between bit streams and plain records. A reader takes its fields in stream
// order and stops at the first read that fails, so a false result can leave a record partly
// filled; a writer puts the same fields out in the same order and does not take back what it has
// already written. The order inside the && chains is therefore the format itself. Tag 31 depends
// on a capability mask that starts from shared defaults, and tag 32 owns heap items that have to
// be released through its helper.
constexpr uint32_t kTag10OlderLength = 6;
constexpr uint32_t kTicksPerSecond = 90000;
constexpr uint32_t kTag27ValueBits = 15;
// Fifteen one bits, 0x7FFF; the writer of tag 27 cuts its values with it so that they cannot
// exceed their field.
constexpr uint32_t kTag27ValueMask = (1u << kTag27ValueBits) - 1;
constexpr uint32_t kCapabilityBits = kCapabilityWords * 32;
constexpr uint8_t kPolylineCountBits = 0x1F;
// The sense is inverted: the bit is set in the header when the record's flag is false.
constexpr uint8_t kPolylineFlagClear = 0x80;
constexpr float kAngleUnit = 119304.65f;  // 2^32 / 36000
constexpr float kFixedHundredth = 655.36f;  // 65536 / 100
constexpr uint16_t kFullTurn = 36000;

// Default i describes bit i + 1, so the highest bit used is 10. The second condition keeps that
// bit inside the mask, which lets the loop below index without a range check.
static_assert(sizeof(kCapabilityDefaults) == 10 && sizeof(kCapabilityDefaults) < kCapabilityBits);

// The default mask, made once: every checker starts from it.
constexpr VCATag31 defaultCapabilityRecord() {
  VCATag31 record;
  for (uint32_t i = 0; i < sizeof(kCapabilityDefaults); ++i) {
    // Defaults start at bit 1, so bit 0 keeps whatever VCATag31 initialises it to. Bits count from
    // the top of each word: i = 0 gives bit 1, which is 0x40000000 in word 0.
    const uint32_t bit = i + 1;
    if (kCapabilityDefaults[i] != 0) record.mask[bit / 32] |= 0x80000000u >> (bit % 32);
  }
  return record;
}
constexpr VCATag31 kDefaultCapabilityRecord = defaultCapabilityRecord();

bool readPoint(C_BitReader& reader, VCAPoint16& point) { return reader.readU16(point.x) && reader.readU16(point.y); }
bool writePoint(C_BitWriter& writer, const VCAPoint16& point) {
  return writer.writeU16(point.x) && writer.writeU16(point.y);
}

// Saturating u16 of a non-negative float, truncated.
uint16_t truncU16(float value) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends up as 0.
  if (!(value >= 0.0f)) return 0;
  // Has to come before the cast, because converting a float outside the range of the integer type
  // is undefined.
  if (value >= 65535.0f) return 0xFFFF;
  return static_cast<uint16_t>(value);
}

// Anything other than 4 or 5 yields 2, so an unknown kind must be turned away with shapeKindKnown
// before this count is used.
uint32_t shapePointCount(uint8_t kind) { return kind == 4 || kind == 5 ? 3 : 2; }
// Kind 4 carries no direction in the stream; the reader fills in a fixed one and the writer leaves
// the field out.
bool shapeHasDirection(uint8_t kind) { return kind != 4; }
bool shapeKindKnown(uint8_t kind) { return kind >= 1 && kind <= 5; }

}  // namespace

// ------------------------------------------------------------ record helpers

void setDefaultCapabilities(VCATag31* record) { *record = kDefaultCapabilityRecord; }

// Uses the same top-down numbering as the defaults: bit 33 is 0x40000000 in word 1. An index past
// the mask reads as false.
bool capabilityBit(const VCATag31& record, uint32_t bit) {
  if (bit >= kCapabilityBits) return false;
  return (record.mask[bit / 32] & (0x80000000u >> (bit % 32))) != 0;
}

// An index past the mask is ignored without any sign to the caller.
void setCapabilityBit(VCATag31* record, uint32_t bit, bool value) {
  if (bit >= kCapabilityBits) return;
  const uint32_t mask = 0x80000000u >> (bit % 32);
  if (value) {
    record->mask[bit / 32] |= mask;
  } else {
    record->mask[bit / 32] &= ~mask;
  }
}

// Visits every slot rather than the first count ones, so each slot must be null or hold an item
// from trackedAlloc; a record with uninitialised slots must not come here. Slots are nulled as
// they are freed, which makes a second call harmless. No destructor runs, so an item must not own
// anything itself.
void releaseTag32(VCATag32* record) {
  for (VCAShapeItem*& item : record->items) {
    if (item != nullptr) trackedFree(vcaconfig_alloc::kShapeItemFree.file, vcaconfig_alloc::kShapeItemFree.line, item);
    item = nullptr;
  }
  record->count = 0;
}

namespace tag_payload {

// Tags 3..6: u16 first | u16 lower | u16 upper
bool readRange(C_BitReader& reader, VCARange* record) {
  return reader.readU16(record->first) && reader.readU16(record->lower) && reader.readU16(record->upper);
}

// Tag 8: u16 image width | u16 image height | byte option | u16 threshold |
// u16 minimum object size | block mask (pair written, not read)
bool readTag8(C_BitReader& reader, VCATag8* record) {
  return reader.readU16(record->imageWidth) && reader.readU16(record->imageHeight) &&
         reader.readU8(record->optionByte) && reader.readU16(record->threshold) &&
         reader.readU16(record->minObjectSize) && readBlockMask(reader, &record->mask, false);
}

// The last argument of writeBlockMask is true here while the reader passes false, which is the
// pair that is written but not read.
bool writeTag8(C_BitWriter& writer, const VCATag8& record) {
  return writer.writeU16(record.imageWidth) && writer.writeU16(record.imageHeight) &&
         writer.writeU8(record.optionByte) && writer.writeU16(record.threshold) &&
         writer.writeU16(record.minObjectSize) && writeBlockMask(writer, record.mask, true);
}

// Tag 9: byte flags | u16 value | byte value | [byte | byte]
bool readTag9(C_BitReader& reader, VCATag9* record) {
  if (!reader.readU8(record->flags) || !reader.readU16(record->value) || !reader.readU8(record->value2)) return false;
  // Cleared first so that a record used before does not keep old extras when the payload ends
  // early.
  record->extra1 = 0;
  record->extra2 = 0;
  // The optional part is recognised only by whether another byte can be read; its absence is not
  // an error.
  record->hasExtra = reader.readU8(record->extra1);
  // A lone extra byte is accepted and the second becomes 0. Such a 5-byte payload is written back
  // as 6 bytes, since the writer puts out both extras or neither.
  if (record->hasExtra && !reader.readU8(record->extra2)) record->extra2 = 0;
  return true;
}

bool writeTag9(C_BitWriter& writer, const VCATag9& record) {
  if (!writer.writeU8(record.flags) || !writer.writeU16(record.value) || !writer.writeU8(record.value2)) return false;
  if (!record.hasExtra) return true;
  return writer.writeU8(record.extra1) && writer.writeU8(record.extra2);
}

// Tag 10: u16 first | u32 time (ticks) | u16 third
//   older, exactly 6 bytes: u16 first | u16 time (seconds) | u16 third
bool readTag10(C_BitReader& reader, VCATag10* record) {
  // The two layouts differ only in length, 6 bytes against 8, so the test must run before the
  // first read changes what is left.
  if (reader.bytesLeft() == kTag10OlderLength && reader.isAligned()) {
    uint16_t seconds = 0;
    if (!reader.readU16(record->first) || !reader.readU16(seconds)) return false;
    // Seconds become ticks so that users of the record see one unit: 10 seconds are stored as
    // 900000.
    record->time = uint32_t{seconds} * kTicksPerSecond;
    return reader.readU16(record->third);
  }
  return reader.readU16(record->first) && reader.readU32(record->time) && reader.readU16(record->third);
}

// Writes the 8-byte layout only, so a record read from the older layout grows by two bytes when
// written.
bool writeTag10(C_BitWriter& writer, const VCATag10& record) {
  return writer.writeU16(record.first) && writer.writeU32(record.time) && writer.writeU16(record.third);
}

// Tags 11, 12: u16.  Tag 13: u16 | byte
bool readValue16(C_BitReader& reader, VCAValue16* record) { return reader.readU16(record->value); }
bool readTag13(C_BitReader& reader, VCATag13* record) {
  return reader.readU16(record->value) && reader.readU8(record->value2);
}
bool writeTag13(C_BitWriter& writer, const VCATag13& record) {
  return writer.writeU16(record.value) && writer.writeU8(record.value2);
}

// Tag 23: byte n (counts itself) | n - 1 bytes
bool readTag23(C_BitReader& reader, VCATag23* record) {
  uint8_t count = 0;
  if (!reader.readU8(count) || count == 0) return false;  // a count of 0 cannot count itself
  // The record keeps the count as sent, including the count byte itself: 5 means that 4 bytes
  // follow, and 1 means none.
  record->count = count;
  return reader.readBytes(record->bytes, count - 1u);
}

bool writeTag23(C_BitWriter& writer, const VCATag23& record) {
  // Without this test count - 1u would wrap to a huge unsigned length.
  if (record.count == 0) return false;
  return writer.writeU8(record.count) && writer.writeBytes(record.bytes, record.count - 1u);
}

// Tag 24: byte | byte
bool readTag24(C_BitReader& reader, VCATag24* record) {
  return reader.readU8(record->value1) && reader.readU8(record->value2);
}
bool writeTag24(C_BitWriter& writer, const VCATag24& record) {
  return writer.writeU8(record.value1) && writer.writeU8(record.value2);
}

// Tag 26: u16 | u16 | u32 reserved (0) | block mask (pair written, not read)
bool readTag26(C_BitReader& reader, VCATag26* record) {
  // Read only to step over the field; its value is not checked or kept, and the writer puts 0 in
  // its place.
  uint32_t reserved = 0;
  return reader.readU16(record->value1) && reader.readU16(record->value2) && reader.readU32(reserved) &&
         readBlockMask(reader, &record->mask, false);
}
bool writeTag26(C_BitWriter& writer, const VCATag26& record) {
  return writer.writeU16(record.value1) && writer.writeU16(record.value2) && writer.writeU32(0u) &&
         writeBlockMask(writer, record.mask, true);
}

// Tag 27: byte | bit flag 1 | bits(15) value 1 | bit flag 2 | bits(15) value 2
bool readTag27(C_BitReader& reader, VCATag27* record) {
  // The fields add up to 8 + 1 + 15 + 1 + 15 = 40 bits, so a reader that starts on a byte boundary
  // also ends on one.
  return reader.readU8(record->value) && reader.readBool(record->flag1) &&
         reader.readBits16(record->value1, kTag27ValueBits) && reader.readBool(record->flag2) &&
         reader.readBits16(record->value2, kTag27ValueBits);
}
bool writeTag27(C_BitWriter& writer, const VCATag27& record) {
  // Bit 15 of each value is dropped: 0x8001 goes out as 1.
  return writer.writeU8(record.value) && writer.writeBool(record.flag1) &&
         writer.writeBits(record.value1 & kTag27ValueMask, kTag27ValueBits) && writer.writeBool(record.flag2) &&
         writer.writeBits(record.value2 & kTag27ValueMask, kTag27ValueBits);
}

// Tag 29: u16 | u16 | byte x 4 | u16 | u16 | byte | byte | u16
bool readTag29(C_BitReader& reader, VCATag29* record) {
  return reader.readU16(record->value1) && reader.readU16(record->value2) && reader.readBytes(record->bytes, 4) &&
         reader.readU16(record->value3) && reader.readU16(record->value4) && reader.readU8(record->byte1) &&
         reader.readU8(record->byte2) && reader.readU16(record->value5);
}
bool writeTag29(C_BitWriter& writer, const VCATag29& record) {
  return writer.writeU16(record.value1) && writer.writeU16(record.value2) && writer.writeBytes(record.bytes, 4) &&
         writer.writeU16(record.value3) && writer.writeU16(record.value4) && writer.writeU8(record.byte1) &&
         writer.writeU8(record.byte2) && writer.writeU16(record.value5);
}

// Tag 31: byte n | n x byte (bit index << 1 | value)
bool readTag31(C_BitReader& reader, VCATag31* record) {
  // Entries are changes laid over what the record already holds, so a caller that wants the full
  // state calls setDefaultCapabilities first. When a bit is listed twice the later entry wins, and
  // entries applied before a failed read stay applied.
  uint8_t count = 0;
  if (!reader.readU8(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry = 0;
    if (!reader.readU8(entry)) return false;
    // An entry of 7 sets bit 3, and 6 clears it.
    setCapabilityBit(record, entry >> 1, (entry & 1) != 0);  // index 0..127: always inside the mask
  }
  return true;
}

bool writeTag31(C_BitWriter& writer, const VCATag31& record) {
  // One place per default is enough, because the loop adds at most one entry for each.
  uint8_t entries[sizeof(kCapabilityDefaults)];
  uint8_t count = 0;
  for (uint32_t i = 0; i < sizeof(kCapabilityDefaults); ++i) {
    const uint32_t bit = i + 1;
    const bool value = capabilityBit(record, bit);
    // Only differences from the defaults are sent, so an unchanged record becomes a single 0 byte.
    // If bit 3 is off by default and on in the record, the entry is 3 << 1 | 1 = 7. Bits outside 1
    // to 10 are not looked at.
    if (value != (kCapabilityDefaults[i] != 0)) entries[count++] = static_cast<uint8_t>(bit << 1 | (value ? 1 : 0));
  }
  return writer.writeU8(count) && writer.writeBytes(entries, count);
}

// Tag 32: byte leading | byte n | n shape items | byte trailing
//   item: byte kind | kinds 1..3: 2 points, u32 direction
//                   | kind 4: 3 points (direction 1391329024)
//                   | kind 5: 3 points, u32 direction
bool readTag32(C_BitReader& reader, VCATag32* record) {
  uint8_t count = 0;
  if (!reader.readU8(record->leading) || !reader.readU8(count)) return false;
  // The loop indexes items by a count taken straight from the stream; this assertion stands in for
  // a range check.
  static_assert(kShapeListMax >= 255, "every byte count fits the list");
  // Frees the items of an earlier read before their slots are overwritten, which would leak them.
  // If the two header bytes cannot be read, the old list is still in place.
  releaseTag32(record);
  for (uint32_t i = 0; i < count; ++i) {
    // Parsed on the stack first, so that memory is allocated only for an item that was read
    // completely.
    VCAShapeItem item;
    // The kind is checked before the point loop, which does not run once ok is false.
    bool ok = reader.readU8(item.kind) && shapeKindKnown(item.kind);
    for (uint32_t p = 0; ok && p < shapePointCount(item.kind); ++p) ok = readPoint(reader, item.points[p]);
    if (ok) {
      if (shapeHasDirection(item.kind)) {
        ok = reader.readU32(item.direction);
      } else {
        // Gives kind 4 a defined direction, so users of the record need not treat it apart.
        item.direction = kShapeDefaultDirection;
      }
    }
    void* memory = nullptr;
    if (ok) {
      using namespace vcaconfig_alloc;
      memory = trackedAlloc(kShapeItemAlloc.file, kShapeItemAlloc.line, sizeof(VCAShapeItem), kAlignment, kTag, kFlags);
    }
    // Null stands for both a failed parse and a failed allocation. Either way the items built so
    // far are released and the list is left empty.
    if (memory == nullptr) {
      releaseTag32(record);
      return false;
    }
    record->items[i] = new (memory) VCAShapeItem(item);
    // Raised item by item, so that count covers only slots already filled.
    record->count = static_cast<uint8_t>(i + 1);
  }
  if (!reader.readU8(record->trailing)) {
    // A missing trailing byte discards the whole list, even though every item was read.
    releaseTag32(record);
    return false;
  }
  return true;
}

bool writeTag32(C_BitWriter& writer, const VCATag32& record) {
  if (!writer.writeU8(record.leading) || !writer.writeU8(record.count)) return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    const VCAShapeItem* item = record.items[i];
    // A null slot or an unknown kind stops the write after earlier items have already gone out, so
    // the output is usable only when the result is true.
    if (item == nullptr || !shapeKindKnown(item->kind) || !writer.writeU8(item->kind)) return false;
    for (uint32_t p = 0; p < shapePointCount(item->kind); ++p) {
      if (!writePoint(writer, item->points[p])) return false;
    }
    if (shapeHasDirection(item->kind) && !writer.writeU32(item->direction)) return false;
  }
  return writer.writeU8(record.trailing);
}

// Tag 33: u16 | byte x 4 | u32
bool readTag33(C_BitReader& reader, VCATag33* record) {
  return reader.readU16(record->value) && reader.readBytes(record->bytes, 4) && reader.readU32(record->value2);
}
bool writeTag33(C_BitWriter& writer, const VCATag33& record) {
  return writer.writeU16(record.value) && writer.writeBytes(record.bytes, 4) && writer.writeU32(record.value2);
}

// Tags 34, 74: byte n (<= 3) | per polyline: byte header (bit 7: flag clear;
// bits 4..0: points - 3) | points x {u16 x, u16 y}
bool readTag34(C_BitReader& reader, VCATag34* record) {
  uint8_t count = 0;
  // The count is held against the capacity before it is stored, since it indexes the polylines
  // array.
  if (!reader.readU8(count) || count > kPolylineMax) return false;
  record->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    VCAPolyline& line = record->polylines[i];
    uint8_t header = 0;
    if (!reader.readU8(header)) return false;
    // Five bits plus the minimum of 3 allow 3 to 34 points, hence the check against the array
    // limit that follows. Header 0x82 means 5 points with the flag false, and 0x02 the same with
    // the flag true. Bits 5 and 6 are ignored.
    const uint32_t points = (header & kPolylineCountBits) + kPolylineMinPoints;
    if (points > kPolylineMaxPoints) return false;
    line.flag = (header & kPolylineFlagClear) == 0;
    line.pointCount = static_cast<uint8_t>(points);
    for (uint32_t p = 0; p < points; ++p) {
      if (!readPoint(reader, line.points[p])) return false;
    }
  }
  return true;
}

bool writeTag34(C_BitWriter& writer, const VCATag34& record) {
  if (record.count > kPolylineMax || !writer.writeU8(record.count)) return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    const VCAPolyline& line = record.polylines[i];
    // The lower limit also protects the header: a smaller count would make the subtraction
    // negative and spill into the flag bit.
    if (line.pointCount < kPolylineMinPoints || line.pointCount > kPolylineMaxPoints) return false;
    const auto header = static_cast<uint8_t>((line.flag ? 0 : kPolylineFlagClear) | (line.pointCount - kPolylineMinPoints));
    if (!writer.writeU8(header)) return false;
    for (uint32_t p = 0; p < line.pointCount; ++p) {
      if (!writePoint(writer, line.points[p])) return false;
    }
  }
  return true;
}

// Tags 35, 37, 39: byte
bool readValue8(C_BitReader& reader, VCAValue8* record) { return reader.readU8(record->value); }
bool writeValue8(C_BitWriter& writer, const VCAValue8& record) { return writer.writeU8(record.value); }

// Tag 38: u16 | u32 x 5 | 64 text bytes
bool readTag38(C_BitReader& reader, VCATag38* record) {
  if (!reader.readU16(record->value)) return false;
  for (uint32_t& value : record->values) {
    if (!reader.readU32(value)) return false;
  }
  // A fixed-size block with no zero added, so the text need not end in one and must be handled
  // with its size.
  return reader.readBytes(record->text, kTag38TextSize);
}
bool writeTag38(C_BitWriter& writer, const VCATag38& record) {
  if (!writer.writeU16(record.value)) return false;
  for (uint32_t value : record.values) {
    if (!writer.writeU32(value)) return false;
  }
  return writer.writeBytes(record.text, kTag38TextSize);
}

// Tag 43: byte | byte n (<= 32) | n bytes
bool readTag43(C_BitReader& reader, VCATag43* record) {
  uint8_t count = 0;
  // The limit is tested before the bytes are copied into the fixed array. By then value has
  // already been replaced, even when the count is refused.
  if (!reader.readU8(record->value) || !reader.readU8(count) || count > kTag43MaxBytes) return false;
  record->count = count;
  return reader.readBytes(record->bytes, count);
}
bool writeTag43(C_BitWriter& writer, const VCATag43& record) {
  if (record.count > kTag43MaxBytes) return false;
  return writer.writeU8(record.value) && writer.writeU8(record.count) && writer.writeBytes(record.bytes, record.count);
}

// Tag 44: u16 | u32 | u16 | u16 | u16
bool readTag44(C_BitReader& reader, VCATag44* record) {
  return reader.readU16(record->value1) && reader.readU32(record->value2) && reader.readU16(record->value3) &&
         reader.readU16(record->value4) && reader.readU16(record->value5);
}
bool writeTag44(C_BitWriter& writer, const VCATag44& record) {
  return writer.writeU16(record.value1) && writer.writeU32(record.value2) && writer.writeU16(record.value3) &&
         writer.writeU16(record.value4) && writer.writeU16(record.value5);
}

// Tag 49: byte n | n bytes
bool readTag49(C_BitReader& reader, VCATag49* record) {
  if (!reader.readU8(record->count)) return false;
  // The count is used as sent, so the bytes array needs room for 255, the most that one byte can
  // express.
  return reader.readBytes(record->bytes, record->count);
}
bool writeTag49(C_BitWriter& writer, const VCATag49& record) {
  return writer.writeU8(record.count) && writer.writeBytes(record.bytes, record.count);
}

// Tag 54: u16 | u32 | byte n | n text bytes (at most 63 kept, zero added)
bool readTag54(C_BitReader& reader, VCATag54* record) {
  if (!reader.readU16(record->value1) || !reader.readU32(record->value2) || !reader.readU8(record->length)) {
    return false;
  }
  // The length field keeps the number that was sent, while the text is cut to the limit. A length
  // of 100 keeps 63 characters and leaves the other 37 unread.
  const uint32_t kept = record->length < kTag54TextMax ? record->length : kTag54TextMax;
  if (!reader.readChars(record->text, kept)) return false;
  // At the limit this writes to index 63, so the array needs one place more than kTag54TextMax.
  record->text[kept] = '\0';
  return true;
}
bool writeTag54(C_BitWriter& writer, const VCATag54& record) {
  // The length is measured from the text and record.length is ignored, so an edited or shortened
  // text is sent with a matching count. The bound stops the search when there is no zero within
  // the limit.
  const uint32_t n = static_cast<uint32_t>(strnlen(record.text, kTag54TextMax));
  return writer.writeU16(record.value1) && writer.writeU32(record.value2) &&
         writer.writeU8(static_cast<uint8_t>(n)) && writer.writeBytes(record.text, n);
}

// Tag 55: u16 | u16 | byte | byte | u16 | u16
bool readTag55(C_BitReader& reader, VCATag55* record) {
  return reader.readU16(record->value1) && reader.readU16(record->value2) && reader.readU8(record->byte1) &&
         reader.readU8(record->byte2) && reader.readU16(record->value3) && reader.readU16(record->value4);
}
bool writeTag55(C_BitWriter& writer, const VCATag55& record) {
  return writer.writeU16(record.value1) && writer.writeU16(record.value2) && writer.writeU8(record.byte1) &&
         writer.writeU8(record.byte2) && writer.writeU16(record.value3) && writer.writeU16(record.value4);
}

// Tag 56: u16 x 6
bool readTag56(C_BitReader& reader, VCATag56* record) {
  for (uint16_t& value : record->values) {
    if (!reader.readU16(value)) return false;
  }
  return true;
}
bool writeTag56(C_BitWriter& writer, const VCATag56& record) {
  for (uint16_t value : record.values) {
    if (!writer.writeU16(value)) return false;
  }
  return true;
}

// Tag 87: u32 angle 1 | u32 angle 2 (2^32 per turn) | u32 value 3 (16.16) |
//         [byte: bit 7 mirror] | align
bool readTag87(C_BitReader& reader, VCATag87* record) {
  uint32_t angle1 = 0;
  uint32_t angle2 = 0;
  uint32_t value3 = 0;
  if (!reader.readU32(angle1) || !reader.readU32(angle2) || !reader.readU32(value3)) return false;
  uint8_t flags = 0;
  // The flag byte is optional: a payload that ends after the three u32 values still succeeds and
  // counts as not mirrored.
  record->flagAbsent = !reader.readU8(flags);
  record->mirror = !record->flagAbsent && (flags & 0x80) != 0;
  if (!record->flagAbsent) (void)reader.byteAlign();
  // Scales a turn of 2^32 to 36000 steps: 0x40000000, a quarter turn, becomes 9000.
  uint16_t first = truncU16(static_cast<float>(angle1) / kAngleUnit);
  if (first > kFullTurn) first = kFullTurn;  // float rounding at the top of the turn
  // Mirroring measures the angle from the other end of the turn, so 9000 becomes 27000, and 0
  // becomes 36000 rather than 0. The clamp above keeps the subtraction from going below zero. Only
  // the first angle is mirrored.
  record->angle1 = record->mirror ? static_cast<uint16_t>(kFullTurn - first) : first;
  record->angle2 = truncU16(static_cast<float>(angle2) / kAngleUnit);
  // Turns 16.16 fixed point into hundredths: 0x00018000, which is 1.5, becomes 150. Values too
  // large for 16 bits stay at 65535.
  record->value3 = truncU16(static_cast<float>(value3) / kFixedHundredth);
  return true;
}

}  // namespace tag_payload
