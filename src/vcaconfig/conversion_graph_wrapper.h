// C_VCAConversionGraph_Wrapper: the built-in conversion graph. It owns every
// converter, the resolution-independent manager and the checkers of the 67
// known versions, and registers them in a fixed order at construction: the
// edges first, so the node order is that of first appearance along the edge
// list, then the checkers, which give the two versions that no edge names
// their nodes. The graph has no cycle, and every node has a checker.
//
// createVCAConfigVersionManager builds one on the tracked heap for a plug-in
// object.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "vcaconfig/config_checker.h"
#include "vcaconfig/conversion_graph.h"
#include "vcaconfig/version_converters.h"
#include "vcaconfig/version_managers.h"

class C_VCAConversionGraph_Wrapper final : public C_VCAConversionGraph {
 public:
  static constexpr uint32_t kCheckerCount = 67;

  C_VCAConversionGraph_Wrapper();
  ~C_VCAConversionGraph_Wrapper() override = default;

  // The object lives on the tracked heap; null when no memory is left.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

 private:
  // The converters, each built with its own source and target.
  tarsel1_1_to_tarsel2_1 tarsel1_1_to_tarsel2_1_{0x00010001, 0x00020001};
  tarsel1_1_to_tarsel1_2 tarsel1_1_to_tarsel1_2_{0x00010001, 0x00010002};
  tarsel1_2_to_tarsel1_3 tarsel1_2_to_tarsel1_3_{0x00010002, 0x00010003};
  tarsel1_3_to_tarsel4 tarsel1_3_to_tarsel4_{0x00010003, 0x00070001};
  tarsel2_to_tarsel3 tarsel2_to_tarsel3_{0x00020001, 0x00030001};
  tarsel3_to_tarsel35 tarsel3_to_tarsel35_{0x00030001, 0x00060001};
  tarsel35_to_tarsel4 tarsel35_to_tarsel4_{0x00060001, 0x00070001};
  tarsel4_to_tarsel4_2 tarsel4_to_tarsel4_2_{0x00070001, 0x00070002};
  tarsel4_2_to_tarsel45_Pal tarsel4_2_to_tarsel45_Pal_{0x00070002, 0x00070003};
  tarsel4_2_to_tarsel45_Ntsc tarsel4_2_to_tarsel45_Ntsc_{0x00070102, 0x00070103};
  tarsel45_to_tarsel55_Pal tarsel45_to_tarsel55_Pal_{0x00070003, 0x000A0001};
  tarsel45_to_tarsel55_Ntsc tarsel45_to_tarsel55_Ntsc_{0x00070103, 0x000A0101};
  tarsel45_to_tarsel55_Hd tarsel45_to_tarsel55_Hd_{0x00070303, 0x000A0301};
  tarsel45_to_tarsel55_Nemor tarsel45_to_tarsel55_Nemor_{0x00070403, 0x000A0401};
  tarsel55_to_tarsel56_Pal tarsel55_to_tarsel56_Pal_{0x000A0001, 0x000A0002};
  tarsel55_to_tarsel56_Ntsc tarsel55_to_tarsel56_Ntsc_{0x000A0101, 0x000A0102};
  tarsel55_to_tarsel56_Hd tarsel55_to_tarsel56_Hd_{0x000A0301, 0x000A0302};
  tarsel55_to_tarsel56_Nemor tarsel55_to_tarsel56_Nemor_{0x000A0401, 0x000A0402};
  flow4_to_flow4_2 flow4_to_flow4_2_{0x00080001, 0x00080002};
  flow4_2_to_flow45_Pal flow4_2_to_flow45_Pal_{0x00080002, 0x00080003};
  flow4_2_to_flow45_Ntsc flow4_2_to_flow45_Ntsc_{0x00080102, 0x00080103};
  flow45_to_flow55_Pal flow45_to_flow55_Pal_{0x00080003, 0x00080004};
  flow45_to_flow55_Ntsc flow45_to_flow55_Ntsc_{0x00080103, 0x00080104};
  flow45_to_flow55_Hd flow45_to_flow55_Hd_{0x00080303, 0x00080304};
  flow45_to_flow55_Nemor flow45_to_flow55_Nemor_{0x00080403, 0x00080404};
  flow55_to_flow56_Pal flow55_to_flow56_Pal_{0x00080004, 0x00080005};
  flow55_to_flow56_Ntsc flow55_to_flow56_Ntsc_{0x00080104, 0x00080105};
  flow55_to_flow56_Hd flow55_to_flow56_Hd_{0x00080304, 0x00080305};
  flow55_to_flow56_Nemor flow55_to_flow56_Nemor_{0x00080404, 0x00080405};
  motion4_to_motion5 motion4_to_motion5_{0x7A510004, 0x7A510005};
  motion5_to_motion6 motion5_to_motion6_{0x7A510005, 0x7A510006};
  motion6_to_motion7 motion6_to_motion7_{0x7A510006, 0x7A510007};
  motion6_to_motion8PAL motion6_to_motion8PAL_{0x7A510006, 0x7A510008};
  motion6_to_motion8NTSC motion6_to_motion8NTSC_{0x7A510106, 0x7A510108};
  motion6_to_motion8VGA motion6_to_motion8VGA_{0x7A510206, 0x7A510208};
  motion6_to_motion8HD motion6_to_motion8HD_{0x7A510506, 0x7A510508};
  motion7_to_motion9PAL motion7_to_motion9PAL_{0x7A510007, 0x7A510009};
  motion7_to_motion9NTSC motion7_to_motion9NTSC_{0x7A510107, 0x7A510109};
  motion7_to_motion9VGA motion7_to_motion9VGA_{0x7A510407, 0x7A510409};
  motion7_to_motion9HD motion7_to_motion9HD_{0x7A510307, 0x7A510309};
  motion590_to_motion610 motion590_to_motion610_{0x7A510309, 0x7A510F0B};
  tarsel590_to_tarsel610 tarsel590_to_tarsel610_{0x000A0302, 0x000A0F04};
  tarsel590_to_tarsel610KDZ6 tarsel590_to_tarsel610KDZ6_{0x000A0302, 0x000A0F08};
  flow590_to_flow610 flow590_to_flow610_{0x00080305, 0x00080F07};
  motion550QQVGA_to_motion610 motion550QQVGA_to_motion610_{0x7A510208, 0x7A510F0B};
  motion550QQQHD_to_motion610 motion550QQQHD_to_motion610_{0x7A510508, 0x7A510F0B};
  motion560PAL_to_motion610 motion560PAL_to_motion610_{0x7A510009, 0x7A510F0B};
  motion560NTSC_to_motion610 motion560NTSC_to_motion610_{0x7A510109, 0x7A510F0B};
  motion600_to_motion610 motion600_to_motion610_{0x7A510F0A, 0x7A510F0B};
  tarsel600_to_tarsel610KDZ6 tarsel600_to_tarsel610KDZ6_{0x000A0F03, 0x000A0F08};
  flow600_to_flow610 flow600_to_flow610_{0x00080F06, 0x00080F07};
  tarsel610_to_tarsel630 tarsel610_to_tarsel630_{0x000A0F04, 0x000A0F05};
  tarsel610A_to_tarsel630A tarsel610A_to_tarsel630A_{0x000A0F08, 0x000A0F09};
  tarsel630_to_tarsel760 tarsel630_to_tarsel760_{0x000A0F09, 0x000A0F0A};
  tarsel_mob1_to_mob2 tarsel_mob1_to_mob2_{0x000E0F01, 0x000E0F02};

  C_VCAResolutionIndependentManager resolutionIndependent_;
  // In the order the graph is given them.
  std::array<C_VCAConfigChecker, kCheckerCount> checkers_;
};

// A new built-in graph, owned by the caller, who deletes it through the
// interface; null when the allocation fails.
[[nodiscard]] C_VCAConfigVersionManager* createVCAConfigVersionManager();
