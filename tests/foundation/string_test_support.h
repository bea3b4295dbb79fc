// Helpers of the string tests: an allocator object that counts and records its
// calls, and a fixture that fails a test which leaves tracked blocks live.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/tracked_alloc.h"

namespace string_test {

class CountingAllocator final : public smartm_allocator {
 public:
  void* alloc(uint32_t size) override {
    if (failAt_ == static_cast<int>(allocs.size())) {
      allocs.push_back(nullptr);
      return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    allocs.push_back(block);
    return block;
  }
  void free(void* pointer) override {
    frees.push_back(pointer);
    std::free(pointer);
  }
  // The allocation with this index (0-based) answers null.
  void failAt(int index) { failAt_ = index; }
  [[nodiscard]] int live() const {
    int n = 0;
    for (void* p : allocs) n += p != nullptr ? 1 : 0;
    return n - static_cast<int>(frees.size());
  }

  std::vector<void*> allocs;
  std::vector<void*> frees;

 private:
  int failAt_ = -1;
};

class NoLeakTest : public ::testing::Test {
 protected:
  void SetUp() override { before_ = tracked::liveBlocks(); }
  void TearDown() override {
    tracked::failAfter(-1);
    EXPECT_EQ(tracked::liveBlocks(), before_) << "tracked blocks left live";
  }

 private:
  int64_t before_ = 0;
};

}  // namespace string_test
