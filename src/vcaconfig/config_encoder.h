// C_VCAConfigEncoder: writes a configuration tag stream (version id, tags,
// end tag; see config_decoder.h for the layout) into a buffer the caller owns,
// through a copy of the caller's C_BitWriter. The interface
// C_VCAConfigEncoder_Base holds the framing operations and the typed payload
// writers in their fixed slot order.
//
// Every operation tests the room before it writes and answers false when the
// buffer is too small; a framing operation that fails writes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/bit_stream.h"
#include "vcaconfig/tag_records.h"
#include "vcaconfig/version_id.h"

class C_VCAConfigDecoder;

class C_VCAConfigEncoder_Base {
 public:
  /* slot 0 */ virtual ~C_VCAConfigEncoder_Base() = default;
  /* slot 1 */ [[nodiscard]] virtual bool begin(VCAVersionId version) = 0;
  /* slot 2 */ [[nodiscard]] virtual bool putTag(uint16_t id, C_BitWriter payload) = 0;
  /* slot 3 */ [[nodiscard]] virtual bool putTag(uint16_t id, const unsigned char* bytes, int length) = 0;
  /* slot 4 */ [[nodiscard]] virtual bool putRaw(const unsigned char* bytes, int length) = 0;
  /* slot 5 */ [[nodiscard]] virtual bool end() = 0;
  /* slot 6 */ [[nodiscard]] virtual bool writeTag0(const VCACameraParameters* record) = 0;
  /* slot 7 */ [[nodiscard]] virtual bool putNested(C_BitWriter inner, uint8_t prefix) = 0;
  /* slot 8 */ [[nodiscard]] virtual bool putNested(const unsigned char* bytes, int length, uint8_t prefix) = 0;
  /* slot 9 */ [[nodiscard]] virtual bool writeTag17(const VCAScript* record) = 0;
  /* slot 10 */ [[nodiscard]] virtual bool writeTag20(const VCATag20* record) = 0;
  /* slot 11 */ [[nodiscard]] virtual bool writeTag10(const VCATag10* record) = 0;
  /* slot 12 */ [[nodiscard]] virtual bool writeTag2(const VCATag2* record) = 0;
  /* slot 13 */ [[nodiscard]] virtual bool writeTag29(const VCATag29* record) = 0;
  /* slot 14 */ [[nodiscard]] virtual bool writeTag55(const VCATag55* record) = 0;
  /* slot 15 */ [[nodiscard]] virtual bool writeTag21(const VCATag21* record) = 0;
  /* slot 16 */ [[nodiscard]] virtual bool writeTag13(const VCATag13* record) = 0;
  /* slot 17 */ [[nodiscard]] virtual bool writeTag38(const VCATag38* record) = 0;
  /* slot 18 */ [[nodiscard]] virtual bool writeTag32(const VCATag32* record) = 0;
  /* slot 19 */ [[nodiscard]] virtual bool writeTag19(const VCATag19* record) = 0;
  /* slot 20 */ [[nodiscard]] virtual bool writeTag22(const VCATag22* record) = 0;
  /* slot 21 */ [[nodiscard]] virtual bool writeTag34(const VCATag34* record) = 0;
  /* slot 22 */ [[nodiscard]] virtual bool writeTag33(const VCATag33* record) = 0;
  /* slot 23 */ [[nodiscard]] virtual C_BitWriter& getWriter() = 0;
  /* slot 24 */ [[nodiscard]] virtual bool writeTag64(const VCATag64* record) = 0;
  /* slot 25 */ [[nodiscard]] virtual bool writeTag65(const VCATag65* record) = 0;
  /* slot 26 */ [[nodiscard]] virtual bool writeTag66(const VCATag66* record) = 0;
  /* slot 27 */ [[nodiscard]] virtual bool writeTag67(const VCATag67* record) = 0;
  /* slot 28 */ [[nodiscard]] virtual bool writeTag68(const VCATag68* record) = 0;
  /* slot 29 */ [[nodiscard]] virtual bool writeTag69(const VCATag69* record) = 0;
  /* slot 30 */ [[nodiscard]] virtual bool writeTag70(const VCATag70* record) = 0;
  /* slot 31 */ [[nodiscard]] virtual bool writeTag71(const VCATag71* record) = 0;
  /* slot 32 */ [[nodiscard]] virtual bool writeTag72(const VCATag72* record) = 0;
  /* slot 33 */ [[nodiscard]] virtual bool writeTag63(const VCATag63* record) = 0;
  /* slot 34 */ [[nodiscard]] virtual bool writeTag73(const VCATag73* record) = 0;
  /* slot 35 */ [[nodiscard]] virtual bool writeTag78(const VCATag78* record) = 0;
  /* slot 36 */ [[nodiscard]] virtual bool writeTag74(const VCATag34* record) = 0;
  /* slot 37 */ [[nodiscard]] virtual bool writeTag76(const VCATag76* record) = 0;
  /* slot 38 */ [[nodiscard]] virtual bool writeTag79(const VCATag79* record) = 0;
  /* slot 39 */ [[nodiscard]] virtual bool writeTag80(const VCATag80* record) = 0;
  /* slot 40 */ [[nodiscard]] virtual bool writeTag81(const VCATag81* record) = 0;
};

