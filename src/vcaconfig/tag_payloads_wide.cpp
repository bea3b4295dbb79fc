// Payloads of tags 0x8101 (grid values with an optional i16 map) and 0x8102
// (a list of flagged byte strings on the ordinary heap). Every count is held
// against the bytes left or the record's capacity before anything is stored
// or allocated.
#include <cstdlib>
#include <cstring>

#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/tag_payloads_steps.h"

void releaseTag33026(VCATag33026* record) {
  if (record->entries != nullptr) {
    for (uint32_t i = 0; i < record->count; ++i) std::free(record->entries[i].bytes);
    std::free(record->entries);
  }
  record->entries = nullptr;
  record->count = 0;
}

namespace tag_payload {
namespace {
using steps::align;
using steps::readPoint;
using steps::writePoint;
constexpr uint32_t kTag33025Flags = 6;
static_assert(sizeof(VCATag33025::flags) / sizeof(bool) == kTag33025Flags, "p1..p6");
constexpr uint32_t kEntryMinBytes = 3;  // flag byte and u16 length

// columns x rows / 2, computed without overflow (65535 x 65535 fits u32).
uint32_t mapCount(uint16_t columns, uint16_t rows) { return uint32_t{columns} * rows / 2; }
bool hasMap(const bool* flags) { return flags[4] && !flags[5]; }
}  // namespace

// Tag 0x8101:
//   u32 id | p1..p6 | align | [p4: i32 u16 u16] | u16 v1 | u16 v2 | u16 width |
//   u16 height | u16 columns | u16 rows | [p5: i32] | [p5 && !p6: columns x rows / 2 x i16]
bool readTag33025(C_BitReader& reader, VCATag33025* record) {
  if (!reader.readU32(record->id)) return false;
  for (bool& flag : record->flags) {
    if (!reader.readBool(flag)) return false;
  }
  (void)align(reader);
  if (record->flags[3] && !(reader.readI32(record->p4Value) && reader.readU16(record->p4Values[0]) &&
                            reader.readU16(record->p4Values[1])))
    return false;
  if (!reader.readU16(record->value1) || !reader.readU16(record->value2) || !reader.readU16(record->width) ||
      !reader.readU16(record->height) || !reader.readU16(record->columns) || !reader.readU16(record->rows))
    return false;
  if (record->width > kTag33025SizeMax) record->width = kTag33025SizeMax;
  if (record->height > kTag33025SizeMax) record->height = kTag33025SizeMax;
  if (record->flags[4] && !reader.readI32(record->p5Value)) return false;
  if (!hasMap(record->flags)) return true;
  const uint32_t count = mapCount(record->columns, record->rows);
  if (count > kTag33025MapMax) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!reader.readI16(record->map[i])) return false;
  }
  return true;
}
bool writeTag33025(C_BitWriter& writer, const VCATag33025& record) {
  const uint32_t count = hasMap(record.flags) ? mapCount(record.columns, record.rows) : 0;
  if (count > kTag33025MapMax || !writer.writeU32(record.id)) return false;
  for (bool flag : record.flags) {
    if (!writer.writeBool(flag)) return false;
  }
  writer.padToByte(false);
  if (record.flags[3] && !(writer.writeI32(record.p4Value) && writer.writeU16(record.p4Values[0]) &&
                           writer.writeU16(record.p4Values[1])))
    return false;
  if (!writer.writeU16(record.value1) || !writer.writeU16(record.value2) || !writer.writeU16(record.width) ||
      !writer.writeU16(record.height) || !writer.writeU16(record.columns) || !writer.writeU16(record.rows))
    return false;
  if (record.flags[4] && !writer.writeI32(record.p5Value)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!writer.writeI16(record.map[i])) return false;
  }
  return true;
}

// Tag 0x8102:
//   u32 id | u16 | u16 | u16 c | byte | c x {flag | align | u16 L | L bytes}
// c is refused when the bytes left cannot hold c entries, L when they cannot
// hold L bytes, before anything is allocated.
bool readTag33026(C_BitReader& reader, VCATag33026* record) {
  releaseTag33026(record);
  uint16_t count = 0;
  if (!reader.readU32(record->id) || !reader.readU16(record->value1) || !reader.readU16(record->value2) ||
      !reader.readU16(count) || !reader.readU8(record->value3))
    return false;
  if (count == 0) return true;
  if (count > reader.bytesLeft() / kEntryMinBytes) return false;
  auto* entries = static_cast<VCATag33026Entry*>(std::calloc(count, sizeof(VCATag33026Entry)));
  if (entries == nullptr) return false;
  record->entries = entries;
  record->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    VCATag33026Entry& entry = entries[i];
    uint16_t length = 0;
    bool ok = reader.readBool(entry.flag) && align(reader) && reader.readU16(length) && length <= reader.bytesLeft();
    if (ok && length > 0) {
      entry.bytes = static_cast<unsigned char*>(std::malloc(length));
      ok = entry.bytes != nullptr && reader.readBytes(entry.bytes, length);
    }
    if (!ok) {
      releaseTag33026(record);
      return false;
    }
    entry.length = length;
  }
  return true;
}
bool writeTag33026(C_BitWriter& writer, const VCATag33026& record) {
  if (record.count != 0 && record.entries == nullptr) return false;
  if (!writer.writeU32(record.id) || !writer.writeU16(record.value1) || !writer.writeU16(record.value2) ||
      !writer.writeU16(record.count) || !writer.writeU8(record.value3))
    return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    const VCATag33026Entry& entry = record.entries[i];
    if (entry.length != 0 && entry.bytes == nullptr) return false;
    if (!writer.writeBool(entry.flag)) return false;
    writer.padToByte(false);
    if (!writer.writeU16(entry.length) || (entry.length != 0 && !writer.writeBytes(entry.bytes, entry.length)))
      return false;
  }
  return true;
}

}  // namespace tag_payload

namespace tp = tag_payload;

bool C_VCAConfigDecoder::readTag33025(VCATag33025* r) {
  return r != nullptr && tagId_ == 0x8101 && valid_ && tp::readTag33025(payload_, r);
}
bool C_VCAConfigDecoder::readTag33026(VCATag33026* r) {
  return r != nullptr && tagId_ == 0x8102 && valid_ && tp::readTag33026(payload_, r);
}
bool C_VCAConfigEncoder::writeTag33025(const VCATag33025* r) {
  if (r == nullptr) return false;
  return putTyped(0x8101, [&](C_BitWriter& payload) { return tp::writeTag33025(payload, *r); });
}
bool C_VCAConfigEncoder::writeTag33026(const VCATag33026* r) {
  if (r == nullptr) return false;
  return putTyped(0x8102, [&](C_BitWriter& payload) { return tp::writeTag33026(payload, *r); });
}
