// The polygon list and region list sub-records and the newer tags built on
// them (67, 68, 73, 77, 78, 81, 89, 0xFF11). Regions are tracked allocations
// owned by their list; polygons are held in the list record itself.
#include <new>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"
#include "vcaconfig/tag_payloads_steps.h"
#include "vcaconfig/vcaconfig_texts.h"

// Goes through the whole slot array and not just the first `count` entries, so it does not depend
// on the count being right. Slots must be null or hold a tracked allocation, which means a list
// has to be initialised before its first use. No destructor is run here, so VCARegion must not own
// anything that needs one.
void releaseRegionList(VCARegionList* list) {
  // Taken by reference so that the null below lands in the list itself; a second release then
  // finds nothing to free.
  for (VCARegion*& region : list->regions) {
    if (region != nullptr) trackedFree(vcaconfig_alloc::kRegionFree.file, vcaconfig_alloc::kRegionFree.line, region);
    region = nullptr;
  }
  list->count = 0;
}

namespace tag_payload {
namespace {
using steps::align;
using steps::readPoint;
using steps::writePoint;

// Readers accept a wider count than writers produce: 0x85 is read as 5, and the largest count,
// 127, stands for 130 points in the stream.
constexpr uint8_t kPolygonReadCountMask = 0x7F;
constexpr uint8_t kPolygonWriteCountMask = 0x3F;
constexpr uint8_t kNibble = 0x0F;
// With the three flags these widths make two full bytes, 1 + 1 + 6 and 1 + 7, so the points of a
// region start on a byte without an align.
constexpr uint32_t kRegionCountBits = 6;
constexpr uint32_t kRegionSpareBits = 7;
constexpr uint32_t kTag89ValueBits = 7;

// `total` points; the first `kept` into `points`, the rest read and dropped.
bool readPoints(C_BitReader& reader, VCAPoint16* points, uint32_t total, uint32_t kept) {
  for (uint32_t i = 0; i < total; ++i) {
    VCAPoint16 point;
    if (!readPoint(reader, point)) return false;
    if (i < kept) points[i] = point;
  }
  return true;
}
bool writePoints(C_BitWriter& writer, const VCAPoint16* points, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!writePoint(writer, points[i])) return false;
  }
  return true;
}

// Polygon:
//   +-------------+---------+-----------+---------------------------+------------+
//   | count byte  | kind(4) | attrs(4)  | (count + 3) x {u16 x, y}  | attr items |
//   +-------------+---------+-----------+---------------------------+------------+
//   count: readers use bits 6..0, writers store 0..13. Item: header byte
//   (low nibble n), n bytes; all items together at most 64 bytes.
bool readPolygon(C_BitReader& reader, VCAPolygon* polygon) {
  uint8_t count = 0;
  uint8_t kindByte = 0;
  if (!reader.readU8(count) || !reader.readU8(kindByte)) return false;
  // The stream holds the number of points less 3, so a count of 0 is a triangle and fewer than
  // three points cannot be expressed.
  const uint32_t points = (count & kPolygonReadCountMask) + kPolygonMinPoints;
  const uint32_t kept = points < kPolygonMaxPoints ? points : kPolygonMaxPoints;
  if (!readPoints(reader, polygon->points, points, kept)) return false;
  // Stored in the same form as in the stream, points less the minimum, but from the kept number.
  // Code that walks the points must add kPolygonMinPoints again.
  polygon->pointCount = static_cast<uint8_t>(kept - kPolygonMinPoints);
  polygon->kind = kindByte >> 4;
  polygon->attributeCount = kindByte & kNibble;
  uint32_t used = 0;
  for (uint32_t i = 0; i < polygon->attributeCount; ++i) {
    uint8_t header = 0;
    if (!reader.readU8(header)) return false;
    const uint32_t n = header & kNibble;
    // Tested before the header is stored. An item takes its header and n bytes: with 62 bytes
    // used, a header with low nibble 3 needs 4 and is refused. The test keeps `used` within the
    // area, so the subtraction cannot go below zero.
    if (1 + n > kPolygonAttributeMax - used) return false;
    // The header is kept along with its bytes, because writePolygon walks the area again by these
    // headers.
    polygon->attributes[used] = header;
    if (!reader.readBytes(polygon->attributes + used + 1, n)) return false;
    used += 1 + n;
  }
  polygon->attributeBytes = static_cast<uint8_t>(used);
  return true;
}

