// Payload readers of the metadata records, the box list and the entry list;
// see vcd_record_readers.h for the formats.
#include "vcdcodec/vcd_record_readers.h"

#include <cstring>
#include <utility>

#include "foundation/tracked_alloc.h"
#include "vcdcodec/vcdcodec_texts.h"

namespace {

// Decodes record payloads by pulling fields off a bit cursor in wire order, mostly through chains
// of reads that stop at the first one to fail. The only state readers share is the caller's
// cursor, which each read moves on, so the order of the reads is the format. Box formats differ
// only in how they find their count, then meet in readBoxes, which sizes the list before filling
// it. The entry list reader instead keeps its own cursor and counts its entries down across calls.
constexpr uint16_t kFullTurn = 36000;  // hundredths of a degree
constexpr uint32_t kType69Skip = 20;
constexpr uint32_t kType70EntryBytes = 5;
constexpr uint32_t kMaskBits = 32;

// Every bit of the rest of the payload, bit i ORed into bit (i mod 32). Whole
// bytes go eight bits at a time; bit 0 of the mask is the first bit read.
uint32_t foldBits(C_BitReader& r, uint32_t firstIndex) {
  uint32_t mask = 0;
  uint32_t index = firstIndex;
  bool bit = false;
  // Alignment is tested before the read, so no bit is lost at the boundary. The index carries on:
  // three bits read here make the top bit of the next whole byte bit 3.
  while (!r.isAligned() && r.readBool(bit)) {
    if (bit) mask |= 1u << (index % kMaskBits);
    ++index;
  }
  uint8_t byte = 0;
  while (r.readU8(byte)) {
    for (uint32_t k = 0; k < 8; ++k, ++index) {
      // Starting at index 0, a byte 0xA0 sets mask bits 0 and 2, giving 5. The fifth byte starts
      // at index 32, which the modulo folds back onto bit 0; it also keeps the shift below 32,
      // where it is defined.
      if ((byte & (0x80u >> k)) != 0) mask |= 1u << (index % kMaskBits);
    }
  }
  return mask;
}

// Wire box {x, y, w, h} as corners; the sums wrap in 16 bits.
bool readBox(C_BitReader& r, VCDBox& box) {
  uint16_t x = 0, y = 0, w = 0, h = 0;
  if (!r.readU16(x)) return false;
  box.x0 = static_cast<int16_t>(x);
  if (!r.readU16(y)) return false;
  box.y0 = static_cast<int16_t>(y);
  if (!r.readU16(w)) return false;
  // x = 0xFFF6 (-10) with w = 20 gives 0x1000A, cut to 10. x = 32760 with w = 10 gives -32766, so
  // x1 may lie below x0.
  box.x1 = static_cast<int16_t>(static_cast<uint16_t>(x + w));
  if (!r.readU16(h)) return false;
  box.y1 = static_cast<int16_t>(static_cast<uint16_t>(y + h));
  return true;
}

bool readBoxes(C_BitReader& r, VCDBoxList& boxes, uint32_t count) {
  // Must come first: the loop dereferences box(i) unchecked, which is non-null only below the
  // count set here. After a failed read the count still covers boxes that were not read.
  if (!boxes.setCount(static_cast<uint8_t>(count))) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!readBox(r, *boxes.box(i))) return false;
  }
  return true;
}

}  // namespace

uint16_t reverseVCDDirection(uint16_t direction) {
  // 9000 becomes 27000. Zero is kept apart because it would otherwise turn into 36000; inputs
  // above 36000 wrap, 36001 giving 65535.
  return direction == 0 ? 0 : static_cast<uint16_t>(kFullTurn - direction);
}

// ------------------------------------------------------------------ VCDBoxList

VCDBoxList::~VCDBoxList() {
  if (extra_ != nullptr) trackedFree(vcdcodec_alloc::kBoxListFree.file, vcdcodec_alloc::kBoxListFree.line, extra_);
}

// The source is left empty with capacity 0, so its destructor frees nothing and a later setCount
// on it allocates anew.
VCDBoxList::VCDBoxList(VCDBoxList&& other) noexcept
    : count_(std::exchange(other.count_, 0)),
      extra_(std::exchange(other.extra_, nullptr)),
      extraCapacity_(std::exchange(other.extraCapacity_, 0)) {
  std::memcpy(boxes_, other.boxes_, sizeof(boxes_));
}

