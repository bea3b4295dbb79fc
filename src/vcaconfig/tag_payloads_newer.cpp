// Payload readers and writers of the newer configuration tags (63 to 90) and
// of the tags above 0xFF: flags first, aligned to a byte, then the groups the
// flags announce in flag order. Counts are tested against their limits before
// any element is stored, so no list of a record is written past its end.
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/tag_payloads_steps.h"

namespace tag_payload {
namespace {
using steps::align;
using steps::readPoint;
using steps::writePoint;


// Reads one bit per flag in array order and does not align afterwards. A caller whose flags do not
// fill whole bytes has to align before it reads byte fields. The array must have room for `count`
// flags; on a failure the flags before the failing one are already stored.
bool readFlags(C_BitReader& reader, bool* flags, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!reader.readBool(flags[i])) return false;
  }
  return true;
}
// Mirror of readFlags: single bits in array order, with no padding. Ten flags leave the second
// byte partly filled until the caller pads it.
bool writeFlags(C_BitWriter& writer, const bool* flags, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!writer.writeBool(flags[i])) return false;
  }
  return true;
}
// Stops at the first element that fails, with the earlier ones already stored, so a record is
// complete only when its reader returns true. A count of 0 succeeds without calling `read`. There
// is no limit test here: a count taken from the stream has to be tested or clamped by the caller
// first.
template <typename T, typename Read>
bool readEach(T* values, uint32_t count, Read read) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!read(values[i])) return false;
  }
  return true;
}
// The lambda holds the reader by reference, so each element moves the caller's own read position
// on.
bool readU32s(C_BitReader& r, uint32_t* v, uint32_t n) {
  return readEach(v, n, [&](uint32_t& x) { return r.readU32(x); });
}
bool readI32s(C_BitReader& r, int32_t* v, uint32_t n) {
  return readEach(v, n, [&](int32_t& x) { return r.readI32(x); });
}
// Writes the elements only. Where the stream carries a count, the caller writes it first.
bool writeU32s(C_BitWriter& w, const uint32_t* v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (!w.writeU32(v[i])) return false;
  }
  return true;
}
bool writeI32s(C_BitWriter& w, const int32_t* v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (!w.writeI32(v[i])) return false;
  }
  return true;
}

// The top bit is dropped before the value is tested, so bytes 0x01 and 0x81 are both refused: each
// gives 1.
constexpr uint8_t kTag63ValueMask = 0x7F;
constexpr uint8_t kTag63Refused = 1;
constexpr uint32_t kMode3Bits = 3;
// Unused bits on either side of the mode. The reader skips them without looking at their value and
// the writer stores zeros.
constexpr uint32_t kTag65SpareBefore = 1;
constexpr uint32_t kTag65SpareAfter = 5;
constexpr uint32_t kTag69Values = 5;
constexpr uint32_t kTag76ValueBits = 4;
constexpr uint32_t kTag79ValueBits = 2;
constexpr uint8_t kTag272Flag = 0x80;
// readTag65 and writeTag65 do not align before their 32-bit groups; they rely on this sum, 1 + 7 +
// 3 + 5 = 16. A change to one width needs a matching change to another.
static_assert(kTag65SpareBefore + 7 + kMode3Bits + kTag65SpareAfter == 16, "tag 65 flags fill two bytes");

}  // namespace

// Tag 63: byte; the low seven bits, 1 refused.
bool readTag63(C_BitReader& reader, VCATag63* record) {
  uint8_t byte = 0;
  if (!reader.readU8(byte)) return false;
  // Stored before the test, so the record holds 1 when the tag is refused.
  record->value = byte & kTag63ValueMask;
  return record->value != kTag63Refused;
}
// The byte goes out as the record holds it. A record filled by readTag63 has the top bit clear, so
// an input byte of 0x85 comes back as 0x05.
bool writeTag63(C_BitWriter& writer, const VCATag63& record) { return writer.writeU8(record.value); }

