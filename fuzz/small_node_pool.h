// The trajectory fuzz targets' node pool: nodes from a fixed array through a
// free list, so a run costs nothing per node. A node handed out is filled
// with a pattern, so a field read before it is written shows up; a node given
// back twice, or one that is not the pool's, aborts. Plain arrays throughout:
// the pool runs once per point pushed or popped, and a vector's checks and a
// bit vector's proxies cost more there than the target's own work.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vcdcodec/vcd_trajectory.h"

class SmallNodePool final : public VCDNodePool {
 public:
  explicit SmallNodePool(size_t capacity)
      : capacity_(capacity),
        nodes_(new VCDPointNode[capacity]),
        used_(new uint8_t[capacity]()),
        free_(new size_t[capacity]),
        freeCount_(capacity) {
    for (size_t i = 0; i < capacity; ++i) free_[i] = capacity - 1 - i;
  }
  VCDPointNode* allocateNode() override {
    if (freeCount_ == 0) return nullptr;
    const size_t at = free_[--freeCount_];
    used_[at] = 1;
    std::memset(static_cast<void*>(&nodes_[at]), 0xA5, sizeof(VCDPointNode));
    return &nodes_[at];
  }
  void releaseNode(VCDPointNode* node) override {
    const auto address = reinterpret_cast<uintptr_t>(node);
    const auto first = reinterpret_cast<uintptr_t>(nodes_.get());
    if (address < first) std::abort();
    const size_t at = (address - first) / sizeof(VCDPointNode);
    if (at >= capacity_ || address != first + at * sizeof(VCDPointNode) || used_[at] == 0) std::abort();
    used_[at] = 0;
    free_[freeCount_++] = at;
  }
  // Nodes handed out and not given back.
  [[nodiscard]] size_t live() const { return capacity_ - freeCount_; }

 private:
  size_t capacity_;
  std::unique_ptr<VCDPointNode[]> nodes_;
  std::unique_ptr<uint8_t[]> used_;
  std::unique_ptr<size_t[]> free_;
  size_t freeCount_;
};
