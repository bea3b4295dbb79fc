// The packed record list of part 3, which a few scans also lay over other
// parts' bytes: a four-byte header of a 14-bit id and a 12-bit payload
// length, then the payload.
//
//   +----------------------+-------------------------+---------+-- ... --+
//   | 2 bits | id 14 bits  | 4 bits | length 12 bits | payload | records |
//   +----------------------+-------------------------+---------+-- ... --+
#pragma once
#include <cstdint>

#include "foundation/byte_order.h"

namespace packed_records {

inline constexpr uint32_t kHeader = 4;
inline constexpr uint16_t kIdMask = 0x3FFF;
inline constexpr uint16_t kLengthMask = 0x0FFF;

struct Record {
  uint16_t id = 0;
  uint32_t length = 0;
  const unsigned char* payload = nullptr;  // `length` bytes inside the list
};

// Walks the records of `size` bytes in order. The walk stops when fewer than
// four bytes remain or a record's payload reaches past the bytes.
class Walk {
 public:
  Walk(const unsigned char* bytes, uint32_t size) : bytes_(bytes), size_(bytes != nullptr ? size : 0) {}

  // The next record; false at the end of the walk.
  [[nodiscard]] bool next(Record& record) {
    if (size_ - pos_ < kHeader) return false;
    const uint16_t id = byte_order::loadBE16(bytes_ + pos_) & kIdMask;
    const uint32_t length = byte_order::loadBE16(bytes_ + pos_ + 2) & kLengthMask;
    if (length > size_ - pos_ - kHeader) return false;
    record.id = id;
    record.length = length;
    record.payload = bytes_ + pos_ + kHeader;
    pos_ += kHeader + length;
    return true;
  }

 private:
  const unsigned char* bytes_;
  uint32_t size_;
  uint32_t pos_ = 0;
};

}  // namespace packed_records
