// Small steps shared by the payload formats of the newer tags: alignment that
// chains with reads, and the u16 point.
#pragma once
#include "foundation/bit_stream.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payload_records.h"

namespace tag_payload::steps {

// Moves to the next byte boundary (nothing when already on one); always true,
// so that it chains with the reads.
inline bool align(C_BitReader& reader) {
  (void)reader.byteAlign();
  return true;
}
[[nodiscard]] inline bool readPoint(C_BitReader& r, VCAPoint16& p) { return r.readU16(p.x) && r.readU16(p.y); }
[[nodiscard]] inline bool writePoint(C_BitWriter& w, const VCAPoint16& p) { return w.writeU16(p.x) && w.writeU16(p.y); }

// A typed reader's body: false, reading nothing, for a null record, another
// tag (where tested) or a decoder not on a tag.
template <typename Record, typename Read>
[[nodiscard]] bool readCurrent(bool matches, bool valid, C_BitReader& payload, Record* record, Read read) {
  return record != nullptr && matches && valid && read(payload, record);
}
// A typed writer's body: the tag `id` from `record` through `write`.
template <typename Record, typename Write>
[[nodiscard]] bool putRecord(C_VCAConfigEncoder& encoder, uint16_t id, const Record* record, Write write) {
  if (record == nullptr) return false;
  return encoder.putTyped(id, [&](C_BitWriter& payload) { return write(payload, *record); });
}

}  // namespace tag_payload::steps
