// Rewrites of particular tags of one configuration part, for the version
// converters: each reads the tag it needs (the last one of its id counts),
// removes every tag of that id and appends the rebuilt tag, using the list
// rules of tag_list_editing.h. Also the reader and writer of the mask triple
// (tags 67, 72 and 75) of a part-3 record list.
//
// Results: false, the part unchanged, when the tag a rewrite needs is
// missing, too long for it, or too short for the bytes it reads. A rewrite
// that has removed the old tag and then finds no room for the new one in the
// part answers false with the old tag gone (the caller gives the conversion
// up). Every new tag is built in a work area sized for the largest tag the
// rewrite can produce, before the old one is removed.
#pragma once
#include <cstdint>

#include "vcaconfig/tag_records.h"
#include "vcaconfig/version_id.h"

namespace tag_list {

// Largest tag 18 payload that raiseTag18 and markTag18 take, and the largest
// tag 1 payload that buildTag18FromTag1 takes.
inline constexpr uint32_t kSmallTagMax = 128;

// Tag 18 to layout 2: a payload whose first byte is 2 is left as it is (true);
// any other becomes {2, old second byte, 0, old bytes from the third on}, one
// byte longer. False, unchanged, without tag 18, with more than 128 payload
// bytes, or with too few bytes (none; one that is not 2).
[[nodiscard]] bool raiseTag18(unsigned char* part, uint32_t size);

// Tag 1 (n, n name bytes, byte, u16, mask bits) becomes tag 18: the byte 50 and
// the grid size X are inserted behind its first 1 + n + 3 bytes. X is the u16
// at payload offset 28 of tag 0 or at offset 9 of tag 8, whichever comes later
// (a tag too short for it gives none). Every tag 1 is removed in every case;
// then true when the part has a tag 18, else false without a usable tag 1
// (the last one of at most 128 bytes, long enough for its head) or without X.
[[nodiscard]] bool buildTag18FromTag1(unsigned char* part, uint32_t size);

// With b the second payload byte of tag 18: *out := (b & 0xFB) | 0x82, and the
// tag is rewritten with that byte set to b | 0x7A. False, unchanged, without
// tag 18, with more than 128 or fewer than 2 payload bytes, or a null `out`.
[[nodiscard]] bool markTag18(unsigned char* part, uint32_t size, uint8_t* out);

// Tag 18 (read as far as it reads; the rest 0) gets the grid of a 176 x 144
// image in 8-pixel cells: 20 x 16 cells, all set, geometry (8, 8, 8, 8).
// False without tag 18 or when the tag cannot be written.
[[nodiscard]] bool regridTag18(unsigned char* part, uint32_t size);

// Tags 8 and 18 take the grid of `version`'s video format; cells inside the
// old grid keep their bits, the others are set. False, unchanged, when a tag
// that is present does not read. True when every append succeeded (also
// when neither tag is present).
[[nodiscard]] bool regridTags(unsigned char* part, uint32_t size, VCAVersionId version);

// The older camera parameters of tag 0 (read as far as they read) become tag
// 36. False without tag 0, or when tag 36 cannot be written or appended.
[[nodiscard]] bool moveTag0ToTag36(unsigned char* part, uint32_t size);

// Tag 9 read (as far as it reads) and written back by its payload writer.
// False without tag 9, or when it cannot be written or appended.
[[nodiscard]] bool reencodeTag9(unsigned char* part, uint32_t size);

// ------------------------------------------------------------ mask triple

// Part-3 records (packed_records.h): the walk stops when fewer than 4 bytes
// remain or a record does not fit. Reads tags 67 (mask with pair), 72 (byte) and 75 (two u16);
// true only when all three were present and read. A payload that does not
// read fails at once; a later record of an id reads over an earlier one.
[[nodiscard]] bool readMaskTriple(const unsigned char* records, uint32_t length, VCATag75* pair, VCATag72* byte,
                                  VCATag67* mask);

// The three payloads back to back without headers: the mask with its pair,
// the two u16, the byte. False when any does not fit (bytes may have been
// written). `written`, when given, receives the bytes used on success.
[[nodiscard]] bool writeMaskTriple(unsigned char* buffer, uint32_t size, const VCATag75* pair, const VCATag72* byte,
                                   const VCATag67* mask, uint32_t* written = nullptr);

}  // namespace tag_list