// Tag 64: u16 | u16 [| u16 | u16]
bool readTag64(C_BitReader& reader, VCATag64* record) {
  if (!reader.readU16(record->value1) || !reader.readU16(record->value2)) return false;
  uint16_t third = 0;
  uint16_t fourth = 0;
  // The second pair is optional, and a payload that ends before it is still a good tag. It counts
  // only when both values are there: with 6 bytes the third value reads, the fourth does not, and
  // hasSecond is false.
  record->hasSecond = reader.readU16(third) && reader.readU16(fourth);
  // The locals keep half a pair out of the record: without a full pair both fields are 0, and a
  // third value that did read is dropped.
  record->value3 = record->hasSecond ? third : 0;
  record->value4 = record->hasSecond ? fourth : 0;
  return true;
}
bool writeTag64(C_BitWriter& writer, const VCATag64& record) {
  if (!writer.writeU16(record.value1) || !writer.writeU16(record.value2)) return false;
  // hasSecond alone decides the length, 4 or 8 bytes; value3 and value4 are ignored when it is
  // false.
  return !record.hasSecond || (writer.writeU16(record.value3) && writer.writeU16(record.value4));
}

// Tag 65:
//   byte 0: f1 f2 f3 f4 f5 f6 f7 0     byte 1: mode(3) 00000
//   [f2: u32 u32 u32] [f3: u32 u32] [f4: i32 i32] [f5: i32 i32]
bool readTag65(C_BitReader& reader, VCATag65* record) {
  if (!readFlags(reader, record->flags, 7) || !reader.skipBits(kTag65SpareBefore) ||
      !reader.readBits8(record->mode, kMode3Bits) || !reader.skipBits(kTag65SpareAfter))
    return false;
  // The index is one below the name in the layout, so f[1] is f2. f1, f6 and f7 announce no group
  // and are only stored.
  const bool* f = record->flags;
  // Each term reads "flag clear, or group read": a clear flag consumes nothing and leaves its
  // group as it was. The && chain fixes the stream order and stops at the first failure. With f2
  // and f4 set, 12 bytes and then 8 bytes follow the two flag bytes.
  return (!f[1] || readU32s(reader, record->group2, 3)) && (!f[2] || readU32s(reader, record->group3, 2)) &&
         (!f[3] || readI32s(reader, record->group4, 2)) && (!f[4] || readI32s(reader, record->group5, 2));
}
bool writeTag65(C_BitWriter& writer, const VCATag65& record) {
  if (!writeFlags(writer, record.flags, 7) || !writer.writeBits(0, kTag65SpareBefore) ||
      !writer.writeBits(record.mode, kMode3Bits) || !writer.writeBits(0, kTag65SpareAfter))
    return false;
  const bool* f = record.flags;
  // The terms must stay in the order of readTag65, because no group carries a mark of its own: the
  // flags and the order are all a reader has to tell them apart.
  return (!f[1] || writeU32s(writer, record.group2, 3)) && (!f[2] || writeU32s(writer, record.group3, 2)) &&
         (!f[3] || writeI32s(writer, record.group4, 2)) && (!f[4] || writeI32s(writer, record.group5, 2));
}

