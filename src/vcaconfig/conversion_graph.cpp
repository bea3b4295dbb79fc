// The conversion graph: nodes, edges, the marking search and the walk that
// converts a configuration along the marked path.
#include "vcaconfig/conversion_graph.h"

#include "foundation/rule_log.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// Both versions resolution-independent and of one family: the shortcut pair.
bool isShortcutPair(VCAVersionId from, VCAVersionId to) {
  return vca_version::isResolutionIndependent(from) && vca_version::isResolutionIndependent(to) &&
         vca_version::family(from) == vca_version::family(to);
}

// Configurations above this id are not ours to convert; they pass unchanged.
constexpr VCAVersionId kPassThroughAbove = 0xFF000000;

}  // namespace

uint8_t C_VCAConversionGraph::findNode(VCAVersionId version) const {
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    if (nodes_[i].version == version) return static_cast<uint8_t>(i);
  }
  return kNone;
}

uint8_t C_VCAConversionGraph::appendNode(VCAVersionId version, C_VCAConfigVersionManager* checker) {
  if (nodeCount_ >= kMaxNodes) return kNone;
  Node& node = nodes_[nodeCount_];
  node = Node{};
  node.checker = checker;
  node.version = version;
  return static_cast<uint8_t>(nodeCount_++);
}

bool C_VCAConversionGraph::addConversionNode(VCAVersionId version, C_VCAConfigVersionManager* checker) {
  const uint8_t existing = findNode(version);
  if (existing != kNone) {
    nodes_[existing].checker = checker;
    return true;
  }
  if (appendNode(version, checker) == kNone) {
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
  if (edgeCount_ >= kMaxEdges) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kTooManyEdges, static_cast<int>(edgeCount_));
    return false;
  }
  uint8_t fromNode = findNode(from);
  if (fromNode == kNone) fromNode = appendNode(from, nullptr);
  uint8_t toNode = findNode(to);
  // A full graph takes no node for `to` either once `from` found no room.
  if (toNode == kNone && fromNode != kNone) toNode = appendNode(to, nullptr);
  if (fromNode == kNone || toNode == kNone) {
    const auto handle = [](uint8_t index) { return index == kNone ? 0 : index + 1; };
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kAddConverterNodeFailed, handle(fromNode), handle(toNode));
    return false;
  }
  const uint8_t index = static_cast<uint8_t>(edgeCount_++);
  Edge& edge = edges_[index];
  edge.converter = converter;
  edge.from = fromNode;
  edge.to = toNode;
  edge.nextIncoming = nodes_[toNode].firstIncoming;
  nodes_[toNode].firstIncoming = index;
  return true;
}

void C_VCAConversionGraph::clearSearch() {
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    nodes_[i].reachable = false;
    nodes_[i].nextEdge = kNone;
  }
  target_ = kNone;
  // The manager's (0, 0) call resets its pair; it answers false to it.
  if (shortcut_ != nullptr) (void)shortcut_->findConversionPath(0, 0);
}

// Every edge into a node that reaches the target makes its from node reach it
// too. The next edge is set before the recursive call, also for a from node
// already marked, so each node ends up pointing along the last of its edges
// examined; the built-in graph relies on that order for the one version pair
// with two paths. The recursion goes at most one level per node.
void C_VCAConversionGraph::mark(uint8_t node) {
  if (nodes_[node].reachable) return;
  nodes_[node].reachable = true;
  for (uint8_t e = nodes_[node].firstIncoming; e != kNone; e = edges_[e].nextIncoming) {
    nodes_[edges_[e].from].nextEdge = e;
    mark(edges_[e].from);
  }
}

void C_VCAConversionGraph::search(uint8_t target) {
  clearSearch();
  mark(target);
  target_ = target;
}

