// The module's discovery tables: the supported algorithm ids and the
// process-wide plug-in table that getSupportedPlugins rewrites in place.
#pragma once
#include <cstdint>

#include "zelmov/vca_ui_plugin.h"

namespace ZelmovPlus {

inline constexpr int kPluginTableEntries = 8;
// Ids differing only in the analysis-format byte (bits 15..8) are one algorithm.
inline constexpr uint32_t kAlgorithmMask = 0xFFFF00FF;

[[nodiscard]] const uint32_t* supportedAlgorithms();
[[nodiscard]] bool isSupportedAlgorithm(uint32_t id);
// Rewrites the table for `id` (0: every plug-in) and returns it; null, with the
// table unchanged, for an id that is not supported.
[[nodiscard]] const PluginTableEntry* fillPluginTable(uint32_t id);

}  // namespace ZelmovPlus