VCDBoxList& VCDBoxList::operator=(VCDBoxList&& other) noexcept {
  // Without this test a self-move would free the array and then go on using it.
  if (this != &other) {
    if (extra_ != nullptr) trackedFree(vcdcodec_alloc::kBoxListFree.file, vcdcodec_alloc::kBoxListFree.line, extra_);
    count_ = std::exchange(other.count_, 0);
    extra_ = std::exchange(other.extra_, nullptr);
    extraCapacity_ = std::exchange(other.extraCapacity_, 0);
    std::memcpy(boxes_, other.boxes_, sizeof(boxes_));
  }
  return *this;
}

bool VCDBoxList::setCount(uint8_t count) {
  // Boxes in the record keep their old contents here, and an existing extra array stays allocated
  // for a later, larger count.
  if (count <= kVCDBoxesInRecord) {
    count_ = count;
    return true;
  }
  // A count of 20 needs 4 extra boxes.
  const uint32_t need = count - kVCDBoxesInRecord;
  if (need > extraCapacity_) {
    using namespace vcdcodec_alloc;
    void* memory = trackedAlloc(kBoxListAlloc.file, kBoxListAlloc.line, need * sizeof(VCDBox), kAlignment, kTag, kFlags);
    if (memory == nullptr) {
      // The old array is smaller than needed but still ours; keep it for later.
      count_ = static_cast<uint8_t>(kVCDBoxesInRecord);
      return false;
    }
    // The old boxes are not copied over, since the extra part is zeroed below in either case.
    if (extra_ != nullptr) trackedFree(kBoxListFree.file, kBoxListFree.line, extra_);
    extra_ = static_cast<VCDBox*>(memory);
    extraCapacity_ = need;
  }
  // extra_ cannot be null here: need is at least 1, so a list with capacity 0 has just allocated.
  std::memset(extra_, 0, need * sizeof(VCDBox));
  count_ = count;
  return true;
}

VCDBox* VCDBoxList::box(uint32_t i) {
  // This one test guards both arrays, because the count never exceeds 16 plus the extra capacity.
  // Box 18 is extra_[2].
  if (i >= count_) return nullptr;
  return i < kVCDBoxesInRecord ? &boxes_[i] : &extra_[i - kVCDBoxesInRecord];
}

const VCDBox* VCDBoxList::box(uint32_t i) const { return const_cast<VCDBoxList*>(this)->box(i); }

// --------------------------------------------------------- VCDEntryListReader

VCDEntryListReader::VCDEntryListReader(C_BitReader reader) : reader_(reader) {
  constexpr uint32_t kHeadBytes = 9;
  // The four reads below take 32 + 32 + 4 + 4 bits, exactly these 9 bytes, which is why their
  // results can be dropped.
  if (reader_.bytesLeft() < kHeadBytes) return;
  uint8_t count = 0;
  (void)reader_.readU32(firstWord_);
  (void)reader_.readU32(secondWord_);
  (void)reader_.readBits8(count, 4);
  (void)reader_.skipBits(4);
  entriesLeft_ = count;
}

bool VCDEntryListReader::nextEntry(uint32_t& p, uint32_t& q, uint8_t& r, uint8_t& s) {
  if (entriesLeft_ == 0) return false;
  // Counted down before reading, so a truncated entry is used up too and a loop on entriesLeft()
  // still ends.
  --entriesLeft_;
  return reader_.readU32(q) && reader_.readU32(p) && reader_.readU8(r) && reader_.readU8(s);
}

bool VCDEntryListReader::getFirstWord(uint32_t& word) const {
  word = firstWord_;
  // A word sent as 0xFFFFFFFF cannot be told from one that was not read and also gives false.
  return firstWord_ != 0xFFFFFFFFu;
}

bool VCDEntryListReader::getSecondWord(uint32_t& word) const {
  word = secondWord_;
  return secondWord_ != 0xFFFFFFFFu;
}

// ----------------------------------------------------------- payload readers

