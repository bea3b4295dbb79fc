// C_VCAConfigDecoder: walks a configuration tag stream tag by tag over bytes
// the caller owns. The stream is a version id followed by tags, ended by tag 0
// with length 0:
//
//   +-----------+----------+---------------+---------+-- ... --+----+----+
//   | version   | tag id   | length field  | payload |  tags   | 00 00    |
//   | u32 BE    | u16 BE   | 2 or 4 bytes  | length  |         | 00 00    |
//   +-----------+----------+---------------+---------+-- ... --+----+----+
//
// length field: below 0x8000 a u16; else a u32 with bit 31 set (31 bits).
// A tag 0 with a non-zero length is an ordinary tag. Tags 0x8000..0x8FFF with
// more than four payload bytes expose their first four payload bytes as the
// tag word (they stay the start of the payload).
//
// The interface C_VCAConfigDecoder_Base holds the framing operations and the
// typed payload readers in their fixed slot order. The framing never logs and
// never reads past the bytes it was given; a malformed tag ends a walk like the
// end tag, with length 0.
#pragma once
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcaconfig/tag_records.h"
#include "vcaconfig/version_id.h"

// Tag 16: a nested configuration behind one prefix byte.
struct VCANested {
  uint8_t prefix;
  C_BitReader inner;  // over the inner stream; points into the outer buffer
};

inline constexpr uint16_t kTagEnd = 0;
inline constexpr uint16_t kTagNested = 16;

class C_VCAConfigDecoder_Base {
 public:
  /* slot 0 */ virtual ~C_VCAConfigDecoder_Base() = default;
  /* slot 1 */ [[nodiscard]] virtual bool open(C_BitReader list) = 0;
  /* slot 2 */ [[nodiscard]] virtual bool isValid() = 0;
  /* slot 3 */ [[nodiscard]] virtual bool nextTag() = 0;
  /* slot 4 */ virtual bool close() = 0;
  /* slot 5 */ [[nodiscard]] virtual C_BitReader getPayload() = 0;
  /* slot 6 */ [[nodiscard]] virtual VCAVersionId getVersion() = 0;
  /* slot 7 */ [[nodiscard]] virtual uint16_t getTagId() = 0;
  /* slot 8 */ [[nodiscard]] virtual uint32_t getTagWord() = 0;
  /* slot 9 */ [[nodiscard]] virtual uint16_t getLength() = 0;
  // Typed readers: fill the caller's record from the current tag's payload
  // through the decoder's own payload cursor. False when the tag does not
  // match (where tested), the payload ends early or a limit is broken.
  /* slot 10 */ [[nodiscard]] virtual bool readTag8(VCATag8* record) = 0;
  /* slot 11 */ [[nodiscard]] virtual bool readCameraParameters(VCACameraParameters* record) = 0;
  /* slot 12 */ [[nodiscard]] virtual bool readTag26(VCATag26* record) = 0;
  /* slot 13 */ [[nodiscard]] virtual bool readNested(VCANested* record) = 0;
  /* slot 14 */ [[nodiscard]] virtual bool readNestedConfig(C_BitReader* inner) = 0;
  /* slot 15 */ [[nodiscard]] virtual bool readScriptHeader(VCAScriptHeader* record) = 0;
  /* slot 16 */ [[nodiscard]] virtual bool readScript(VCAScript* record) = 0;
  /* slot 17 */ [[nodiscard]] virtual bool readTag20(VCATag20* record) = 0;
  /* slot 18 */ [[nodiscard]] virtual bool readTag10(VCATag10* record) = 0;
  /* slot 19 */ [[nodiscard]] virtual bool readTag2(VCATag2* record) = 0;
  /* slot 20 */ [[nodiscard]] virtual bool readTag29(VCATag29* record) = 0;
  /* slot 21 */ [[nodiscard]] virtual bool readTag21(VCATag21* record) = 0;
  /* slot 22 */ [[nodiscard]] virtual bool readTag13(VCATag13* record) = 0;
  /* slot 23 */ [[nodiscard]] virtual bool readTag19(VCATag19* record) = 0;
  /* slot 24 */ [[nodiscard]] virtual bool readTag3(VCATag3* record) = 0;
  /* slot 25 */ [[nodiscard]] virtual bool readTag4(VCATag4* record) = 0;
  /* slot 26 */ [[nodiscard]] virtual bool readTag5(VCATag5* record) = 0;
  /* slot 27 */ [[nodiscard]] virtual bool readTag6(VCATag6* record) = 0;
  /* slot 28 */ [[nodiscard]] virtual bool readTag11(VCATag11* record) = 0;
  /* slot 29 */ [[nodiscard]] virtual bool readTag12(VCATag12* record) = 0;
  /* slot 30 */ [[nodiscard]] virtual bool readTag4096(VCATag4096* record) = 0;
  /* slot 31 */ [[nodiscard]] virtual bool readTag4097(VCATag4097* record) = 0;
  /* slot 32 */ [[nodiscard]] virtual bool readTag34(VCATag34* record) = 0;
  /* slot 33 */ [[nodiscard]] virtual bool readTag32(VCATag32* record) = 0;
  /* slot 34 */ [[nodiscard]] virtual bool readTag64(VCATag64* record) = 0;
  /* slot 35 */ [[nodiscard]] virtual bool readTag65(VCATag65* record) = 0;
  /* slot 36 */ [[nodiscard]] virtual bool readTag66(VCATag66* record) = 0;
  /* slot 37 */ [[nodiscard]] virtual bool readTag67(VCATag67* record) = 0;
  /* slot 38 */ [[nodiscard]] virtual bool readTag68(VCATag68* record) = 0;
  /* slot 39 */ [[nodiscard]] virtual bool readTag77(VCATag77* record) = 0;
  /* slot 40 */ [[nodiscard]] virtual bool readTag69(VCATag69* record) = 0;
  /* slot 41 */ [[nodiscard]] virtual bool readTag70(VCATag70* record) = 0;
  /* slot 42 */ [[nodiscard]] virtual bool readTag71(VCATag71* record) = 0;
  /* slot 43 */ [[nodiscard]] virtual bool readTag72(VCATag72* record) = 0;
  /* slot 44 */ [[nodiscard]] virtual bool readTag63(VCATag63* record) = 0;
  /* slot 45 */ [[nodiscard]] virtual bool readTag73(VCATag73* record) = 0;
  /* slot 46 */ [[nodiscard]] virtual bool readTag78(VCATag78* record) = 0;
  /* slot 47 */ [[nodiscard]] virtual bool readTag75(VCATag75* record) = 0;
  /* slot 48 */ [[nodiscard]] virtual bool readTag79(VCATag79* record) = 0;
  /* slot 49 */ [[nodiscard]] virtual bool readTag80(VCATag80* record) = 0;
  /* slot 50 */ [[nodiscard]] virtual bool readTag81(VCATag81* record) = 0;
};

