// The conversion graph on its own, with recording checkers and converters:
// node and edge limits, the marking and its order, the walk with its checks
// and failures, the shortcut, cycles and the reachable lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "library_log_fixture.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/conversion_graph.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

using Trace = std::vector<std::string>;

// Eight digits, zero-padded and lower case, so kA gives "7a510004"; the traces written out as
// plain text in the shortcut test depend on this form.
std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// Builds an expected log line from the same format text the library uses, so a comparison covers
// the whole line. The format is not a literal here, so arguments must match its conversions in
// number and type; text past 255 characters is cut.
template <typename... Args>
std::string message(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The assertion returns from this helper only: a failed write marks the test as failed, but the
// caller carries on with the old version in part 1.
void stamp(C_VCAConfigChameleon* config, VCAVersionId version) {
  ASSERT_TRUE(vca_version::write(version, config->split()->part1().data(), C_VCAContainer::kSize));
}

// Records "check <version>" and answers as told.
class FakeChecker final : public C_VCAConfigVersionManager {
 public:
  FakeChecker(Trace* trace, VCAVersionId version, bool ok = true) : trace_(trace), version_(version), ok_(ok) {}
  bool checkConfig(C_VCAConfigChameleon*) override {
    trace_->push_back("check " + hex(version_));
    return ok_;
  }
  bool setDeviceCapabilities(uint32_t word) override {
    capabilities = word;
    return false;  // the graph ignores this answer
  }
  uint32_t capabilities = 0;

 private:
  // Borrowed from the fixture and shared by all the fakes, so one list shows the order of checks,
  // conversions and restamps across objects.
  Trace* trace_;
  VCAVersionId version_;
  bool ok_;
};

// Accepts its own pair only; records "convert <from> <to>" and stamps the
// target into part 1, or fails without touching anything.
class FakeConverter final : public C_VCAConfigVersionManager {
 public:
  FakeConverter(Trace* trace, VCAVersionId from, VCAVersionId to, bool ok = true)
      : trace_(trace), from_(from), to_(to), ok_(ok) {}
  // addConverter asks this before it accepts a pair, so a fake registered under a pair other than
  // its own is refused.
  bool findConversionPath(VCAVersionId from, VCAVersionId to) override { return from == from_ && to == to_; }
  bool convertConfig(C_VCAConfigChameleon* config) override {
    trace_->push_back("convert " + hex(from_) + " " + hex(to_));
    // The version changes only on success, so a test can tell from part 1 how far a path got.
    if (ok_) stamp(config, to_);
    return ok_;
  }

 private:
  Trace* trace_;
  VCAVersionId from_;
  VCAVersionId to_;
  bool ok_;
};

// Shortcut stand-in: holds the last pair it was given, records "restamp".
class FakeShortcut final : public C_VCAConfigVersionManager {
 public:
  explicit FakeShortcut(Trace* trace) : trace_(trace) {}
  bool findConversionPath(VCAVersionId from, VCAVersionId to) override {
    // Each call is recorded, the reset with {0, 0} included, so a test can tell a search that
    // reset the pair from one that never touched the manager.
    calls.push_back({from, to});
    source_ = from;
    target_ = to;
    // A reset with version 0 also replaces the held pair, but is answered with false.
    return from != 0;
  }
  bool convertConfig(C_VCAConfigChameleon* config) override {
    trace_->push_back("restamp " + hex(target_));
    stamp(config, target_);
    return true;
  }
  VCAVersionId getSourceVersion() override { return source_; }
  VCAVersionId getTargetVersion() override { return target_; }
  std::vector<std::pair<VCAVersionId, VCAVersionId>> calls;

 private:
  Trace* trace_;
  VCAVersionId source_ = 0;
  VCAVersionId target_ = 0;
};

// A graph whose checkers and converters live as long as the fixture.
class Graph : public LibraryLogTest {
 protected:
  // The checker is stored before the graph gets its raw pointer. A second call for the same
  // version adds another checker and keeps the earlier one alive as well.
  void node(VCAVersionId version, bool ok = true) {
    checkers_.push_back(std::make_unique<FakeChecker>(&trace, version, ok));
    ASSERT_TRUE(graph.addConversionNode(version, checkers_.back().get()));
  }
  // Versions the graph does not know yet become nodes without a checker, source first, so calling
  // this before node() affects both the node order and which checks run.
  void edge(VCAVersionId from, VCAVersionId to, bool ok = true) {
    converters_.push_back(std::make_unique<FakeConverter>(&trace, from, to, ok));
    ASSERT_TRUE(graph.addConverter(from, to, converters_.back().get()));
  }
  // Nodes first, then the edges, each {from, to}.
  void build(const std::vector<VCAVersionId>& versions, const std::vector<std::pair<VCAVersionId, VCAVersionId>>& edges) {
    // Adding the nodes first gives each listed version a checker and fixes the node order to that
    // of the list, whatever order the edges name them in.
    for (VCAVersionId v : versions) node(v);
    for (const auto& [from, to] : edges) edge(from, to);
  }
  std::vector<uint32_t> reachable() {
    std::vector<uint32_t> out(C_VCAConversionGraph::kMaxNodes);
    // The buffer starts with room for every possible node and is then cut to the number of entries
    // written.
    out.resize(graph.listReachable(out.data(), static_cast<uint32_t>(out.size())));
    return out;
  }
  // Converts a fresh configuration of `version` along the last search.
  bool convert(VCAVersionId version) {
    // The new split has to exist before wrap(), which builds the chameleon over the pointer it
    // finds here. No search is made, so the result depends on the marks or the shortcut pair left
    // by the last one.
    split = std::make_unique<C_VCASplitConfig>();
    stamp(wrap(), version);
    // Only the trace starts afresh for each conversion; the log text keeps growing through a test.
    trace.clear();
    return graph.convertConfig(wrapper.get());
  }
  C_VCAConfigChameleon* wrap() {
    wrapper = std::make_unique<C_VCAConfigChameleon>(split.get());
    return wrapper.get();
  }
  VCAVersionId part1Version() const { return split->part1().getVersion(); }

  Trace trace;
  C_VCAConversionGraph graph;
  std::unique_ptr<C_VCASplitConfig> split;
  // Declared after split, so it is destroyed before the configuration it points to.
  std::unique_ptr<C_VCAConfigChameleon> wrapper;

 private:
  std::vector<std::unique_ptr<FakeChecker>> checkers_;
  std::vector<std::unique_ptr<FakeConverter>> converters_;
};

constexpr VCAVersionId kA = 0x7A510004, kB = 0x7A510005, kC = 0x7A510006, kD = 0x7A510007, kE = 0x7A510009;

}  // namespace

