// The built-in conversion graph with its real checkers and converters: node
// order, the walks of every version pair, the shortcut pairs, the reachable
// sets, conversions along restamping edges and one that stops at a failing
// converter, and the tracked allocation of
// createVCAConfigVersionManager.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "library_log_fixture.h"
#include "stream_tags.h"
#include "support/config_blob.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/conversion_graph_wrapper.h"
#include "vcaconfig/vcaconfig_texts.h"

using testblob::Blob;

namespace {

// The node order: first appearance along the edges, then the two versions
// that no edge names.
const std::vector<VCAVersionId> kNodeOrder = {
    0x7A510F0A, 0x7A510F0B, 0x000A0F03, 0x000A0F08, 0x00080F06, 0x00080F07, 0x7A510309, 0x000A0302, 0x000A0F04,
    0x00080305, 0x7A510208, 0x7A510508, 0x7A510009, 0x7A510109, 0x7A510004, 0x7A510005, 0x7A510006, 0x7A510007,
    0x7A510008, 0x7A510106, 0x7A510108, 0x7A510206, 0x7A510506, 0x7A510107, 0x7A510407, 0x7A510409, 0x7A510307,
    0x00010001, 0x00020001, 0x00010002, 0x00010003, 0x00030001, 0x00070001, 0x00060001, 0x00070002, 0x00070003,
    0x00070102, 0x00070103, 0x000A0001, 0x000A0101, 0x00070303, 0x000A0301, 0x00070403, 0x000A0401, 0x000A0002,
    0x000A0102, 0x000A0402, 0x000A0F05, 0x000A0F09, 0x00080001, 0x00080002, 0x00080003, 0x00080102, 0x00080103,
    0x00080004, 0x00080104, 0x00080303, 0x00080304, 0x00080403, 0x00080404, 0x00080005, 0x00080105, 0x00080405,
    0x000E0F01, 0x000E0F02, 0x000A0F0A, 0x000A0F06,
};

bool isShortcutPair(VCAVersionId a, VCAVersionId b) {
  return vca_version::isResolutionIndependent(a) && vca_version::isResolutionIndependent(b) &&
         vca_version::family(a) == vca_version::family(b);
}

template <typename... Args>
std::string message(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The tag ids of a part, in order.
std::vector<uint16_t> tagIds(const C_VCAContainer& part) {
  return streamtags::idsOf(streamtags::tagsOf(part.data(), C_VCAContainer::kSize));
}

class BuiltInGraph : public LibraryLogTest {
 protected:
  // The versions the walk passes after `from`, up to the search's end.
  std::vector<VCAVersionId> walk(VCAVersionId from) {
    std::vector<VCAVersionId> steps;
    for (VCAVersionId v = graph.nextVersion(from); v != 0 && steps.size() <= kNodeOrder.size();
         v = graph.nextVersion(v)) {
      steps.push_back(v);
    }
    return steps;
  }
  std::vector<uint32_t> reachable(uint32_t capacity = 80) {
    std::vector<uint32_t> out(capacity);
    out.resize(graph.listReachable(out.data(), capacity));
    return out;
  }
  // Part 1 holds `tags` after the version.
  C_VCAConfigChameleon* config(VCAVersionId version, const Blob& tags = Blob()) {
    const Blob blob = testblob::stream(version, tags);
    split = std::make_unique<C_VCASplitConfig>();
    EXPECT_TRUE(split->part1().assign(blob.data(), blob.size()));
    wrapper = std::make_unique<C_VCAConfigChameleon>(split.get());
    return wrapper.get();
  }

  C_VCAConversionGraph_Wrapper graph;
  std::unique_ptr<C_VCASplitConfig> split;
  std::unique_ptr<C_VCAConfigChameleon> wrapper;
};

}  // namespace

TEST_F(BuiltInGraph, NodesInTheirOrderAndAllEdgesButOne) {
  ASSERT_EQ(graph.nodeCount(), kNodeOrder.size());
  for (uint32_t i = 0; i < graph.nodeCount(); ++i) EXPECT_EQ(graph.nodeVersion(i), kNodeOrder[i]) << i;
  EXPECT_EQ(graph.edgeCount(), 54u);
  EXPECT_EQ(logText(), "") << "no registration fails";
  // Every node has a checker.
  EXPECT_TRUE(graph.setDeviceCapabilities(0));
}

TEST_F(BuiltInGraph, TheLimitsHoldPastTheBuiltInLists) {
  constexpr VCAVersionId kExtra = 0x01000000;  // 13 versions fill the nodes
  for (uint32_t i = 0; graph.nodeCount() < C_VCAConversionGraph::kMaxNodes; ++i) {
    ASSERT_TRUE(graph.addConversionNode(kExtra + i, nullptr));
  }
  EXPECT_FALSE(graph.addConversionNode(0x02000000, nullptr));
  std::vector<std::unique_ptr<C_VCADefaultConfigVersionManager>> extra;
  for (uint32_t i = 0; graph.edgeCount() < C_VCAConversionGraph::kMaxEdges; ++i) {
    extra.push_back(std::make_unique<C_VCADefaultConfigVersionManager>(kExtra + i % 13, kExtra + (i + 1) % 13));
    ASSERT_TRUE(graph.addConverter(kExtra + i % 13, kExtra + (i + 1) % 13, extra.back().get()));
  }
  C_VCADefaultConfigVersionManager last(0x7A510004, 0x7A510005);
  EXPECT_FALSE(graph.addConverter(0x7A510004, 0x7A510005, &last));
  EXPECT_EQ(logText(), message(vcaconfig_texts::kAddNodeFailed, 0x02000000) +
                           message(vcaconfig_texts::kTooManyEdges, 80));
}

TEST_F(BuiltInGraph, ReachableSets) {
  ASSERT_TRUE(graph.setTargetVersion(0x7A510009));
  EXPECT_EQ(graph.countReachable(), 5u);
  EXPECT_EQ(reachable(16), (std::vector<uint32_t>{0x7A510009, 0x7A510004, 0x7A510005, 0x7A510006, 0x7A510007}));
  EXPECT_EQ(reachable(2), (std::vector<uint32_t>{0x7A510009, 0x7A510004}));
  ASSERT_TRUE(graph.setTargetVersion(0x7A510F0B));
  EXPECT_EQ(reachable(), (std::vector<uint32_t>{0x7A510F0A, 0x7A510F0B, 0x7A510309, 0x7A510208, 0x7A510508,
                                                0x7A510009, 0x7A510109, 0x7A510004, 0x7A510005, 0x7A510006,
                                                0x7A510007, 0x7A510206, 0x7A510506, 0x7A510107, 0x7A510307}));
  ASSERT_TRUE(graph.setTargetVersion(0x7A510008));
  EXPECT_EQ(reachable(), (std::vector<uint32_t>{0x7A510004, 0x7A510005, 0x7A510006, 0x7A510008}));
  // An unknown target keeps the marks; the plug-in takes that as none.
  for (VCAVersionId unknown : {0x7A510003u, 2u, 0x7A510F08u, 0x7A510F09u}) {
    EXPECT_FALSE(graph.setTargetVersion(unknown)) << std::hex << unknown;
  }
  EXPECT_EQ(graph.countReachable(), 4u);
}

TEST_F(BuiltInGraph, EveryPairWithAWalkAndItsSteps) {
  std::map<size_t, int> stepsHistogram;
  int pairs = 0;
  int shortcuts = 0;
  for (VCAVersionId from : kNodeOrder) {
    for (VCAVersionId to : kNodeOrder) {
      if (from == to) continue;
      if (isShortcutPair(from, to)) {
        // The shortcut manager answers; the graph's marks stay.
        ASSERT_TRUE(graph.setTargetVersion(0x7A510008));
        EXPECT_TRUE(graph.findConversionPath(from, to));
        EXPECT_EQ(graph.countReachable(), 4u);
        ++shortcuts;
        continue;
      }
      if (!graph.findConversionPath(from, to)) continue;
      const std::vector<VCAVersionId> steps = walk(from);
      ASSERT_FALSE(steps.empty());
      ASSERT_EQ(steps.back(), to) << std::hex << from << " " << to;
      // Each step goes to a greater version: no cycle.
      VCAVersionId previous = from;
      for (VCAVersionId v : steps) {
        EXPECT_GT(v, previous);
        previous = v;
      }
      ++stepsHistogram[steps.size()];
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 130);
  EXPECT_EQ(shortcuts, 48);
  EXPECT_EQ(stepsHistogram, (std::map<size_t, int>{{1, 48}, {2, 35}, {3, 22}, {4, 12}, {5, 7}, {6, 4}, {7, 2}}));
}

TEST_F(BuiltInGraph, NamedWalks) {
  const struct {
    VCAVersionId from, to;
    std::vector<VCAVersionId> steps;
  } cases[] = {
      {0x7A510004, 0x7A510F0B, {0x7A510005, 0x7A510006, 0x7A510007, 0x7A510009, 0x7A510F0B}},
      {0x7A510004, 0x7A510008, {0x7A510005, 0x7A510006, 0x7A510008}},
      {0x00010001, 0x000A0002,
       {0x00010002, 0x00010003, 0x00070001, 0x00070002, 0x00070003, 0x000A0001, 0x000A0002}},
      {0x000A0302, 0x000A0F05, {0x000A0F04, 0x000A0F05}},
      // The five targets with two ways from 0x00010001 go through 0x00010002.
      {0x00010001, 0x00070001, {0x00010002, 0x00010003, 0x00070001}},
      {0x00010001, 0x00070002, {0x00010002, 0x00010003, 0x00070001, 0x00070002}},
      {0x00010001, 0x00070003, {0x00010002, 0x00010003, 0x00070001, 0x00070002, 0x00070003}},
      {0x00010001, 0x000A0001, {0x00010002, 0x00010003, 0x00070001, 0x00070002, 0x00070003, 0x000A0001}},
      {0x00010001, 0x00030001, {0x00020001, 0x00030001}},
      {0x7A510006, 0x7A510006, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(graph.findConversionPath(c.from, c.to)) << std::hex << c.from << " " << c.to;
    EXPECT_EQ(walk(c.from), c.steps) << std::hex << c.from << " " << c.to;
  }
  EXPECT_FALSE(graph.findConversionPath(0x7A510108, 0x7A510F0B)) << "no edge leaves 0x7A510108";
  EXPECT_FALSE(graph.findConversionPath(0x7A510009, 0x7A510008)) << "no way back";
  EXPECT_FALSE(graph.findConversionPath(0x7A510003, 0x7A510008)) << "no node";
}

TEST_F(BuiltInGraph, ARestampingEdgeConvertsWithBothCheckers) {
  // An empty 0x7A510006 part 1 gets its required tags 8 and 18 from the
  // source checker, then becomes 0x7A510008.
  ASSERT_TRUE(graph.findConversionPath(0x7A510006, 0x7A510008));
  ASSERT_TRUE(graph.convertConfig(config(0x7A510006)));
  EXPECT_EQ(split->part1().getVersion(), 0x7A510008u);
  EXPECT_EQ(tagIds(split->part1()), (std::vector<uint16_t>{8, 18}));
  EXPECT_EQ(split->part2().getVersion(), 0x08000110u);
  // A longer path of restamping edges only; the first checker fills in
  // tags 26, 27 and 18.
  ASSERT_TRUE(graph.findConversionPath(0x00080002, 0x00080005));
  ASSERT_TRUE(graph.convertConfig(config(0x00080002)));
  EXPECT_EQ(split->part1().getVersion(), 0x00080005u);
  EXPECT_EQ(tagIds(split->part1()), (std::vector<uint16_t>{26, 27, 18}));
}

TEST_F(BuiltInGraph, AFailingConverterFailsThePath) {
  // A motion grid that does not read stops the step to resolution
  // independence, which then changes nothing.
  ASSERT_TRUE(graph.findConversionPath(0x7A510009, 0x7A510F0B));
  EXPECT_FALSE(graph.convertConfig(config(0x7A510009, Blob().tag(8, {1, 2, 3}))));
  EXPECT_EQ(split->part1().getVersion(), 0x7A510009u);
  EXPECT_EQ(tagIds(split->part1()), (std::vector<uint16_t>{8, 18})) << "the source checker's repairs stay";
}

TEST_F(BuiltInGraph, ConversionsOutsideTheGraph) {
  ASSERT_TRUE(graph.findConversionPath(0x7A510004, 0x7A510004));
  EXPECT_TRUE(graph.convertConfig(config(0xFF000001)));
  EXPECT_EQ(split->part1().getVersion(), 0xFF000001u);
  EXPECT_FALSE(graph.convertConfig(config(0x7A510003)));
  EXPECT_FALSE(graph.convertConfig(config(0x7A510005)));
  EXPECT_EQ(logText(), message(vcaconfig_texts::kNoConversionNode, 0x7A510003) +
                           message(vcaconfig_texts::kNoConversionPath, 0x7A510005));
}

// Kept as the graph has it: the shortcut between resolution-independent
// versions wins over the converter edge between them, so the target checker
// drops the older region tags that the converter would have carried over.
TEST_F(BuiltInGraph, TheShortcutWinsOverTheRegionConverterAndTheTargetCheckerDropsOldRegions) {
  const std::vector<uint8_t> payload = {1, 2, 3, 4};
  const Blob regions = Blob().tag(68, payload).tag(73, payload).tag(67, payload);
  const Blob withTag42 = Blob().tag(68, payload).tag(73, payload).tag(42, payload).tag(67, payload);
  const struct {
    VCAVersionId from, to;
    const Blob& tags;
    std::vector<uint16_t> left;
  } cases[] = {
      {0x7A510F0A, 0x7A510F0B, regions, {67}},
      {0x000A0F03, 0x000A0F08, withTag42, {67}},
      {0x000A0F03, 0x000A0F09, withTag42, {67}},
      {0x00080F06, 0x00080F07, withTag42, {42, 67}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(graph.findConversionPath(c.from, c.to));
    ASSERT_TRUE(graph.convertConfig(config(c.from, c.tags))) << std::hex << c.from;
    EXPECT_EQ(split->part1().getVersion(), c.to);
    EXPECT_EQ(tagIds(split->part1()), c.left) << std::hex << c.from << " " << c.to;
  }
  // A target without a node: only the source is checked.
  ASSERT_TRUE(graph.findConversionPath(0x7A510F0B, 0x7A510F09));
  ASSERT_TRUE(graph.convertConfig(config(0x7A510F0B, regions)));
  EXPECT_EQ(split->part1().getVersion(), 0x7A510F09u);
  EXPECT_EQ(tagIds(split->part1()), (std::vector<uint16_t>{67})) << "0x7A510F0B's checker ran";
}

TEST(CreateVersionManager, OneTrackedBlockReleasedThroughTheInterface) {
  const int64_t before = tracked::liveBlocks();
  C_VCAConfigVersionManager* manager = createVCAConfigVersionManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before + 1);
  EXPECT_TRUE(manager->setTargetVersion(0x7A510008));
  EXPECT_EQ(manager->countReachable(), 4u);
  delete manager;
  EXPECT_EQ(tracked::liveBlocks(), before);

  tracked::failAfter(0);
  C_VCAConfigVersionManager* none = createVCAConfigVersionManager();
  tracked::failAfter(-1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before);
}