class C_VCAConfigEncoder : public C_VCAConfigEncoder_Base {
 public:
  // Writes through a copy of `writer`, over the caller's buffer.
  explicit C_VCAConfigEncoder(const C_BitWriter& writer) : writer_(writer) {}
  C_VCAConfigEncoder() = default;
  ~C_VCAConfigEncoder() override = default;
  C_VCAConfigEncoder(const C_VCAConfigEncoder&) = default;
  C_VCAConfigEncoder& operator=(const C_VCAConfigEncoder&) = default;

  // Heap objects go through the tracked allocator; null when no memory is left.
  [[nodiscard]] static C_VCAConfigEncoder* create(const C_BitWriter& writer);
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

  // Rewinds and writes the u32 version.
  bool begin(VCAVersionId version) override;
  // The payload writer's bytes used, from the start of its array.
  bool putTag(uint16_t id, C_BitWriter payload) override;
  // u16 id, the length field, the bytes. The bytes may overlap the room
  // behind the header in the encoder's own buffer (typed writers rely on it).
  // False, writing nothing, for a negative length, a null source with a
  // length, or a buffer without room for header and bytes.
  bool putTag(uint16_t id, const unsigned char* bytes, int length) override;
  // The bytes without a header; length 0 succeeds, null with a length fails.
  bool putRaw(const unsigned char* bytes, int length) override;
  // The tag `decoder` stands on, its id and whole payload as stored (in the
  // header form its length takes here); false, writing nothing, without room.
  [[nodiscard]] bool putCurrentTag(C_VCAConfigDecoder& decoder);
  // The end tag 00 00 00 00.
  bool end() override;
  bool putNested(C_BitWriter inner, uint8_t prefix) override;
  // u16 16, the length field of length + 1, the prefix byte, the bytes.
  bool putNested(const unsigned char* bytes, int length, uint8_t prefix) override;
  C_BitWriter& getWriter() override { return writer_; }

  void rewind() { writer_.rewind(); }
  // A copy of the writer moved n bytes on and rebased; an empty writer when
  // fewer than n bytes are left.
  [[nodiscard]] C_BitWriter subWriter(uint32_t n) const;
  // Rewinds and moves to the end tag of the stream already in the buffer, so
  // that the next tags replace it (the caller writes a new end tag).
  void seekEnd();

  // Room behind the header that a typed writer reserves before it writes its
  // payload: 4 bytes, 6 for tag 0x8101 (whose payload may need the long
  // length form). False when the buffer has less room than that.
  [[nodiscard]] bool reservePayload(uint16_t id, C_BitWriter* payload) const;
  // Writes a typed tag: `write(C_BitWriter&)` fills a payload writer placed
  // behind the reserved header room; on success the header is written and the
  // payload moved right behind it. A failed `write` counts nothing as written.
  template <typename WritePayload>
  [[nodiscard]] bool putTyped(uint16_t id, WritePayload&& write) {
    C_BitWriter payload;
    if (!reservePayload(id, &payload) || !write(payload)) return false;
    return putTag(id, payload);
  }