namespace vcd_payload {

bool readType0(C_BitReader& r, uint16_t& a, uint32_t& b, uint32_t& c) {
  return r.readU16(a) && r.readU32(b) && r.readU32(c);
}

bool readType0Times(C_BitReader& r, uint16_t& kind, uint64_t& first, uint64_t& second) {
  constexpr uint64_t kShortLow = 0xFFC00000u;
  if (!r.readU16(kind)) return false;
  uint32_t w[4] = {};
  // The size left after kind selects the form, so the whole payload is 10 or 18 bytes.
  switch (r.bytesLeft()) {
    case 8:
      if (!r.readU32(w[0]) || !r.readU32(w[1])) return false;
      // The subtraction wraps in 32 bits before widening. Words 100 and 30 give upper halves of 70
      // for first and 100 for second.
      first = (static_cast<uint64_t>(w[0] - w[1]) << 32) | kShortLow;
      second = (static_cast<uint64_t>(w[0]) << 32) | kShortLow;
      return true;
    case 16:
      for (uint32_t& word : w) {
        if (!r.readU32(word)) return false;
      }
      first = (static_cast<uint64_t>(w[1]) << 32) | w[0];
      second = (static_cast<uint64_t>(w[3]) << 32) | w[2];
      return true;
    default:
      return false;
  }
}

bool readType1(C_BitReader& r, uint16_t& value, uint16_t& width, uint16_t& height) {
  return r.readU16(value) && r.readU16(width) && r.readU16(height);
}

bool readType1Ext(C_BitReader& r, uint16_t& value, uint16_t& width, uint16_t& height, uint16_t& d) {
  if (!readType1(r, value, width, height)) return false;
  if (!r.readU16(d)) d = 0;
  return true;
}

bool readBitMask(C_BitReader& r, uint32_t& mask) {
  mask = foldBits(r, 0);
  return true;
}

bool readType7(C_BitReader& r, uint32_t& a, uint32_t bc[2]) { return readThreeWords(r, a, bc[0], bc[1]); }

bool readType8(C_BitReader& r, uint32_t& a, uint16_t& b, C_BitReader& rest) {
  if (!r.readU32(a) || !r.readU16(b)) return false;
  // r itself stays just behind b, so reading from rest does not move it.
  rest.set(r.current(), r.bytesLeft());
  return true;
}

bool readType10List(C_BitReader& r, VCDType10List& list) {
  list.count = 0;
  list.mask = 0;
  while (r.bytesLeft() > 0) {
    // Tested before the store: a 129th entry fails the call with 128 complete entries kept.
    if (list.count >= kVCDListEntries) return false;
    if (!r.readU32(list.id[list.count])) return false;
    uint8_t& value = list.value[list.count];
    if (!r.readU8(value)) return false;
    // XOR, not OR: values 3 and 35 both toggle bit 3 and cancel out.
    list.mask ^= 1u << (value % kMaskBits);
    // Counted only once both fields are in, so a cut-off entry is not included.
    ++list.count;
  }
  return true;
}

bool readType32Flags(C_BitReader& r, uint32_t& value, uint16_t& flags) {
  if (!r.readU32(value)) return false;
  // The cast drops folded bits 16 to 31: payload bit 16 behind the value has no effect, while bit
  // 32 lands on flag bit 0.
  flags = static_cast<uint16_t>(foldBits(r, 0));
  return true;
}

bool readType48(C_BitReader& r, uint8_t& value, uint8_t* block) {
  if (!r.readU8(value)) return false;
  if (block != nullptr) std::memset(block, 0, kVCDType48BlockBytes);
  const uint32_t left = r.bytesLeft();
  if (left == 0) return true;
  if (left != kVCDType48BlockBytes) return false;
  // With a null block the cursor stays in front of the 16 bytes.
  return block == nullptr || r.readBytes(block, kVCDType48BlockBytes);
}

bool readType50(C_BitReader& r, VCDType50Record& record) {
  uint16_t w = 0;
  if (!r.readU32(record.a) || !r.readU16(w)) return false;
  record.b = static_cast<uint16_t>(w & 0x1FFFu);
  // The top three bits of w become bits 6..4. For w = 0xA005, b is 5 and c starts as 0x50; a low
  // field of 3 then makes it 0x53.
  record.c = static_cast<uint8_t>((w >> 13) << 4);
  for (bool& flag : record.f) {
    if (!r.readBool(flag)) return false;
  }
  uint8_t low = 0;
  if (!r.readBits8(low, 4)) return false;
  record.c = static_cast<uint8_t>(record.c + low);
  if (!r.readU8(record.d)) return false;
  // An odd last byte is ignored, as are values beyond the array.
  uint32_t n = r.bytesLeft() / 2;
  if (n > kVCDType50Values) n = kVCDType50Values;
  for (uint32_t i = 0; i < n; ++i) (void)r.readU16(record.list[i]);
  // The list always ends with 0: a full list gives its last value up for it.
  record.list[n < kVCDType50Values ? n : kVCDType50Values - 1] = 0;
  return true;
}

bool readType51List(C_BitReader& r, uint16_t* values, int capacity) {
  if (values == nullptr || capacity < 1) return true;
  const auto n = static_cast<uint32_t>(capacity);
  std::memset(values, 0, n * sizeof(uint16_t));
  for (uint32_t i = 0; i + 1 < n && r.readU16(values[i]); ++i) {
  }
  return true;
}

bool readType56(C_BitReader& r, VCDType56Record& record) {
  if (!r.readU8(record.count)) return false;
  if (record.count > kVCDType56Entries) return false;
  for (uint32_t i = 0; i < record.count; ++i) {
    uint8_t byte = 0;
    if (!r.readU8(byte)) return false;
    // A byte 0x85 gives flag 1 and value 5.
    record.flag[i] = static_cast<uint8_t>(byte >> 7);
    record.value[i] = static_cast<uint8_t>(byte & 0x7Fu);
  }
  return true;
}

bool readType58(C_BitReader& r, VCDType58Record& record) {
  if (!r.readU8(record.flags)) return false;
  // The flags decide where e lies: at offset 1 with neither bit set, at offset 9 with both. Fields
  // of an absent group keep whatever the record held before.
  if ((record.flags & 0x80u) != 0) {
    uint16_t direction = 0;
    if (!r.readU16(direction)) return false;
    record.direction = reverseVCDDirection(direction);
    if (!r.readU16(record.b) || !r.readU16(record.c)) return false;
  }
  if ((record.flags & 0x40u) != 0 && !r.readU16(record.d)) return false;
  return r.readU8(record.e);
}

bool readType67Data(C_BitReader& r, VCDType67Data& data) {
  uint16_t id = 0;
  if (!r.readU16(id)) return false;
  data.id = static_cast<uint16_t>(id & 0x0FFFu);
  // The flag and the 7 skipped bits fill one byte, which puts length back on a byte boundary.
  if (!r.readBool(data.flag) || !r.skipBits(7) || !r.readU16(data.length)) return false;
  // Has to precede the copy, as data holds no more than this; a refused length stays in the
  // record.
  if (data.length > kVCDType67MaxBytes) return false;
  return r.readBytes(data.data, data.length);
}

bool readType79List(C_BitReader& r, VCDType79List& list) {
  list.count = 0;
  while (r.bytesLeft() > 0) {
    if (list.count >= kVCDListEntries) return false;
    if (!r.readU32(list.id[list.count])) return false;
    VCDType79Entry& entry = list.entry[list.count];
    uint16_t direction = 0;
    if (!r.readU16(direction)) return false;
    entry.direction = reverseVCDDirection(direction);
    if (!r.readU16(entry.b) || !r.readU16(entry.c)) return false;
    // Each entry takes 10 bytes; one that ends early fails the call and is not counted.
    ++list.count;
  }
  return true;
}

bool readCountedBoxes(C_BitReader& r, VCDBoxList& boxes) {
  uint8_t count = 0;
  return r.readU8(count) && readBoxes(r, boxes, count);
}

bool readBoxes69(C_BitReader& r, VCDBoxList& boxes) {
  uint16_t count = 0;
  if (!r.skipBytes(kType69Skip) || !r.readU16(count)) return false;
  // Keeps the count within the byte setCount takes: 256 would narrow to 0 there while the loop
  // still asked for box 0 and got null.
  if (count > kVCDMaxBoxes) return false;
  return readBoxes(r, boxes, count);
}

bool readBoxes70(C_BitReader& r, VCDBoxList& boxes) {
  bool present = false;
  uint8_t n = 0;
  if (!r.readBool(present) || !r.readBits8(n, 4) || !r.skipBits(3)) return false;
  // n is at most 15, so up to 75 bytes are passed over, also when no box is present.
  if (!r.skipBytes(kType70EntryBytes * n)) return false;
  // Without a box the list is emptied and the read still succeeds.
  return readBoxes(r, boxes, present ? 1 : 0);
}

}  // namespace vcd_payload

bool readCountedPairs(C_BitReader& r, VCDType38List& list) {
  if (!r.readU8(list.count)) return false;
  // Checked before the loop, since key and value have only 32 slots.
  if (list.count > kVCDPairEntries) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (!r.readU8(list.key[i]) || !r.readU32(list.value[i])) return false;
  }
  return true;
}

bool readFourFlags(C_BitReader& r, bool& a, bool& b, bool& c, bool& d) {
  // Leaves the cursor four bits further on, so from a byte boundary it ends in mid-byte.
  return r.readBool(a) && r.readBool(b) && r.readBool(c) && r.readBool(d);
}

bool readWord(C_BitReader& r, uint32_t& word) { return r.readU32(word); }

bool readThreeWords(C_BitReader& r, uint32_t& a, uint32_t& b, uint32_t& c) {
  return r.readU32(a) && r.readU32(b) && r.readU32(c);
}
