// A split configuration for converter tests: the three parts from streams
// (an empty stream leaves a part zero), the chameleon over it, and readers of
// what a conversion left: a part's bytes, tags and version, and the text of
// part 2's script.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/config_blob.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/script_tag.h"
#include "stream_tags.h"

namespace convfix {

using Bytes = std::vector<uint8_t>;
using streamtags::Tag;

struct Config {
  C_VCASplitConfig split;
  C_VCAConfigChameleon chameleon{&split};

  Config() = default;
  explicit Config(const Bytes& part1, const Bytes& part2 = {}, const Bytes& part3 = {}) {
    assign(split.part1(), part1);
    assign(split.part2(), part2);
    assign(split.part3(), part3);
  }
  // The split of a blob as a host hands it over.
  static void fromBlob(Config* config, const Bytes& blob) {
    ASSERT_TRUE(config->split.split(blob.data(), static_cast<int>(blob.size())));
  }

  [[nodiscard]] C_VCAContainer& part(int n) {
    return n == 1 ? split.part1() : (n == 2 ? split.part2() : split.part3());
  }
  [[nodiscard]] Bytes bytes(int n) {
    const C_VCAContainer& p = part(n);
    return Bytes(p.data(), p.data() + kVCAPartSize);
  }
  [[nodiscard]] std::vector<Tag> tags(int n, uint32_t* version = nullptr) {
    return streamtags::tagsOf(part(n).data(), kVCAPartSize, version);
  }
  [[nodiscard]] std::vector<uint16_t> ids(int n) { return streamtags::idsOf(tags(n)); }
  [[nodiscard]] uint32_t version(int n) { return part(n).getVersion(); }
  // The payload of the last tag `id` of a part; empty when there is none.
  [[nodiscard]] Bytes payload(int n, uint16_t id) {
    Bytes found;
    for (const Tag& t : tags(n)) {
      if (t.id == id) found = t.payload;
    }
    return found;
  }

 private:
  static void assign(C_VCAContainer& part, const Bytes& bytes) {
    if (!bytes.empty()) {
      EXPECT_TRUE(part.assign(bytes.data(), bytes.size()));
    }
  }
};

// The script the rule converter writes for sourcecfg::triangleField().
inline constexpr char kTriangleScript[] =
    "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) DebounceTime(0.00) };\n"
    "//@Task T:1 V:0 I:1 \"object in field #1\" {\n"
    "//[1.a=1;1.b=1;2.a=();]\n"
    "external ObjectState #1 := InsideField #1;\n"
    "//@}\n";

// The text of the last tag 17 of a part (plain or gzip); "<none>" without
// one, "<unreadable>" for one that does not read.
inline std::string scriptText(const C_VCAContainer& part, VCAScript* header = nullptr) {
  std::string text = "<none>";
  C_VCAConfigDecoder d;
  if (!d.open(C_BitReader(part.data(), kVCAPartSize))) return text;
  do {
    if (d.getTagId() != script_tag::kTagId) continue;
    VCAScript record;
    if (!d.readScript(&record)) return "<unreadable>";
    if (header != nullptr) *header = record;
    if (record.encoding == script_tag::kGzip) {
      unsigned char out[script_tag::kTextMax] = {};
      uint32_t n = 0;
      if (!script_tag::gunzip(record, out, sizeof out, &n)) return "<unreadable>";
      text.assign(reinterpret_cast<const char*>(out), strnlen(reinterpret_cast<const char*>(out), n));
    } else {
      text.assign(reinterpret_cast<const char*>(record.bytes),
                  strnlen(reinterpret_cast<const char*>(record.bytes), record.length));
    }
  } while (d.nextTag());
  return text;
}

}  // namespace convfix