bool C_VCAConversionGraph::findConversionPath(VCAVersionId from, VCAVersionId to) {
  if (shortcut_ != nullptr && isShortcutPair(from, to)) return shortcut_->findConversionPath(from, to);
  const uint8_t fromNode = findNode(from);
  const uint8_t toNode = findNode(to);
  if (fromNode == kNone || toNode == kNone) return false;
  search(toNode);
  return nodes_[fromNode].reachable;
}

bool C_VCAConversionGraph::setTargetVersion(VCAVersionId target) {
  const uint8_t node = findNode(target);
  if (node == kNone) return false;
  search(node);
  return true;
}

uint32_t C_VCAConversionGraph::countReachable() {
  uint32_t count = 0;
  for (uint32_t i = 0; i < nodeCount_; ++i) count += nodes_[i].reachable ? 1 : 0;
  return count;
}

uint32_t C_VCAConversionGraph::listReachable(uint32_t* out, uint32_t capacity) {
  if (out == nullptr) return 0;
  uint32_t written = 0;
  for (uint32_t i = 0; i < nodeCount_ && written < capacity; ++i) {
    if (nodes_[i].reachable) out[written++] = nodes_[i].version;
  }
  return written;
}

VCAVersionId C_VCAConversionGraph::nextVersion(VCAVersionId version) const {
  const uint8_t node = findNode(version);
  if (node == kNone || node == target_ || nodes_[node].nextEdge == kNone) return 0;
  return nodes_[edges_[nodes_[node].nextEdge].to].version;
}

bool C_VCAConversionGraph::runChecker(const Node& node, C_VCAConfigChameleon* config) {
  return node.checker == nullptr || node.checker->checkConfig(config);
}

bool C_VCAConversionGraph::convertConfig(C_VCAConfigChameleon* config) {
  if (config == nullptr) return false;
  const VCAVersionId version = config->getVersion();
  if (version > kPassThroughAbove) return true;
  const uint8_t source = findNode(version);
  if (source == kNone) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionNode, version);
    return false;
  }

  // The last search went to the shortcut manager: check, restamp, check the
  // target when the graph knows it.
  if (shortcut_ != nullptr && vca_version::isResolutionIndependent(version) &&
      version == shortcut_->getSourceVersion()) {
    if (!runChecker(nodes_[source], config)) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kSourceCheckFailed, version);
      return false;
    }
    if (!shortcut_->convertConfig(config)) return false;
    const uint8_t target = findNode(shortcut_->getTargetVersion());
    if (target == kNone || nodes_[target].checker == nullptr) return true;
    return nodes_[target].checker->checkConfig(config);
  }

  if (!nodes_[source].reachable) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionPath, version);
    return false;
  }
  if (!runChecker(nodes_[source], config)) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kSourceCheckFailed, version);
    return false;
  }
  // The walk ends at the search's target. A graph with a cycle can leave the
  // next edges going round in a loop that never reaches it; no path visits a
  // node twice, so more steps than nodes means there is none.
  uint8_t current = source;
  for (uint32_t steps = 0; current != target_ && nodes_[current].nextEdge != kNone; ++steps) {
    if (steps >= nodeCount_) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionPath, version);
      return false;
    }
    const Edge& edge = edges_[nodes_[current].nextEdge];
    if (!edge.converter->convertConfig(config)) return false;
    current = edge.to;
    if (!runChecker(nodes_[current], config)) return false;
  }
  return true;
}

bool C_VCAConversionGraph::checkConfig(C_VCAConfigChameleon* config) {
  if (config == nullptr) return false;
  const VCAVersionId version = config->getVersion();
  const uint8_t node = findNode(version);
  if (node == kNone || nodes_[node].checker == nullptr) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoConversionNode, version);
    return false;
  }
  return nodes_[node].checker->checkConfig(config);
}

bool C_VCAConversionGraph::setDeviceCapabilities(uint32_t capabilities) {
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    if (nodes_[i].checker == nullptr) {
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kNoCheckerForNode, static_cast<int>(i));
      return false;
    }
    (void)nodes_[i].checker->setDeviceCapabilities(capabilities);
  }
  return true;
}