class C_VCAConfigDecoder : public C_VCAConfigDecoder_Base {
 public:
  // Empty cursors, all numbers 0, not valid.
  C_VCAConfigDecoder() = default;
  ~C_VCAConfigDecoder() override = default;
  C_VCAConfigDecoder(const C_VCAConfigDecoder&) = default;
  C_VCAConfigDecoder& operator=(const C_VCAConfigDecoder&) = default;

  // Heap objects go through the tracked allocator. The factory answers null
  // when no memory is left; delete frees through trackedFree.
  [[nodiscard]] static C_VCAConfigDecoder* create();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // Copies the reader (the bytes stay borrowed), clears valid and reads the
  // version. False with version 0 when fewer than four bytes are left; else
  // the result of nextTag.
  bool open(C_BitReader list) override;
  bool isValid() override { return valid_; }
  // Reads the next tag header and aims the payload cursor at its bytes. True
  // when a tag other than the end tag was read. A header cut short or a
  // length beyond the bytes left ends the walk: false, length 0.
  bool nextTag() override;
  bool close() override { return true; }
  C_BitReader getPayload() override { return payload_; }
  VCAVersionId getVersion() override { return version_; }
  uint16_t getTagId() override { return tagId_; }
  uint32_t getTagWord() override { return tagWord_; }
  // Low 16 bits of the payload length (lengths below 0x10000 read the same
  // as getFullLength).
  uint16_t getLength() override { return static_cast<uint16_t>(length_); }

  // The whole 31-bit payload length of the current tag.
  [[nodiscard]] uint32_t getFullLength() const { return length_; }
  // First header byte of the current tag in the stream (null before a tag).
  [[nodiscard]] const unsigned char* getTagStart() const { return tagStart_; }
  // The list cursor: after the end tag it stands right behind it.
  [[nodiscard]] const C_BitReader& listCursor() const { return list_; }
  // For a tag list without a version word: version 0, then nextTag.
  [[nodiscard]] bool openTagList(C_BitReader list);

  // Tag 16 only: the prefix byte and a reader over the bytes behind it. False,
  // reading nothing, for another tag or an empty payload.
  bool readNested(VCANested* record) override;
  // Tag 16 only: a reader over the inner stream behind the prefix byte.
  bool readNestedConfig(C_BitReader* inner) override;

