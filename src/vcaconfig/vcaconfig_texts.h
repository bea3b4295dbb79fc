// Texts of the configuration library: the library log's messages. Each
// message carries its own line end.
#pragma once

namespace vcaconfig_texts {

// C_VCAVideoFormat::setFromVersion with a format byte outside its table; the
// argument is the whole version id.
inline constexpr char kFormatNotSupported[] = "Format of tarsel id 0x%x not supported\n";

}  // namespace vcaconfig_texts
