// Result records and payload readers of the metadata stream's record types
// (all but the grids, the trajectories and the object records). Each reader
// takes a cursor over one record's payload and fills a caller-provided result;
// the layer decoder's typed readers check the record type and call these.
//
// Shared contract: fields follow each other without gaps, u16/u32 fields are
// big-endian on a byte boundary, bit fields run most significant bit first.
// A reader returns true when the format was read and false when a required
// field is missing or a limit is broken. Outputs are written as they are read,
// so a failed read leaves the fields before the failure filled. Lists never
// pass their arrays: every count is held against its capacity before a store.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"

inline constexpr uint32_t kVCDListEntries = 128;     // types 10 and 79
inline constexpr uint32_t kVCDPairEntries = 32;      // type 38
inline constexpr uint32_t kVCDType50Values = 32;     // type 50's u16 list, its 0 included
inline constexpr uint32_t kVCDType56Entries = 3;     // type 56
inline constexpr uint32_t kVCDType67MaxBytes = 4000;  // type 67's block
inline constexpr uint32_t kVCDType48BlockBytes = 16;  // types 48 and 60
inline constexpr uint32_t kVCDBoxesInRecord = 16;    // boxes a VCDBoxList holds without its extra array
inline constexpr uint32_t kVCDMaxBoxes = 255;        // a box count is a byte
static_assert(kVCDListEntries == 128 && kVCDPairEntries == 32 && kVCDType67MaxBytes == 4000);

// A direction in hundredths of a degree, turned the other way: d -> 36000 - d
// in 16 bits, 0 stays 0.
[[nodiscard]] uint16_t reverseVCDDirection(uint16_t direction);

struct VCDType10List {
  uint32_t count;
  uint32_t id[kVCDListEntries];
  uint8_t value[kVCDListEntries];
  uint32_t mask;  // bit (value mod 32) toggled per entry
};

struct VCDType79Entry {
  uint16_t direction;  // reversed
  uint16_t b;
  uint16_t c;
};

struct VCDType79List {
  uint32_t count;
  uint32_t id[kVCDListEntries];
  VCDType79Entry entry[kVCDListEntries];
};

struct VCDType38List {
  uint8_t count;  // as read, also when it is above the capacity
  uint8_t key[kVCDPairEntries];
  uint32_t value[kVCDPairEntries];
};

struct VCDType50Record {
  uint32_t a;
  uint16_t b;  // 13 bits
  bool f[4];
  uint8_t c;  // bits 6..4 from the u16, bits 3..0 from the 4-bit field
  uint8_t d;
  uint16_t list[kVCDType50Values];  // at most 31 values, always ended by 0
};

struct VCDType56Record {
  uint8_t count;  // as read
  uint8_t flag[kVCDType56Entries];
  uint8_t value[kVCDType56Entries];
};

struct VCDType58Record {
  uint16_t direction;  // reversed; written only with flags bit 7
  uint16_t b;
  uint16_t c;
  uint8_t flags;
  uint16_t d;  // written only with flags bit 6
  uint8_t e;
};

struct VCDType67Data {
  uint16_t id;  // low 12 bits
  bool flag;
  uint16_t length;
  uint8_t data[kVCDType67MaxBytes];
};

struct VCDBox {
  int16_t x0;
  int16_t y0;
  int16_t x1;
  int16_t y1;
};

// A counted list of boxes: the first 16 in the record, the rest in an extra
// array the list owns. The extra array is kept and reused while it is large
// enough, so reading lists of a steady size allocates nothing. Not copyable
// (it owns the array); movable.
class VCDBoxList {
 public:
  VCDBoxList() = default;
  ~VCDBoxList();
  VCDBoxList(const VCDBoxList&) = delete;
  VCDBoxList& operator=(const VCDBoxList&) = delete;
  VCDBoxList(VCDBoxList&& other) noexcept;
  VCDBoxList& operator=(VCDBoxList&& other) noexcept;

  // Makes room for `count` boxes; the boxes beyond 16 are zeroed. False when
  // the extra array cannot be had (the count then stays at what the list can
  // hold, at most 16, so nothing is ever written through a missing array).
  [[nodiscard]] bool setCount(uint8_t count);
  [[nodiscard]] uint8_t count() const { return count_; }
  // Box i (0 <= i < count); null beyond the count.
  [[nodiscard]] VCDBox* box(uint32_t i);
  [[nodiscard]] const VCDBox* box(uint32_t i) const;
  // Boxes the extra array holds now (tests).
  [[nodiscard]] uint32_t extraCapacity() const { return extraCapacity_; }

 private:
  uint8_t count_ = 0;
  VCDBox boxes_[kVCDBoxesInRecord] = {};
  VCDBox* extra_ = nullptr;
  uint32_t extraCapacity_ = 0;
};

// Entries of (u32, u32, byte, byte) behind a 9-byte head of two words and a
// 4-bit count, over any cursor.
//
//   first:32 second:32 count:4 skip:4 { q:32 p:32 r:8 s:8 } * count
class VCDEntryListReader {
 public:
  // Reads the head when at least 9 bytes are left; otherwise both words stay
  // 0xFFFFFFFF and no entry is left.
  explicit VCDEntryListReader(C_BitReader reader);

