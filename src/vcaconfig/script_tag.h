// The rule-engine script tag (17) of part 2: its plain and gzip forms, and the
// two library operations that take a script out of a configuration blob and
// put one in.
//
// Tag 17 payload:
//
//   +------+-----------+----------+------------------------------------------+
//   | kind | value     | encoding | data                                     |
//   | byte | u16 BE    | byte     | plain (0): the text and its zero         |
//   |      |           |          | gzip  (1): u16 BE n, one gzip member of  |
//   |      |           |          |            the n bytes (text and zero)   |
//   +------+-----------+----------+------------------------------------------+
//
// A script text with its zero is at most 2000 bytes, and so is the data the
// typed reader takes; a gzip member is therefore at most 1998 bytes.
//
// Outer blob of ExtractREScript and PutREScript (L + 16 bytes):
//
//   +----------------+----------+-------------------------+--------------+
//   | 6 caller bytes | u16 BE L | stream (L bytes)        | 8 zero bytes |
//   +----------------+----------+-------------------------+--------------+
#pragma once
#include <cstdint>

#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_records.h"
#include "vcaconfig/version_id.h"

namespace script_tag {

inline constexpr uint16_t kTagId = 17;
inline constexpr uint8_t kKind = 1;  // every script written here
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kGzip = 1;
// Values of the header's u16: the blob operations and the rule converter,
// the motion-script writer, and the default script of the version converters.
inline constexpr uint16_t kValueRules = 0;
inline constexpr uint16_t kValueMotion = 1;
inline constexpr uint16_t kValueDefault = 32;

// A script text and its zero; also the data the typed reader takes.
inline constexpr uint32_t kTextMax = kScriptMaxBytes;
// Room for the gzip member behind its two length bytes.
inline constexpr uint32_t kGzipLengthBytes = 2;
inline constexpr uint32_t kGzipMemberMax = kTextMax - kGzipLengthBytes;

// Version of a stream that PutREScript starts when the blob holds none.
inline constexpr VCAVersionId kNewStreamVersion = 0x08000110;
// Bytes of the blob around the stream: six caller bytes and the u16 length
// in front, eight zero bytes behind.
inline constexpr uint32_t kBlobHead = 8;
inline constexpr uint32_t kBlobLengthOffset = 6;
inline constexpr uint32_t kBlobTail = 8;
// Work area that PutREScript encodes the new stream into.
inline constexpr uint32_t kPutWorkArea = 2400;

// A plain record {kind 1, value, encoding 0, the n bytes of text}; n counts
// the text's zero when the caller includes it. False, the record unchanged,
// for n above 2000 or a null text with n > 0.
[[nodiscard]] bool makePlain(VCAScript* record, uint16_t value, const char* text, uint32_t n);
// A gzip record {kind, value, encoding 1, u16 n, gzip member of the n bytes}.
// False, the record unchanged, when n is above 2000 or 0xFFFF, the text is
// null, or the member does not fit 1998 bytes.
[[nodiscard]] bool makeGzip(VCAScript* record, uint8_t kind, uint16_t value, const char* text, uint32_t n);

// Whether the member behind the two length bytes of a gzip record
// decompresses whole into `room` bytes (nothing is written anywhere).
[[nodiscard]] bool gunzipFits(const VCAScript& record, uint32_t room);
// Decompresses the member behind the two length bytes of a gzip record into
// out (room bytes); *n becomes the bytes written. False, with out and *n
// untouched, when the data holds fewer than the two length bytes, the member
// does not decompress, or its text does not fit the room.
[[nodiscard]] bool gunzip(const VCAScript& record, unsigned char* out, uint32_t room, uint32_t* n);

}  // namespace script_tag

// Takes the script out of the stream inside `blob` (layout above) into the
// text buffer of `bufferSize` bytes.
// - 0 for a null blob, a blob of 7 bytes or less, a negative size (or a null
//   buffer with a size), or a stream length L beyond the blob's bytes.
// - A stream that does not open (fewer than four bytes, or no tag before the
//   end tag): the buffer gets the empty text (when it has a byte), 1.
// - Every tag 17 is applied in stream order, so the last one counts: plain
//   data is copied (cut to the buffer) and the buffer's last byte set to 0;
//   gzip data is decompressed and its last byte set to 0; another encoding
//   copies nothing and sets the buffer's last byte to 0. A tag 17 that does
//   not read, or whose gzip data does not decompress into the buffer, logs
//   and gives 0 with the buffer untouched (every tag is checked before the
//   first byte is written).
// - A stream without tag 17 leaves the buffer as it was; 1.
[[nodiscard]] int ExtractREScript(const unsigned char* blob, int blobLength, char* text, int bufferSize);

// Puts `text` as the gzip tag 17 into the stream inside `blob`: the stream's
// other tags are kept in order (a blob whose stream does not open gets a new
// stream of version 0x08000110), tag 17 goes last. On success the blob holds
// the six caller bytes, the new length L, the stream and eight zero bytes,
// *blobLength becomes L + 16, and the result is 1. Every failure gives 0 and
// leaves *blobLength and the blob's bytes as they were: a null argument, a
// blob of 7 bytes or less, a stream length beyond the blob, a text of more
// than 1999 characters or whose member does not fit 1998 bytes (both logged),
// a tag that cannot be copied (logged), a new stream over 2400 bytes, or
// L + 16 above `capacity`.
[[nodiscard]] int PutREScript(unsigned char* blob, int* blobLength, int capacity, const char* text);

// Writes tag 17 {kind 1; value 0; encoding 0; the `length` bytes of text}
// through the encoder. False, the tag not added, for a null encoder, a
// negative length or one above 2000, a null text with a length, or no room.
[[nodiscard]] bool writeScriptTag(C_VCAConfigEncoder* encoder, const char* text, int length);
