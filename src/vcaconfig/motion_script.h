// Motion script generation: bringing a pixel-based motion configuration to
// the resolution-independent layout. Part 1's motion, mask, calibration and
// camera tags become the newer tags with coordinates normalised to
// 0..0x8000; the motion detector's grid settings become a "motion in field"
// task (T:42) in part 2's tag 17; an existing part-2 script gets a resolution
// line in front. Also the conversion between the two resolution-independent
// region layouts (tags 68 and 73 into tags 77 and 78).
//
// Every operation parses into local work areas and replaces a part only when
// all of it converted: a false result leaves the configuration's parts as
// they were. Messages go to the library log.
#pragma once
#include <cstdint>

#include "vcaconfig/configuration.h"
#include "vcaconfig/tag_payload_records.h"
#include "vcaconfig/version_id.h"

namespace motion_script {

// The motion detector's script text is at most this long, zero included.
inline constexpr uint32_t kTextMax = 512;
// Versions of the part-2 streams written here.
inline constexpr VCAVersionId kPart2Version = 0x08000110;
inline constexpr VCAVersionId kRegionPart2Version = 0x08000107;
// Normalised coordinates run from 0 to this value.
inline constexpr uint16_t kNormalisedMax = 0x8000;
// The marker of a script that already has its resolution line.
inline constexpr char kResolutionMarker[] = "Resolution := ";

// Normalises a pixel coordinate v against a size S:
// (v * 0x8000 + S div 2 - 1) div S, clamped to 0..0x8000. S must not be 0.
[[nodiscard]] uint16_t normalise(uint32_t v, uint32_t size);
// Tag 72's value for the motion grid's threshold d: 101 - trunc(sqrt((d - 4)
// / 0.4945 + 0.2556) - 0.5056 + 0.5), 101 for d <= 4, never below 0.
[[nodiscard]] uint8_t sensitivityOf(uint16_t threshold);
// Tag 64's scaled value: trunc(value / (W * H div 100) * 327.68 + 0.5),
// saturating at 0xFFFF; a divisor of 0 (images under 100 pixels) gives 0 for
// the value 0 and 0xFFFF otherwise.
[[nodiscard]] uint16_t scaledArea(uint16_t value, uint16_t width, uint16_t height);

}  // namespace motion_script

// Runs writeResolutionLine and writeMotionScript. True when the motion script
// was written and part 2 either got its resolution line or was rebuilt from
// a tag 8; a configuration without convertible tags succeeds. False for a
// null configuration or a width or height of 0, and whenever part 1 could not
// be converted or part 2 kept a script without its resolution line; all three
// parts are then as they were.
[[nodiscard]] bool convertToResolutionIndependent(C_VCASplitConfig* config, VCAVersionId target, uint16_t width,
                                                  uint16_t height);

// Rewrites part 2 with the line "Resolution := {Min(0,0) Max(W,H)};" in front
// of every tag 17 script (the script stored gzip, with its kind and value);
// a script that already holds "Resolution := " and every other tag are kept
// as they are. False, part 2 unchanged, when a tag 17 does not read, does not
// decompress, has an unknown encoding (logged), does not fit 2000 bytes with
// the line, or a tag does not fit the part.
[[nodiscard]] bool writeResolutionLine(C_VCASplitConfig* config, uint16_t width, uint16_t height);

// Converts part 1 to the target version's tags (normalised against W x H)
// and, for every tag 8, replaces part 2 by the motion script; a tag 53 of
// part 3 gives the debounce and its byte is cleared. False, all three parts
// unchanged, for a null configuration, a width or height of 0, a tag 8, 9,
// 18, 26, 34 or 36 that does not read, a tag 8 whose grid size a x b is 0,
// or a converted tag that does not fit the 2028-byte part.
[[nodiscard]] bool writeMotionScript(C_VCASplitConfig* config, VCAVersionId target, uint16_t width,
                                     uint16_t height);

// Part 1 in the target version: tag 68 becomes tag 77 and tag 73 tag 78, both
// over the same region list; every other tag is copied. False, part 1
// unchanged, when a tag 68 or 73 does not read or a tag does not fit.
[[nodiscard]] bool convertRegionTags(C_VCASplitConfig* config, VCAVersionId target);
// The same on part 2, written with the version 0x08000107.
[[nodiscard]] bool convertRegionTagsPart2(C_VCASplitConfig* config);

// Normalises a pixel pair in place against W x H. False, the pair unchanged,
// for a null pointer or a size of 0.
[[nodiscard]] bool toNormalisedPair(uint16_t* x, uint16_t* y, uint16_t width, uint16_t height);

// Tag 18's header and grid as a tag 78 record: a composite region with the
// grid as its block mask (no pair of its own) and the pair (W, H).
void motionTagToRegionRecord(const VCATag18& source, uint16_t width, uint16_t height, VCATag78* target);
// Replaces the target list by copies of the source's regions (at most 16).
// False, the target empty, when a copy cannot be allocated or a source
// region is missing.
[[nodiscard]] bool copyRegionList(VCARegionList* target, const VCARegionList& source);
// Free the region lists the records hold.
void releaseTag68(VCATag68* record);
void releaseTag73(VCATag73* record);
void releaseCompositeRegion(VCACompositeRegion* region);
