// Writes the seed corpus of the rule_converter fuzz target: family-2 parts
// with fields, filters, loitering, idle and removed events, both combinator
// tags (one referring to itself), directions, a camera tag, a part whose
// script is too long and one with more records than the entry table holds.
// Each file is {room / 8, part}. Build and run from the source tree after a
// default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/rule_converter_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -lz -Wl,-rpath,build/default/src/platform \
//     -o /tmp/rule-seeds && /tmp/rule-seeds fuzz/corpus/rule_converter
#include <cstdio>
#include <string>
#include <vector>

#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one part through chained calls. `ok_` remembers the first failure, later calls then write
// nothing, and bytes returns an empty vector, for which save creates no file.
class Part {
 public:
  Part() : encoder_(C_BitWriter(bytes_.data(), static_cast<uint32_t>(bytes_.size()))) { ok_ = encoder_.begin(0x00020001); }

  // `time` is the tick count times 352, so 512 ticks give 180224. The points zigzag: (0,0),
  // (10,50), (20,0), (30,50).
  Part& field(uint16_t id, uint8_t flags, int points, uint16_t debounceTicks = 0) {
    VCATag2 f;
    f.fieldId = id;
    f.time = debounceTicks * 352u;
    f.valueA = flags;
    f.pointCount = static_cast<uint8_t>(points);
    for (int i = 0; i < points; ++i) f.points[i] = {i * 10, (i % 2) * 50, 0};
    ok_ = ok_ && encoder_.writeTag2(&f);
    return *this;
  }
  // Tags 3, 4, 5, 6: u16 id, u16, u16.
  Part& range(uint16_t tag, uint16_t id, uint16_t lower, uint16_t upper) {
    // High bytes go first: id 18 with 100 and 5000 becomes 00 12 00 64 13 88.
    return raw(tag, {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(lower >> 8),
                     static_cast<uint8_t>(lower), static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
  }
  Part& loitering(uint16_t id, uint32_t ticks, uint16_t radius) {
    VCATag10 t;
    t.first = id;
    t.time = ticks;
    t.third = radius;
    ok_ = ok_ && encoder_.writeTag10(&t);
    return *this;
  }
  Part& event(uint16_t tag, uint16_t id) { return raw(tag, {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)}); }
  // The payload is the combinator's own id followed by the ids it refers to. No count is written,
  // so the number of ids shows only in the tag's length.
  Part& combinator(uint16_t tag, uint16_t id, const std::vector<uint16_t>& ids) {
    Bytes p = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    for (uint16_t v : ids) {
      p.push_back(static_cast<uint8_t>(v >> 8));
      p.push_back(static_cast<uint8_t>(v));
    }
    return raw(tag, p);
  }
  Part& camera() {
    VCACameraParameters c;
    c.value1 = 176;
    c.value2 = 144;
    c.scaleX = c.scaleY = 1u << 24;
    c.mask.columns = 4;
    c.mask.rows = 2;
    ok_ = ok_ && encoder_.writeTag0(&c);
    return *this;
  }
  Part& raw(uint16_t tag, const Bytes& payload) {
    ok_ = ok_ && encoder_.putTag(tag, payload.data(), static_cast<int>(payload.size()));
    return *this;
  }
  // Ends the stream, so this must be the last call on a part.
  [[nodiscard]] Bytes bytes() {
    if (!ok_ || !encoder_.end()) return {};
    return Bytes(bytes_.begin(), bytes_.begin() + encoder_.getWriter().bytesUsed());
  }

 private:
  // Must stay declared before `encoder_`: members are initialized in this order, and the encoder
  // takes a pointer into this buffer.
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kVCAPartSize);
  C_VCAConfigEncoder encoder_;
  bool ok_ = false;
};

void save(const std::string& folder, const std::string& name, uint8_t room, const Bytes& part) {
  if (part.empty()) return;
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  // The byte holds the room divided by 8, so 255 stands for 2040 and 40 for 320.
  std::fputc(room, file);
  std::fwrite(part.data(), 1, part.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string f = argv[1];
  save(f, "field-only", 255, Part().field(0, 0, 3, 512).bytes());
  // The temporary Part lives until the end of the full expression, so the references returned
  // along the chain are still valid when bytes runs.
  save(f, "loitering-size", 40, Part().field(16, 1, 4).loitering(17, 270000, 250).range(3, 18, 100, 5000)
                                      .combinator(0x1000, 0, {16, 17, 18}).bytes());
  save(f, "two-fields-with-events", 255,
       Part().field(16, 2, 3).event(11, 17).range(4, 18, 128, 512).combinator(0x1000, 2, {16, 17, 18})
           .field(20, 1, 3).event(12, 21).range(6, 22, 50, 1000).combinator(0x1001, 3, {20, 21, 22}).bytes());
  // The second range has its lower value, 16384, above its upper value, 2048.
  save(f, "directions", 255, Part().field(16, 0, 3).range(5, 17, 0, 8192).range(5, 18, 16384, 2048)
                                 .range(5, 19, 0xC000, 0).combinator(0x1000, 0, {16, 17, 18, 19}).bytes());
  // Combinator 0 lists itself and 17, while 17 lists 0, itself and the field 16, so there are both
  // direct and mutual references.
  save(f, "cycle", 255, Part().field(16, 0, 3).combinator(0x1000, 0, {0, 17}).combinator(0x1001, 17, {0, 17, 16}).bytes());
  // No combinator joins these records, and event id 99 matches neither field.
  save(f, "camera-and-rules", 100, Part().camera().field(1, 1, 5).field(9, 2, 3).event(12, 99).bytes());
  Part longScript;
  for (uint16_t id = 0; id < 7; ++id) longScript.field(id, 0, 16);
  save(f, "script-too-long", 255, longScript.bytes());
  Part many;
  // The ids repeat after 20, so the 300 records carry only 20 different ids, each 15 times.
  for (uint16_t id = 0; id < 300; ++id) many.event(11, static_cast<uint16_t>(id % 20));
  save(f, "entry-table-full", 255, many.bytes());
  return 0;
}