// Writes the items that end within the 64-byte area, and counts in the
// nibble only the items it writes.
bool writePolygon(C_BitWriter& writer, const VCAPolygon& polygon) {
  if (polygon.pointCount > kPolygonMaxCount) return false;
  uint32_t items = 0;
  uint32_t bytes = 0;
  // The walk is bounded by the bytes in use as well as by the array size, so a large
  // attributeBytes does not lead it past the end.
  const uint32_t area = polygon.attributeBytes < kPolygonAttributeMax ? polygon.attributeBytes : kPolygonAttributeMax;
  while (items < polygon.attributeCount && bytes < area) {
    const uint32_t n = polygon.attributes[bytes] & kNibble;
    // An item that would cross the end stops the walk. With 10 bytes in use and items of 4 and 8
    // bytes, the first is taken, the second needs 8 of the remaining 6, and the result is 1 item
    // and 4 bytes.
    if (1 + n > area - bytes) break;
    bytes += 1 + n;
    ++items;
  }
  // Kind in the high nibble, items in the low one: kind 5 with 2 items gives 0x52. Using
  // attributeCount here would announce items that are not written.
  const auto kindByte = static_cast<uint8_t>((polygon.kind & kNibble) << 4 | items);
  return writer.writeU8(polygon.pointCount & kPolygonWriteCountMask) && writer.writeU8(kindByte) &&
         writePoints(writer, polygon.points, polygon.pointCount + kPolygonMinPoints) &&
         writer.writeBytes(polygon.attributes, bytes);
}

// Region:
//   flag1 | flag2 | count(6) | flag3 | spare(7) | (count + 3) x {u16 x, y}
//   count = points - 3; readers keep the first 16 points, writers clamp to 13.
bool readRegion(C_BitReader& reader, VCARegion* region) {
  uint8_t count = 0;
  if (!reader.readBool(region->flag1) || !reader.readBool(region->flag2) ||
      !reader.readBits8(count, kRegionCountBits) || !reader.readBool(region->flag3) ||
      !reader.skipBits(kRegionSpareBits))
    return false;
  // Six bits allow up to 63 + 3 = 66 points. A count of 20 reads 23 points, keeps 16 and stores a
  // pointCount of 13.
  const uint32_t points = count + kPolygonMinPoints;
  const uint32_t kept = points < kRegionMaxPoints ? points : kRegionMaxPoints;
  if (!readPoints(reader, region->points, points, kept)) return false;
  region->pointCount = static_cast<uint8_t>(kept - kPolygonMinPoints);
  return true;
}
bool writeRegion(C_BitWriter& writer, const VCARegion& region) {
  // A larger count is cut here, where writePolygon would refuse it. The same clamped value is used
  // for the count field and for the points, so the two agree.
  const uint8_t count = region.pointCount < kRegionMaxCount ? region.pointCount : kRegionMaxCount;
  return writer.writeBool(region.flag1) && writer.writeBool(region.flag2) && writer.writeBits(count, kRegionCountBits) &&
         writer.writeBool(region.flag3) && writer.writeBits(region.spare, kRegionSpareBits) &&
         writePoints(writer, region.points, count + kPolygonMinPoints);
}

// name length n | n bytes | byte a | u16 b | byte c
bool readRegionHeader(C_BitReader& reader, VCARegionHeader* header) {
  // The length has to be read first, as it sets how many name bytes follow. The name is counted
  // and gets no terminator here.
  return reader.readU8(header->nameLength) && reader.readBytes(header->name, header->nameLength) &&
         reader.readU8(header->valueA) && reader.readU16(header->valueB) && reader.readU8(header->valueC);
}
bool writeRegionHeader(C_BitWriter& writer, const VCARegionHeader& header) {
  return writer.writeU8(header.nameLength) && writer.writeBytes(header.name, header.nameLength) &&
         writer.writeU8(header.valueA) && writer.writeU16(header.valueB) && writer.writeU8(header.valueC);
}

// Composite region:
//   uses-region-list | has-pair | align | region list or block mask | align | [u16 u16]
// The mask goes without its own pair both ways, so that the record's pair is
// the only one in the stream.
bool readComposite(C_BitReader& reader, VCACompositeRegion* region) {
  if (!reader.readBool(region->usesRegionList) || !reader.readBool(region->hasPair) || !align(reader)) return false;
  // Only the chosen body is read. When the flag picks the mask, the region list is not touched, so
  // regions it already holds stay with it.
  const bool body = region->usesRegionList ? readRegionList(reader, &region->regions)
                                           : readBlockMask(reader, &region->mask, false);
  // A region list ends on a byte by itself, so this align can only matter after a mask.
  if (!body || !align(reader)) return false;
  return !region->hasPair || (reader.readU16(region->pair1) && reader.readU16(region->pair2));
}
bool writeComposite(C_BitWriter& writer, const VCACompositeRegion& region) {
  if (!writer.writeBool(region.usesRegionList) || !writer.writeBool(region.hasPair)) return false;
  writer.padToByte(false);
  const bool body = region.usesRegionList ? writeRegionList(writer, region.regions)
                                          : writeBlockMask(writer, region.mask, false);
  if (!body) return false;
  writer.padToByte(false);
  // hasPair was written in the first byte but its values come last, after the body, whose length
  // the flag does not tell.
  return !region.hasPair || (writer.writeU16(region.pair1) && writer.writeU16(region.pair2));
}

}  // namespace

