// Texts of the metadata stream codec: the library log's messages. Each message
// carries its own line end. Code and tests both use these, so a text is written
// once.
#pragma once

namespace vcdcodec_texts {

// Trajectory point lists.
inline constexpr char kListPopFrontBroken[] = "ERROR List::pop_front\n";
inline constexpr char kListPopFrontEmpty[] = "ERROR List::pop_front call of empty list!\n";

// Simplification: the first point, a closed segment, the last segment.
inline constexpr char kSimplifyPushFirst[] = "ERROR VCDTrajectory: push failed (0)\n";
inline constexpr char kSimplifyPushSegment[] = "ERROR VCDTrajectory push failed (1)\n";
inline constexpr char kSimplifyPushLast[] = "ERROR VCDTrajectory push failed (2)\n";
// Expansion: an inserted point, a kept point.
inline constexpr char kExpandPushInserted[] = "ERROR VCDTrajectory push failed (3)\n";
inline constexpr char kExpandPushKept[] = "ERROR VcdTrajectory push failed (4)\n";

}  // namespace vcdcodec_texts
