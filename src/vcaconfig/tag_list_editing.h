// Tag-list editing: the in-place edits that the version checkers and
// converters make to the tag list of one fixed configuration part (a byte
// array of `size` bytes, 2028 for the parts of a split configuration):
//
//   +-----------+------------------------------+----------+---------------+
//   | version   | tags: u16 id, length, payload | 00 00 00 | zero bytes to |
//   | u32 BE    | ...                           | 00 (end) | the array end |
//   +-----------+------------------------------+----------+---------------+
//
// The list ends behind the last tag that C_VCAConfigDecoder yields: its walk
// stops at the end tag or at the first tag that does not fit, and the bytes
// from there on are not part of the list. Each tag's extent is its header as
// stored (4 bytes, 6 in the long length form) plus its whole payload length;
// tags are moved with their bytes as they stand. Where one tag of an id is
// read, the last one in the list counts, and its rewrite replaces all of them.
//
// An end tag is written behind an edited list as far as the array has room:
// a list that reaches the last byte of the array needs none, and one that
// stops one to three bytes short gets only those zero bytes.
//
// Nothing here logs or allocates; the part is the caller's, and two calls
// must not run on one part at the same time. A part smaller than the version
// word holds no list: the operations then change nothing (the ones with a
// result answer false).
#pragma once
#include <cstdint>

#include "vcaconfig/tag_records.h"
#include "vcaconfig/version_id.h"

namespace tag_list {

// {id, length} for shortenTags.
struct TagLength {
  uint16_t id = 0;
  uint16_t length = 0;
};

// Offset behind the last tag of the list (4 for an empty list); 0 for a null
// part or one smaller than the version word.
[[nodiscard]] uint32_t listEnd(const unsigned char* part, uint32_t size);

// ------------------------------------------------------------ basic edits

// Writes `version` big-endian into bytes 0..3 (the part must hold them);
// nothing for a null part.
void stampVersion(unsigned char* part, VCAVersionId version);

// Copies `count` bytes of complete tags to the end of the list and writes an
// end tag behind them. False, the part unchanged, when the list end + count +
// 4 exceeds `size` (room for the end tag is always needed here), or for null
// bytes with a count. The bytes may lie inside the part.
[[nodiscard]] bool appendTags(unsigned char* part, uint32_t size, const unsigned char* bytes, uint32_t count);

// appendTags of one complete tag of 4 + (u16 at its bytes 2..3) bytes; true,
// changing nothing, for a null tag. The tag's bytes beyond its header are
// read only when the tag fits.
[[nodiscard]] bool appendTag(unsigned char* part, uint32_t size, const unsigned char* tag);

// For every tag of the source list, in order, and every entry of `ids` equal
// to its id, appends the tag to the target list with an end tag behind it.
// False at the first tag that does not fit (its extent + 4 beyond the
// target's room), the tags copied before kept; else true. Source and target
// may be the same array (only the tags that were in the list at the start
// are copied) but must not otherwise overlap.
[[nodiscard]] bool copyTags(unsigned char* target, uint32_t targetSize, const unsigned char* source,
                            uint32_t sourceSize, const uint16_t* ids, uint32_t idCount);

// Moves every tag whose id is not listed down over the removed ones, in
// order, and renews the end tag behind the last kept one.
void removeTags(unsigned char* part, uint32_t size, const uint16_t* ids, uint32_t idCount);

// Every tag whose id matches a pair (the last matching pair counts) keeps the
// first `length` bytes of its payload, never more than it has, and is
// rewritten with a 4-byte header of that length; other tags move down
// unchanged; the end tag is renewed. A tag 0 cut to length 0 is removed, as
// it would read as the end tag.
void shortenTags(unsigned char* part, uint32_t size, const TagLength* pairs, uint32_t pairCount);

// Replaces every tag `id` by one tag {id; length; bytes}, at the end of the
// list: the payload is the template, over whose first bytes the payloads of
// the old tags are laid in list order (old values stay; the template supplies
// only the bytes beyond them). The array behind the new tag is cleared to
// zero. False, the part unchanged, when `length` is above 60, a template is
// missing, a tag `id` has a payload longer than `length`, or the list without
// the old tags has no room for the new tag and an end tag.
[[nodiscard]] bool setTagToTemplate(unsigned char* part, uint32_t size, uint16_t id, const unsigned char* bytes,
                                    uint32_t length);

// For every tag of the list and every entry of `ids` whose low 16 bits equal
// the tag's id, ORs `flag` into the entry. Always true.
[[nodiscard]] bool flagPresentTags(const unsigned char* part, uint32_t size, uint32_t* ids, uint32_t idCount,
                                   uint32_t flag);

}  // namespace tag_list