TEST_F(Graph, NodesKeepTheOrderOfFirstAppearanceAndAKnownVersionSwapsItsChecker) {
  // The edge alone creates kB and kC, which puts them ahead of kA. Naming kB again later must not
  // move it from index 0.
  edge(kB, kC);
  node(kA);
  node(kB);  // known: only its checker changes
  ASSERT_EQ(graph.nodeCount(), 3u);
  EXPECT_EQ(graph.nodeVersion(0), kB);
  EXPECT_EQ(graph.nodeVersion(1), kC);
  EXPECT_EQ(graph.nodeVersion(2), kA);
  // An index past the last node gives 0 instead of a version.
  EXPECT_EQ(graph.nodeVersion(3), 0u);

  ASSERT_TRUE(graph.findConversionPath(kB, kC));
  EXPECT_TRUE(convert(kB));
  // Node kB's checker is the one given last; kC has none (added by the edge).
  EXPECT_EQ(trace, (Trace{"check " + hex(kB), "convert " + hex(kB) + " " + hex(kC)}));
}

TEST_F(Graph, The81stNodeIsRefusedAndLogged) {
  // Fills the graph with 0x1000 to 0x104F. The known version 0x1000 needs no new place, so only
  // 0x2000 meets the limit and leaves the single log line.
  for (uint32_t i = 0; i < C_VCAConversionGraph::kMaxNodes; ++i) ASSERT_TRUE(graph.addConversionNode(0x1000 + i, nullptr));
  EXPECT_TRUE(graph.addConversionNode(0x1000, nullptr)) << "a known version still takes a checker";
  EXPECT_FALSE(graph.addConversionNode(0x2000, nullptr));
  EXPECT_EQ(graph.nodeCount(), 80u);
  EXPECT_EQ(logText(), message(vcaconfig_texts::kAddNodeFailed, 0x2000));
}

