// VCAVersionId: the configuration version id, a u32 stored big-endian as the
// first four bytes of every configuration and nested part.
//
//   31            16 15       8 7        0
//  +----------------+----------+----------+
//  |     family     |  format  | revision |
//  +----------------+----------+----------+
//
// family: algorithm family or part kind (0x7A51: this plug-in's motion
// detector); format: analysis image format (0x0F: resolution-independent
// coordinates); revision: layout revision within the family.
#pragma once
#include <cstddef>
#include <cstdint>

using VCAVersionId = uint32_t;

namespace vca_version {

inline constexpr uint16_t kFamilyAnalytics4 = 0x0007;  // analytics, generations 4 to 4.5
inline constexpr uint16_t kFamilyFlow = 0x0008;
inline constexpr uint16_t kFamilyAnalytics55 = 0x000A;  // analytics, generations 5.5 and later
inline constexpr uint16_t kFamilyMotion = 0x7A51;
inline constexpr uint16_t kFamilyPart2 = 0x0800;  // common part stored beside the algorithm's own
inline constexpr uint16_t kFamilyPart3 = 0x0400;
inline constexpr uint16_t kFamilyVariablePart = 0x0200;
inline constexpr uint16_t kFamilyResolutionIndependent = 0x8000;  // no grid

inline constexpr uint8_t kFormatResolutionIndependent = 0x0F;

// Bytes a stored version id takes.
inline constexpr size_t kStoredSize = 4;

[[nodiscard]] constexpr uint16_t family(VCAVersionId id) { return static_cast<uint16_t>(id >> 16); }
[[nodiscard]] constexpr uint8_t format(VCAVersionId id) { return static_cast<uint8_t>(id >> 8); }
[[nodiscard]] constexpr uint8_t revision(VCAVersionId id) { return static_cast<uint8_t>(id); }

[[nodiscard]] constexpr VCAVersionId make(uint16_t family, uint8_t format, uint8_t revision) {
  return (static_cast<uint32_t>(family) << 16) | (static_cast<uint32_t>(format) << 8) | revision;
}

// The same id with another analysis-format byte.
[[nodiscard]] constexpr VCAVersionId withFormat(VCAVersionId id, uint8_t format) {
  return (id & 0xFFFF00FFu) | (static_cast<uint32_t>(format) << 8);
}

[[nodiscard]] constexpr bool isResolutionIndependent(VCAVersionId id) {
  return format(id) == kFormatResolutionIndependent;
}

// Both ids resolution-independent and of one family: a pair that converts by
// rewriting the version id alone.
[[nodiscard]] constexpr bool sameResolutionIndependentFamily(VCAVersionId a, VCAVersionId b) {
  return isResolutionIndependent(a) && isResolutionIndependent(b) && family(a) == family(b);
}

// Reads the big-endian id at the start of `data`. False, leaving *out
// unchanged, when fewer than four bytes are given or a pointer is null.
[[nodiscard]] bool read(const uint8_t* data, size_t length, VCAVersionId* out);
// Writes the id big-endian into the first four bytes of `data`. False, writing
// nothing, when fewer than four bytes of room are given or `data` is null.
[[nodiscard]] bool write(VCAVersionId id, uint8_t* data, size_t size);

}  // namespace vca_version
