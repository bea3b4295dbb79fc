// The single-step base manager and the resolution-independent manager.
#include "vcaconfig/version_managers.h"

#include "vcaconfig/configuration.h"
#include "vcaconfig/tag_list_editing.h"

namespace {

// Writes `version` as part 1's version id; false without a split
// configuration.
bool stampPart1(C_VCAConfigChameleon* config, VCAVersionId version) {
  if (config == nullptr || config->split() == nullptr) return false;
  tag_list::stampVersion(config->split()->part1().data(), version);
  return true;
}

// Answers 0 for a null `out` or no room, although countReachable still says 1.
uint32_t listTarget(VCAVersionId target, uint32_t* out, uint32_t capacity) {
  if (out == nullptr || capacity < 1) return 0;
  out[0] = target;
  return 1;
}

}  // namespace

// Stores nothing: the pair is fixed at construction, so convertConfig does not depend on an
// earlier search.
bool C_VCADefaultConfigVersionManager::findConversionPath(VCAVersionId from, VCAVersionId to) {
  return from == source_ && to == target_;
}

bool C_VCADefaultConfigVersionManager::setTargetVersion(VCAVersionId version) { return version == target_; }

// Part 1's current version is not compared with source_; matching them is up to the caller.
bool C_VCADefaultConfigVersionManager::convertConfig(C_VCAConfigChameleon* config) {
  return stampPart1(config, target_);
}

uint32_t C_VCADefaultConfigVersionManager::listReachable(uint32_t* out, uint32_t capacity) {
  return listTarget(target_, out, capacity);
}

bool C_VCAResolutionIndependentManager::findConversionPath(VCAVersionId from, VCAVersionId to) {
  // Has to precede the family test, which would reject (0, 0) for its format byte and leave the
  // old pair in place.
  if (from == 0 && to == 0) {
    // The graph resets the pair this way before each search of its own.
    source_ = 0;
    target_ = 0;
    return false;
  }
  // 0x000A0F04 to 0x000A0F08 passes; 0x000A0302 to 0x000A0F04 fails because its source has format
  // 3.
  if (!vca_version::sameResolutionIndependentFamily(from, to)) return false;
  source_ = from;
  target_ = to;
  return true;
}

bool C_VCAResolutionIndependentManager::setTargetVersion(VCAVersionId version) {
  if (!vca_version::isResolutionIndependent(version)) return false;
  target_ = version;
  return true;
}

// Stamps whatever target_ holds, which is 0 until findConversionPath or setTargetVersion has
// accepted a version, so one of them must succeed first.
bool C_VCAResolutionIndependentManager::convertConfig(C_VCAConfigChameleon* config) {
  return stampPart1(config, target_);
}

uint32_t C_VCAResolutionIndependentManager::listReachable(uint32_t* out, uint32_t capacity) {
  return listTarget(target_, out, capacity);
}