TEST_F(Graph, EveryVersionOfAFullGraphFindsItsOwnNode) {
  // Versions that differ in one byte only, in each of the four bytes.
  std::vector<VCAVersionId> versions;
  // Each group of 20 uses one byte with the values 1 to 20: i = 0 gives 0x00000001, i = 19 gives
  // 0x00000014, i = 20 gives 0x00000100 and i = 79 gives 0x14000000. A lookup that ignored one of
  // the bytes would mix up versions.
  for (uint32_t i = 0; i < C_VCAConversionGraph::kMaxNodes; ++i) versions.push_back((i % 20 + 1) << (8 * (i / 20)));
  for (VCAVersionId v : versions) node(v);
  for (VCAVersionId v : versions) node(v);  // known: the count stays
  ASSERT_EQ(graph.nodeCount(), C_VCAConversionGraph::kMaxNodes);
  for (uint32_t i = 0; i < versions.size(); ++i) {
    EXPECT_EQ(graph.nodeVersion(i), versions[i]);
    // A version reaches itself without an edge, and the search then marks that one node only.
    EXPECT_TRUE(graph.findConversionPath(versions[i], versions[i])) << hex(versions[i]);
    EXPECT_EQ(reachable(), std::vector<uint32_t>{versions[i]});
  }
  EXPECT_FALSE(graph.findConversionPath(0x15, 0x15)) << "a version next to the known ones has no node";
}

TEST_F(Graph, AddConverterRefusesNoConverterAndAForeignPair) {
  EXPECT_FALSE(graph.addConverter(kA, kB, nullptr));
  FakeConverter other(&trace, kA, kC);
  // The converter handles kA to kC but is offered for kA to kB. Both refusals come before any node
  // is added, hence the empty graph.
  EXPECT_FALSE(graph.addConverter(kA, kB, &other));
  EXPECT_EQ(graph.edgeCount(), 0u);
  EXPECT_EQ(graph.nodeCount(), 0u) << "a refused converter adds no node";
  EXPECT_EQ(logText(), std::string(vcaconfig_texts::kNoConverter) +
                           message(vcaconfig_texts::kConverterRefusesPair, kA, kB));
}

TEST_F(Graph, The81stEdgeIsRefusedAndLogged) {
  // 80 distinct pairs over 42 versions.
  for (uint32_t i = 0; i < C_VCAConversionGraph::kMaxEdges; ++i) edge(0x100 + i % 40, 0x200 + i / 40);
  FakeConverter last(&trace, 0x1, 0x2);
  EXPECT_FALSE(graph.addConverter(0x1, 0x2, &last));
  EXPECT_EQ(graph.edgeCount(), 80u);
  EXPECT_EQ(graph.nodeCount(), 42u) << "the refused edge adds no node";
  EXPECT_EQ(logText(), message(vcaconfig_texts::kTooManyEdges, 80));
}

TEST_F(Graph, AFullGraphLogsTheNodeHandlesAndKeepsANodeAppendedForTheOtherVersion) {
  // Leaves exactly one free place in the graph.
  for (uint32_t i = 0; i < C_VCAConversionGraph::kMaxNodes - 1; ++i) node(0x1000 + i);
  FakeConverter toNew(&trace, 0x1000, 0x5000);
  FakeConverter bothNew(&trace, 0x6000, 0x7000);
  // Handles count from 1 (0x1000 is node 1); 0 names the version left out.
  EXPECT_FALSE(graph.addConverter(0x6000, 0x7000, &bothNew)) << "room for 0x6000 only";
  EXPECT_EQ(graph.nodeCount(), 80u);
  EXPECT_EQ(graph.nodeVersion(79), 0x6000u);
  // Has to come after the other pair: while the last place was free, 0x5000 would have taken it
  // and the edge would have been accepted.
  EXPECT_FALSE(graph.addConverter(0x1000, 0x5000, &toNew));
  EXPECT_EQ(graph.edgeCount(), 0u);
  // In the first line, 80 is 0x6000, which took the last place at index 79, and 0 is 0x7000. In
  // the second, 1 is 0x1000 and 0 is 0x5000.
  EXPECT_EQ(logText(), message(vcaconfig_texts::kAddConverterNodeFailed, 80, 0) +
                           message(vcaconfig_texts::kAddConverterNodeFailed, 1, 0));
}

