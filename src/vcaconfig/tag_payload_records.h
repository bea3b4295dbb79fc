// Records of the configuration tags below 63 and of tag 87, and the block
// mask sub-record that many tags share. Every list has a fixed capacity; the
// readers refuse entries that do not fit, so nothing is written past a list.
// Times are held as 90 kHz ticks, angles of tag 87 as hundredths of a degree.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"

// ---------------------------------------------------------------- block mask
inline constexpr uint32_t kBlockMaskMaxCells = 4095;  // readers refuse 4096 or more
inline constexpr uint32_t kBlockMaskBytes = 512;
static_assert((kBlockMaskMaxCells + 7) / 8 <= kBlockMaskBytes, "the cell area holds every cell a reader accepts");

// Grid header, one bit per cell (cell (c, r) is bit r * columns + c from the
// most significant bit of cells[0]) and the optional pair.
struct VCABlockMask {
  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t cellWidth = 0;
  uint8_t cellHeight = 0;
  uint8_t originX = 0;
  uint8_t originY = 0;
  uint8_t cells[kBlockMaskBytes] = {};
  uint16_t pair1 = 0;
  uint16_t pair2 = 0;

  // Sets or clears cell (column, row); a cell whose bit lies outside the cell
  // area is ignored.
  void setCell(uint32_t column, uint32_t row, bool value);
  // The cell's bit; false outside the cell area.
  [[nodiscard]] bool cell(uint32_t column, uint32_t row) const;
};

// Every cell of the destination grid (rows outermost) takes the source's cell
// when it lies inside the source grid, else it is set. The destination keeps
// its own header.
void copyBlockMask(const VCABlockMask& source, VCABlockMask& destination);

// ------------------------------------------------------------ camera (0, 36)
inline constexpr uint8_t kCameraMaskFlag = 0x80;      // flags: a sensitivity mask follows / was read
inline constexpr uint8_t kCameraExtendedFlag = 0x80;  // extended flags: extended block

struct VCACameraParameters {
  // Stored as value 1, 2, 3, 4; the record keeps 3 and 4 first.
  uint16_t value3 = 0;
  uint16_t value4 = 0;
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint8_t flags = 0;
  uint32_t calibration[3] = {};
  uint32_t scaleX = 0;
  uint32_t scaleY = 0;
  uint8_t extendedFlags = 0;
  uint32_t extended0 = 0;
  int32_t extended[3] = {};
  int32_t second[2] = {};  // size >= 47 (extended) / 31
  int32_t third[2] = {};   // size >= 55 (extended) / 39
  VCABlockMask mask;
};

// ------------------------------------------------------------ fields (2, 20, 21)
inline constexpr uint32_t kFieldMaxPoints = 16;
inline constexpr uint32_t kField21MaxPoints = 8;

struct VCAFieldPoint {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t value = 0;  // tag 21 only
};

struct VCAField {
  uint16_t fieldId = 0;
  uint32_t time = 0;  // ticks
  uint8_t valueA = 0;
  uint8_t valueB = 0;
  uint8_t valueC = 0;  // tag 21
  uint8_t valueD = 0;  // tag 21
  uint8_t pointCount = 0;
  VCAFieldPoint points[kFieldMaxPoints];
  uint16_t triple[3] = {};
};
static_assert(kField21MaxPoints <= kFieldMaxPoints);

struct VCATag2 : VCAField {};
struct VCATag20 : VCAField {};
struct VCATag21 : VCAField {};

// ------------------------------------------------------------ small records
struct VCARange {
  uint16_t first = 0;
  uint16_t lower = 0;
  uint16_t upper = 0;
};
struct VCATag3 : VCARange {};
struct VCATag4 : VCARange {};
struct VCATag5 : VCARange {};
struct VCATag6 : VCARange {};

// The motion grid: the analysis image, the option byte, the detector's
// threshold and the minimum object size in cells, then the cells.
struct VCATag8 {
  uint16_t imageWidth = 0;
  uint16_t imageHeight = 0;
  uint8_t optionByte = 0;
  uint16_t threshold = 0;
  uint16_t minObjectSize = 0;
  VCABlockMask mask;
};

struct VCATag9 {
  uint8_t flags = 0;
  uint16_t value = 0;
  uint8_t value2 = 0;
  bool hasExtra = false;
  uint8_t extra1 = 0;
  uint8_t extra2 = 0;
};

