// Fuzz target for a bare conversion graph: the input is a program of node and
// edge additions (cycles and self-loops included, past the 80-node and
// 80-edge limits), searches, reachable lists and conversions, run against
// recording checkers and converters. Every call must return; a conversion
// that answers true must end at the last search's target; the lists stay
// within their capacity and the node count; no version has two nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vcaconfig/configuration.h"
#include "vcaconfig/conversion_graph.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr uint32_t kConverterPool = C_VCAConversionGraph::kMaxEdges + 8;
// Walk steps the largest graph could take before the bound stops it.
constexpr uint32_t kMaxSteps = C_VCAConversionGraph::kMaxNodes + 1;

// 256 candidate versions, so the node limit is reached.
VCAVersionId version(uint8_t b) { return 0x7A510000u | b; }

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

uint32_t steps = 0;

class Checker final : public C_VCAConfigVersionManager {
 public:
  bool checkConfig(C_VCAConfigChameleon*) override {
    ++steps;
    return ok;
  }
  bool setDeviceCapabilities(uint32_t) override { return ok; }
  bool ok = true;
};

class Converter final : public C_VCAConfigVersionManager {
 public:
  bool findConversionPath(VCAVersionId f, VCAVersionId t) override { return f == from && t == to; }
  bool convertConfig(C_VCAConfigChameleon* config) override {
    if (++steps > 2 * kMaxSteps + 2) std::abort();  // the walk must be bounded
    if (!ok) return false;
    return vca_version::write(to, config->split()->part1().data(), C_VCAContainer::kSize);
  }
  VCAVersionId from = 0;
  VCAVersionId to = 0;
  bool ok = true;
};

// Nodes appended since `before` hold versions that no earlier node holds: a
// version the graph failed to find would come back as a second node.
bool newNodesAreNew(const C_VCAConversionGraph& graph, uint32_t before) {
  for (uint32_t n = before; n < graph.nodeCount(); ++n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (graph.nodeVersion(i) == graph.nodeVersion(n)) return false;
    }
  }
  return true;
}

bool hasNode(const C_VCAConversionGraph& graph, VCAVersionId v) {
  for (uint32_t i = 0; i < graph.nodeCount(); ++i) {
    if (graph.nodeVersion(i) == v) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  Input in(data, size);
  static Checker checkers[256];
  static Converter converters[kConverterPool];
  static C_VCASplitConfig split;
  for (Checker& c : checkers) c.ok = true;
  C_VCAConversionGraph graph;
  C_VCAConfigChameleon chameleon(&split);
  uint32_t usedConverters = 0;
  bool searched = false;
  VCAVersionId target = 0;

  while (in.more()) {
    const uint8_t op = in.next();
    const uint32_t nodesBefore = graph.nodeCount();
    switch (op % 7) {
      case 0: {  // node, with or without its checker
        const uint8_t v = in.next();
        checkers[v].ok = (op & 0x80) == 0;
        (void)graph.addConversionNode(version(v), (op & 0x40) != 0 ? nullptr : &checkers[v]);
        break;
      }
      case 1: {  // edge; some converters are missing or refuse the pair
        const VCAVersionId from = version(in.next());
        const VCAVersionId to = version(in.next());
        if ((op & 0xC0) == 0xC0) {
          (void)graph.addConverter(from, to, nullptr);
          break;
        }
        if (usedConverters >= kConverterPool) break;
        Converter& c = converters[usedConverters++];
        c.from = from;
        c.to = (op & 0xC0) == 0x80 ? to + 1 : to;
        c.ok = (op & 0x20) == 0;
        const uint32_t edges = graph.edgeCount();
        const bool added = graph.addConverter(from, to, &c);
        if (graph.edgeCount() != edges + (added ? 1 : 0) || graph.edgeCount() > C_VCAConversionGraph::kMaxEdges) {
          std::abort();
        }
        break;
      }
      case 2: {
        const VCAVersionId from = version(in.next());
        const VCAVersionId to = version(in.next());
        const bool both = hasNode(graph, from) && hasNode(graph, to);
        const bool found = graph.findConversionPath(from, to);
        if (found && !both) std::abort();
        if (both) {
          searched = true;
          target = to;
        }
        if (found && from == to && graph.countReachable() == 0) std::abort();
        break;
      }
      case 3: {
        const VCAVersionId v = version(in.next());
        const bool known = hasNode(graph, v);
        if (graph.setTargetVersion(v) != known) std::abort();
        if (!known) break;
        searched = true;
        target = v;
        uint32_t list[C_VCAConversionGraph::kMaxNodes];
        const uint32_t n = graph.listReachable(list, C_VCAConversionGraph::kMaxNodes);
        if (n != graph.countReachable() || n == 0 || n > graph.nodeCount()) std::abort();
        bool hasTarget = false;
        for (uint32_t i = 0; i < n; ++i) hasTarget |= list[i] == v;
        if (!hasTarget) std::abort();
        break;
      }
      case 4: {
        const VCAVersionId v = version(in.next());
        split.clear();
        if (!vca_version::write(v, split.part1().data(), C_VCAContainer::kSize)) std::abort();
        steps = 0;
        const bool converted = graph.convertConfig(&chameleon);
        if (converted && (!searched || split.part1().getVersion() != target)) std::abort();
        break;
      }
      case 5: {
        const uint32_t capacity = in.next();
        uint32_t list[256];
        uint32_t* out = (op & 0x80) != 0 ? nullptr : list;
        const uint32_t n = graph.listReachable(out, capacity);
        if (n > capacity || n > graph.countReachable() || (out == nullptr && n != 0)) std::abort();
        break;
      }
      default:
        if ((op & 0x80) != 0) {
          graph.clearSearch();
          searched = false;
        } else if ((op & 0x40) != 0) {
          (void)graph.setDeviceCapabilities(in.next());
        } else {
          split.clear();
          (void)vca_version::write(version(in.next()), split.part1().data(), C_VCAContainer::kSize);
          (void)graph.checkConfig(&chameleon);
        }
        break;
    }
    if (graph.nodeCount() > C_VCAConversionGraph::kMaxNodes || !newNodesAreNew(graph, nodesBefore)) std::abort();
  }
  return 0;
}
