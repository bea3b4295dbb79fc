// The conversion graph: nodes, edges, the marking search and the walk that
// converts a configuration along the marked path.
#include "vcaconfig/conversion_graph.h"

#include <cstring>

#include "foundation/rule_log.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// Configurations above this id are not ours to convert; they pass unchanged.
constexpr VCAVersionId kPassThroughAbove = 0xFF000000;

}  // namespace

C_VCAConversionGraph::Table::Table() { std::memset(index, kNone, sizeof index); }

uint32_t C_VCAConversionGraph::Table::slot(VCAVersionId version) const {
  static_assert(kIndexSlots == 256, "the hash gives one byte");
  // Fibonacci hashing: the top byte of the product mixes all of the id's bits.
  uint32_t at = (version * 0x9E3779B1u) >> 24;
  while (index[at] != kNone && nodes[index[at]].version != version) at = (at + 1) % kIndexSlots;
  return at;
}

uint8_t C_VCAConversionGraph::Table::append(VCAVersionId version, C_VCAConfigVersionManager* checker) {
  if (nodeCount >= kMaxNodes) return kNone;
  Node& node = nodes[nodeCount];
  node = Node{};
  node.checker = checker;
  node.version = version;
  index[slot(version)] = static_cast<uint8_t>(nodeCount);
  return static_cast<uint8_t>(nodeCount++);
}

bool C_VCAConversionGraph::addConversionNode(VCAVersionId version, C_VCAConfigVersionManager* checker) {
  Table& table = table_;
  const uint8_t existing = table.find(version);
  if (existing != kNone) {
    table.nodes[existing].checker = checker;
    return true;
  }
  if (table.append(version, checker) == kNone) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kAddNodeFailed, version);
    return false;
  }
  return true;
}

bool C_VCAConversionGraph::addConverter(VCAVersionId from, VCAVersionId to, C_VCAConfigVersionManager* converter) {
  if (converter == nullptr) {
    if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kNoConverter);
    return false;
  }
  if (!converter->findConversionPath(from, to)) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kConverterRefusesPair, from, to);
    return false;
  }
  Table& table = table_;
  if (table.edgeCount >= kMaxEdges) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kTooManyEdges, static_cast<int>(table.edgeCount));
    return false;
  }
  uint8_t fromNode = table.find(from);
  if (fromNode == kNone) fromNode = table.append(from, nullptr);
  uint8_t toNode = table.find(to);
  // A full graph takes no node for `to` either once `from` found no room.
  if (toNode == kNone && fromNode != kNone) toNode = table.append(to, nullptr);
  if (fromNode == kNone || toNode == kNone) {
    const auto handle = [](uint8_t index) { return index == kNone ? 0 : index + 1; };
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kAddConverterNodeFailed, handle(fromNode), handle(toNode));
    return false;
  }
  const uint8_t index = static_cast<uint8_t>(table.edgeCount++);
  Edge& edge = table.edges[index];
  edge.converter = converter;
  edge.from = fromNode;
  edge.to = toNode;
  edge.nextIncoming = table.nodes[toNode].firstIncoming;
  table.nodes[toNode].firstIncoming = index;
  return true;
}

void C_VCAConversionGraph::Table::clearMarks() {
  for (uint32_t i = 0; i < nodeCount; ++i) {
    nodes[i].reachable = false;
    nodes[i].nextEdge = kNone;
  }
  target = kNone;
}

void C_VCAConversionGraph::clearSearch() {
  table_.clearMarks();
  // The manager's (0, 0) call resets its pair; it answers false to it.
  if (shortcut_ != nullptr) (void)shortcut_->findConversionPath(0, 0);
}

// Every edge into a node that reaches the target makes its from node reach it
// too. The next edge is set before the recursive call, also for a from node
// already marked, so each node ends up pointing along the last of its edges
// examined; the built-in graph relies on that order for the one version pair
// with two paths. The recursion goes at most one level per node.
void C_VCAConversionGraph::Table::mark(uint8_t node) {
  if (nodes[node].reachable) return;
  nodes[node].reachable = true;
  for (uint8_t e = nodes[node].firstIncoming; e != kNone; e = edges[e].nextIncoming) {
    nodes[edges[e].from].nextEdge = e;
    mark(edges[e].from);
  }
}

void C_VCAConversionGraph::search(uint8_t target) {
  clearSearch();
  table_.mark(target);
  table_.target = target;
}