struct VCATag10 {
  uint16_t first = 0;
  uint32_t time = 0;  // ticks
  uint16_t third = 0;
};

struct VCAValue16 {
  uint16_t value = 0;
};
struct VCATag11 : VCAValue16 {};
struct VCATag12 : VCAValue16 {};

struct VCATag13 {
  uint16_t value = 0;
  uint8_t value2 = 0;
};

// ------------------------------------------------------------ script (17)
inline constexpr uint32_t kScriptMaxBytes = 2000;

struct VCAScriptHeader {
  uint8_t kind = 0;
  uint16_t value = 0;
  uint8_t encoding = 0;
  C_BitReader script;  // over the script bytes; points into the stream
};

struct VCAScript {
  uint8_t kind = 0;
  uint16_t value = 0;
  uint8_t encoding = 0;
  uint32_t length = 0;
  unsigned char bytes[kScriptMaxBytes] = {};
};

// ------------------------------------------------------------ motion (18, 1)
inline constexpr uint32_t kTag18NameMax = 255;
inline constexpr uint8_t kTag18DefaultGeometry[4] = {5, 5, 5, 6};

// Tag 1 holds name, value a and value b, and the cells of the grid that the
// record already holds.
struct VCATag18 {
  uint8_t nameLength = 0;
  unsigned char name[kTag18NameMax] = {};
  uint8_t valueA = 0;
  uint16_t valueB = 0;
  uint8_t valueC = 0;
  VCABlockMask grid;  // columns, rows, cells, cell width/height, origin
};

// ------------------------------------------------------------ texts (19, 22)
inline constexpr uint32_t kTag19Text1Size = 128;
inline constexpr uint32_t kTag19Text2Size = 16;
inline constexpr uint32_t kTag22TextSize = 192;

struct VCATag19 {
  uint16_t values[3] = {};
  unsigned char text1[kTag19Text1Size] = {};
  unsigned char text2[kTag19Text2Size] = {};
};

struct VCATag22 {
  uint16_t values[3] = {};
  unsigned char text[kTag22TextSize] = {};
};

// ------------------------------------------------------------ byte lists
inline constexpr uint32_t kByteListMax = 255;
inline constexpr uint32_t kTag43MaxBytes = 32;

// Tag 23: `count` is the stored byte n, which counts itself (n - 1 bytes).
struct VCATag23 {
  uint8_t count = 0;
  unsigned char bytes[kByteListMax - 1] = {};
};

struct VCATag24 {
  uint8_t value1 = 0;
  uint8_t value2 = 0;
};

struct VCATag26 {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  VCABlockMask mask;
};

struct VCATag27 {
  uint8_t value = 0;
  bool flag1 = false;
  uint16_t value1 = 0;  // 15 bits
  bool flag2 = false;
  uint16_t value2 = 0;  // 15 bits
};

struct VCATag29 {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint8_t bytes[4] = {};
  uint16_t value3 = 0;
  uint16_t value4 = 0;
  uint8_t byte1 = 0;
  uint8_t byte2 = 0;
  uint16_t value5 = 0;
};

// Tag 31: bit b is bit 31 - (b mod 32) of word b div 32.
inline constexpr uint32_t kCapabilityWords = 4;
struct VCATag31 {
  uint32_t mask[kCapabilityWords] = {};
};
// The default capability table: bits 1 to 10 and their defaults.
inline constexpr uint8_t kCapabilityDefaults[10] = {1, 1, 1, 0, 0, 1, 1, 0, 0, 0};
// Sets the mask to the defaults of the table (every other bit clear).
void setDefaultCapabilities(VCATag31* record);
[[nodiscard]] bool capabilityBit(const VCATag31& record, uint32_t bit);
void setCapabilityBit(VCATag31* record, uint32_t bit, bool value);

// ------------------------------------------------------------ shapes (32)
inline constexpr uint32_t kShapeListMax = 255;  // the count is a byte
inline constexpr uint32_t kShapeDefaultDirection = 1391329024;

struct VCAPoint16 {
  uint16_t x = 0;
  uint16_t y = 0;
};

struct VCAShapeItem {
  uint8_t kind = 0;  // 1..5
  VCAPoint16 points[3];
  uint32_t direction = 0;  // 2^32 per turn
};