  // The next entry; the first word on the wire lands in q. False when no
  // entry is left or a read fails.
  [[nodiscard]] bool nextEntry(uint32_t& p, uint32_t& q, uint8_t& r, uint8_t& s);
  // False when the word was not read (it is then 0xFFFFFFFF).
  [[nodiscard]] bool getFirstWord(uint32_t& word) const;
  [[nodiscard]] bool getSecondWord(uint32_t& word) const;
  [[nodiscard]] uint8_t entriesLeft() const { return entriesLeft_; }

 private:
  C_BitReader reader_;
  uint32_t firstWord_ = 0xFFFFFFFFu;
  uint32_t secondWord_ = 0xFFFFFFFFu;
  uint8_t entriesLeft_ = 0;
};

// Payload readers, one per format; the layer decoder's typed readers of the
// same names call them after checking the record type.
namespace vcd_payload {

// Type 0, short form: a:16 b:32 c:32.
[[nodiscard]] bool readType0(C_BitReader& r, uint16_t& a, uint32_t& b, uint32_t& c);
// Type 0, long form: kind:16, then 8 bytes {A:32 B:32} (first = (A - B):FFC00000,
// second = A:FFC00000) or 16 bytes {w1 w2 w3 w4:32} (first = w2:w1, second =
// w4:w3, the low word first on the wire). Any other size: false.
[[nodiscard]] bool readType0Times(C_BitReader& r, uint16_t& kind, uint64_t& first, uint64_t& second);
// Type 1: header value, image width, image height (u16 each); the extended
// form a fourth u16, 0 when the payload ends before it.
[[nodiscard]] bool readType1(C_BitReader& r, uint16_t& value, uint16_t& width, uint16_t& height);
[[nodiscard]] bool readType1Ext(C_BitReader& r, uint16_t& value, uint16_t& width, uint16_t& height, uint16_t& d);
// Types 2 and 5: payload bit i sets mask bit (i mod 32). Always true.
[[nodiscard]] bool readBitMask(C_BitReader& r, uint32_t& mask);
// Types 7 and 75: three u32.
[[nodiscard]] bool readType7(C_BitReader& r, uint32_t& a, uint32_t bc[2]);
// Type 8: a:32 b:16, the rest handed back as a cursor that starts behind b.
[[nodiscard]] bool readType8(C_BitReader& r, uint32_t& a, uint16_t& b, C_BitReader& rest);
// Type 10: {id:32 value:8} while bytes are left, at most 128.
[[nodiscard]] bool readType10List(C_BitReader& r, VCDType10List& list);
// Type 32: value:32, then every further bit i sets bit (i mod 32) of a word
// whose low 16 bits become flags.
[[nodiscard]] bool readType32Flags(C_BitReader& r, uint32_t& value, uint16_t& flags);
// Types 48 and 60: value:8, then nothing or exactly 16 bytes. The block (when
// given) is zeroed first; a null block ignores the 16 bytes.
[[nodiscard]] bool readType48(C_BitReader& r, uint8_t& value, uint8_t* block);
// Type 50: a:32 w:16 f:1*4 c:4 d:8 {u16} up to the end (see VCDType50Record).
[[nodiscard]] bool readType50(C_BitReader& r, VCDType50Record& record);
// Type 51: the array is zeroed, then u16 values are stored while the payload
// has them and fewer than capacity - 1 are stored, so it always ends with 0.
// A capacity below 1 or a null array stores nothing. Always true.
[[nodiscard]] bool readType51List(C_BitReader& r, uint16_t* values, int capacity);
// Type 56: count:8 (at most 3) {flag:1 value:7} * count.
[[nodiscard]] bool readType56(C_BitReader& r, VCDType56Record& record);
// Type 58: flags:8 [direction:16 b:16 c:16 (flags bit 7)] [d:16 (bit 6)] e:8.
[[nodiscard]] bool readType58(C_BitReader& r, VCDType58Record& record);
// Type 67: id:16 (low 12 bits kept) flag:1 skip:7 length:16 (at most 4000) data.
[[nodiscard]] bool readType67Data(C_BitReader& r, VCDType67Data& data);
// Type 79: {id:32 direction:16 b:16 c:16} while bytes are left, at most 128.
[[nodiscard]] bool readType79List(C_BitReader& r, VCDType79List& list);
// Types 73 and 74: count:8 then count boxes {x y w h:16}.
[[nodiscard]] bool readCountedBoxes(C_BitReader& r, VCDBoxList& boxes);
// Type 69: skip 20 bytes, count:16 (at most 255), count boxes.
[[nodiscard]] bool readBoxes69(C_BitReader& r, VCDBoxList& boxes);
// Type 70: present:1 n:4 skip:3, skip 5 * n bytes, then one box when present.
[[nodiscard]] bool readBoxes70(C_BitReader& r, VCDBoxList& boxes);

}  // namespace vcd_payload

// Free readers of four formats, over any cursor.
// The type-38 list: count:8 (at most 32) {key:8 value:32} * count.
[[nodiscard]] bool readCountedPairs(C_BitReader& r, VCDType38List& list);
// The type-76 flags: four bits in order.
[[nodiscard]] bool readFourFlags(C_BitReader& r, bool& a, bool& b, bool& c, bool& d);
// One u32 (types 78 and 4097).
[[nodiscard]] bool readWord(C_BitReader& r, uint32_t& word);
// Three u32 (types 7, 16 and 17).
[[nodiscard]] bool readThreeWords(C_BitReader& r, uint32_t& a, uint32_t& b, uint32_t& c);