// Tags 66 and 86:
//   g1 g2 g3 | align
//   [g1: u32 i32 i32 i32] [g2: u32 i64 i64 i32] [g3: [g2: u32 u32] [g1: u32 u32]]
bool readTag66(C_BitReader& reader, VCATag66* record) {
  if (!readFlags(reader, record->flags, 3) || !align(reader)) return false;
  const bool g1 = record->flags[0];
  const bool g2 = record->flags[1];
  const bool g3 = record->flags[2];
  // A g1 group takes 4 + 3 x 4 = 16 bytes, a g2 group 4 + 8 + 8 + 4 = 24.
  if (g1 && !(reader.readU32(record->g1Value) && readI32s(reader, record->g1Values, 3))) return false;
  if (g2 && !(reader.readU32(record->g2Value) && reader.readI64(record->g2Wide[0]) &&
              reader.readI64(record->g2Wide[1]) && reader.readI32(record->g2Last)))
    return false;
  if (!g3) return true;
  // g3 has no data of its own; it adds a pair for each of g1 and g2 that is set, and the pair for
  // g2 comes first although the g2 group came second. Flags 1 0 1 give 1 + 16 + 8 = 25 bytes, and
  // g3 alone gives just the flag byte.
  return (!g2 || readU32s(reader, record->g3AfterG2, 2)) && (!g1 || readU32s(reader, record->g3AfterG1, 2));
}
bool writeTag66(C_BitWriter& writer, const VCATag66& record) {
  if (!writeFlags(writer, record.flags, 3)) return false;
  // Three flags leave five bits open; the reader aligns at this point, so the u32 that follows
  // must start on a new byte.
  writer.padToByte(false);
  const bool g1 = record.flags[0];
  const bool g2 = record.flags[1];
  const bool g3 = record.flags[2];
  if (g1 && !(writer.writeU32(record.g1Value) && writeI32s(writer, record.g1Values, 3))) return false;
  if (g2 && !(writer.writeU32(record.g2Value) && writer.writeI64(record.g2Wide[0]) &&
              writer.writeI64(record.g2Wide[1]) && writer.writeI32(record.g2Last)))
    return false;
  if (!g3) return true;
  // Same reversed order as in readTag66, the g2 pair before the g1 pair. Both pairs are two u32,
  // so swapping them would still read without error but into the wrong fields.
  return (!g2 || writeU32s(writer, record.g3AfterG2, 2)) && (!g1 || writeU32s(writer, record.g3AfterG1, 2));
}

// Tag 69: h1 h2 h3 | align | u16 [| u16 x 5]. Once the first optional value
// is there, all five must be.
bool readTag69(C_BitReader& reader, VCATag69* record) {
  if (!readFlags(reader, record->flags, 3) || !align(reader) || !reader.readU16(record->value)) return false;
  uint16_t first = 0;
  // This read decides whether the list is present. A payload of 3 bytes ends here and is accepted
  // without values; one of 9 bytes holds three of the five values and is refused by the loop
  // below.
  record->hasValues = reader.readU16(first);
  record->values[0] = first;
  if (!record->hasValues) return true;
  // Starts at the second element, because the first was used up by the presence test.
  return readEach(record->values + 1, kTag69Values - 1, [&](uint16_t& v) { return reader.readU16(v); });
}
bool writeTag69(C_BitWriter& writer, const VCATag69& record) {
  if (!writeFlags(writer, record.flags, 3)) return false;
  writer.padToByte(false);
  if (!writer.writeU16(record.value)) return false;
  // The list is left out entirely rather than written as zeros, since a reader would take five
  // zeros for values that are present.
  if (!record.hasValues) return true;
  for (uint16_t v : record.values) {
    if (!writer.writeU16(v)) return false;
  }
  return true;
}

// Tag 71: k1 k2 | align
bool readTag71(C_BitReader& reader, VCATag71* record) {
  // Both flags share one byte with six bits of padding, so the tag takes a single byte.
  return reader.readBool(record->flag1) && reader.readBool(record->flag2) && align(reader);
}
bool writeTag71(C_BitWriter& writer, const VCATag71& record) {
  if (!writer.writeBool(record.flag1) || !writer.writeBool(record.flag2)) return false;
  writer.padToByte(false);
  return true;
}

// Tag 75: u16 | u16
bool readTag75(C_BitReader& reader, VCATag75* record) {
  return reader.readU16(record->value1) && reader.readU16(record->value2);
}
bool writeTag75(C_BitWriter& writer, const VCATag75& record) {
  return writer.writeU16(record.value1) && writer.writeU16(record.value2);
}

