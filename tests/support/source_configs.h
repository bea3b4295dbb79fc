// Minimal source configurations, one per version that a converter starts
// from: the bytes a host would hand over for that version, holding the
// version, every tag its table requires without a default (so that its
// checker can pass), and one harmless allowed tag so that the blob splits
// (a stream without any tag does not). Where a chain edits a part 2 of its
// own (the analytics generations 3 to 5.9 and the flow family, whose part 2
// is kept along the chain), the blob is two nested configurations: part 1
// and a part 2 with a plain script in tag 17.
//
// The tags are written field by field from their payload formats, with the
// grid and image size of each version's video format; header-only and free
// of module headers, so host tests and benchmarks can use it too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/config_blob.h"

namespace sourcecfg {

using testblob::Blob;

// The 51 versions that at least one converter edge starts from, in the
// order their first edge is registered.
inline const std::vector<uint32_t>& sourceVersions() {
  static const std::vector<uint32_t> versions = {
      0x7A510F0A, 0x000A0F03, 0x00080F06, 0x7A510309, 0x000A0302, 0x00080305, 0x7A510208, 0x7A510508, 0x7A510009,
      0x7A510109, 0x7A510004, 0x7A510005, 0x7A510006, 0x7A510106, 0x7A510206, 0x7A510506, 0x7A510007, 0x7A510107,
      0x7A510407, 0x7A510307, 0x00010001, 0x00010002, 0x00020001, 0x00010003, 0x00030001, 0x00060001, 0x00070001,
      0x00070002, 0x00070102, 0x00070003, 0x00070103, 0x00070303, 0x00070403, 0x000A0001, 0x000A0101, 0x000A0301,
      0x000A0401, 0x000A0F04, 0x000A0F08, 0x00080001, 0x00080002, 0x00080102, 0x00080003, 0x00080103, 0x00080303,
      0x00080403, 0x00080004, 0x00080104, 0x00080304, 0x00080404, 0x000E0F01};
  return versions;
}

// The grid of a version's video format and its image size.
struct Grid {
  uint8_t columns;
  uint8_t rows;
  uint8_t cellWidth;
  uint8_t cellHeight;
  uint8_t originX;
  uint8_t originY;
  uint16_t width;
  uint16_t height;
};

// Grids of the versions whose required tags carry one. Small (5-pixel)
// cells before motion revision 7 and in revision 8; 8-pixel cells in motion
// revisions 7 and 9 and in analytics and flow from revision 2.
inline Grid gridOf(uint32_t version) {
  const uint8_t format = static_cast<uint8_t>(version >> 8);
  const uint8_t revision = static_cast<uint8_t>(version);
  const bool motion = (version >> 16) == 0x7A51;
  const bool large = !motion || revision == 7 || revision >= 9;
  const uint8_t cell = large ? 8 : 5;
  switch (format) {
    case 0x01:
      return large ? Grid{20, 14, 8, 8, 8, 8, 176, 120} : Grid{33, 21, 5, 5, 5, 7, 176, 120};
    case 0x02:
      return {29, 21, cell, cell, 7, 7, 160, 120};
    case 0x03:
      return {38, 21, cell, cell, 7, 7, 320, 180};
    case 0x04:
      return {38, 28, cell, cell, 8, 8, 320, 240};
    case 0x05:
      return {29, 15, cell, cell, 7, 7, 160, 90};
    default:
      return large ? Grid{20, 16, 8, 8, 8, 8, 176, 144} : Grid{33, 26, 5, 5, 5, 6, 176, 144};
  }
}

// ------------------------------------------------------------ payloads

// Cell bits of a grid, row by row, most significant bit first: every cell
// set but the first (so that a mask carried to another grid can be told
// from a filled-in one), padded with 0 bits to a byte.
inline Blob cellBits(uint32_t columns, uint32_t rows) {
  Blob bits = testblob::fullMask(columns, rows);
  std::vector<uint8_t> bytes = bits.vec();
  bytes[0] &= 0x7F;
  return Blob().bytes(bytes);
}

// Block mask: columns, rows, cell width, cell height, origin x, origin y,
// then the cell bits (no pair).
inline Blob blockMask(const Grid& g) {
  return Blob()
      .u8(g.columns)
      .u8(g.rows)
      .u8(g.cellWidth)
      .u8(g.cellHeight)
      .u8(g.originX)
      .u8(g.originY)
      .append(cellBits(g.columns, g.rows));
}

// Tag 0, older camera parameters: u16 values 1 to 4 (image width, height,
// 0, 50000), u32 calibration 1 to 3, u32 ratio x and y (1000 in 16.16),
// block mask. 28 + 6 + mask bytes.
inline Blob tag0(const Grid& g) {
  Blob p;
  p.u16(g.width).u16(g.height).u16(0).u16(50000);
  p.u32(0x40000000).u32(0).u32(0x00640000);
  p.u32(0x03E80000).u32(0x03E80000);
  return Blob().tag(0, p.append(blockMask(g)));
}

// Tag 8, motion grid: u16 image width, u16 image height, byte threshold
// 0x5A, u16 d = 5, u16 e = 4, block mask.
inline Blob tag8(const Grid& g) {
  Blob p;
  p.u16(g.width).u16(g.height).u8(0x5A).u16(5).u16(4);
  return Blob().tag(8, p.append(blockMask(g)));
}

// Tag 18 in layout 2: name length 2, name 7A 00, value a 0x32, value b
// 0x0258, value c 0x32, columns, rows, cell bits, then the cell geometry
// (left out when it is 5, 5, 5, 6).
inline Blob tag18(const Grid& g) {
  Blob p;
  p.u8(2).u8(0x7A).u8(0x00).u8(0x32).u16(0x0258).u8(0x32).u8(g.columns).u8(g.rows);
  p.append(cellBits(g.columns, g.rows));
  const bool defaultGeometry = g.cellWidth == 5 && g.cellHeight == 5 && g.originX == 5 && g.originY == 6;
  if (!defaultGeometry) p.u8(g.cellWidth).u8(g.cellHeight).u8(g.originX).u8(g.originY);
  return Blob().tag(18, p);
}

// Tag 9, option flags: byte flags 0xC0, u16 30, byte 0; with `extended` the
// two optional bytes F0 80. Generation 2 stores only flags and the u16.
inline Blob tag9(uint32_t length) {
  Blob p;
  p.u8(0xC0).u16(30);
  if (length >= 4) p.u8(0);
  if (length >= 6) p.u8(0xF0).u8(0x80);
  return Blob().tag(9, p);
}

// Tag 24: two bytes.
inline Blob tag24() { return Blob().tag(24, {0x0C, 0x12}); }

// Tag 26, mask with two values: u16 image width, u16 image height, u32
// reserved 0, block mask.
inline Blob tag26(const Grid& g) {
  Blob p;
  p.u16(g.width).u16(g.height).u32(0);
  return Blob().tag(26, p.append(blockMask(g)));
}

// Tag 27: byte 1; flag 1 and the 15-bit value 100; flag 1 and 16.
inline Blob tag27() { return Blob().tag(27, {0x01, 0x80, 0x64, 0x80, 0x10}); }

// Tag 36, camera parameters: u16 values 1 to 4, byte flags 0x80 (a
// sensitivity mask follows), the mask, then the calibration block: u16 size
// 39, u32 calibration 1 to 3, u32 scale x and y, byte extended flags 0, two
// pairs of i32.
inline Blob tag36(const Grid& g) {
  Blob p;
  p.u16(g.width).u16(g.height).u16(0).u16(50000).u8(0x80).append(blockMask(g));
  p.u16(39).u32(0x40000000).u32(0).u32(0x00640000).u32(0x002D0000).u32(0x002D0000).u8(0);
  p.u32(10).u32(20).u32(30).u32(40);
  return Blob().tag(36, p);
}

// Tag 2, a rule field: event 0, debounce 0, flags 0, byte 0, three points,
// byte 0, then the points (0, 0), (100, 0), (100, 100) as i32 pairs.
inline Blob triangleField() {
  Blob p;
  p.u16(0).u16(0).u8(0).u8(0).u8(3).u8(0);
  p.u32(0).u32(0).u32(100).u32(0).u32(100).u32(100);
  return Blob().tag(2, p);
}

// The harmless tags: tag 15 (five bytes) is allowed in part 1 of every
// family but the mob one, which allows tag 37 (one byte).
inline Blob harmlessTag(uint32_t version) {
  if ((version >> 16) == 0x000E) return Blob().tag(37, {0x01});
  return Blob().tag(15, {0x01, 0x02, 0x03, 0x04, 0x05});
}

// The plain script of a two-part source's part 2.
inline const std::string& part2Script() {
  static const std::string text = "// site rules\nexternal ObjectState #1 := true;\n";
  return text;
}

// Tag 17, plain: kind 1, u16 value 0, encoding 0, the text and its zero.
inline Blob plainScriptTag(const std::string& text) {
  Blob p;
  p.u8(1).u16(0).u8(0);
  for (const char c : text) p.u8(static_cast<uint8_t>(c));
  p.u8(0);
  return Blob().tag(17, p);
}

// ------------------------------------------------------------ sources

// Part 1's tags for `version`: the required tags without default, then the
// harmless one.
inline Blob requiredTags(uint32_t version) {
  const Grid g = gridOf(version);
  Blob tags;
  switch (version) {
    // Motion grids of the formats without defaults: tags 8 and 18.
    case 0x7A510206:
    case 0x7A510506:
    case 0x7A510307:
    case 0x7A510407:
    case 0x7A510208:
    case 0x7A510508:
    case 0x7A510309:
      tags.append(tag8(g)).append(tag18(g));
      break;
    // Generation 2: the three-byte option tag.
    case 0x00020001:
      tags.append(tag9(3));
      break;
    // Generation 4.5 HD and Nemor: camera parameters, options, byte pair.
    case 0x00070303:
    case 0x00070403:
      tags.append(tag0(g)).append(tag9(4)).append(tag24());
      break;
    // Generation 5.5 and 5.6: camera parameters of the newer form; HD and
    // Nemor also the options and the byte pair.
    case 0x000A0001:
    case 0x000A0101:
      tags.append(tag36(g));
      break;
    case 0x000A0301:
    case 0x000A0401:
    case 0x000A0302:
      tags.append(tag36(g)).append(tag9(6)).append(tag24());
      break;
    // Flow HD and Nemor: the mask tag and the two-value tag.
    case 0x00080303:
    case 0x00080304:
    case 0x00080305:
    case 0x00080403:
    case 0x00080404:
      tags.append(tag26(g)).append(tag27());
      break;
    default:
      break;
  }
  return tags.append(harmlessTag(version));
}

// Whether the chain from `version` keeps and edits a part 2 of its own.
inline bool keepsPart2(uint32_t version) {
  const uint16_t family = static_cast<uint16_t>(version >> 16);
  const uint8_t format = static_cast<uint8_t>(version >> 8);
  if (format == 0x0F) return false;
  return family == 0x0003 || family == 0x0006 || family == 0x0007 || family == 0x000A || family == 0x0008;
}

// Part 1 of the minimal source as a stream.
inline Blob part1Stream(uint32_t version) { return testblob::stream(version, requiredTags(version)); }
// The part 2 of a two-part source.
inline Blob part2Stream() { return testblob::stream(0x08000110, plainScriptTag(part2Script())); }

enum class Parts { AsNeeded, One, Two };

// The blob a host would hand over: part 1 alone, or part 1 and part 2 as
// nested configurations behind an outer version.
inline Blob minimalSource(uint32_t version, Parts parts = Parts::AsNeeded) {
  const bool two = parts == Parts::Two || (parts == Parts::AsNeeded && keepsPart2(version));
  if (!two) return part1Stream(version);
  return Blob().u32(version).nested(part1Stream(version)).nested(part2Stream()).end();
}

}  // namespace sourcecfg