// The list owns its items (tracked allocations); releaseTag32 frees them.
struct VCATag32 {
  uint8_t leading = 0;
  uint8_t count = 0;
  VCAShapeItem* items[kShapeListMax] = {};
  uint8_t trailing = 0;
};
// Frees every item and sets the count to 0.
void releaseTag32(VCATag32* record);

struct VCATag33 {
  uint16_t value = 0;
  uint8_t bytes[4] = {};
  uint32_t value2 = 0;
};

// ------------------------------------------------------------ polylines (34, 74)
inline constexpr uint32_t kPolylineMax = 3;
inline constexpr uint32_t kPolylineMinPoints = 3;
inline constexpr uint32_t kPolylineMaxPoints = 16;

struct VCAPolyline {
  bool flag = false;
  uint8_t pointCount = 0;
  VCAPoint16 points[kPolylineMaxPoints];
};

struct VCATag34 {
  bool isTag34 = false;  // set by the reader
  uint8_t count = 0;
  VCAPolyline polylines[kPolylineMax];
};

struct VCAValue8 {
  uint8_t value = 0;
};
struct VCATag35 : VCAValue8 {};
struct VCATag37 : VCAValue8 {};
struct VCATag39 : VCAValue8 {};

inline constexpr uint32_t kTag38TextSize = 64;
struct VCATag38 {
  uint16_t value = 0;
  uint32_t values[5] = {};
  unsigned char text[kTag38TextSize] = {};
};

struct VCATag43 {
  uint8_t value = 0;
  uint8_t count = 0;
  unsigned char bytes[kTag43MaxBytes] = {};
};

struct VCATag44 {
  uint16_t value1 = 0;
  uint32_t value2 = 0;
  uint16_t value3 = 0;
  uint16_t value4 = 0;
  uint16_t value5 = 0;
};

struct VCATag49 {
  uint8_t count = 0;
  unsigned char bytes[kByteListMax] = {};
};

inline constexpr uint32_t kTag54TextMax = 63;
struct VCATag54 {
  uint16_t value1 = 0;
  uint32_t value2 = 0;
  uint8_t length = 0;                     // as stored
  char text[kTag54TextMax + 1] = {};      // at most 63 bytes and a zero
};

struct VCATag55 {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint8_t byte1 = 0;
  uint8_t byte2 = 0;
  uint16_t value3 = 0;
  uint16_t value4 = 0;
};

struct VCATag56 {
  uint16_t values[6] = {};
};

// ------------------------------------------------------------ angles (87)
struct VCATag87 {
  uint16_t angle1 = 0;  // hundredths of a degree, mirrored when the flag says so
  uint16_t angle2 = 0;
  uint16_t value3 = 0;  // hundredths
  bool mirror = false;
  bool flagAbsent = false;
};

// Counted bytes into the caller's buffer of `capacity` bytes.
struct VCACountedBytes {
  uint32_t capacity = 0;
  uint32_t count = 0;
  unsigned char* bytes = nullptr;
};

// ================================================= newer layout (63 .. 90)
// Records of the newer tags. Flags are kept one bool each in stream order;
// the groups a flag announces are kept whether or not the flag is set (the
// writer writes them only when it is).

struct VCATag63 {
  uint8_t value = 0;  // the low seven bits of the stored byte
};

struct VCATag64 {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  bool hasSecond = false;  // set by the reader when both second values were read
  uint16_t value3 = 0;
  uint16_t value4 = 0;
};

struct VCATag65 {
  bool flags[7] = {};  // f1..f7
  uint8_t mode = 0;    // 3 bits
  uint32_t group2[3] = {};  // when f2
  uint32_t group3[2] = {};  // when f3
  int32_t group4[2] = {};   // when f4
  int32_t group5[2] = {};   // when f5
};

// Tags 66 and 86.
struct VCATag66 {
  bool flags[3] = {};  // g1..g3
  uint32_t g1Value = 0;
  int32_t g1Values[3] = {};
  uint32_t g2Value = 0;
  int64_t g2Wide[2] = {};
  int32_t g2Last = 0;
  uint32_t g3AfterG2[2] = {};  // when g3 and g2
  uint32_t g3AfterG1[2] = {};  // when g3 and g1
};

struct VCATag69 {
  bool flags[3] = {};  // h1..h3
  uint16_t value = 0;
  bool hasValues = false;  // the fourth flag: the five values follow / were read
  uint16_t values[5] = {};
};

struct VCATag70 : VCAValue8 {};
struct VCATag72 : VCAValue8 {};
struct VCATag90 : VCAValue8 {};