// Tag 76:
//   m1..m8 (one byte) [m3: mode(3) | align]
//   [m1: u32 u32] [m2: u32] [m4: i32 i32] [m5: i32 i32] [m8: value(4) | align | u32 u32]
bool readTag76(C_BitReader& reader, VCATag76* record) {
  if (!readFlags(reader, record->flags, 8)) return false;
  const bool* m = record->flags;
  // The mode of m3 comes before the groups of m1 and m2, out of flag order. It is aligned at once,
  // so the 32-bit groups after it start on a byte. With m1 and m3 set the payload is 1 + 1 + 8 =
  // 10 bytes.
  if (m[2] && !(reader.readBits8(record->mode, kMode3Bits) && align(reader))) return false;
  // m6 and m7 announce no data. The groups before m8 are whole bytes, so its 4-bit value starts a
  // new byte, and the align skips the other four bits of it.
  return (!m[0] || readU32s(reader, record->m1Values, 2)) && (!m[1] || reader.readU32(record->m2Value)) &&
         (!m[3] || readI32s(reader, record->m4Values, 2)) && (!m[4] || readI32s(reader, record->m5Values, 2)) &&
         (!m[7] || (reader.readBits8(record->m8Value, kTag76ValueBits) && align(reader) &&
                    readU32s(reader, record->m8Values, 2)));
}
bool writeTag76(C_BitWriter& writer, const VCATag76& record) {
  if (!writeFlags(writer, record.flags, 8)) return false;
  const bool* m = record.flags;
  // Has to stay ahead of the other groups, as in readTag76.
  if (m[2]) {
    if (!writer.writeBits(record.mode, kMode3Bits)) return false;
    writer.padToByte(false);
  }
  if (!((!m[0] || writeU32s(writer, record.m1Values, 2)) && (!m[1] || writer.writeU32(record.m2Value)) &&
        (!m[3] || writeI32s(writer, record.m4Values, 2)) && (!m[4] || writeI32s(writer, record.m5Values, 2))))
    return false;
  if (!m[7]) return true;
  if (!writer.writeBits(record.m8Value, kTag76ValueBits)) return false;
  // Closes the byte that holds the 4-bit value; without it the two u32 would start in the middle
  // of that byte.
  writer.padToByte(false);
  return writeU32s(writer, record.m8Values, 2);
}

// Tags 79 and 80: flag | value(2) | align | u16 | byte
bool readTag79(C_BitReader& reader, VCATag79* record) {
  // Flag and value use 3 bits and the align drops 5, so the payload is 1 + 2 + 1 = 4 bytes.
  return reader.readBool(record->flag) && reader.readBits8(record->value, kTag79ValueBits) && align(reader) &&
         reader.readU16(record->value16) && reader.readU8(record->value8);
}
bool writeTag79(C_BitWriter& writer, const VCATag79& record) {
  if (!writer.writeBool(record.flag) || !writer.writeBits(record.value, kTag79ValueBits)) return false;
  writer.padToByte(false);
  return writer.writeU16(record.value16) && writer.writeU8(record.value8);
}