// byte n <= 16 | n polygons
bool readPolygonList(C_BitReader& reader, VCAPolygonList* list) {
  uint8_t count = 0;
  if (!reader.readU8(count)) return false;
  list->count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Tested inside the loop, so a count of 20 reads and keeps 16 polygons and then fails.
    // readRegionList refuses such a count before it reads any region.
    if (i == kPolygonListMax) return false;
    if (!readPolygon(reader, &list->polygons[i])) return false;
    // Raised one by one, so after a failure it covers just the polygons that were read to their
    // end.
    list->count = static_cast<uint8_t>(i + 1);
  }
  return true;
}
bool writePolygonList(C_BitWriter& writer, const VCAPolygonList& list) {
  if (list.count > kPolygonListMax || !writer.writeU8(list.count)) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!writePolygon(writer, list.polygons[i])) return false;
  }
  return true;
}

// byte n <= 16 | n regions. Regions already held are released first.
bool readRegionList(C_BitReader& reader, VCARegionList* list) {
  // Comes before the count is read, so a list that fails right away is left empty and its old
  // regions are not leaked when the slots are filled again.
  releaseRegionList(list);
  uint8_t count = 0;
  if (!reader.readU8(count) || count > kRegionListMax) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Decoded into a local first: a region that does not read costs no allocation and never gets
    // into the list.
    VCARegion region;
    if (!readRegion(reader, &region)) return false;
    using namespace vcaconfig_alloc;
    void* memory = trackedAlloc(kRegionAlloc.file, kRegionAlloc.line, sizeof(VCARegion), kAlignment, kTag, kFlags);
    if (memory == nullptr) return false;
    // The list owns the region from here on. A later failure returns false but leaves the earlier
    // regions in place, so the owner still has to release them.
    list->regions[i] = new (memory) VCARegion(region);
    list->count = static_cast<uint8_t>(i + 1);
  }
  return true;
}
bool writeRegionList(C_BitWriter& writer, const VCARegionList& list) {
  if (list.count > kRegionListMax || !writer.writeU8(list.count)) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    // An empty slot below `count` fails the write after the count byte and the earlier regions
    // have gone out.
    if (list.regions[i] == nullptr || !writeRegion(writer, *list.regions[i])) return false;
  }
  return true;
}

// Tag 67: block mask with its pair.
bool readTag67(C_BitReader& reader, VCATag67* record) { return readBlockMask(reader, &record->mask, true); }
bool writeTag67(C_BitWriter& writer, const VCATag67& record) { return writeBlockMask(writer, record.mask, true); }
bool readTag68(C_BitReader& reader, VCATag68* record) { return readRegionList(reader, &record->regions); }
bool writeTag68(C_BitWriter& writer, const VCATag68& record) { return writeRegionList(writer, record.regions); }
// Tag 73: region header | region list
bool readTag73(C_BitReader& reader, VCATag73* record) {
  // If the header does not read, the region list is not reached and keeps the regions it held
  // before.
  return readRegionHeader(reader, &record->header) && readRegionList(reader, &record->regions);
}
bool writeTag73(C_BitWriter& writer, const VCATag73& record) {
  return writeRegionHeader(writer, record.header) && writeRegionList(writer, record.regions);
}
bool readTag77(C_BitReader& reader, VCATag77* record) { return readComposite(reader, &record->region); }
bool writeTag77(C_BitWriter& writer, const VCATag77& record) { return writeComposite(writer, record.region); }
// Tag 78: region header | composite region
bool readTag78(C_BitReader& reader, VCATag78* record) {
  return readRegionHeader(reader, &record->header) && readComposite(reader, &record->region);
}
bool writeTag78(C_BitWriter& writer, const VCATag78& record) {
  return writeRegionHeader(writer, record.header) && writeComposite(writer, record.region);
}