struct VCATag71 {
  bool flag1 = false;
  bool flag2 = false;
};

struct VCATag75 {
  uint16_t value1 = 0;
  uint16_t value2 = 0;
};

struct VCATag76 {
  bool flags[8] = {};  // m1..m8
  uint8_t mode = 0;    // 3 bits, when m3
  uint32_t m1Values[2] = {};
  uint32_t m2Value = 0;
  int32_t m4Values[2] = {};
  int32_t m5Values[2] = {};
  uint8_t m8Value = 0;  // 4 bits
  uint32_t m8Values[2] = {};
};

// Tags 79 and 80.
struct VCATag79 {
  bool flag = false;
  uint8_t value = 0;  // 2 bits
  uint16_t value16 = 0;
  uint8_t value8 = 0;
};
struct VCATag80 : VCATag79 {};

inline constexpr uint32_t kTag85MaxValues = 16;  // first list (q6), count byte
inline constexpr uint32_t kTag85MaxPairs = 64;   // second list (q7), u16 count

struct VCATag85 {
  bool flags[10] = {};  // q1..q10
  uint8_t mode = 0;     // 3 bits
  uint32_t q2Values[2] = {};
  uint32_t q3Value = 0;
  uint32_t q4Values[2] = {};
  int32_t q5Values[2] = {};
  uint8_t valueCount = 0;  // q6
  int32_t values[kTag85MaxValues] = {};
  uint16_t pairCount = 0;  // q7
  uint16_t pairValue = 0;
  VCAPoint16 pairs[kTag85MaxPairs];
  uint32_t q8Values[2] = {};
  uint32_t q9Value = 0;
  uint32_t q10Value = 0;
};

// ================================================= tags above 0xFF
inline constexpr uint32_t kTag257TextMax = 63;
inline constexpr uint32_t kTag257MaxValues = 64;

struct VCATag257 {
  uint8_t length = 0;                 // text bytes kept
  char text[kTag257TextMax + 1] = {};  // zero-terminated
  uint8_t count = 0;
  uint32_t values[kTag257MaxValues] = {};
};

struct VCATag272 {
  uint8_t flags = 0;  // bit 7 is the stored flag; the writer writes the byte
};

inline constexpr uint32_t kTag273MaxValues = 16;
struct VCATag273 {
  uint8_t count = 0;  // values kept, at most 16
  uint32_t values[kTag273MaxValues] = {};
};

// Tags 0x1000 and 0x1001: the count is that of the values behind the first.
inline constexpr uint32_t kTag4096MaxValues = 1024;
struct VCATag4096 {
  uint16_t first = 0;
  uint32_t count = 0;
  uint16_t values[kTag4096MaxValues] = {};
};
struct VCATag4097 : VCATag4096 {};

inline constexpr uint8_t kTag65296Bit7 = 0x80;  // u32
inline constexpr uint8_t kTag65296Bit6 = 0x40;  // i32
inline constexpr uint8_t kTag65296Bit5 = 0x20;  // u32
inline constexpr uint8_t kTag65296Bit4 = 0x10;  // i32, i32
inline constexpr uint8_t kTag65296Bit3 = 0x08;  // i32, i32
inline constexpr uint32_t kTag65296MaxPairs = 3;

struct VCATag65296 {
  uint8_t presence = 0;
  uint32_t value7 = 0;
  int32_t value6 = 0;
  uint32_t value5 = 0;
  int32_t values4[2] = {};
  int32_t values3[2] = {};
  uint8_t count = 0;
  VCAPoint16 first[kTag65296MaxPairs];
  VCAPoint16 second[kTag65296MaxPairs];
};

// ================================================= polygon and region lists
inline constexpr uint32_t kPolygonMinPoints = 3;
inline constexpr uint32_t kPolygonMaxPoints = 16;  // kept; further points are skipped
inline constexpr uint8_t kPolygonMaxCount = 13;    // stored point count (points - 3)
inline constexpr uint32_t kPolygonAttributeArea = 65;
inline constexpr uint32_t kPolygonAttributeMax = 64;  // bytes of all attribute items together
inline constexpr uint32_t kPolygonListMax = 16;
static_assert(kPolygonMaxCount + kPolygonMinPoints == kPolygonMaxPoints);
static_assert(kPolygonAttributeMax < kPolygonAttributeArea);

