// The typed readers of C_VCAConfigDecoder and the typed writers of
// C_VCAConfigEncoder for the tags below 63 and tag 87: each tests the tag and
// hands the payload cursor, or a payload writer behind the reserved header
// room, to the payload format of tag_payloads.h.
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"

namespace tp = tag_payload;

// Moves tag payloads between the bit stream and plain records. Most readers go through readIf,
// which returns false without touching the payload when the record is null, the tag differs or
// valid_ is false, so a caller may try several readers in turn. A matching read advances the
// shared payload_ and nothing here rewinds it, so a payload is meant to be read once. A read that
// fails midway can leave the record partly filled. The writers go through putRecord, which binds a
// record and its format function into a callback for putTyped.
template <typename Record, typename Read>
bool C_VCAConfigDecoder::readIf(bool matches, Record* record, Read read) {
  if (record == nullptr || !matches || !valid_) return false;
  return read(payload_, record);
}

bool C_VCAConfigDecoder::readTag8(VCATag8* r) { return readIf(tagId_ == 8, r, tp::readTag8); }
bool C_VCAConfigDecoder::readCameraParameters(VCACameraParameters* r) {
  // Both tags fill the same record but differ in layout, so the tag test is kept and passed on.
  // The lambda is needed because readIf calls its reader with two arguments and readCamera takes
  // three.
  const bool isTag36 = tagId_ == 36;
  return readIf(isTag36 || tagId_ == 0, r,
                [isTag36](C_BitReader& reader, VCACameraParameters* record) { return tp::readCamera(reader, record, isTag36); });
}
bool C_VCAConfigDecoder::readTag26(VCATag26* r) { return readIf(tagId_ == 26, r, tp::readTag26); }
// Stops after the four header bytes and gives the record its own cursor for the script, so the
// size limit that readScript applies is not tested here.
bool C_VCAConfigDecoder::readScriptHeader(VCAScriptHeader* r) { return readIf(tagId_ == 17, r, tp::readScriptHeader); }
// Parses the header itself and copies the script into the record. Use either this or
// readScriptHeader on a payload: after the other call the cursor already stands past the header,
// and script bytes would be taken for one.
bool C_VCAConfigDecoder::readScript(VCAScript* r) { return readIf(tagId_ == 17, r, tp::readScript); }
bool C_VCAConfigDecoder::readTag20(VCATag20* r) {
  // With the upcast, readIf deduces VCAField, so tags 2, 20 and 21 share one instantiation. A null
  // pointer stays null through the cast, so the test in readIf still holds.
  return readIf(tagId_ == 20, static_cast<VCAField*>(r), tp::readField20);
}
bool C_VCAConfigDecoder::readTag10(VCATag10* r) { return readIf(tagId_ == 10, r, tp::readTag10); }
bool C_VCAConfigDecoder::readTag2(VCATag2* r) { return readIf(tagId_ == 2, static_cast<VCAField*>(r), tp::readField2); }
bool C_VCAConfigDecoder::readTag29(VCATag29* r) { return readIf(tagId_ == 29, r, tp::readTag29); }
bool C_VCAConfigDecoder::readTag21(VCATag21* r) {
  // Tag 21 differs from the other fields in carrying a u16 with each point and a byte before the
  // triple. Both that byte and the triple become 0 when the payload ends after the points.
  return readIf(tagId_ == 21, static_cast<VCAField*>(r), tp::readField21);
}
bool C_VCAConfigDecoder::readTag13(VCATag13* r) { return readIf(tagId_ == 13, r, tp::readTag13); }
bool C_VCAConfigDecoder::readTag19(VCATag19* r) { return readIf(tagId_ == 19, r, tp::readTag19); }
// Tags 3 to 6 have one payload format, so the tag number alone tells them apart.
bool C_VCAConfigDecoder::readTag3(VCATag3* r) { return readIf(tagId_ == 3, static_cast<VCARange*>(r), tp::readRange); }
bool C_VCAConfigDecoder::readTag4(VCATag4* r) { return readIf(tagId_ == 4, static_cast<VCARange*>(r), tp::readRange); }
bool C_VCAConfigDecoder::readTag5(VCATag5* r) { return readIf(tagId_ == 5, static_cast<VCARange*>(r), tp::readRange); }
bool C_VCAConfigDecoder::readTag6(VCATag6* r) { return readIf(tagId_ == 6, static_cast<VCARange*>(r), tp::readRange); }
bool C_VCAConfigDecoder::readTag11(VCATag11* r) {
  return readIf(tagId_ == 11, static_cast<VCAValue16*>(r), tp::readValue16);
}
bool C_VCAConfigDecoder::readTag12(VCATag12* r) {
  return readIf(tagId_ == 12, static_cast<VCAValue16*>(r), tp::readValue16);
}
// No tag test: tags 34 and 74 share the payload; the record notes which it was.
bool C_VCAConfigDecoder::readTag34(VCATag34* r) {
  if (r == nullptr) return false;
  // Set before the payload is read, so it holds even when the read then fails. Any tag other than
  // 34 gives false, not just 74.
  r->isTag34 = tagId_ == 34;
  return tp::readTag34(payload_, r);
}
bool C_VCAConfigDecoder::readTag32(VCATag32* r) { return readIf(tagId_ == 32, r, tp::readTag32); }
bool C_VCAConfigDecoder::readTag18(VCATag18* r) {
  // The older form carries no grid size, so for tag 1 the caller must set grid.columns and
  // grid.rows beforehand. A preset grid of 4 by 3 makes the reader take 12 cell bits and then
  // align. The third value and the cell geometry stay as they were.
  const bool older = tagId_ == 1;
  return readIf(older || tagId_ == 18, r,
                [older](C_BitReader& reader, VCATag18* record) { return tp::readTag18(reader, record, older); });
}
bool C_VCAConfigDecoder::readTag9(VCATag9* r) { return readIf(tagId_ == 9, r, tp::readTag9); }
bool C_VCAConfigDecoder::readTag22(VCATag22* r) { return readIf(tagId_ == 22, r, tp::readTag22); }
bool C_VCAConfigDecoder::readTag23(VCATag23* r) { return readIf(tagId_ == 23, r, tp::readTag23); }
bool C_VCAConfigDecoder::readTag24(VCATag24* r) { return readIf(tagId_ == 24, r, tp::readTag24); }
bool C_VCAConfigDecoder::readTag27(VCATag27* r) { return readIf(tagId_ == 27, r, tp::readTag27); }
bool C_VCAConfigDecoder::readTag31(VCATag31* r) { return readIf(tagId_ == 31, r, tp::readTag31); }
bool C_VCAConfigDecoder::readTag33(VCATag33* r) { return readIf(tagId_ == 33, r, tp::readTag33); }
bool C_VCAConfigDecoder::readTag35(VCATag35* r) {
  // Tags 35, 37 and 39 share the single-byte format and, through the upcast, one readIf
  // instantiation.
  return readIf(tagId_ == 35, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag37(VCATag37* r) {
  return readIf(tagId_ == 37, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag39(VCATag39* r) {
  return readIf(tagId_ == 39, static_cast<VCAValue8*>(r), tp::readValue8);
}
bool C_VCAConfigDecoder::readTag43(VCATag43* r) { return readIf(tagId_ == 43, r, tp::readTag43); }
bool C_VCAConfigDecoder::readTag54(VCATag54* r) { return readIf(tagId_ == 54, r, tp::readTag54); }
bool C_VCAConfigDecoder::readTag87(VCATag87* r) { return readIf(tagId_ == 87, r, tp::readTag87); }

// byte n | n bytes, n at most the record's capacity.
bool C_VCAConfigDecoder::readCountedBytes(VCACountedBytes* r) {
  if (r == nullptr) return false;
  uint8_t count = 0;
  // The caller sets bytes and capacity before the call. With capacity 16, a stored count of 17 is
  // refused before any byte is copied, though the count byte has been consumed. A null buffer is
  // accepted when the count is 0.
  if (!payload_.readU8(count) || count > r->capacity || (count != 0 && r->bytes == nullptr)) return false;
  if (!payload_.readBytes(r->bytes, count)) return false;
  // Stored last, so after a failure the record keeps its earlier count.
  r->count = count;
  return true;
}

// ------------------------------------------------------------ writers

namespace {
// A writer of `Record` through the payload format `write`.
template <typename Record, typename Write>
bool putRecord(C_VCAConfigEncoder& encoder, uint16_t id, const Record* record, Write write) {
  // Returns before putTyped is called, so a null record starts no tag.
  if (record == nullptr) return false;
  // The lambda captures by reference and is therefore good only while this call runs. Its false
  // result tells putTyped that the format refused the record or that a write failed.
  return encoder.putTyped(id, [&](C_BitWriter& payload) { return write(payload, *record); });
}
}  // namespace

// Tags 0 and 36 take the same record. Tag 0 stores ratios derived from the scales and so refuses a
// record where either scale is 0.
bool C_VCAConfigEncoder::writeTag0(const VCACameraParameters* r) { return putRecord(*this, 0, r, tp::writeCamera0); }
bool C_VCAConfigEncoder::writeTag36(const VCACameraParameters* r) { return putRecord(*this, 36, r, tp::writeCamera36); }
bool C_VCAConfigEncoder::writeTag17(const VCAScript* r) { return putRecord(*this, 17, r, tp::writeScript); }
bool C_VCAConfigEncoder::writeTag20(const VCATag20* r) {
  return putRecord(*this, 20, static_cast<const VCAField*>(r), tp::writeField20);
}
bool C_VCAConfigEncoder::writeTag10(const VCATag10* r) { return putRecord(*this, 10, r, tp::writeTag10); }
// Refuses a field with fewer than 3 points, where tags 20 and 21 accept 2.
bool C_VCAConfigEncoder::writeTag2(const VCATag2* r) {
  return putRecord(*this, 2, static_cast<const VCAField*>(r), tp::writeField2);
}
bool C_VCAConfigEncoder::writeTag29(const VCATag29* r) { return putRecord(*this, 29, r, tp::writeTag29); }
bool C_VCAConfigEncoder::writeTag55(const VCATag55* r) { return putRecord(*this, 55, r, tp::writeTag55); }
bool C_VCAConfigEncoder::writeTag21(const VCATag21* r) {
  return putRecord(*this, 21, static_cast<const VCAField*>(r), tp::writeField21);
}
bool C_VCAConfigEncoder::writeTag13(const VCATag13* r) { return putRecord(*this, 13, r, tp::writeTag13); }
bool C_VCAConfigEncoder::writeTag38(const VCATag38* r) { return putRecord(*this, 38, r, tp::writeTag38); }
bool C_VCAConfigEncoder::writeTag32(const VCATag32* r) { return putRecord(*this, 32, r, tp::writeTag32); }
bool C_VCAConfigEncoder::writeTag19(const VCATag19* r) { return putRecord(*this, 19, r, tp::writeTag19); }
bool C_VCAConfigEncoder::writeTag22(const VCATag22* r) { return putRecord(*this, 22, r, tp::writeTag22); }
bool C_VCAConfigEncoder::writeTag34(const VCATag34* r) { return putRecord(*this, 34, r, tp::writeTag34); }
// The id comes from the method called; isTag34 in the record is not consulted here.
bool C_VCAConfigEncoder::writeTag74(const VCATag34* r) { return putRecord(*this, 74, r, tp::writeTag34); }
bool C_VCAConfigEncoder::writeTag33(const VCATag33* r) { return putRecord(*this, 33, r, tp::writeTag33); }
// Drops the grid size, the third value and the geometry from the record, so whoever reads tag 1
// must already know the columns and rows.
bool C_VCAConfigEncoder::writeTag1(const VCATag18* r) { return putRecord(*this, 1, r, tp::writeTag1); }
bool C_VCAConfigEncoder::writeTag8(const VCATag8* r) { return putRecord(*this, 8, r, tp::writeTag8); }
bool C_VCAConfigEncoder::writeTag9(const VCATag9* r) { return putRecord(*this, 9, r, tp::writeTag9); }
// Leaves out the four geometry bytes when they equal the defaults, which readTag18 fills in again
// when fewer than 4 bytes remain.
bool C_VCAConfigEncoder::writeTag18(const VCATag18* r) { return putRecord(*this, 18, r, tp::writeTag18); }
bool C_VCAConfigEncoder::writeTag23(const VCATag23* r) { return putRecord(*this, 23, r, tp::writeTag23); }
bool C_VCAConfigEncoder::writeTag24(const VCATag24* r) { return putRecord(*this, 24, r, tp::writeTag24); }
bool C_VCAConfigEncoder::writeTag26(const VCATag26* r) { return putRecord(*this, 26, r, tp::writeTag26); }
bool C_VCAConfigEncoder::writeTag27(const VCATag27* r) { return putRecord(*this, 27, r, tp::writeTag27); }
bool C_VCAConfigEncoder::writeTag31(const VCATag31* r) { return putRecord(*this, 31, r, tp::writeTag31); }
bool C_VCAConfigEncoder::writeTag35(const VCATag35* r) {
  return putRecord(*this, 35, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag37(const VCATag37* r) {
  return putRecord(*this, 37, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag39(const VCATag39* r) {
  return putRecord(*this, 39, static_cast<const VCAValue8*>(r), tp::writeValue8);
}
bool C_VCAConfigEncoder::writeTag43(const VCATag43* r) { return putRecord(*this, 43, r, tp::writeTag43); }
bool C_VCAConfigEncoder::writeTag44(const VCATag44* r) { return putRecord(*this, 44, r, tp::writeTag44); }
bool C_VCAConfigEncoder::writeTag49(const VCATag49* r) { return putRecord(*this, 49, r, tp::writeTag49); }
bool C_VCAConfigEncoder::writeTag56(const VCATag56* r) { return putRecord(*this, 56, r, tp::writeTag56); }
