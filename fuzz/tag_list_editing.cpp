// Fuzz target for the tag-list editors: one operation, chosen by the input,
// runs over a part of at most 2028 bytes held in an exact-size heap array (so
// a byte written or read past it stops the run). The oracle, per operation:
// the tags that the operation does not touch keep their order and bytes, the
// tags it rewrites are as its contract says, and an operation that refuses
// before changing anything leaves the part byte-identical.
//
// Input: a 72-byte control block, then the part (and, for copyTags, the
// source part behind it):
//   byte op | byte count | u32 value (version, flag) | u16 split | 64 bytes table
// The table gives the id list (u16 each), the {id, length} pairs or the
// template bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/byte_order.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/tag_list_editing.h"
#include "vcaconfig/tag_list_rewrites.h"

namespace {

constexpr size_t kControl = 72;
constexpr uint32_t kPart = 2028;
constexpr size_t kTable = 64;
constexpr size_t kMaxInput = kControl + 2 * kPart;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Tag {
  uint16_t id;
  std::vector<uint8_t> payload;
  bool operator==(const Tag&) const = default;
};
using Tags = std::vector<Tag>;

Tags tagsOf(const uint8_t* part, uint32_t size) {
  Tags tags;
  C_VCAConfigDecoder decoder;
  if (size >= 4 && decoder.open(C_BitReader(part, size))) {
    do {
      const C_BitReader payload = decoder.getPayload();
      tags.push_back({decoder.getTagId(), std::vector<uint8_t>(payload.data(), payload.data() + payload.size())});
    } while (decoder.nextTag());
  }
  return tags;
}

Tags without(const Tags& tags, std::initializer_list<uint16_t> ids) {
  Tags out;
  for (const Tag& tag : tags) {
    bool listed = false;
    for (uint16_t id : ids) listed = listed || tag.id == id;
    if (!listed) out.push_back(tag);
  }
  return out;
}

size_t countOf(const Tags& tags, uint16_t id) {
  size_t n = 0;
  for (const Tag& tag : tags) n += tag.id == id ? 1 : 0;
  return n;
}

// The part under test: exact-size heap bytes and the tags before the edit.
class Part {
 public:
  Part(const uint8_t* data, uint32_t size) : size_(size), bytes_(new uint8_t[size == 0 ? 1 : size]) {
    if (size != 0) std::memcpy(bytes_.get(), data, size);
    before_.assign(data, data + size);
    tagsBefore_ = tagsOf(data, size);
  }
  [[nodiscard]] uint8_t* data() { return bytes_.get(); }
  [[nodiscard]] uint32_t size() const { return size_; }
  [[nodiscard]] const Tags& tagsBefore() const { return tagsBefore_; }
  [[nodiscard]] Tags tags() const { return tagsOf(bytes_.get(), size_); }
  [[nodiscard]] bool unchanged() const { return size_ == 0 || std::memcmp(bytes_.get(), before_.data(), size_) == 0; }

