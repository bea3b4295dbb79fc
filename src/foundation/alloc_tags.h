// The source tags that the foundation library hands to trackedAlloc and
// trackedFree: a file name and the line of the allocating operation, kept here
// in one table so that hook replacements and tests see the same values.
#pragma once

namespace alloc_tag {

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

// Alignment, tag and flags of every string and control-block allocation.
inline constexpr unsigned kAlignment = 8;
inline constexpr unsigned kTag = 1;
inline constexpr unsigned kFlags = 0;

}  // namespace alloc_tag