TEST_F(Graph, AChainConvertsStepByStepWithTheCheckerOfEveryVersion) {
  build({kA, kB, kC, kD}, {{kA, kB}, {kB, kC}, {kC, kD}});
  // The marks give each version its next step toward kD, not just a route from kA, so the later
  // start at kC needs no new search: a check, a conversion and a check.
  ASSERT_TRUE(graph.findConversionPath(kA, kD));
  EXPECT_TRUE(convert(kA));
  EXPECT_EQ(trace, (Trace{"check " + hex(kA), "convert " + hex(kA) + " " + hex(kB), "check " + hex(kB),
                          "convert " + hex(kB) + " " + hex(kC), "check " + hex(kC),
                          "convert " + hex(kC) + " " + hex(kD), "check " + hex(kD)}));
  EXPECT_EQ(part1Version(), kD);
  // The search toward kD serves a configuration that starts half-way too.
  EXPECT_TRUE(convert(kC));
  EXPECT_EQ(trace.size(), 3u);
}

TEST_F(Graph, ASearchForwardOnlyAndAVersionToItself) {
  build({kA, kB, kC}, {{kA, kB}, {kB, kC}});
  EXPECT_FALSE(graph.findConversionPath(kC, kA)) << "no edge goes back";
  EXPECT_FALSE(graph.findConversionPath(kA, kE)) << "no node";
  ASSERT_TRUE(graph.findConversionPath(kB, kB));
  EXPECT_TRUE(convert(kB));
  EXPECT_EQ(trace, (Trace{"check " + hex(kB)}));
}

TEST_F(Graph, TheLastOutgoingEdgeThatTheMarkingExaminesIsTheOneTaken) {
  // Two ways from kA to kE; the incoming lists are walked newest first, and
  // the way examined last (through kB) overwrites the first.
  build({kA, kB, kC, kE}, {{kA, kB}, {kA, kC}, {kB, kE}, {kC, kE}});
  // From kE the marking meets kC before kB, so kA first points to kC and then, when the edge from
  // kA to kB is examined, to kB. kC keeps its own step to kE although the walk does not pass it.
  ASSERT_TRUE(graph.findConversionPath(kA, kE));
  EXPECT_EQ(graph.nextVersion(kA), kB);
  EXPECT_EQ(graph.nextVersion(kC), kE);
  EXPECT_EQ(graph.nextVersion(kE), 0u) << "the walk ends at the target";
  EXPECT_EQ(graph.nextVersion(kD), 0u) << "no node";
  EXPECT_TRUE(convert(kA));
  EXPECT_EQ(trace, (Trace{"check " + hex(kA), "convert " + hex(kA) + " " + hex(kB), "check " + hex(kB),
                          "convert " + hex(kB) + " " + hex(kE), "check " + hex(kE)}));
}

TEST_F(Graph, ConvertFailures) {
  // Two separate pieces, kA to kB and kC to kD, so a search toward kB leaves kC unmarked.
  build({kA, kB, kC}, {{kA, kB}});
  node(kD, false);
  edge(kC, kD);
  ASSERT_TRUE(graph.findConversionPath(kA, kB));

  // No node, pass-through above 0xFF000000, a version the search did not mark.
  EXPECT_FALSE(convert(0x7A510003));
  EXPECT_TRUE(convert(0xFF000001));
  // convert() clears the trace each time, so this speaks for the 0xFF000001 conversion alone; that
  // one adds nothing to the log either.
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(part1Version(), 0xFF000001u);
  EXPECT_FALSE(convert(kC));
  EXPECT_TRUE(trace.empty()) << "nothing runs on an unmarked version";
  EXPECT_EQ(logText(), message(vcaconfig_texts::kNoConversionNode, 0x7A510003) +
                           message(vcaconfig_texts::kNoConversionPath, kC));
  // A failing checker after the step: false, no message, the step stays.
  ASSERT_TRUE(graph.findConversionPath(kC, kD));
  EXPECT_FALSE(convert(kC));
  // The converter had already stamped kD when the target's checker refused it, and nothing is
  // rolled back.
  EXPECT_EQ(part1Version(), kD);
  EXPECT_EQ(trace.back(), "check " + hex(kD));
  // A failing source checker is logged.
  ASSERT_TRUE(graph.findConversionPath(kD, kD));
  const std::string before = logText();
  EXPECT_FALSE(convert(kD));
  EXPECT_EQ(logText(), before + message(vcaconfig_texts::kSourceCheckFailed, kD));
}

