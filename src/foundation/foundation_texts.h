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

// Narrow strings: the number texts with a fixed spelling, the patterns of the
// number tests and the XML entities, in the order they are applied.
inline constexpr char kInfText[] = "Inf";
inline constexpr char kNegativeInfText[] = "-Inf";
inline constexpr char kNanText[] = "NaN";
inline constexpr char kIntegerPattern[] = "[0123456789]+";
inline constexpr char kNumberPattern[] = "[0123456789.,]+";
inline constexpr char kDigitSet[] = "0123456789";
inline constexpr char kComparisonSet[] = "<>=";
struct XmlEntity {
  const char* plain;
  const char* entity;
};
inline constexpr XmlEntity kXmlEscapes[] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\xC2\xA7", "&sect;"}, {"\"", "&quot;"}, {"'", "&apos;"}};
// Bytes escapeXml removes: form feed, shift out, escape.
inline constexpr char kXmlRemoved[] = "\x0C\x0E\x1B";
inline constexpr XmlEntity kXmlUnescapes[] = {{"<", "&lt;"},      {">", "&gt;"},      {"\xC2\xA7", "&sect;"},
                                              {"\"", "&quot;"}, {"'", "&apos;"}, {"&", "&amp;"}};

}  // namespace foundation_texts

// Allocation tags handed to trackedAlloc and trackedFree: the source file name
// and the line of the allocating operation.
namespace foundation_texts::alloc_tag {

struct Site {
  const char* file;
  int line;
};

inline constexpr const char* kSmartmPtrFile = "rule_engine/smartmptr";
inline constexpr const char* kMstringFile = "mstring";

// Reference-counted buffers: control blocks and the base class's buffer release.
inline constexpr Site kControlBlockAlloc{kSmartmPtrFile, 74};
inline constexpr Site kControlBlockFree{kSmartmPtrFile, 44};
inline constexpr Site kSmartmPtrBufferFree{kSmartmPtrFile, 55};

// Narrow strings.
inline constexpr Site kMstringBufferFree{kMstringFile, 434};
inline constexpr Site kMstringByteCopy{kMstringFile, 94};
inline constexpr Site kMstringIntCapacity{kMstringFile, 106};
inline constexpr Site kMstringUnsignedCapacity{kMstringFile, 117};
inline constexpr Site kMstringCountedConcat{kMstringFile, 140};
inline constexpr Site kMstringDeepCopy{kMstringFile, 481};
inline constexpr Site kMstringCopyWith{kMstringFile, 498};
inline constexpr Site kMstringConcat{kMstringFile, 1084};
inline constexpr Site kMstringFloatDigits{kMstringFile, 385};
// The UTF-8 buffer of the UTF-16 constructors has no line of its own.
inline constexpr Site kMstringUtf16Convert{kMstringFile, 0};

// Alignment, tag and flags of every string and control-block allocation.
inline constexpr unsigned kAlignment = 8;
inline constexpr unsigned kTag = 1;
inline constexpr unsigned kFlags = 0;

}  // namespace foundation_texts::alloc_tag

// Gzip wrapper: its library log line, the messages it sets for a bad member,
// and the source tags of its tracked allocations.
namespace foundation_texts::unzip {

inline constexpr char kLogFailure[] = "UnzipGenIO: %s\n";
inline constexpr char kIncorrectHeaderCheck[] = "incorrect header check";
inline constexpr char kUnknownMethod[] = "unknown compression method";
inline constexpr char kUnknownFlags[] = "unknown header flags set";
inline constexpr char kIncorrectDataCheck[] = "incorrect data check";
inline constexpr char kIncorrectLengthCheck[] = "incorrect length check";

}  // namespace foundation_texts::unzip

namespace foundation_texts::alloc_tag {

inline constexpr const char* kUnzipFile = "unzip";

inline constexpr Site kUnzipZlibAlloc{kUnzipFile, 93};
inline constexpr Site kUnzipZlibFree{kUnzipFile, 99};
inline constexpr Site kUnzipWindowAlloc{kUnzipFile, 352};
inline constexpr Site kUnzipWindowFree{kUnzipFile, 377};
inline constexpr Site kUnzipInputAlloc{kUnzipFile, 358};
inline constexpr Site kUnzipInputFree{kUnzipFile, 384};
inline constexpr Site kUnzipObjectAlloc{kUnzipFile, 402};
inline constexpr Site kUnzipObjectFree{kUnzipFile, 419};

// The inflate window and zlib's own state are tagged apart from the rest.
inline constexpr unsigned kUnzipWindowAlignment = 32;
inline constexpr unsigned kUnzipZlibAlignment = 8;
inline constexpr unsigned kUnzipSpecialTag = 4;
inline constexpr unsigned kUnzipSpecialFlags = 2;

}  // namespace foundation_texts::alloc_tag