  // Typed payload readers (tag_payloads.h gives each format). Each tests the
  // tag id and the valid flag unless noted, and reads through the payload
  // cursor; false as the payload reader says, the record filled as far as it
  // got. Tags 63 to 86 are read without a tag test.
  bool readTag8(VCATag8* record) override;
  bool readCameraParameters(VCACameraParameters* record) override;
  bool readTag26(VCATag26* record) override;
  bool readScriptHeader(VCAScriptHeader* record) override;
  bool readScript(VCAScript* record) override;
  bool readTag20(VCATag20* record) override;
  bool readTag10(VCATag10* record) override;
  bool readTag2(VCATag2* record) override;
  bool readTag29(VCATag29* record) override;
  bool readTag21(VCATag21* record) override;
  bool readTag13(VCATag13* record) override;
  bool readTag19(VCATag19* record) override;
  bool readTag3(VCATag3* record) override;
  bool readTag4(VCATag4* record) override;
  bool readTag5(VCATag5* record) override;
  bool readTag6(VCATag6* record) override;
  bool readTag11(VCATag11* record) override;
  bool readTag12(VCATag12* record) override;
  bool readTag4096(VCATag4096* record) override;
  bool readTag4097(VCATag4097* record) override;
  bool readTag34(VCATag34* record) override;
  bool readTag32(VCATag32* record) override;
  bool readTag64(VCATag64* record) override;
  bool readTag65(VCATag65* record) override;
  bool readTag66(VCATag66* record) override;
  bool readTag67(VCATag67* record) override;
  bool readTag68(VCATag68* record) override;
  bool readTag77(VCATag77* record) override;
  bool readTag69(VCATag69* record) override;
  bool readTag70(VCATag70* record) override;
  bool readTag71(VCATag71* record) override;
  bool readTag72(VCATag72* record) override;
  bool readTag63(VCATag63* record) override;
  bool readTag73(VCATag73* record) override;
  bool readTag78(VCATag78* record) override;
  bool readTag75(VCATag75* record) override;
  bool readTag79(VCATag79* record) override;
  bool readTag80(VCATag80* record) override;
  bool readTag81(VCATag81* record) override;

  // Tags 76 and 85: no tag test. Tags 90, 0x101, 0x110, 0x111, 0x1000,
  // 0x1001 and 0xFF10 test their id.
  [[nodiscard]] bool readTag76(VCATag76* record);
  [[nodiscard]] bool readTag85(VCATag85* record);
  [[nodiscard]] bool readTag90(VCATag90* record);
  [[nodiscard]] bool readTag257(VCATag257* record);
  [[nodiscard]] bool readTag272(VCATag272* record);
  // The first 16 values are kept.
  [[nodiscard]] bool readTag273(VCATag273* record);
  [[nodiscard]] bool readTag65296(VCATag65296* record);
  // Tags 89 and 0xFF11 test their id. Region lists read into a record are
  // the caller's to release (releaseRegionList), after a failure too.
  [[nodiscard]] bool readTag89(VCATag89* record);
  [[nodiscard]] bool readTag65297(VCATag65297* record);
  // Tags 0x8101 and 0x8102 test their id; tag 0x8102's record is the caller's
  // to release (releaseTag33026).
  [[nodiscard]] bool readTag33025(VCATag33025* record);
  [[nodiscard]] bool readTag33026(VCATag33026* record);

  // Tag 18, or tag 1 (older form: the cells of the grid the record holds).
  [[nodiscard]] bool readTag18(VCATag18* record);
  [[nodiscard]] bool readTag9(VCATag9* record);
  [[nodiscard]] bool readTag22(VCATag22* record);
  [[nodiscard]] bool readTag23(VCATag23* record);
  [[nodiscard]] bool readTag24(VCATag24* record);
  [[nodiscard]] bool readTag27(VCATag27* record);
  // Applies the stored capability bytes to the record's mask as it stands.
  [[nodiscard]] bool readTag31(VCATag31* record);
  [[nodiscard]] bool readTag33(VCATag33* record);
  [[nodiscard]] bool readTag35(VCATag35* record);
  [[nodiscard]] bool readTag37(VCATag37* record);
  [[nodiscard]] bool readTag39(VCATag39* record);
  [[nodiscard]] bool readTag43(VCATag43* record);
  [[nodiscard]] bool readTag54(VCATag54* record);
  [[nodiscard]] bool readTag87(VCATag87* record);
  // No tag test: byte n, refused when n exceeds record->capacity, then n
  // bytes into record->bytes (the caller's buffer of capacity bytes).
  [[nodiscard]] bool readCountedBytes(VCACountedBytes* record);

 private:
  // Reads the current tag's payload with `read` when the tag is `id` and
  // current; false, reading nothing, otherwise.
  template <typename Record, typename Read>
  [[nodiscard]] bool readIf(bool matches, Record* record, Read read);

  C_BitReader list_;
  C_BitReader payload_;
  const unsigned char* tagStart_ = nullptr;
  uint16_t tagId_ = 0;
  uint32_t tagWord_ = 0;
  uint32_t length_ = 0;
  VCAVersionId version_ = 0;
  bool valid_ = false;
};
