// The trajectory fuzz targets' node pool: nodes from a fixed array through a
// free list, so a run costs nothing per node. A node handed out is filled
// with a pattern, so a field read before it is written shows up; a node given
// back twice, or one that is not the pool's, aborts.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vcdcodec/vcd_trajectory.h"

class SmallNodePool final : public VCDNodePool {
 public:
  explicit SmallNodePool(size_t capacity) : nodes_(capacity), used_(capacity, false) {
    free_.reserve(capacity);
    for (size_t i = capacity; i-- > 0;) free_.push_back(i);
  }
  VCDPointNode* allocateNode() override {
    if (free_.empty()) return nullptr;
    const size_t at = free_.back();
    free_.pop_back();
    used_[at] = true;
    std::memset(static_cast<void*>(&nodes_[at]), 0xA5, sizeof(VCDPointNode));
    return &nodes_[at];
  }
  void releaseNode(VCDPointNode* node) override {
    const auto at = static_cast<size_t>(node - nodes_.data());
    if (at >= nodes_.size() || !used_[at]) std::abort();
    used_[at] = false;
    free_.push_back(at);
  }
  // Nodes handed out and not given back.
  [[nodiscard]] size_t live() const { return nodes_.size() - free_.size(); }

 private:
  std::vector<VCDPointNode> nodes_;
  std::vector<bool> used_;
  std::vector<size_t> free_;
};
