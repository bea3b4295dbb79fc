// The one float-to-int rule of the planes' view arithmetic: truncation toward
// zero, saturated at the int32 range, so that a stray value (a huge scale, a
// NaN) cannot overflow a conversion.
#pragma once
#include <cstdint>

namespace ZelmovPlus {

// NaN gives INT32_MIN.
[[nodiscard]] constexpr int32_t trunc32(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace ZelmovPlus
