// The simple version managers: C_VCADefaultConfigVersionManager, the base of
// every single-step converter (one source version, one target version), and
// C_VCAResolutionIndependentManager, which converts between two
// resolution-independent versions of one family by rewriting the version id
// only. Neither checks a configuration; the conversion graph runs the checkers
// around them.
#pragma once
#include "vcaconfig/version_id.h"
#include "vcaconfig/version_manager.h"

class C_VCADefaultConfigVersionManager : public C_VCAConfigVersionManager {
 public:
  C_VCADefaultConfigVersionManager(VCAVersionId source, VCAVersionId target) : source_(source), target_(target) {}
  ~C_VCADefaultConfigVersionManager() override = default;

  // True exactly for the pair (source, target).
  [[nodiscard]] bool findConversionPath(VCAVersionId from, VCAVersionId to) override;
  // True exactly for the target.
  [[nodiscard]] bool setTargetVersion(VCAVersionId version) override;
  // Writes the target as part 1's version; true. False only without a split
  // configuration. Converters replace this with their own conversion.
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
  // The one version this manager converts to.
  [[nodiscard]] uint32_t countReachable() override { return 1; }
  // The target in out[0] when capacity allows (1), else 0.
  [[nodiscard]] uint32_t listReachable(uint32_t* out, uint32_t capacity) override;
  [[nodiscard]] VCAVersionId getSourceVersion() override { return source_; }
  [[nodiscard]] VCAVersionId getTargetVersion() override { return target_; }

 protected:
  VCAVersionId source_;
  VCAVersionId target_;
};

class C_VCAResolutionIndependentManager : public C_VCAConfigVersionManager {
 public:
  // Source and target start as 0.
  C_VCAResolutionIndependentManager() = default;
  ~C_VCAResolutionIndependentManager() override = default;

  // Two resolution-independent versions (format byte 0x0F) of one family:
  // keeps them as source and target, true. (0, 0) clears the pair and answers
  // false; any other pair answers false and keeps the pair.
  [[nodiscard]] bool findConversionPath(VCAVersionId from, VCAVersionId to) override;
  // A resolution-independent version becomes the target (true); else false.
  [[nodiscard]] bool setTargetVersion(VCAVersionId version) override;
  // Writes the target as part 1's version; true. False only without a split
  // configuration.
  [[nodiscard]] bool convertConfig(C_VCAConfigChameleon* config) override;
  [[nodiscard]] uint32_t countReachable() override { return 1; }
  // The target in out[0] when capacity allows (1), else 0.
  [[nodiscard]] uint32_t listReachable(uint32_t* out, uint32_t capacity) override;
  [[nodiscard]] VCAVersionId getSourceVersion() override { return source_; }
  [[nodiscard]] VCAVersionId getTargetVersion() override { return target_; }

 private:
  VCAVersionId source_ = 0;
  VCAVersionId target_ = 0;
};
