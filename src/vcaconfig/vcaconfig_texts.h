// Texts of the configuration library: the library log's messages. Each
// message carries its own line end.
#pragma once

namespace vcaconfig_texts {

// C_VCAVideoFormat::setFromVersion with a format byte outside its table; the
// argument is the whole version id.
inline constexpr char kFormatNotSupported[] = "Format of tarsel id 0x%x not supported\n";
// The camera-parameters reader (tag 36): the sensitivity mask or the
// calibration block could not be read.
inline constexpr char kSensitivityMaskFailed[] = "SensitivityMask failed\n";
inline constexpr char kCameraParametersFailed[] = "decodeVCAConfigCameraParameters2 failed\n";

// The conversion graph. Node handles in kAddConverterNodeFailed count from 1;
// 0 stands for a version that got no node.
inline constexpr char kAddNodeFailed[] = "addConversionNode with version %08x FAILED\n";
inline constexpr char kNoConverter[] = "WARNING: COULD NOT CREATE addConverter\n";
inline constexpr char kConverterRefusesPair[] = "findConversionPath from %08x to %08x failed\n";
inline constexpr char kTooManyEdges[] = "m_usedEdges[%d] >= VCAConversionGraph_MaxNumberOfEdges \n";
inline constexpr char kAddConverterNodeFailed[] = "inputNode = %d, outputNode = %d ; addConversionNode FAILED \n";
inline constexpr char kNoConversionNode[] = "no conversion node for version %08x found\n";
inline constexpr char kNoConversionPath[] = "no conversion path exists from version %08x\n";
inline constexpr char kSourceCheckFailed[] = "configuration check failed for version %08x\n";
inline constexpr char kNoCheckerForNode[] = "setDeviceCapabilities failed: no node for %d found\n";

// The configuration checkers. Tag ids go in as %02x, sizes as %d.
inline constexpr char kCheckCapabilitiesFailed[] = "checkDeviceCapabilities failed\n";
inline constexpr char kSplitFailed[] = "Split failed\n";
inline constexpr char kUnexpectedTag[] = "found unexpected tag %02x\n";
// Tag id, the rule's size, the payload length.
inline constexpr char kWrongTagSize[] = "size of tag %02x must be %d instead of %d\n";
// The two counters of one part's scan.
inline constexpr char kTooManyTags[] = "Too many tags: numRemoveTags - %d, numShortenTags - %d\n";
inline constexpr char kFilledMissingTag[] = "filled in missing tag %02x\n";
// A required tag still missing after the fills, or a shared tag that cannot
// be copied into the other part.
inline constexpr char kPatchingFailed[] = "error patching of tag failed %02x\n";
inline constexpr char kCopiedSharedTag[] = "copied missing shared tag %02x\n";
inline constexpr char kOverwroteSharedTag[] = "overwrote differing shared tag %02x\n";

// Rule-engine script tag (17): taking a script out of a configuration blob
// and putting one in.
inline constexpr char kExtractCouldNotGetScript[] = "ExtractREScript: could not get script\n";
inline constexpr char kExtractUnzipFailed[] = "ExtractREScript: failed to unzip script\n";
inline constexpr char kPutWrongLength[] = "Wrong length of scriptBuffer to write %u\n";
inline constexpr char kPutZipFailed[] = "Failed to zip script\n";
// The one message without a line end.
inline constexpr char kPutTagFailed[] = "Failed to put tag ";

// Rule converter (rule tags of part 1 into a script).
inline constexpr char kConverterOverflow[] = "buffer overflow in VCAConfigConverter!\n";
inline constexpr char kConverterDecoderError[] = "decoder error in VCAConfigConverter!\n";
inline constexpr char kEventIdNotFound[] = "configuration corrupt: event id not found!\n";
inline constexpr char kAttributeUsedTwice[] = "same attribute used twice in rule!\n";
inline constexpr char kImpossibleRule[] = "impossible rule of ORVK2.0!\n";
inline constexpr char kNoSpaceForRule[] = "no more space for ORVK2.0 rule %d\n";
// Logged when the script cannot be stored, followed by the script itself.
inline constexpr char kScriptDidNotFit[] = "script did not fit into configuration!\n";
inline constexpr char kScriptEcho[] = "%s\n";

// Motion script generation.
inline constexpr char kUnknownEncoding[] = "Unknown encoding\n";
inline constexpr char kUnknownCalibrationElement[] = "Unknown calibration element %u\n";
inline constexpr char kNotConvertedTag[] = "Not converted tag %02x \n";

}  // namespace vcaconfig_texts

