// The single-step version converters: one class per converter, each turning
// a configuration of its source version into its target version in place, in
// the split configuration that the chameleon stands for. The conversion graph
// chains them and runs the target version's checker after every step, so a
// converter only lays out the new version; the checker fills in and repairs
// the rest.
//
// Every class derives C_VCADefaultConfigVersionManager, takes its source and
// target at construction and keeps the base's other operations
// (findConversionPath accepts exactly its own pair). The restamping ones keep
// the base's convertConfig too: the target becomes part 1's version. The
// others replace it; several classes share one conversion through the kind
// bases below. A failed step answers false and leaves the configuration as far
// as it got; converters log nothing.
#pragma once
#include <cstdint>

#include "vcaconfig/version_managers.h"

// Number of converter classes; all but tarsel630_to_tarsel760 are edges of the
// built-in graph.
inline constexpr uint32_t kVCAConverterCount = 55;

// ------------------------------------------------------------ kind bases

// Restamps part 1, lays tag 18 out on 20 x 16 cells of 8 pixels, and gives a
// part 2 that has a version copies of part 1's tags 0 and 23.
class C_VCARegridTag18Converter : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// Restamps part 1, moves tag 0 into tag 36 (also in a part 2 that has a
// version and a tag 0) and re-encodes tag 9, completed with the two optional
// bytes that generation 5.5 stores.
class C_VCATag0ToTag36Converter : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// Clears part 2, restamps part 1 and lays tags 8 and 18 out on the grid of the
// target's video format with 5-pixel cells.
class C_VCAMotion8RegridConverter : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// From a grid version to a resolution-independent one, scaled by the image
// size of the source's video format.
class C_VCAToResolutionIndependentConverter : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// Between two resolution-independent layouts: the older region tags become
// the newer ones.
class C_VCARegionLayoutConverter : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// ------------------------------------------------------------ converters

// 0x00010001 -> 0x00020001. Clears part 2, removes tags 15 and 14 and appends the option tags 9 and 13.
class tarsel1_1_to_tarsel2_1 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00010001 -> 0x00010002. Clears part 2, removes tags 15 and 14, builds tag 18 from tag 1 and marks it.
class tarsel1_1_to_tarsel1_2 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00010002 -> 0x00010003. Clears part 2, removes tags 15 and 14, builds tag 18 from tag 1 and raises it.
class tarsel1_2_to_tarsel1_3 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00010003 -> 0x00070001. Turns the rules of part 1 into a rule-engine script in part 2, removes the old rule
// tags and appends tags 9, 13 and 24.
class tarsel1_3_to_tarsel4 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00020001 -> 0x00030001. The rule-engine script as in tarsel1_3_to_tarsel4, then tag 18 from tag 1, marked, and
// tag 9 set to its template.
class tarsel2_to_tarsel3 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00030001 -> 0x00060001. Restamps part 1; a part 2 with a version takes copies of tags 0 and 23.
class tarsel3_to_tarsel35 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00060001 -> 0x00070001. Raises tag 18 and sets tag 24 to its template; a part 2 with a version takes copies of
// tags 0 and 23.
class tarsel35_to_tarsel4 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x00070001 -> 0x00070002.
class tarsel4_to_tarsel4_2 final : public C_VCARegridTag18Converter {
 public:
  using C_VCARegridTag18Converter::C_VCARegridTag18Converter;
};

// 0x00070002 -> 0x00070003: restamp.
class tarsel4_2_to_tarsel45_Pal final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00070102 -> 0x00070103: restamp.
class tarsel4_2_to_tarsel45_Ntsc final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00070003 -> 0x000A0001.
class tarsel45_to_tarsel55_Pal final : public C_VCATag0ToTag36Converter {
 public:
  using C_VCATag0ToTag36Converter::C_VCATag0ToTag36Converter;
};

// 0x00070103 -> 0x000A0101.
class tarsel45_to_tarsel55_Ntsc final : public C_VCATag0ToTag36Converter {
 public:
  using C_VCATag0ToTag36Converter::C_VCATag0ToTag36Converter;
};

// 0x00070303 -> 0x000A0301.
class tarsel45_to_tarsel55_Hd final : public C_VCATag0ToTag36Converter {
 public:
  using C_VCATag0ToTag36Converter::C_VCATag0ToTag36Converter;
};

// 0x00070403 -> 0x000A0401.
class tarsel45_to_tarsel55_Nemor final : public C_VCATag0ToTag36Converter {
 public:
  using C_VCATag0ToTag36Converter::C_VCATag0ToTag36Converter;
};

// 0x000A0001 -> 0x000A0002: restamp.
class tarsel55_to_tarsel56_Pal final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x000A0101 -> 0x000A0102: restamp.
class tarsel55_to_tarsel56_Ntsc final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x000A0301 -> 0x000A0302: restamp.
class tarsel55_to_tarsel56_Hd final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x000A0401 -> 0x000A0402: restamp.
class tarsel55_to_tarsel56_Nemor final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080001 -> 0x00080002.
class flow4_to_flow4_2 final : public C_VCARegridTag18Converter {
 public:
  using C_VCARegridTag18Converter::C_VCARegridTag18Converter;
};