struct VCAPolygon {
  uint8_t pointCount = 0;  // points - 3, at most 13
  uint8_t kind = 0;        // 4 bits
  uint8_t attributeCount = 0;  // items, 4 bits
  VCAPoint16 points[kPolygonMaxPoints];
  uint8_t attributeBytes = 0;  // bytes of the items in the area
  uint8_t attributes[kPolygonAttributeArea] = {};  // items: header (low nibble n), n bytes
};

// Tags 81 and 0xFF11. The polygons are held in the record.
struct VCAPolygonList {
  uint8_t count = 0;
  VCAPolygon polygons[kPolygonListMax];
};
struct VCATag81 : VCAPolygonList {};
struct VCATag65297 : VCAPolygonList {};

inline constexpr uint32_t kRegionListMax = 16;
inline constexpr uint32_t kRegionMaxPoints = 16;  // kept; further points are skipped
inline constexpr uint8_t kRegionMaxCount = 13;    // stored point count (points - 3)
static_assert(kRegionMaxCount + kPolygonMinPoints == kRegionMaxPoints);

struct VCARegion {
  bool flag1 = false;
  bool flag2 = false;
  uint8_t pointCount = 0;  // points - 3, at most 13
  bool flag3 = false;
  uint8_t spare = 0;  // 7 bits, written as held, not read
  VCAPoint16 points[kRegionMaxPoints];
};

// The list owns its regions (tracked allocations); releaseRegionList frees
// them. After a failed read the caller releases the list.
struct VCARegionList {
  uint8_t count = 0;
  VCARegion* regions[kRegionListMax] = {};
};
// Frees every region and sets the count to 0.
void releaseRegionList(VCARegionList* list);

inline constexpr uint32_t kRegionNameMax = 255;
struct VCARegionHeader {
  uint8_t nameLength = 0;
  unsigned char name[kRegionNameMax] = {};
  uint8_t valueA = 0;
  uint16_t valueB = 0;
  uint8_t valueC = 0;
};

// Composite region: a region list or a block mask, and an optional pair.
struct VCACompositeRegion {
  bool usesRegionList = false;
  bool hasPair = false;
  VCARegionList regions;  // when usesRegionList
  VCABlockMask mask;      // otherwise
  uint16_t pair1 = 0;
  uint16_t pair2 = 0;
};

struct VCATag67 {
  VCABlockMask mask;  // with its pair
};
struct VCATag68 {
  VCARegionList regions;
};
struct VCATag73 {
  VCARegionHeader header;
  VCARegionList regions;
};
struct VCATag77 {
  VCACompositeRegion region;
};
struct VCATag78 {
  VCARegionHeader header;
  VCACompositeRegion region;
};

inline constexpr uint32_t kTag89MaxPoints = 35;
inline constexpr uint8_t kTag89MaxCount = 32;  // stored count (points - 3)
static_assert(kTag89MaxCount + kPolygonMinPoints == kTag89MaxPoints);
struct VCATag89 {
  bool flag = false;
  uint8_t value = 0;       // 7 bits
  uint8_t pointCount = 0;  // points - 3
  VCAPoint16 points[kTag89MaxPoints];
  VCARegionList regions;
  uint16_t last = 0;
};

// ================================================= tags 0x8101, 0x8102
inline constexpr uint16_t kTag33025SizeMax = 0x8000;  // readers clamp width and height
inline constexpr uint32_t kTag33025MapMax = 4096;     // i16 values of the map the record holds

struct VCATag33025 {
  uint32_t id = 0;
  bool flags[6] = {};  // p1..p6
  int32_t p4Value = 0;
  uint16_t p4Values[2] = {};
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
  int32_t p5Value = 0;
  int16_t map[kTag33025MapMax] = {};  // columns x rows / 2 values when p5 and not p6
};

// One entry of tag 0x8102: its bytes come from the ordinary heap.
struct VCATag33026Entry {
  bool flag = false;
  uint16_t length = 0;
  unsigned char* bytes = nullptr;
};

// The entry array and each entry's bytes are owned by the record (ordinary
// heap); releaseTag33026 frees them.
struct VCATag33026 {
  uint32_t id = 0;
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint16_t count = 0;
  uint8_t value3 = 0;
  VCATag33026Entry* entries = nullptr;
};
// Frees every entry's bytes and the array; count 0, entries null.
void releaseTag33026(VCATag33026* record);