// Tag 85:
//   q1..q10 | align | mode(3) 00000
//   [q2: u32 u32] [q3: u32] [q4: u32 u32] [q5: i32 i32]
//   [q6: byte c <= 16 | c x i32]
//   [q7: u16 c <= 64 | u16 | c x {u16 u16}]
//   [q8: u32 u32] [q9: u32] [q10: u32]
bool readTag85(C_BitReader& reader, VCATag85* record) {
  // Two alignments: the first ends the 10 flags on two bytes, the second ends the mode on a third.
  // A payload with no group announced is therefore 3 bytes long.
  if (!readFlags(reader, record->flags, 10) || !align(reader) ||
      !reader.readBits8(record->mode, kMode3Bits) || !align(reader))
    return false;
  // q[n - 1] is the flag qn of the layout. q1 announces nothing.
  const bool* q = record->flags;
  if (!((!q[1] || readU32s(reader, record->q2Values, 2)) && (!q[2] || reader.readU32(record->q3Value)) &&
        (!q[3] || readU32s(reader, record->q4Values, 2)) && (!q[4] || readI32s(reader, record->q5Values, 2))))
    return false;
  if (q[5]) {
    uint8_t count = 0;
    // The count is tested before it is stored and before an element is read, so a refused count
    // changes neither valueCount nor values.
    if (!reader.readU8(count) || count > kTag85MaxValues) return false;
    record->valueCount = count;
    if (!readI32s(reader, record->values, count)) return false;
  }
  if (q[6]) {
    uint16_t count = 0;
    if (!reader.readU16(count) || count > kTag85MaxPairs) return false;
    // Set before the pairs are read: if the payload ends among them, pairCount is larger than the
    // number of pairs filled, and the function returns false.
    record->pairCount = count;
    // The single u16 stands between the count and the pairs. A count of 2 makes the group 2 + 2 +
    // 2 x 4 = 12 bytes; a count of 0 still carries this value.
    if (!reader.readU16(record->pairValue) ||
        !readEach(record->pairs, count, [&](VCAPoint16& p) { return readPoint(reader, p); }))
      return false;
  }
  return (!q[7] || readU32s(reader, record->q8Values, 2)) && (!q[8] || reader.readU32(record->q9Value)) &&
         (!q[9] || reader.readU32(record->q10Value));
}
bool writeTag85(C_BitWriter& writer, const VCATag85& record) {
  const bool* q = record.flags;
  // Both limits are tested before the first bit goes out, so a record refused here leaves the
  // writer untouched. A count whose flag is clear is not tested, because its list is not written
  // either.
  if ((q[5] && record.valueCount > kTag85MaxValues) || (q[6] && record.pairCount > kTag85MaxPairs)) return false;
  if (!writeFlags(writer, record.flags, 10)) return false;
  writer.padToByte(false);
  if (!writer.writeBits(record.mode, kMode3Bits)) return false;
  writer.padToByte(false);
  if (!((!q[1] || writeU32s(writer, record.q2Values, 2)) && (!q[2] || writer.writeU32(record.q3Value)) &&
        (!q[3] || writeU32s(writer, record.q4Values, 2)) && (!q[4] || writeI32s(writer, record.q5Values, 2))))
    return false;
  // Even with valueCount 0 the count byte is written when q6 is set, because the reader expects it
  // whenever the flag is on.
  if (q[5] && !(writer.writeU8(record.valueCount) && writeI32s(writer, record.values, record.valueCount)))
    return false;
  if (q[6]) {
    if (!writer.writeU16(record.pairCount) || !writer.writeU16(record.pairValue)) return false;
    for (uint32_t i = 0; i < record.pairCount; ++i) {
      if (!writePoint(writer, record.pairs[i])) return false;
    }
  }
  return (!q[7] || writeU32s(writer, record.q8Values, 2)) && (!q[8] || writer.writeU32(record.q9Value)) &&
         (!q[9] || writer.writeU32(record.q10Value));
}

// Tag 0x101: byte n | n text bytes | byte m | m x u32. Text bytes beyond the
// 63 kept are skipped, so that m is read from its own place.
bool readTag257(C_BitReader& reader, VCATag257* record) {
  uint8_t length = 0;
  if (!reader.readU8(length)) return false;
  // A length of 70 keeps 63 bytes and skips 7. A long text is shortened, not refused, while a
  // value count above its limit is refused.
  const uint32_t kept = length < kTag257TextMax ? length : kTag257TextMax;
  if (!reader.readChars(record->text, kept) || !reader.skipBytes(length - kept)) return false;
  // The terminator goes after the kept bytes, so `text` needs room for one more than
  // kTag257TextMax. It is not counted in `length` and not written by writeTag257.
  record->text[kept] = '\0';
  record->length = static_cast<uint8_t>(kept);
  uint8_t count = 0;
  if (!reader.readU8(count) || count > kTag257MaxValues) return false;
  record->count = count;
  return readU32s(reader, record->values, count);
}
bool writeTag257(C_BitWriter& writer, const VCATag257& record) {
  // The length here is the kept one, so a text of 70 bytes that was read comes back out with a
  // length byte of 63.
  if (record.length > kTag257TextMax || record.count > kTag257MaxValues) return false;
  return writer.writeU8(record.length) && writer.writeBytes(record.text, record.length) &&
         writer.writeU8(record.count) && writeU32s(writer, record.values, record.count);
}