 private:
  uint32_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
  std::vector<uint8_t> before_;
  Tags tagsBefore_;
};

// A rewrite of the tags `ids`: on success the others keep their order and the
// rewritten ones follow them; on failure the part is unchanged or has lost
// the tags of those ids.
void checkRewrite(const Part& part, bool ok, std::initializer_list<uint16_t> ids, std::initializer_list<uint16_t> added) {
  const Tags after = part.tags();
  const Tags kept = without(part.tagsBefore(), ids);
  if (!ok) {
    check(part.unchanged() || without(after, ids) == kept);
    return;
  }
  if (part.unchanged()) return;  // already in the form asked for
  check(after.size() >= kept.size());
  check(Tags(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(kept.size())) == kept);
  for (size_t i = kept.size(); i < after.size(); ++i) {
    bool known = false;
    for (uint16_t id : added) known = known || after[i].id == id;
    check(known);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControl || size > kMaxInput) return 0;
  const uint8_t op = data[0];
  const uint8_t count = data[1];
  const uint32_t value = byte_order::loadBE32(data + 2);
  const uint16_t split = byte_order::loadBE16(data + 6);
  const uint8_t* table = data + 8;
  const uint8_t* rest = data + kControl;
  const size_t restSize = size - kControl;

  uint16_t ids[kTable / 2];
  uint32_t entries[kTable / 2];
  tag_list::TagLength pairs[kTable / 4];
  for (size_t i = 0; i < kTable / 2; ++i) {
    ids[i] = byte_order::loadBE16(table + 2 * i);
    entries[i] = ids[i] | (static_cast<uint32_t>(table[i]) << 16);
  }
  for (size_t i = 0; i < kTable / 4; ++i) {
    pairs[i] = {byte_order::loadBE16(table + 4 * i), byte_order::loadBE16(table + 4 * i + 2)};
  }
  const uint32_t idCount = count % (kTable / 2 + 1);
  const uint32_t pairCount = count % (kTable / 4 + 1);

  // For copyTags the rest holds target and source; else all of it is the part.
  const size_t partSize =
      op % 16 == 3 ? std::min<size_t>(split % (restSize + 1), kPart) : std::min<size_t>(restSize, kPart);
  Part part(rest, static_cast<uint32_t>(partSize));
  const Tags& before = part.tagsBefore();

  switch (op % 16) {
    case 0:
      tag_list::stampVersion(part.size() >= 4 ? part.data() : nullptr, value);
      check(part.size() < 4 || byte_order::loadBE32(part.data()) == value);
      break;
    case 1: {  // appendTags of bytes from the table
      const uint32_t n = count % (kTable + 1);
      const uint32_t end = tag_list::listEnd(part.data(), part.size());
      const bool ok = tag_list::appendTags(part.data(), part.size(), table, n);
      check(ok ? std::memcmp(part.data() + end, table, n) == 0 : part.unchanged());
      break;
    }
    case 2: {
      // The tag's bytes as far as its header says, zero behind the table.
      std::vector<uint8_t> tag(4 + 0x10000, 0);
      std::memcpy(tag.data(), table, kTable);
      const bool ok = tag_list::appendTag(part.data(), part.size(), tag.data());
      const uint16_t id = byte_order::loadBE16(tag.data());
      const uint32_t n = 4 + byte_order::loadBE16(tag.data() + 2);
      if (ok) {
        Tags expected = before;
        // A header of id 0 and length 0 is an end tag.
        if (id != 0 || n != 4) expected.push_back({id, std::vector<uint8_t>(tag.begin() + 4, tag.begin() + n)});
        check(part.tags() == expected);
      } else {
        check(part.unchanged());
      }
      break;
    }
    case 3: {
      const size_t sourceSize = std::min<size_t>(restSize - partSize, kPart);
      std::unique_ptr<uint8_t[]> source(new uint8_t[sourceSize + 1]);
      std::memcpy(source.get(), rest + partSize, sourceSize);
      const bool ok = tag_list::copyTags(part.data(), part.size(), source.get(), static_cast<uint32_t>(sourceSize), ids,
                                         idCount);
      Tags copies;
      for (const Tag& tag : tagsOf(source.get(), static_cast<uint32_t>(sourceSize))) {
        for (uint32_t i = 0; i < idCount; ++i) {
          if (ids[i] == tag.id) copies.push_back(tag);
        }
      }
      const Tags after = part.tags();
      check(std::memcmp(source.get(), rest + partSize, sourceSize) == 0);
      if (ok && copies.empty()) check(part.unchanged());
      if (!copies.empty() && part.size() >= 4) {
        check(after.size() >= before.size());
        check(Tags(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size())) == before);
        const size_t copied = after.size() - before.size();
        check(ok ? copied == copies.size() : copied < copies.size());
        for (size_t i = 0; i < copied; ++i) check(after[before.size() + i] == copies[i]);
      }
      break;
    }
    case 4: {
      tag_list::removeTags(part.data(), part.size(), ids, idCount);
      Tags expected;
      for (const Tag& tag : before) {
        bool listed = false;
        for (uint32_t i = 0; i < idCount; ++i) listed = listed || ids[i] == tag.id;
        if (!listed) expected.push_back(tag);
      }
      check(part.tags() == expected);
      break;
    }
    case 5: {
      tag_list::shortenTags(part.data(), part.size(), pairs, pairCount);
      // The last matching pair counts; a length never grows a tag.
      Tags expected = before;
      for (Tag& tag : expected) {
        const tag_list::TagLength* last = nullptr;
        for (uint32_t i = 0; i < pairCount; ++i) {
          if (pairs[i].id == tag.id) last = &pairs[i];
        }
        if (last != nullptr && last->length < tag.payload.size()) tag.payload.resize(last->length);
      }
      // A tag 0 cut to nothing goes (it would be an end tag).
      std::erase_if(expected, [](const Tag& tag) { return tag.id == 0 && tag.payload.empty(); });
      check(part.tags() == expected);
      break;
    }
    case 6: {
      const uint16_t id = ids[0];
      const uint32_t n = count % 64;
      uint8_t templ[kTable];
      std::memcpy(templ, table + 2, kTable - 2);
      templ[kTable - 2] = templ[kTable - 1] = 0;
      const bool ok = tag_list::setTagToTemplate(part.data(), part.size(), id, templ, n);
      if (!ok) {
        check(part.unchanged());
        break;
      }
      const Tags after = part.tags();
      const Tags kept = without(before, {id});
      if (id == 0 && n == 0) {  // the "new tag" is an end tag
        check(after == kept);
        break;
      }
      check(after.size() == kept.size() + 1);
      check(Tags(after.begin(), after.end() - 1) == kept);
      check(after.back().id == id && after.back().payload.size() == n);
      const uint32_t end = tag_list::listEnd(part.data(), part.size());
      for (uint32_t i = end; i < part.size(); ++i) check(part.data()[i] == 0);
      break;
    }
    case 7: {
      check(tag_list::flagPresentTags(part.data(), part.size(), entries, idCount, value));
      check(part.unchanged());
      break;
    }
    case 8:
      checkRewrite(part, tag_list::raiseTag18(part.data(), part.size()), {18}, {18});
      break;
    case 9: {
      // Tag 1 goes in every case; a tag 18 already there stays where it is.
      const bool ok = tag_list::buildTag18FromTag1(part.data(), part.size());
      const Tags after = part.tags();
      const Tags kept = without(before, {1});
      if (countOf(before, 18) != 0) {
        check(ok && after == kept);
      } else if (ok) {
        check(after.size() == kept.size() + 1 && Tags(after.begin(), after.end() - 1) == kept);
        check(after.back().id == 18);
      } else {
        check(after == kept);
      }
      break;
    }
    case 10: {
      uint8_t out = 0;
      checkRewrite(part, tag_list::markTag18(part.data(), part.size(), &out), {18}, {18});
      break;
    }
    case 11:
      checkRewrite(part, tag_list::regridTag18(part.data(), part.size()), {18}, {18});
      break;
    case 12:
      checkRewrite(part, tag_list::regridTags(part.data(), part.size(), value), {8, 18}, {8, 18});
      break;
    case 13:
      checkRewrite(part, tag_list::moveTag0ToTag36(part.data(), part.size()), {0}, {36});
      break;
    case 14:
      checkRewrite(part, tag_list::reencodeTag9(part.data(), part.size()), {9}, {9});
      break;
    default: {  // the mask triple over the part's bytes as records, and back
      VCATag75 pair;
      VCATag72 byte;
      VCATag67 mask;
      const bool read = tag_list::readMaskTriple(part.data(), part.size(), &pair, &byte, &mask);
      check(part.unchanged());
      if (read) {
        const uint32_t room = split % 600;
        std::unique_ptr<uint8_t[]> out(new uint8_t[room + 1]);
        uint32_t written = 0;
        if (tag_list::writeMaskTriple(out.get(), room, &pair, &byte, &mask, &written)) check(written <= room);
      }
      break;
    }
  }
  return 0;
}
