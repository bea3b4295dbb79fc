// Test support of the trajectory tests: a node pool of fixed capacity that
// counts live nodes, can refuse allocations on demand, and a library log that
// writes into a temporary folder for the duration of a test.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "platform/win_registry.h"
#include "vcdcodec/vcd_trajectory.h"

class TestNodePool final : public VCDNodePool {
 public:
  explicit TestNodePool(size_t capacity = 4096) : nodes_(capacity), used_(capacity, false) {}
  ~TestNodePool() override = default;

  VCDPointNode* allocateNode() override {
    ++allocations_;
    if (failAt_ >= 0 && allocations_ > failAt_) return nullptr;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const size_t at = (next_ + i) % nodes_.size();
      if (!used_[at]) {
        used_[at] = true;
        next_ = at + 1;
        ++live_;
        // Stale contents, as a real pool may hand out.
        std::fill(reinterpret_cast<unsigned char*>(&nodes_[at]),
                  reinterpret_cast<unsigned char*>(&nodes_[at]) + sizeof(VCDPointNode), 0xA5);
        return &nodes_[at];
      }
    }
    return nullptr;
  }
  void releaseNode(VCDPointNode* node) override {
    const auto at = static_cast<size_t>(node - nodes_.data());
    ASSERT_LT(at, nodes_.size()) << "a node that is not from this pool";
    ASSERT_TRUE(used_[at]) << "a node released twice";
    used_[at] = false;
    --live_;
  }

  // Allocations after the next `count` fail; negative: none fail.
  void failAfter(int64_t count) {
    failAt_ = count < 0 ? -1 : allocations_ + count;
  }
  [[nodiscard]] int64_t live() const { return live_; }

 private:
  std::vector<VCDPointNode> nodes_;
  std::vector<bool> used_;
  size_t next_ = 0;
  int64_t live_ = 0;
  int64_t allocations_ = 0;
  int64_t failAt_ = -1;
};

// The library log switched on into a temporary folder; logText() reads what
// was written.
class LibraryLogOn {
 public:
  LibraryLogOn() {
    folder_ = std::filesystem::temp_directory_path() / ("zelmov-vcd-log-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    rule_log::resetForTest();
    platformRegistryClear();
    platformRegistrySetDword(HKEY_CURRENT_USER, foundation_texts::kKeyVca, foundation_texts::kVcaLogLevel,
                             kRuleLogLevelBit);
    platformRegistrySetString(HKEY_CURRENT_USER, foundation_texts::kKeyVca, foundation_texts::kVcaLogPath,
                              folder_.c_str());
  }
  ~LibraryLogOn() {
    rule_log::resetForTest();
    platformRegistryClear();
    std::filesystem::remove_all(folder_);
  }
  LibraryLogOn(const LibraryLogOn&) = delete;
  LibraryLogOn& operator=(const LibraryLogOn&) = delete;

  [[nodiscard]] std::string logText() const {
    if (!vcaLogIsOn(0)) return "<log off>";
    std::ifstream in(rule_log::openFileName(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path folder_;
};