TEST_F(Graph, AFailingConverterStopsThePath) {
  node(kA);
  node(kB);
  node(kC);
  edge(kA, kB, false);
  edge(kB, kC);
  ASSERT_TRUE(graph.findConversionPath(kA, kC));
  EXPECT_FALSE(convert(kA));
  // kB is not checked after the failed step, and the edge from kB to kC is not tried.
  EXPECT_EQ(trace, (Trace{"check " + hex(kA), "convert " + hex(kA) + " " + hex(kB)}));
  EXPECT_EQ(part1Version(), kA);
  EXPECT_EQ(logText(), "");
}

TEST_F(Graph, ACycleEndsTheWalkWithTheNoPathMessage) {
  // kA -> kE, and kA <-> kB: marking kE leaves kA and kB pointing at each
  // other, so following next edges from kA never reaches kE.
  build({kA, kB, kE}, {{kA, kE}, {kA, kB}, {kB, kA}});
  // The search succeeds because kA does lead to kE. The marking sets kA to kE, then kB to kA, and
  // then the edge from kA to kB overwrites kA's step, so the two point at each other.
  ASSERT_TRUE(graph.findConversionPath(kA, kE));
  EXPECT_FALSE(convert(kA));
  // At most seven entries: the source check, then a conversion and a check for each of three
  // steps, one per node. Without such a bound the walk would go round for ever.
  EXPECT_LE(trace.size(), 2 * 3 + 1u);
  EXPECT_NE(logText().find(message(vcaconfig_texts::kNoConversionPath, kA)), std::string::npos);
}

TEST_F(Graph, InACycleThroughTheTargetAVersionToItselfConvertsNothing) {
  build({kA, kB}, {{kA, kB}, {kB, kA}});
  for (VCAVersionId v : {kA, kB}) {
    // Both versions have an outgoing edge inside the cycle, so the walk must compare with the
    // target before it takes a step; waiting for a version without a next step would not end it.
    ASSERT_TRUE(graph.findConversionPath(v, v));
    EXPECT_TRUE(convert(v));
    EXPECT_EQ(trace, (Trace{"check " + hex(v)}));
  }
  ASSERT_TRUE(graph.findConversionPath(kA, kB));
  EXPECT_TRUE(convert(kA));
  EXPECT_EQ(part1Version(), kB);
  EXPECT_EQ(trace.size(), 3u) << "one step, then the walk stops at the target";
}

TEST_F(Graph, ReachableListsAfterSetTargetVersion) {
  // kE is put first among the nodes although it ends the chain, so that node order and chain order
  // differ.
  build({kE, kA, kB, kC, kD}, {{kA, kB}, {kB, kC}, {kC, kD}, {kD, kE}});
  ASSERT_TRUE(graph.setTargetVersion(kC));
  // Counts the versions that can be converted to the target, the target itself included: kA, kB
  // and kC, but not kD and kE, which lie behind it.
  EXPECT_EQ(graph.countReachable(), 3u);
  EXPECT_EQ(reachable(), (std::vector<uint32_t>{kA, kB, kC})) << "node order";
  uint32_t two[2] = {};
  // A short buffer cuts the list at its capacity. A null buffer or a capacity of 0 yields 0
  // entries, even with marks set.
  EXPECT_EQ(graph.listReachable(two, 2), 2u);
  EXPECT_EQ(two[1], kB);
  EXPECT_EQ(graph.listReachable(nullptr, 5), 0u);
  EXPECT_EQ(graph.listReachable(two, 0), 0u);
  // An unknown target leaves the previous marks.
  EXPECT_FALSE(graph.setTargetVersion(0x7A510003));
  EXPECT_EQ(graph.countReachable(), 3u);
  ASSERT_TRUE(graph.setTargetVersion(kE));
  EXPECT_EQ(graph.countReachable(), 5u);
  graph.clearSearch();
  EXPECT_EQ(graph.countReachable(), 0u);
  EXPECT_FALSE(convert(kA)) << "no search, no path";
}

