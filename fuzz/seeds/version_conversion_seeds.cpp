// Writes the seed corpus of the version_conversion fuzz target with our own
// tag stream encoder: a target byte (the target's index in the built-in
// graph's node order), then a configuration. Restamping paths, a shortcut
// with old region tags, a path that stops at a converter, parts 2 and 3
// nested beside part 1, a part 1 with too many unexpected tags, a full
// part 1, and the minimal sources of tests/support along the longest chains.
// Build and run from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include -Itests fuzz/seeds/version_conversion_seeds.cpp
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a
//     -Lbuild/default/src/platform -lzelmov_platform -lz -Wl,-rpath,build/default/src/platform -o /tmp/conversion-seeds
//   /tmp/conversion-seeds fuzz/corpus/version_conversion
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/source_configs.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/conversion_graph_wrapper.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Tags = std::vector<std::pair<uint16_t, Bytes>>;

Bytes stream(VCAVersionId version, const Tags& tags) {
  Bytes buffer(4096);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  if (!encoder.begin(version)) return {};
  for (const auto& [id, payload] : tags) {
    if (!encoder.putTag(id, payload.data(), static_cast<int>(payload.size()))) return {};
  }
  if (!encoder.end()) return {};
  buffer.resize(encoder.getWriter().bytesUsed());
  return buffer;
}

Bytes nested(VCAVersionId version, const Tags& tags, const std::vector<Bytes>& inner) {
  Bytes buffer(8192);
  C_VCAConfigEncoder encoder(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  if (!encoder.begin(version)) return {};
  for (const auto& [id, payload] : tags) {
    if (!encoder.putTag(id, payload.data(), static_cast<int>(payload.size()))) return {};
  }
  for (const Bytes& part : inner) {
    if (!encoder.putNested(part.data(), static_cast<int>(part.size()), 0)) return {};
  }
  if (!encoder.end()) return {};
  buffer.resize(encoder.getWriter().bytesUsed());
  return buffer;
}

void save(const std::string& folder, const std::string& name, uint8_t target, const Bytes& config) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fputc(target, file);
  std::fwrite(config.data(), 1, config.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  C_VCAConversionGraph_Wrapper graph;
  const auto index = [&](VCAVersionId v) {
    for (uint32_t i = 0; i < graph.nodeCount(); ++i) {
      if (graph.nodeVersion(i) == v) return static_cast<uint8_t>(i);
    }
    return uint8_t{0};
  };
  const Bytes grid(117, 0xFF);
  const Tags motion = {{8, Bytes(123, 0x05)}, {18, grid}, {15, {12, 50, 25, 4, 9}}, {13, {0x0A, 0x0B, 7}}};
  save(folder, "motion6-to-8", index(0x7A510008), stream(0x7A510006, motion));
  save(folder, "motion4-stops", index(0x7A510F0B), stream(0x7A510004, motion));
  save(folder, "motion-shortcut-regions", index(0x7A510F0B),
       stream(0x7A510F0A, {{68, {1, 2, 3, 4}}, {73, {5, 6}}, {67, {7}}, {17, {8}}}));
  save(folder, "tarsel-shortcut-42", index(0x000A0F09), stream(0x000A0F03, {{42, {1}}, {68, {2}}, {14, Bytes(40, 3)}}));
  save(folder, "flow-restamps", index(0x00080005), stream(0x00080002, {{15, {1, 2, 3, 4, 5}}}));
  const Bytes common = stream(0x08000110, {{17, {'/', '/', 'x'}}, {23, {1, 2, 3, 4}}});
  const Bytes third = stream(0x04000001, {{52, {1}}});
  const Bytes tarsel = stream(0x00070002, {{0, Bytes(74, 0)}, {23, {9, 9, 9, 9}}, {24, {0x0C, 0x11}}});
  save(folder, "tarsel-with-parts", index(0x00070003), nested(0x00070002, {}, {tarsel, common, third}));
  Tags many;
  for (uint16_t id = 100; id < 116; ++id) many.push_back({id, {static_cast<uint8_t>(id)}});
  save(folder, "too-many-tags", index(0x7A510008), stream(0x7A510006, many));
  save(folder, "full-part", index(0x7A510008), stream(0x7A510006, {{13, Bytes(2010, 0x42)}}));
  // Long chains through every kind of converter.
  save(folder, "motion4-to-610", index(0x7A510F0B), sourcecfg::minimalSource(0x7A510004).vec());
  save(folder, "tarsel1-field-to-56", index(0x000A0002),
       testblob::stream(0x00010001, sourcecfg::triangleField().append(sourcecfg::harmlessTag(0x00010001))).vec());
  save(folder, "tarsel2-to-56", index(0x000A0002), sourcecfg::minimalSource(0x00020001).vec());
  save(folder, "tarsel45hd-to-610", index(0x000A0F08), sourcecfg::minimalSource(0x00070303).vec());
  save(folder, "flow-hd-to-610", index(0x00080F07), sourcecfg::minimalSource(0x00080303).vec());
  save(folder, "motion6vga-to-610", index(0x7A510F0B), sourcecfg::minimalSource(0x7A510206).vec());
  return 0;
}