// Pieces of the rule-engine script language that the generators write, each
// exactly as the script readers expect it (spacing included).
namespace vcaconfig_script {

// Field definitions.
inline constexpr char kFieldOpen[] = "Field #%d := { ";
inline constexpr char kFieldPoint[] = "Point(%d, %d) ";
inline constexpr char kFieldDebounce[] = "DebounceTime(%.2f) ";
inline constexpr char kFieldClose[] = "};\n";

// Task blocks: header line, parameter comment, body, end line.
inline constexpr char kTaskLoitered[] = "//@Task T:3 V:0 I:%d \"object loitered #%d\" {\n";
inline constexpr char kTaskIdled[] = "//@Task T:9 V:0 I:%d \"object idled #%d\" {\n";
inline constexpr char kTaskRemoved[] = "//@Task T:8 V:0 I:%d \"object removed #%d\" {\n";
inline constexpr char kTaskEntered[] = "//@Task T:10 V:0 I:%d \"object entered field #%d\" {\n";
inline constexpr char kTaskLeft[] = "//@Task T:11 V:0 I:%d \"object left field #%d\" {\n";
inline constexpr char kTaskInField[] = "//@Task T:1 V:0 I:%d \"object in field #%d\" {\n";
inline constexpr char kParamsLoitered[] = "//[1.a=%d;1.b=%d;2.a=(i:%d,r:%.2f,s:%.2f);3.a=(";
inline constexpr char kParams[] = "//[1.a=%d;1.b=%d;2.a=(";
inline constexpr char kParamsClose[] = ");]\n";
inline constexpr char kLoitering[] = "Loitering #%d:= { Radius(%.2f) Time (%.2f) };\n";
inline constexpr char kObjectState[] = "external ObjectState #%d := ";
inline constexpr char kObjectStateClose[] = ";\n";
inline constexpr char kEventIdled[] = "external Event #%d := { Idled where ";
inline constexpr char kEventRemoved[] = "external Event #%d := { Removed where ";
inline constexpr char kEventEntered[] = "external Event #%d := { EnteredField #%d where ";
inline constexpr char kEventLeft[] = "external Event #%d := { LeftField #%d where ";
inline constexpr char kEventClose[] = " };\n";
inline constexpr char kTaskEnd[] = "//@}\n";

// Parameter list of the comment line; the last comma is taken back.
inline constexpr char kParamSize[] = "b1:1,b2:%.2f,b3:%.2f,";
inline constexpr char kParamAspect[] = "c1:1,c2:%.2f,c3:%.2f,";
inline constexpr char kParamDirection[] = "e1:1,e2:%.0f,e3:%.0f,";
inline constexpr char kParamDirection2[] = "f1:1,f2:%.0f,f3:%.0f,";
inline constexpr char kParamVelocity[] = "d1:1,d2:%.2f,d3:%.2f,";

// Conditions, joined by kConditionJoin; kConditionTrue when none applies.
inline constexpr char kConditionJoin[] = " and ";
inline constexpr char kInsideField[] = "InsideField #%d";
inline constexpr char kObjectSize[] = "ObjectSize within (%.2f,%.2f)";
inline constexpr char kAspectRatio[] = "AspectRatio within (%.2f,%.2f)";
inline constexpr char kDirections[] = "( Direction within (%.0f,%.0f) or Direction within(%.0f,%.0f) )";
inline constexpr char kDirection[] = "Direction within (%.0f,%.0f)";
inline constexpr char kVelocity[] = "Velocity within (%.2f,%.2f)";
inline constexpr char kIsLoitering[] = "IsLoitering #%d";
inline constexpr char kConditionTrue[] = "true";

// The motion detector's script: the resolution line, then with a debounce
// the field over the whole image (corners (0,0), (W,0), (W,H), (0,H) and
// the debounce in seconds) and a task over it, else a task without field;
// the size percentage goes in twice.
inline constexpr char kResolutionLine[] = "Resolution := {Min(0,0) Max(%u,%u)};\n";
inline constexpr char kMotionScriptWithField[] =
    "Resolution := {Min(0,0) Max(%u,%u)};\n"
    "Field #1 := { Point(%u, %u) Point(%u, %u) Point(%u, %u) Point(%u, %u) DebounceTime(%.2f) };\n"
    "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
    "//[1.a=1;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:%.2f,h3:100,v:1);]\n"
    "MotionDetector #1 := { Size(%.2f,100) Field #1};\n"
    "external SimpleState #1 := DetectedMotion #1;\n"
    "//@}\n";
inline constexpr char kMotionScript[] =
    "Resolution := {Min(0,0) Max(%u,%u)};\n"
    "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
    "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:%.2f,h3:100,v:1);]\n"
    "MotionDetector #1 := { Size(%.2f,100)};\n"
    "external SimpleState #1 := DetectedMotion #1;\n"
    "//@}\n";

// The script a part 2 without one gets when part 3 asks for the old
// aggregation time, and the line that asks for it in a script of its own.
inline constexpr char kDefaultScript[] =
    "//@Task T:1 V:0 I:1 \"Detect any object\" {\n"
    "//[1.b=1;]\n"
    "external ObjectState #1 : = true;\n"
    "external Event #1 : = Appeared;\n"
    "//@}\n"
    "@UseOldAggregationTime\n";
inline constexpr char kOldAggregationMarker[] = "@UseOldAggregationTime";
inline constexpr char kOldAggregationLine[] = "@UseOldAggregationTime\n";

}  // namespace vcaconfig_script

