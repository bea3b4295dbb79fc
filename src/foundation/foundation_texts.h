// Texts of the foundation library: registry key paths and value names, log
// file-name patterns. Code and tests both use these, so a text is written once.
#pragma once

namespace foundation_texts {

// Registry keys, searched in this order (the first under the current user,
// the other two under the local machine).
inline constexpr char kKeyVca[] = "Software\\Quelt\\VCA";
inline constexpr char kKeyVelanode[] = "Software\\Quelt\\Velanode";
inline constexpr char kKeyVelanode5[] = "Software\\Quelt\\Velanode5";

// Registry value names.
inline constexpr char kVcaLogLevel[] = "VcaLogLevel";
inline constexpr char kVcaLogPath[] = "VcaLogPath";
inline constexpr char kVcaPluginPathOverride[] = "VcaPluginPathOverride";

// Library log file: folder, year, month, day, hour, minute, second.
inline constexpr char kRuleLogNamePattern[] = "%s/rule-%04d-%02d-%02d-%02d-%02d-%02d.log";
// Mode of the library log file: a new or emptied file.
inline constexpr char kRuleLogOpenMode[] = "w";

}  // namespace foundation_texts
