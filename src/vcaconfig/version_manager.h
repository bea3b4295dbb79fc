// C_VCAConfigVersionManager: the common interface of everything that checks
// or converts a configuration (checkers, single-step converters, the
// conversion graph). Every operation works on the split configuration that
// the wrapper stands for and edits its parts in place; a failed step leaves
// the configuration edited as far as it got, and the caller gives the
// conversion up. The base behaviour of every slot is "nothing done": false or
// 0, so an implementation overrides only what it supports.
#pragma once
#include <cstdint>

#include "vcaconfig/version_id.h"

class C_VCAConfigChameleon;

class C_VCAConfigVersionManager {
 public:
  /* slot 0 */ virtual ~C_VCAConfigVersionManager() = default;
  /* slot 1 */ [[nodiscard]] virtual bool setDeviceCapabilities(uint32_t /*capabilities*/) { return false; }
  /* slot 2 */ [[nodiscard]] virtual bool checkConfig(C_VCAConfigChameleon* /*config*/) { return false; }
  // Searches a conversion from `from` to `to` and keeps it for convertConfig.
  /* slot 3 */ [[nodiscard]] virtual bool findConversionPath(VCAVersionId /*from*/, VCAVersionId /*to*/) {
    return false;
  }
  /* slot 4 */ [[nodiscard]] virtual bool setTargetVersion(VCAVersionId /*target*/) { return false; }
  // Runs the conversion found last on the configuration, in place.
  /* slot 5 */ [[nodiscard]] virtual bool convertConfig(C_VCAConfigChameleon* /*config*/) { return false; }
  // Versions that convert to the target version.
  /* slot 6 */ [[nodiscard]] virtual uint32_t countReachable() { return 0; }
  // Writes at most `capacity` of them into `out`; answers the number written.
  /* slot 7 */ [[nodiscard]] virtual uint32_t listReachable(uint32_t* /*out*/, uint32_t /*capacity*/) { return 0; }
  /* slot 8 */ [[nodiscard]] virtual VCAVersionId getSourceVersion() { return 0; }
  /* slot 9 */ [[nodiscard]] virtual VCAVersionId getTargetVersion() { return 0; }

 protected:
  C_VCAConfigVersionManager() = default;
  C_VCAConfigVersionManager(const C_VCAConfigVersionManager&) = default;
  C_VCAConfigVersionManager& operator=(const C_VCAConfigVersionManager&) = default;
};