// Tag 0x110: flag | align
bool readTag272(C_BitReader& reader, VCATag272* record) {
  bool flag = false;
  if (!reader.readBool(flag) || !align(reader)) return false;
  // Only the flag is kept, as the top bit of the record's byte; the other seven bits are 0 after a
  // read.
  record->flags = flag ? kTag272Flag : 0;
  return true;
}
// Writes the record's byte whole, without masking, so bits other than 0x80 that a caller sets go
// into the stream too.
bool writeTag272(C_BitWriter& writer, const VCATag272& record) { return writer.writeU8(record.flags); }

// Tag 0x111: byte n | n x u32; the first 16 are kept.
bool readTag273(C_BitReader& reader, VCATag273* record) {
  uint8_t count = 0;
  if (!reader.readU8(count)) return false;
  // With a count of 20, 16 values are read and the last 4 stay unread. Nothing follows the list in
  // this tag, so they need not be skipped as the long text of tag 0x101 is.
  const uint32_t kept = count < kTag273MaxValues ? count : kTag273MaxValues;
  if (!readU32s(reader, record->values, kept)) return false;
  // Holds the kept number, not the byte from the stream, and is set only after the values have
  // been read.
  record->count = static_cast<uint8_t>(kept);
  return true;
}
// For round trips only: the library writes no tag 0x111.
bool writeTag273(C_BitWriter& writer, const VCATag273& record) {
  if (record.count > kTag273MaxValues) return false;
  return writer.writeU8(record.count) && writeU32s(writer, record.values, record.count);
}

// Tags 0x1000, 0x1001: u16 | u16 up to the end of the payload (an odd last
// byte is not a value). Refused when the values do not fit the record.
bool readTag4096(C_BitReader& reader, VCATag4096* record) {
  if (!reader.readU16(record->first)) return false;
  // The payload has no count field; its length gives the count. A payload of 7 bytes has 5 left
  // after the first u16, which makes 2 values and one unused byte. Nothing left makes a count of
  // 0, which is accepted.
  const uint32_t count = reader.bytesLeft() / 2;
  if (count > kTag4096MaxValues) return false;
  if (!readEach(record->values, count, [&](uint16_t& v) { return reader.readU16(v); })) return false;
  record->count = count;
  return true;
}
// For round trips only: the library writes no tag 0x1000 or 0x1001.
bool writeTag4096(C_BitWriter& writer, const VCATag4096& record) {
  // No count is written, so readTag4096 finds the same number again only if nothing is added to
  // the payload after the values.
  if (record.count > kTag4096MaxValues || !writer.writeU16(record.first)) return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    if (!writer.writeU16(record.values[i])) return false;
  }
  return true;
}