// 0x00080002 -> 0x00080003: restamp.
class flow4_2_to_flow45_Pal final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080102 -> 0x00080103: restamp.
class flow4_2_to_flow45_Ntsc final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080003 -> 0x00080004: restamp.
class flow45_to_flow55_Pal final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080103 -> 0x00080104: restamp.
class flow45_to_flow55_Ntsc final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080303 -> 0x00080304: restamp.
class flow45_to_flow55_Hd final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080403 -> 0x00080404: restamp.
class flow45_to_flow55_Nemor final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080004 -> 0x00080005: restamp.
class flow55_to_flow56_Pal final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080104 -> 0x00080105: restamp.
class flow55_to_flow56_Ntsc final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080304 -> 0x00080305: restamp.
class flow55_to_flow56_Hd final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x00080404 -> 0x00080405: restamp.
class flow55_to_flow56_Nemor final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510004 -> 0x7A510005. Clears part 2, builds tag 18 from tag 1 and marks it.
class motion4_to_motion5 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x7A510005 -> 0x7A510006. Clears part 2 and raises tag 18.
class motion5_to_motion6 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x7A510006 -> 0x7A510007. Clears part 2, lays tag 18 out on 20 x 16 cells of 8 pixels and raises it.
class motion6_to_motion7 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x7A510006 -> 0x7A510008: restamp.
class motion6_to_motion8PAL final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510106 -> 0x7A510108.
class motion6_to_motion8NTSC final : public C_VCAMotion8RegridConverter {
 public:
  using C_VCAMotion8RegridConverter::C_VCAMotion8RegridConverter;
};

// 0x7A510206 -> 0x7A510208.
class motion6_to_motion8VGA final : public C_VCAMotion8RegridConverter {
 public:
  using C_VCAMotion8RegridConverter::C_VCAMotion8RegridConverter;
};

// 0x7A510506 -> 0x7A510508.
class motion6_to_motion8HD final : public C_VCAMotion8RegridConverter {
 public:
  using C_VCAMotion8RegridConverter::C_VCAMotion8RegridConverter;
};

// 0x7A510007 -> 0x7A510009: restamp.
class motion7_to_motion9PAL final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510107 -> 0x7A510109: restamp.
class motion7_to_motion9NTSC final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510407 -> 0x7A510409: restamp.
class motion7_to_motion9VGA final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510307 -> 0x7A510309: restamp.
class motion7_to_motion9HD final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x7A510309 -> 0x7A510F0B.
class motion590_to_motion610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x000A0302 -> 0x000A0F04.
class tarsel590_to_tarsel610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x000A0302 -> 0x000A0F08.
class tarsel590_to_tarsel610KDZ6 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x00080305 -> 0x00080F07.
class flow590_to_flow610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x7A510208 -> 0x7A510F0B.
class motion550QQVGA_to_motion610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x7A510508 -> 0x7A510F0B.
class motion550QQQHD_to_motion610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x7A510009 -> 0x7A510F0B.
class motion560PAL_to_motion610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x7A510109 -> 0x7A510F0B.
class motion560NTSC_to_motion610 final : public C_VCAToResolutionIndependentConverter {
 public:
  using C_VCAToResolutionIndependentConverter::C_VCAToResolutionIndependentConverter;
};

// 0x7A510F0A -> 0x7A510F0B.
class motion600_to_motion610 final : public C_VCARegionLayoutConverter {
 public:
  using C_VCARegionLayoutConverter::C_VCARegionLayoutConverter;
};

// 0x000A0F03 -> 0x000A0F08.
class tarsel600_to_tarsel610KDZ6 final : public C_VCARegionLayoutConverter {
 public:
  using C_VCARegionLayoutConverter::C_VCARegionLayoutConverter;
};

// 0x00080F06 -> 0x00080F07.
class flow600_to_flow610 final : public C_VCARegionLayoutConverter {
 public:
  using C_VCARegionLayoutConverter::C_VCARegionLayoutConverter;
};

// 0x000A0F04 -> 0x000A0F05: restamp.
class tarsel610_to_tarsel630 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x000A0F08 -> 0x000A0F09: restamp.
class tarsel610A_to_tarsel630A final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};

// 0x000A0F09 -> 0x000A0F0A. Restamps part 1; when part 3 holds a set record 92 or 52, rewrites part 2 with its
// script tag last, marked "@UseOldAggregationTime". Built with the graph but not one of its edges.
class tarsel630_to_tarsel760 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
};

// 0x000E0F01 -> 0x000E0F02: restamp.
class tarsel_mob1_to_mob2 final : public C_VCADefaultConfigVersionManager {
 public:
  using C_VCADefaultConfigVersionManager::C_VCADefaultConfigVersionManager;
};