TEST_F(Graph, TheShortcutTakesResolutionIndependentPairsOfOneFamily) {
  FakeShortcut shortcut(&trace);
  graph.setResolutionIndependentManager(&shortcut);
  build({0x7A510F0A, 0x7A510F0B, kA, kB}, {{0x7A510F0A, 0x7A510F0B}, {kA, kB}});

  // Marks kA and kB, the two versions counted again after the shortcut search.
  ASSERT_TRUE(graph.setTargetVersion(kB));
  ASSERT_TRUE(graph.findConversionPath(0x7A510F0A, 0x7A510F0B));
  EXPECT_EQ(graph.countReachable(), 2u) << "a shortcut search leaves the graph's marks";
  EXPECT_TRUE(convert(0x7A510F0A));
  EXPECT_EQ(trace, (Trace{"check 7a510f0a", "restamp 7a510f0b", "check 7a510f0b"})) << "the edge is not run";
  // A target without a node: no second check.
  ASSERT_TRUE(graph.findConversionPath(0x7A510F0B, 0x7A510F09));
  EXPECT_TRUE(convert(0x7A510F0B));
  EXPECT_EQ(trace, (Trace{"check 7a510f0b", "restamp 7a510f09"}));
  EXPECT_EQ(part1Version(), 0x7A510F09u);

  // Other families, or one side not resolution-independent, search the graph,
  // which first resets the manager's pair.
  shortcut.calls.clear();
  EXPECT_FALSE(graph.findConversionPath(0x7A510F0A, 0x000A0F08));
  EXPECT_TRUE(shortcut.calls.empty()) << "0x000A0F08 has no node: nothing searched";
  ASSERT_TRUE(graph.findConversionPath(kA, kB));
  EXPECT_EQ(shortcut.calls, (std::vector<std::pair<VCAVersionId, VCAVersionId>>{{0, 0}}));
  // The manager now holds {0, 0}, and the marks lead to kB only, so neither way serves 0x7A510F0A.
  EXPECT_FALSE(convert(0x7A510F0A)) << "the reset pair no longer names the source";
}

TEST_F(Graph, CheckConfigUsesTheNodeOfTheConfigurationsVersion) {
  node(kA);
  // Only the edge names kB, so its node has no checker.
  edge(kB, kC);
  split = std::make_unique<C_VCASplitConfig>();
  stamp(wrap(), kA);
  EXPECT_TRUE(graph.checkConfig(wrapper.get()));
  EXPECT_EQ(trace, (Trace{"check " + hex(kA)}));
  // The same wrapper is stamped again and the version is read afresh on each check. A node without
  // a checker fails with the same message as a version without a node.
  stamp(wrapper.get(), kB);  // a node without checker
  EXPECT_FALSE(graph.checkConfig(wrapper.get()));
  stamp(wrapper.get(), kE);  // no node
  EXPECT_FALSE(graph.checkConfig(wrapper.get()));
  EXPECT_NE(logText().find(message(vcaconfig_texts::kNoConversionNode, kB) +
                           message(vcaconfig_texts::kNoConversionNode, kE)),
            std::string::npos);
}

TEST_F(Graph, SetDeviceCapabilitiesReachesEveryCheckerUntilANodeHasNone) {
  FakeChecker first(&trace, kA), second(&trace, kB);
  ASSERT_TRUE(graph.addConversionNode(kA, &first));
  ASSERT_TRUE(graph.addConversionNode(kB, &second));
  EXPECT_TRUE(graph.setDeviceCapabilities(0x00010000)) << "the checkers' answers are ignored";
  EXPECT_EQ(second.capabilities, 0x00010000u);

  FakeConverter converter(&trace, kB, kC);
  // Adds kC at index 2 without a checker, between kB and the later kD. The round over the nodes
  // stops there, so kD is not told the new capabilities.
  ASSERT_TRUE(graph.addConverter(kB, kC, &converter));
  FakeChecker last(&trace, kD);
  ASSERT_TRUE(graph.addConversionNode(kD, &last));
  EXPECT_FALSE(graph.setDeviceCapabilities(0x00020002));
  EXPECT_EQ(second.capabilities, 0x00020002u) << "earlier nodes keep the change";
  EXPECT_EQ(last.capabilities, 0u);
  // The 2 is kC's index counted from 0, unlike the handles in the failed converter messages, which
  // count from 1.
  EXPECT_EQ(logText(), message(vcaconfig_texts::kNoCheckerForNode, 2));
}
