// The built-in conversion graph: its registration order and its allocation.
#include "vcaconfig/conversion_graph_wrapper.h"

#include <utility>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/checker_tables.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// The versions whose checkers the graph takes, in the order it takes them.
constexpr VCAVersionId kCheckedVersions[C_VCAConversionGraph_Wrapper::kCheckerCount] = {
    0x7A510004, 0x7A510005, 0x7A510006, 0x7A510106, 0x7A510206, 0x7A510506, 0x7A510007, 0x7A510107, 0x7A510307,
    0x7A510407, 0x7A510008, 0x7A510108, 0x7A510208, 0x7A510508, 0x7A510009, 0x7A510109, 0x7A510409, 0x7A510309,
    0x7A510F0A, 0x7A510F0B, 0x00010001, 0x00010002, 0x00010003, 0x00020001, 0x00030001, 0x00060001, 0x00070001,
    0x00070002, 0x00070102, 0x00070003, 0x00070103, 0x00070303, 0x00070403, 0x000A0001, 0x000A0101, 0x000A0301,
    0x000A0401, 0x000A0002, 0x000A0102, 0x000A0302, 0x000A0402, 0x000A0F03, 0x000A0F04, 0x000A0F05, 0x000A0F08,
    0x000A0F09, 0x000A0F0A, 0x000A0F06, 0x000E0F01, 0x000E0F02, 0x00080001, 0x00080002, 0x00080102, 0x00080003,
    0x00080103, 0x00080303, 0x00080403, 0x00080004, 0x00080104, 0x00080304, 0x00080404, 0x00080005, 0x00080105,
    0x00080305, 0x00080405, 0x00080F06, 0x00080F07,
};

// Stands in for a table that a version lacks, so that a checker never reads
// through null; every version above has its table.
constexpr VCATagRule kNoRules[] = {vca_tag_rule::kEnd};

using KnownVersions = std::array<const vca_checker_tables::CheckedVersion*, C_VCAConversionGraph_Wrapper::kCheckerCount>;

// The table entries of the versions above, looked up once per process: every
// plug-in object builds a graph.
const KnownVersions& knownVersions() {
  static const KnownVersions known = [] {
    KnownVersions entries{};
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = vca_checker_tables::findCheckedVersion(kCheckedVersions[i]);
    return entries;
  }();
  return known;
}

// The entry's rule count is the count of its rules before the end rule, the
// count the checker would make.
C_VCAConfigChecker checkerFor(VCAVersionId version, const vca_checker_tables::CheckedVersion* known) {
  if (known == nullptr) return C_VCAConfigChecker(version, kNoRules, 0, 0);
  return C_VCAConfigChecker(version, known->rules, known->ruleCount, known->featureWord);
}

template <size_t... I>
std::array<C_VCAConfigChecker, sizeof...(I)> makeCheckers(std::index_sequence<I...>) {
  const KnownVersions& known = knownVersions();
  return {checkerFor(kCheckedVersions[I], known[I])...};
}

}  // namespace

C_VCAConversionGraph_Wrapper::C_VCAConversionGraph_Wrapper()
    : checkers_(makeCheckers(std::make_index_sequence<kCheckerCount>())) {
  // Edge order. tarsel630_to_tarsel760_ is built but is no edge.
  C_VCADefaultConfigVersionManager* const edges[] = {
      &motion600_to_motion610_, &tarsel600_to_tarsel610KDZ6_, &flow600_to_flow610_, &motion590_to_motion610_,
      &tarsel590_to_tarsel610_, &tarsel590_to_tarsel610KDZ6_, &flow590_to_flow610_, &motion550QQVGA_to_motion610_,
      &motion550QQQHD_to_motion610_, &motion560PAL_to_motion610_, &motion560NTSC_to_motion610_, &motion4_to_motion5_,
      &motion5_to_motion6_, &motion6_to_motion7_, &motion6_to_motion8PAL_, &motion6_to_motion8NTSC_,
      &motion6_to_motion8VGA_, &motion6_to_motion8HD_, &motion7_to_motion9PAL_, &motion7_to_motion9NTSC_,
      &motion7_to_motion9VGA_, &motion7_to_motion9HD_, &tarsel1_1_to_tarsel2_1_, &tarsel1_1_to_tarsel1_2_,
      &tarsel1_2_to_tarsel1_3_, &tarsel2_to_tarsel3_, &tarsel1_3_to_tarsel4_, &tarsel3_to_tarsel35_,
      &tarsel35_to_tarsel4_, &tarsel4_to_tarsel4_2_, &tarsel4_2_to_tarsel45_Pal_, &tarsel4_2_to_tarsel45_Ntsc_,
      &tarsel45_to_tarsel55_Pal_, &tarsel45_to_tarsel55_Ntsc_, &tarsel45_to_tarsel55_Hd_,
      &tarsel45_to_tarsel55_Nemor_, &tarsel55_to_tarsel56_Pal_, &tarsel55_to_tarsel56_Ntsc_,
      &tarsel55_to_tarsel56_Hd_, &tarsel55_to_tarsel56_Nemor_, &tarsel610_to_tarsel630_, &tarsel610A_to_tarsel630A_,
      &flow4_to_flow4_2_, &flow4_2_to_flow45_Pal_, &flow4_2_to_flow45_Ntsc_, &flow45_to_flow55_Pal_,
      &flow45_to_flow55_Ntsc_, &flow45_to_flow55_Hd_, &flow45_to_flow55_Nemor_, &flow55_to_flow56_Pal_,
      &flow55_to_flow56_Ntsc_, &flow55_to_flow56_Hd_, &flow55_to_flow56_Nemor_, &tarsel_mob1_to_mob2_,
  };
  static_assert(sizeof(edges) / sizeof(edges[0]) == kVCAConverterCount - 1);
  // With these lists no registration fails.
  for (C_VCADefaultConfigVersionManager* converter : edges) {
    (void)addConverter(converter->getSourceVersion(), converter->getTargetVersion(), converter);
  }
  setResolutionIndependentManager(&resolutionIndependent_);
  for (C_VCAConfigChecker& checker : checkers_) (void)addConversionNode(checker.version(), &checker);
}

void* C_VCAConversionGraph_Wrapper::operator new(size_t size) noexcept {
  using namespace vcaconfig_alloc;
  return trackedAlloc(kVersionManagerAlloc.file, kVersionManagerAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCAConversionGraph_Wrapper::operator delete(void* pointer) noexcept {
  trackedFree(vcaconfig_alloc::kVersionManagerFree.file, vcaconfig_alloc::kVersionManagerFree.line, pointer);
}

C_VCAConfigVersionManager* createVCAConfigVersionManager() { return new C_VCAConversionGraph_Wrapper; }