bool C_VCAConversionGraph::findConversionPath(VCAVersionId from, VCAVersionId to) {
  if (shortcut_ != nullptr && vca_version::sameResolutionIndependentFamily(from, to)) return shortcut_->findConversionPath(from, to);
  const uint8_t fromNode = table_.find(from);
  const uint8_t toNode = table_.find(to);
  if (fromNode == kNone || toNode == kNone) return false;
  search(toNode);
  return table_.nodes[fromNode].reachable;
}

bool C_VCAConversionGraph::setTargetVersion(VCAVersionId target) {
  const uint8_t node = table_.find(target);
  if (node == kNone) return false;
  search(node);
  return true;
}

uint32_t C_VCAConversionGraph::countReachable() {
  const Table& table = table_;
  uint32_t count = 0;
  for (uint32_t i = 0; i < table.nodeCount; ++i) count += table.nodes[i].reachable ? 1 : 0;
  return count;
}

uint32_t C_VCAConversionGraph::listReachable(uint32_t* out, uint32_t capacity) {
  if (out == nullptr) return 0;
  const Table& table = table_;
  uint32_t written = 0;
  for (uint32_t i = 0; i < table.nodeCount && written < capacity; ++i) {
    if (table.nodes[i].reachable) out[written++] = table.nodes[i].version;
  }
  return written;
}

VCAVersionId C_VCAConversionGraph::nextVersion(VCAVersionId version) const {
  const Table& table = table_;
  const uint8_t node = table.find(version);
  if (node == kNone || node == table.target || table.nodes[node].nextEdge == kNone) return 0;
  return table.nodes[table.edges[table.nodes[node].nextEdge].to].version;
}

bool C_VCAConversionGraph::runChecker(const Node& node, C_VCAConfigChameleon* config) {
  return node.checker == nullptr || node.checker->checkConfig(config);
}

bool C_VCAConversionGraph::convertConfig(C_VCAConfigChameleon* config) {
  if (config == nullptr) return false;
  const VCAVersionId version = config->getVersion();
  if (version > kPassThroughAbove) return true;
  const Table& table = table_;
  const uint8_t source = table.find(version);
  if (source == kNone) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionNode, version);
    return false;
  }

  // The last search went to the shortcut manager: check, restamp, check the
  // target when the graph knows it.
  if (shortcut_ != nullptr && vca_version::isResolutionIndependent(version) &&
      version == shortcut_->getSourceVersion()) {
    if (!runChecker(table.nodes[source], config)) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kSourceCheckFailed, version);
      return false;
    }
    if (!shortcut_->convertConfig(config)) return false;
    const uint8_t target = table.find(shortcut_->getTargetVersion());
    if (target == kNone || table.nodes[target].checker == nullptr) return true;
    return table.nodes[target].checker->checkConfig(config);
  }

  if (!table.nodes[source].reachable) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionPath, version);
    return false;
  }
  if (!runChecker(table.nodes[source], config)) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kSourceCheckFailed, version);
    return false;
  }
  // The walk ends at the search's target. A graph with a cycle can leave the
  // next edges going round in a loop that never reaches it; no path visits a
  // node twice, so more steps than nodes means there is none.
  uint8_t current = source;
  for (uint32_t steps = 0; current != table.target && table.nodes[current].nextEdge != kNone; ++steps) {
    if (steps >= table.nodeCount) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionPath, version);
      return false;
    }
    const Edge& edge = table.edges[table.nodes[current].nextEdge];
    if (!edge.converter->convertConfig(config)) return false;
    current = edge.to;
    if (!runChecker(table.nodes[current], config)) return false;
  }
  return true;
}

bool C_VCAConversionGraph::checkConfig(C_VCAConfigChameleon* config) {
  if (config == nullptr) return false;
  const VCAVersionId version = config->getVersion();
  const uint8_t node = table_.find(version);
  if (node == kNone || table_.nodes[node].checker == nullptr) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionNode, version);
    return false;
  }
  return table_.nodes[node].checker->checkConfig(config);
}

bool C_VCAConversionGraph::setDeviceCapabilities(uint32_t capabilities) {
  const Table& table = table_;
  for (uint32_t i = 0; i < table.nodeCount; ++i) {
    if (table.nodes[i].checker == nullptr) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoCheckerForNode, static_cast<int>(i));
      return false;
    }
    (void)table.nodes[i].checker->setDeviceCapabilities(capabilities);
  }
  return true;
}