  // Typed payload writers (tag_payloads.h gives each format): true when the
  // whole tag was written; false, the tag not added, when a null record, no
  // room or a count outside its tag's range.
  bool writeTag0(const VCACameraParameters* record) override;
  bool writeTag17(const VCAScript* record) override;
  bool writeTag20(const VCATag20* record) override;
  bool writeTag10(const VCATag10* record) override;
  bool writeTag2(const VCATag2* record) override;
  bool writeTag29(const VCATag29* record) override;
  bool writeTag55(const VCATag55* record) override;
  bool writeTag21(const VCATag21* record) override;
  bool writeTag13(const VCATag13* record) override;
  bool writeTag38(const VCATag38* record) override;
  bool writeTag32(const VCATag32* record) override;
  bool writeTag19(const VCATag19* record) override;
  bool writeTag22(const VCATag22* record) override;
  bool writeTag34(const VCATag34* record) override;
  bool writeTag33(const VCATag33* record) override;
  bool writeTag64(const VCATag64* record) override;
  bool writeTag65(const VCATag65* record) override;
  bool writeTag66(const VCATag66* record) override;
  bool writeTag67(const VCATag67* record) override;
  bool writeTag68(const VCATag68* record) override;
  bool writeTag69(const VCATag69* record) override;
  bool writeTag70(const VCATag70* record) override;
  bool writeTag71(const VCATag71* record) override;
  bool writeTag72(const VCATag72* record) override;
  bool writeTag63(const VCATag63* record) override;
  bool writeTag73(const VCATag73* record) override;
  bool writeTag78(const VCATag78* record) override;
  bool writeTag74(const VCATag34* record) override;
  bool writeTag76(const VCATag76* record) override;
  bool writeTag79(const VCATag79* record) override;
  bool writeTag80(const VCATag80* record) override;
  bool writeTag81(const VCATag81* record) override;

  [[nodiscard]] bool writeTag1(const VCATag18* record);
  [[nodiscard]] bool writeTag8(const VCATag8* record);
  [[nodiscard]] bool writeTag9(const VCATag9* record);
  [[nodiscard]] bool writeTag18(const VCATag18* record);
  [[nodiscard]] bool writeTag23(const VCATag23* record);
  [[nodiscard]] bool writeTag24(const VCATag24* record);
  [[nodiscard]] bool writeTag26(const VCATag26* record);
  [[nodiscard]] bool writeTag27(const VCATag27* record);
  [[nodiscard]] bool writeTag31(const VCATag31* record);
  [[nodiscard]] bool writeTag35(const VCATag35* record);
  [[nodiscard]] bool writeTag36(const VCACameraParameters* record);
  [[nodiscard]] bool writeTag37(const VCATag37* record);
  [[nodiscard]] bool writeTag39(const VCATag39* record);
  [[nodiscard]] bool writeTag43(const VCATag43* record);
  [[nodiscard]] bool writeTag44(const VCATag44* record);
  [[nodiscard]] bool writeTag49(const VCATag49* record);
  [[nodiscard]] bool writeTag56(const VCATag56* record);
  [[nodiscard]] bool writeTag75(const VCATag75* record);
  [[nodiscard]] bool writeTag85(const VCATag85* record);
  [[nodiscard]] bool writeTag86(const VCATag66* record);
  [[nodiscard]] bool writeTag90(const VCATag90* record);
  [[nodiscard]] bool writeTag257(const VCATag257* record);
  [[nodiscard]] bool writeTag272(const VCATag272* record);
  [[nodiscard]] bool writeTag65296(const VCATag65296* record);
  [[nodiscard]] bool writeTag77(const VCATag77* record);
  [[nodiscard]] bool writeTag89(const VCATag89* record);
  [[nodiscard]] bool writeTag65297(const VCATag65297* record);
  [[nodiscard]] bool writeTag33025(const VCATag33025* record);
  [[nodiscard]] bool writeTag33026(const VCATag33026* record);

 private:
  C_BitWriter writer_;
};

// Offset of a stored stream's end tag, for appending to it: 4 (behind the
// version) when the version word is 0; the end tag's offset when the walk
// reaches it; `size` when a header does not fit in the bytes left, a step
// passes `size`, or `size` is under 4; 0 for null bytes. Never reads past
// `size`.
[[nodiscard]] uint32_t usedConfigLength(const unsigned char* bytes, uint32_t size);