// Tag 0xFF10:
//   presence byte [bit7: u32] [bit6: i32] [bit5: u32] [bit4: i32 i32] [bit3: i32 i32]
//   byte c <= 3 | c x {u16 u16 (first list), u16 u16 (second list)}
bool readTag65296(C_BitReader& reader, VCATag65296* record) {
  if (!reader.readU8(record->presence)) return false;
  // The byte is stored whole and tested from bit 7 down. The three low bits announce nothing here,
  // but writeTag65296 puts them back as they were. A byte of 0x90 announces a u32 and two i32, 12
  // bytes in all.
  const uint8_t p = record->presence;
  if (!((!(p & kTag65296Bit7) || reader.readU32(record->value7)) &&
        (!(p & kTag65296Bit6) || reader.readI32(record->value6)) &&
        (!(p & kTag65296Bit5) || reader.readU32(record->value5)) &&
        (!(p & kTag65296Bit4) || readI32s(reader, record->values4, 2)) &&
        (!(p & kTag65296Bit3) || readI32s(reader, record->values3, 2))))
    return false;
  uint8_t count = 0;
  // The count byte follows whatever the presence byte says, so the shortest payload is 2 bytes,
  // both 0.
  if (!reader.readU8(count) || count > kTag65296MaxPairs) return false;
  record->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    // The two lists are interleaved: first[0], second[0], first[1], second[1]. Each step takes 8
    // bytes, and reading one list to its end before the other would mix up their points.
    if (!readPoint(reader, record->first[i]) || !readPoint(reader, record->second[i])) return false;
  }
  return true;
}
bool writeTag65296(C_BitWriter& writer, const VCATag65296& record) {
  const uint8_t p = record.presence;
  // The count is tested ahead of the presence byte, although it is written much later, so that too
  // many pairs are refused before any output.
  if (record.count > kTag65296MaxPairs || !writer.writeU8(p)) return false;
  if (!((!(p & kTag65296Bit7) || writer.writeU32(record.value7)) &&
        (!(p & kTag65296Bit6) || writer.writeI32(record.value6)) &&
        (!(p & kTag65296Bit5) || writer.writeU32(record.value5)) &&
        (!(p & kTag65296Bit4) || writeI32s(writer, record.values4, 2)) &&
        (!(p & kTag65296Bit3) || writeI32s(writer, record.values3, 2))))
    return false;
  if (!writer.writeU8(record.count)) return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    if (!writePoint(writer, record.first[i]) || !writePoint(writer, record.second[i])) return false;
  }
  return true;
}

}  // namespace tag_payload

// ------------------------------------------------------------ typed readers
// Tags 63 to 86 are read whatever the current id (the caller picks the reader
// by the id it saw); tags 90 and above 0xFF are read only under their own id.
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"

namespace tp = tag_payload;

using tag_payload::steps::readCurrent;

