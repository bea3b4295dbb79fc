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

// Layer decoder: RTP intake and the stream buffer.
inline constexpr char kUnknownPayloadType[] = "Unknown payload type %u\n";
inline constexpr char kSequenceJump[] = "Sequence Number jum %u -> %u\n";  // new number, previous number
inline constexpr char kBufferLimit[] = "Buffer limit reached\n";
// Grid readers: columns, then rows.
inline constexpr char kMotionMapDimensions[] = "motion map dimensions are incorrect X: %u, Y: %u\n";
inline constexpr char kBlockTrackingDimensions[] = "block tracking map dimensions are incorrect X: %u, Y: %u\n";
inline constexpr char kPolarTrackingDimensions[] =
    "block tracking map polar dimensions are incorrect X: %u, Y: %u\n";
inline constexpr char kIlluminationDimensions[] = "illumination map dimensions are incorrect X: %u, Y: %u\n";

}  // namespace vcdcodec_texts

// Object encoder.
namespace vcdcodec_texts {

inline constexpr char kColorHistogramObsolete[] = "C_VCDObjectEncoder::putColorHistogram obsolete function\n";
inline constexpr char kPolygonNotValid[] = "encodeVCDShapePolygon: Shape not valid\n";
// Bits free, bits needed.
inline constexpr char kPolygonTooBig[] = "encodeVCDShapePolygon: Too big for buffer (%u < %u)\n";

}  // namespace vcdcodec_texts

// Source tags of the codec's tracked allocations: a file name and the line of
// the allocating or freeing operation.
namespace vcdcodec_alloc {

struct Site {
  const char* file;
  int line;
};

inline constexpr const char* kDecoderFile = "VCDDecoder";
inline constexpr const char* kEncoderFile = "VCDEncoder";

// Object decoders: the plain and extension decoders come from their
// factories; the face decoder has none but allocates the same way.
inline constexpr Site kObjectDecoderAlloc{kDecoderFile, 366};
inline constexpr Site kObjectDecoderFree{kDecoderFile, 366};
inline constexpr Site kExtensionDecoderAlloc{kDecoderFile, 531};
inline constexpr Site kExtensionDecoderFree{kDecoderFile, 531};
inline constexpr Site kFaceDecoderAlloc{kDecoderFile, 560};
inline constexpr Site kFaceDecoderFree{kDecoderFile, 560};
// Object encoder on the heap (no factory makes one).
inline constexpr Site kObjectEncoderAlloc{kEncoderFile, 486};
inline constexpr Site kObjectEncoderFree{kEncoderFile, 486};
// Layer decoders made by their factories.
inline constexpr Site kLayerDecoderAlloc{kDecoderFile, 336};
inline constexpr Site kLayerDecoderFree{kDecoderFile, 68};
// A box list's extra array has no line of its own.
inline constexpr Site kBoxListAlloc{kDecoderFile, 0};
inline constexpr Site kBoxListFree{kDecoderFile, 0};

// Alignment, tag and flags of these allocations.
inline constexpr unsigned kAlignment = 8;
inline constexpr unsigned kTag = 1;
inline constexpr unsigned kFlags = 0;

}  // namespace vcdcodec_alloc
