// Rewrites of tags 0, 1, 8, 9 and 18 in a part, and the mask triple.
#include "vcaconfig/tag_list_rewrites.h"

#include <algorithm>
#include <cstring>

#include "foundation/bit_stream.h"
#include "foundation/byte_order.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/packed_records.h"
#include "vcaconfig/tag_list_editing.h"
#include "vcaconfig/tag_list_walk.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/video_format.h"

namespace tag_list {

using detail::kShortHeader;
using detail::TagSpan;
using detail::TagWalk;

namespace {

constexpr uint16_t kTagCamera0 = 0;
constexpr uint16_t kTagMotion1 = 1;
constexpr uint16_t kTagGrid8 = 8;
constexpr uint16_t kTagOptions9 = 9;
constexpr uint16_t kTagMotion18 = 18;

constexpr uint8_t kLayout2 = 2;
constexpr uint8_t kInsertedByte = 50;
constexpr uint32_t kTag1HeadFixed = 1 + 3;  // count byte, then byte and u16 behind the name
constexpr uint32_t kBuildGrowth = 3;        // byte 50 and the u16 grid size
constexpr uint32_t kGridOffsetTag0 = 28;    // columns and rows of tag 0's block mask
constexpr uint32_t kGridOffsetTag8 = 9;     // columns and rows of tag 8's block mask
constexpr uint8_t kMarkKeep = 0xFB;
constexpr uint8_t kMarkOut = 0x82;
constexpr uint8_t kMarkSet = 0x7A;

// Grid of regridTag18.
constexpr uint8_t kRegridColumns = 20;
constexpr uint8_t kRegridRows = 16;
constexpr uint8_t kRegridGeometry = 8;

// Work area of the byte-level rewrites: the largest tag each builds.
constexpr uint32_t kSmallArea = kShortHeader + kSmallTagMax + kBuildGrowth;
static_assert(kShortHeader + kSmallTagMax + 1 <= kSmallArea, "raiseTag18 adds one byte");
static_assert(kShortHeader + kSmallTagMax <= kSmallArea, "markTag18 keeps the length");

// Largest payloads the typed writers give a rewritten tag: a mask holds at
// most kBlockMaskBytes bytes of cells.
constexpr uint32_t kMaskHead = 6;
constexpr uint32_t kMaskPair = 4;
constexpr uint32_t kTag18MaxPayload = 1 + kTag18NameMax + 1 + 2 + 1 + 2 + kBlockMaskBytes + 4;
constexpr uint32_t kTag8MaxPayload = 2 + 2 + 1 + 2 + 2 + kMaskHead + kBlockMaskBytes + kMaskPair;
constexpr uint32_t kCalibrationMax = 55;
constexpr uint32_t kTag36MaxPayload = 8 + 1 + kMaskHead + kBlockMaskBytes + kCalibrationMax;
constexpr uint32_t kTag9MaxPayload = 6;
constexpr uint32_t kLargeArea =
    kShortHeader + std::max({kTag18MaxPayload, kTag8MaxPayload, kTag36MaxPayload, kTag9MaxPayload});

using Found = detail::FoundTag;

// The last tag of an id, with a decoder standing on it.
Found findLast(const unsigned char* part, uint32_t size, uint16_t id) {
  return detail::findTag(part, size, id, detail::Occurrence::last);
}

// A tag built in a work area.
struct Built {
  bool ok = false;
  uint32_t bytes = 0;
};

// Writes one typed tag into `area` through the encoder's writer for `id`.
template <typename Write>
Built buildTyped(unsigned char* area, uint32_t areaSize, Write write) {
  C_VCAConfigEncoder encoder(C_BitWriter(area, areaSize));
  Built built;
  built.ok = write(encoder);
  if (built.ok) built.bytes = encoder.getWriter().bytesUsed();
  return built;
}

void putHeader(unsigned char* area, uint16_t id, uint32_t length) {
  byte_order::storeBE16(area, id);
  byte_order::storeBE16(area + 2, static_cast<uint16_t>(length));
}

// Removes every tag `id` and appends the tag built in `area`.
bool replaceAll(unsigned char* part, uint32_t size, uint16_t id, const unsigned char* area, uint32_t bytes) {
  removeTags(part, size, &id, 1);
  return appendTags(part, size, area, bytes);
}

// The grid of `format` in a mask that keeps `source`'s cells inside the old grid.
VCABlockMask regrid(const VCABlockMask& source, const C_VCAVideoFormat& format) {
  VCABlockMask mask = source;
  mask.columns = format.columns;
  mask.rows = format.rows;
  mask.cellWidth = format.cellWidth;
  mask.cellHeight = format.cellHeight;
  mask.originX = format.originX;
  mask.originY = format.originY;
  copyBlockMask(source, mask);
  return mask;
}

}  // namespace

bool raiseTag18(unsigned char* part, uint32_t size) {
  const Found found = findLast(part, size, kTagMotion18);
  if (!found.present || found.tag.length > kSmallTagMax || found.tag.length < 1) return false;
  const unsigned char* payload = part + found.tag.payloadOffset;
  if (payload[0] == kLayout2) return true;
  if (found.tag.length < 2) return false;

  const uint32_t n = found.tag.length;
  unsigned char area[kSmallArea];
  putHeader(area, kTagMotion18, n + 1);
  area[kShortHeader] = kLayout2;
  area[kShortHeader + 1] = payload[1];
  area[kShortHeader + 2] = 0;
  std::memcpy(area + kShortHeader + 3, payload + 2, n - 2);
  return replaceAll(part, size, kTagMotion18, area, kShortHeader + n + 1);
}

bool buildTag18FromTag1(unsigned char* part, uint32_t size) {
  TagWalk walk(part, size);
  TagSpan tag;
  bool hasTag18 = false;
  bool hasGrid = false;
  uint16_t grid = 0;
  bool hasTag1 = false;
  TagSpan tag1;
  while (walk.next(tag)) {
    const unsigned char* payload = part + tag.payloadOffset;
    if (tag.id == kTagMotion18) hasTag18 = true;
    if (tag.id == kTagMotion1 && tag.length <= kSmallTagMax) {
      hasTag1 = true;
      tag1 = tag;
    }
    // Tags too short for the two bytes give no grid size.
    if (tag.id == kTagCamera0 && tag.length >= kGridOffsetTag0 + 2) {
      grid = byte_order::loadBE16(payload + kGridOffsetTag0);
      hasGrid = true;
    }
    if (tag.id == kTagGrid8 && tag.length >= kGridOffsetTag8 + 2) {
      grid = byte_order::loadBE16(payload + kGridOffsetTag8);
      hasGrid = true;
    }
  }

  // Tag 1 is taken out of the part before it is removed.
  unsigned char old[kSmallTagMax];
  uint32_t n = 0;
  uint32_t head = 0;
  bool usable = false;
  if (hasTag1) {
    n = tag1.length;
    std::memcpy(old, part + tag1.payloadOffset, n);
    head = n >= 1 ? kTag1HeadFixed + old[0] : 0;
    usable = n >= 1 && head <= n;
  }
  removeTags(part, size, &kTagMotion1, 1);
  if (hasTag18) return true;
  if (!usable || !hasGrid) return false;

  unsigned char area[kSmallArea];
  putHeader(area, kTagMotion18, n + kBuildGrowth);
  unsigned char* out = area + kShortHeader;
  std::memcpy(out, old, head);
  out[head] = kInsertedByte;
  byte_order::storeBE16(out + head + 1, grid);
  std::memcpy(out + head + kBuildGrowth, old + head, n - head);
  return appendTags(part, size, area, kShortHeader + n + kBuildGrowth);
}

bool markTag18(unsigned char* part, uint32_t size, uint8_t* out) {
  if (out == nullptr) return false;
  const Found found = findLast(part, size, kTagMotion18);
  if (!found.present || found.tag.length > kSmallTagMax || found.tag.length < 2) return false;
  const uint32_t n = found.tag.length;
  unsigned char area[kSmallArea];
  putHeader(area, kTagMotion18, n);
  std::memcpy(area + kShortHeader, part + found.tag.payloadOffset, n);
  const uint8_t b = area[kShortHeader + 1];
  *out = static_cast<uint8_t>((b & kMarkKeep) | kMarkOut);
  area[kShortHeader + 1] = static_cast<uint8_t>(b | kMarkSet);
  return replaceAll(part, size, kTagMotion18, area, kShortHeader + n);
}

bool regridTag18(unsigned char* part, uint32_t size) {
  Found found = findLast(part, size, kTagMotion18);
  if (!found.present) return false;
  VCATag18 record;
  (void)found.at.readTag18(&record);  // what does not read stays 0
  VCABlockMask& grid = record.grid;
  grid.columns = kRegridColumns;
  grid.rows = kRegridRows;
  for (uint32_t row = 0; row < kRegridRows; ++row) {
    for (uint32_t column = 0; column < kRegridColumns; ++column) grid.setCell(column, row, true);
  }
  grid.cellWidth = grid.cellHeight = grid.originX = grid.originY = kRegridGeometry;

  unsigned char area[kLargeArea];
  const Built built = buildTyped(area, kLargeArea, [&](C_VCAConfigEncoder& e) { return e.writeTag18(&record); });
  if (!built.ok) return false;
  return replaceAll(part, size, kTagMotion18, area, built.bytes);
}

bool regridTags(unsigned char* part, uint32_t size, VCAVersionId version) {
  Found found8 = findLast(part, size, kTagGrid8);
  Found found18 = findLast(part, size, kTagMotion18);
  VCATag8 tag8;
  VCATag18 tag18;
  // A tag that is there but does not read would be lost: refuse before any change.
  if (found8.present && !found8.at.readTag8(&tag8)) return false;
  if (found18.present && !found18.at.readTag18(&tag18)) return false;

  C_VCAVideoFormat format;
  format.setFromVersion(version);
  unsigned char area8[kLargeArea];
  unsigned char area18[kLargeArea];
  Built built8;
  Built built18;
  if (found8.present) {
    tag8.mask = regrid(tag8.mask, format);
    built8 = buildTyped(area8, kLargeArea, [&](C_VCAConfigEncoder& e) { return e.writeTag8(&tag8); });
  }
  if (found18.present) {
    tag18.grid = regrid(tag18.grid, format);
    built18 = buildTyped(area18, kLargeArea, [&](C_VCAConfigEncoder& e) { return e.writeTag18(&tag18); });
  }

  const uint16_t ids[] = {kTagGrid8, kTagMotion18};
  removeTags(part, size, ids, 2);
  // A tag whose writer fails is left out; with these work areas and the grids
  // of the video formats no writer does.
  bool ok = true;
  if (built8.ok) ok = appendTags(part, size, area8, built8.bytes);
  if (built18.ok) ok = appendTags(part, size, area18, built18.bytes) && ok;
  return ok;
}

bool moveTag0ToTag36(unsigned char* part, uint32_t size) {
  Found found = findLast(part, size, kTagCamera0);
  if (!found.present) return false;
  VCACameraParameters record;
  (void)found.at.readCameraParameters(&record);  // what does not read stays 0
  unsigned char area[kLargeArea];
  const Built built = buildTyped(area, kLargeArea, [&](C_VCAConfigEncoder& e) { return e.writeTag36(&record); });
  if (!built.ok) return false;
  return replaceAll(part, size, kTagCamera0, area, built.bytes);
}

bool reencodeTag9(unsigned char* part, uint32_t size) {
  Found found = findLast(part, size, kTagOptions9);
  if (!found.present) return false;
  VCATag9 record;
  (void)found.at.readTag9(&record);  // what does not read stays 0
  unsigned char area[kLargeArea];
  const Built built = buildTyped(area, kLargeArea, [&](C_VCAConfigEncoder& e) { return e.writeTag9(&record); });
  if (!built.ok) return false;
  return replaceAll(part, size, kTagOptions9, area, built.bytes);
}

// ------------------------------------------------------------ mask triple

bool readMaskTriple(const unsigned char* records, uint32_t length, VCATag75* pair, VCATag72* byte, VCATag67* mask) {
  if (records == nullptr || pair == nullptr || byte == nullptr || mask == nullptr) return false;
  bool got67 = false;
  bool got72 = false;
  bool got75 = false;
  packed_records::Walk walk(records, length);
  packed_records::Record record;
  while (walk.next(record)) {
    C_BitReader payload(record.payload, record.length);
    if (record.id == 67) {
      if (!tag_payload::readTag67(payload, mask)) return false;
      got67 = true;
    } else if (record.id == 72) {
      if (!tag_payload::readValue8(payload, byte)) return false;
      got72 = true;
    } else if (record.id == 75) {
      if (!tag_payload::readTag75(payload, pair)) return false;
      got75 = true;
    }
  }
  return got67 && got72 && got75;
}

bool writeMaskTriple(unsigned char* buffer, uint32_t size, const VCATag75* pair, const VCATag72* byte,
                     const VCATag67* mask, uint32_t* written) {
  if (buffer == nullptr || pair == nullptr || byte == nullptr || mask == nullptr) return false;
  C_BitWriter writer(buffer, size);
  if (!tag_payload::writeTag67(writer, *mask) || !tag_payload::writeTag75(writer, *pair) ||
      !tag_payload::writeValue8(writer, *byte)) {
    return false;
  }
  if (written != nullptr) *written = writer.bytesUsed();
  return true;
}

}  // namespace tag_list