bool C_VCAConfigDecoder::readTag63(VCATag63* r) { return readCurrent(true, valid_, payload_, r, tp::readTag63); }
bool C_VCAConfigDecoder::readTag64(VCATag64* r) { return readCurrent(true, valid_, payload_, r, tp::readTag64); }
bool C_VCAConfigDecoder::readTag65(VCATag65* r) { return readCurrent(true, valid_, payload_, r, tp::readTag65); }
// Takes no account of the id, so it serves tag 86 as well, which has the same layout.
bool C_VCAConfigDecoder::readTag66(VCATag66* r) { return readCurrent(true, valid_, payload_, r, tp::readTag66); }
bool C_VCAConfigDecoder::readTag69(VCATag69* r) { return readCurrent(true, valid_, payload_, r, tp::readTag69); }
bool C_VCAConfigDecoder::readTag70(VCATag70* r) {
  // Passes the record as the plain one-byte value that readValue8 fills; tags 72 and 90 do the
  // same.
  return readCurrent(true, valid_, payload_, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag71(VCATag71* r) { return readCurrent(true, valid_, payload_, r, tp::readTag71); }
bool C_VCAConfigDecoder::readTag72(VCATag72* r) {
  return readCurrent(true, valid_, payload_, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag75(VCATag75* r) { return readCurrent(true, valid_, payload_, r, tp::readTag75); }
bool C_VCAConfigDecoder::readTag76(VCATag76* r) { return readCurrent(true, valid_, payload_, r, tp::readTag76); }
bool C_VCAConfigDecoder::readTag79(VCATag79* r) { return readCurrent(true, valid_, payload_, r, tp::readTag79); }
bool C_VCAConfigDecoder::readTag80(VCATag80* r) {
  // Tag 80 shares both layout and reader with tag 79; only the record type differs.
  return readCurrent(true, valid_, payload_, static_cast<VCATag79*>(r), tp::readTag79);
}
bool C_VCAConfigDecoder::readTag85(VCATag85* r) { return readCurrent(true, valid_, payload_, r, tp::readTag85); }
bool C_VCAConfigDecoder::readTag90(VCATag90* r) {
  return readCurrent(tagId_ == 90, valid_, payload_, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag257(VCATag257* r) {
  // The method names use decimal ids and the tests use hex: 0x101 is 257, 0x110 is 272, 0x111 is
  // 273, 0x1000 is 4096 and 0xFF10 is 65296.
  return readCurrent(tagId_ == 0x101, valid_, payload_, r, tp::readTag257);
}
bool C_VCAConfigDecoder::readTag272(VCATag272* r) {
  return readCurrent(tagId_ == 0x110, valid_, payload_, r, tp::readTag272);
}
bool C_VCAConfigDecoder::readTag273(VCATag273* r) {
  return readCurrent(tagId_ == 0x111, valid_, payload_, r, tp::readTag273);
}
bool C_VCAConfigDecoder::readTag4096(VCATag4096* r) {
  return readCurrent(tagId_ == 0x1000, valid_, payload_, r, tp::readTag4096);
}
bool C_VCAConfigDecoder::readTag4097(VCATag4097* r) {
  // Same layout as tag 0x1000, but each of the two methods accepts only its own id.
  return readCurrent(tagId_ == 0x1001, valid_, payload_, static_cast<VCATag4096*>(r), tp::readTag4096);
}
bool C_VCAConfigDecoder::readTag65296(VCATag65296* r) {
  return readCurrent(tagId_ == 0xFF10, valid_, payload_, r, tp::readTag65296);
}

// ------------------------------------------------------------ typed writers
using tag_payload::steps::putRecord;

bool C_VCAConfigEncoder::writeTag63(const VCATag63* r) { return putRecord(*this, 63, r, tp::writeTag63); }
bool C_VCAConfigEncoder::writeTag64(const VCATag64* r) { return putRecord(*this, 64, r, tp::writeTag64); }
bool C_VCAConfigEncoder::writeTag65(const VCATag65* r) { return putRecord(*this, 65, r, tp::writeTag65); }
bool C_VCAConfigEncoder::writeTag66(const VCATag66* r) { return putRecord(*this, 66, r, tp::writeTag66); }
// Takes the record type of tag 66 and writes the same payload; only the id given to putRecord
// differs.
bool C_VCAConfigEncoder::writeTag86(const VCATag66* r) { return putRecord(*this, 86, r, tp::writeTag66); }
bool C_VCAConfigEncoder::writeTag69(const VCATag69* r) { return putRecord(*this, 69, r, tp::writeTag69); }
bool C_VCAConfigEncoder::writeTag70(const VCATag70* r) {
  return putRecord(*this, 70, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag71(const VCATag71* r) { return putRecord(*this, 71, r, tp::writeTag71); }
bool C_VCAConfigEncoder::writeTag72(const VCATag72* r) {
  return putRecord(*this, 72, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag75(const VCATag75* r) { return putRecord(*this, 75, r, tp::writeTag75); }
bool C_VCAConfigEncoder::writeTag76(const VCATag76* r) { return putRecord(*this, 76, r, tp::writeTag76); }
bool C_VCAConfigEncoder::writeTag79(const VCATag79* r) { return putRecord(*this, 79, r, tp::writeTag79); }
bool C_VCAConfigEncoder::writeTag80(const VCATag80* r) {
  // The id must be the one of the outer type: after the cast nothing in the record tells tag 80
  // from tag 79.
  return putRecord(*this, 80, static_cast<const VCATag79*>(r), tp::writeTag79);
}
bool C_VCAConfigEncoder::writeTag85(const VCATag85* r) { return putRecord(*this, 85, r, tp::writeTag85); }
bool C_VCAConfigEncoder::writeTag90(const VCATag90* r) {
  return putRecord(*this, 90, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag257(const VCATag257* r) { return putRecord(*this, 0x101, r, tp::writeTag257); }
bool C_VCAConfigEncoder::writeTag272(const VCATag272* r) { return putRecord(*this, 0x110, r, tp::writeTag272); }
bool C_VCAConfigEncoder::writeTag65296(const VCATag65296* r) {
  return putRecord(*this, 0xFF10, r, tp::writeTag65296);
}