// Tag 89:
//   flag | value(7) | byte c = points - 3 | (c + 3) x {u16 x, y} | region list | u16
// The first 35 points are kept (c clamped to 32). A region list that does not
// read is emptied and the read goes on; a missing u16 reads as 0.
bool readTag89(C_BitReader& reader, VCATag89* record) {
  uint8_t count = 0;
  if (!reader.readBool(record->flag) || !reader.readBits8(record->value, kTag89ValueBits) || !reader.readU8(count))
    return false;
  // A count byte of 40 means 43 points in the stream; 35 are kept and pointCount becomes 32.
  const uint32_t points = count + kPolygonMinPoints;
  const uint32_t kept = points < kTag89MaxPoints ? points : kTag89MaxPoints;
  if (!readPoints(reader, record->points, points, kept)) return false;
  record->pointCount = static_cast<uint8_t>(kept - kPolygonMinPoints);
  // The release also drops regions read before the failure, so the record shows a full list or
  // none. A payload that ends right after its points is accepted, with no regions and `last` 0.
  if (!readRegionList(reader, &record->regions)) releaseRegionList(&record->regions);
  if (!reader.readU16(record->last)) record->last = 0;
  return true;
}
bool writeTag89(C_BitWriter& writer, const VCATag89& record) {
  const uint8_t count = record.pointCount < kTag89MaxCount ? record.pointCount : kTag89MaxCount;
  // The region list and the last u16 are written in any case. A record read from a payload that
  // ended after its points therefore comes out 3 bytes longer: a zero count byte and a zero u16.
  return writer.writeBool(record.flag) && writer.writeBits(record.value, kTag89ValueBits) && writer.writeU8(count) &&
         writePoints(writer, record.points, count + kPolygonMinPoints) && writeRegionList(writer, record.regions) &&
         writer.writeU16(record.last);
}

}  // namespace tag_payload

// ------------------------------------------------------------ typed readers
namespace tp = tag_payload;

using tag_payload::steps::putRecord;
using tag_payload::steps::readCurrent;

bool C_VCAConfigDecoder::readTag67(VCATag67* r) { return readCurrent(true, valid_, payload_, r, tp::readTag67); }
bool C_VCAConfigDecoder::readTag68(VCATag68* r) { return readCurrent(true, valid_, payload_, r, tp::readTag68); }
bool C_VCAConfigDecoder::readTag73(VCATag73* r) { return readCurrent(true, valid_, payload_, r, tp::readTag73); }
bool C_VCAConfigDecoder::readTag77(VCATag77* r) { return readCurrent(true, valid_, payload_, r, tp::readTag77); }
bool C_VCAConfigDecoder::readTag78(VCATag78* r) { return readCurrent(true, valid_, payload_, r, tp::readTag78); }
bool C_VCAConfigDecoder::readTag81(VCATag81* r) {
  // Tags 81 and 0xFF11 are both a bare polygon list and share its reader, but this one does not
  // test the id and readTag65297 does.
  return readCurrent(true, valid_, payload_, static_cast<VCAPolygonList*>(r), tp::readPolygonList);
}
bool C_VCAConfigDecoder::readTag89(VCATag89* r) {
  // Unlike the other tags below 0xFF in this group, tag 89 is read only under its own id.
  return readCurrent(tagId_ == 89, valid_, payload_, r, tp::readTag89);
}
bool C_VCAConfigDecoder::readTag65297(VCATag65297* r) {
  return readCurrent(tagId_ == 0xFF11, valid_, payload_, static_cast<VCAPolygonList*>(r), tp::readPolygonList);
}

bool C_VCAConfigEncoder::writeTag67(const VCATag67* r) { return putRecord(*this, 67, r, tp::writeTag67); }
bool C_VCAConfigEncoder::writeTag68(const VCATag68* r) { return putRecord(*this, 68, r, tp::writeTag68); }
bool C_VCAConfigEncoder::writeTag73(const VCATag73* r) { return putRecord(*this, 73, r, tp::writeTag73); }
bool C_VCAConfigEncoder::writeTag77(const VCATag77* r) { return putRecord(*this, 77, r, tp::writeTag77); }
bool C_VCAConfigEncoder::writeTag78(const VCATag78* r) { return putRecord(*this, 78, r, tp::writeTag78); }
bool C_VCAConfigEncoder::writeTag81(const VCATag81* r) {
  return putRecord(*this, 81, static_cast<const VCAPolygonList*>(r), tp::writePolygonList);
}
bool C_VCAConfigEncoder::writeTag89(const VCATag89* r) { return putRecord(*this, 89, r, tp::writeTag89); }
bool C_VCAConfigEncoder::writeTag65297(const VCATag65297* r) {
  // 0xFF11 is 65297. The payload matches that of tag 81, so the id is the only difference between
  // the two writers.
  return putRecord(*this, 0xFF11, static_cast<const VCAPolygonList*>(r), tp::writePolygonList);
}