// Source tags of the configuration library's tracked allocations: a file name
// and the line of the allocating operation.
namespace vcaconfig_alloc {

struct Site {
  const char* file;
  int line;
};

inline constexpr const char* kManagerFile = "VCAConfigManager";
inline constexpr const char* kDecoderFile = "VCAConfigDecoder";
inline constexpr const char* kEncoderFile = "VCAConfigEncoder";
inline constexpr const char* kConfigFile = "VCAConfig";

// Containers: clones and variable parts (the variable part's data buffer
// comes from the ordinary heap).
inline constexpr Site kConfigurationAlloc{kManagerFile, 212};
inline constexpr Site kConfigurationFree{kManagerFile, 219};
// Tag stream decoder and encoder made by their factories.
inline constexpr Site kDecoderAlloc{kDecoderFile, 61};
inline constexpr Site kDecoderFree{kDecoderFile, 68};
inline constexpr Site kEncoderAlloc{kEncoderFile, 47};
inline constexpr Site kEncoderFree{kEncoderFile, 54};

// The built-in conversion graph made for a plug-in object.
inline constexpr Site kVersionManagerAlloc{kManagerFile, 3360};
inline constexpr Site kVersionManagerFree{kManagerFile, 3360};

// Shape items of the shape-list tag (32).
inline constexpr Site kShapeItemAlloc{kConfigFile, 1412};
inline constexpr Site kShapeItemFree{kConfigFile, 1398};
// Regions of the region list (tags 68, 73, 77, 78, 89).
inline constexpr Site kRegionAlloc{kConfigFile, 1501};
inline constexpr Site kRegionFree{kConfigFile, 1487};

// Alignment, tag and flags of these allocations.
inline constexpr unsigned kAlignment = 8;
inline constexpr unsigned kTag = 1;
inline constexpr unsigned kFlags = 0;

}  // namespace vcaconfig_alloc
