// Reading and writing stored version ids.
#include "vcaconfig/version_id.h"

#include "foundation/byte_order.h"

namespace vca_version {

// Bytes 00 07 00 03 read as 0x00070003. Bytes after the fourth are ignored, so `data` may be a
// whole configuration.
bool read(const uint8_t* data, size_t length, VCAVersionId* out) {
  if (data == nullptr || out == nullptr || length < kStoredSize) return false;
  *out = byte_order::loadBE32(data);
  return true;
}

// A longer buffer keeps everything past its fourth byte.
bool write(VCAVersionId id, uint8_t* data, size_t size) {
  if (data == nullptr || size < kStoredSize) return false;
  byte_order::storeBE32(data, id);
  return true;
}

}  // namespace vca_version
