// Writes the seed corpus of the tag_list_editing fuzz target: for every
// operation a control block and a part written with our own tag stream
// encoder (the default motion tags 8, 1, 18, 0 and 9, a few plain tags; a
// full part; a part-3 record list for the mask triple). Build and run from the
// source tree after a default build (one command line):
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/tag_list_editing_seeds.cpp
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a
//     -Lbuild/default/src/platform -lzelmov_platform -Wl,-rpath,build/default/src/platform
//     -o /tmp/tag-list-seeds && /tmp/tag-list-seeds fuzz/corpus/tag_list_editing
#include <cstdio>
#include <string>
#include <vector>

#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"

namespace {

using Bytes = std::vector<uint8_t>;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void fullCells(VCABlockMask& mask, uint8_t columns, uint8_t rows) {
  mask.columns = columns;
  mask.rows = rows;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) mask.setCell(c, r, (c + r) % 3 != 0);
  }
}

// A part of `size` bytes: version, the motion tags, plain tags, end tag.
Bytes motionPart(uint32_t size, bool withTag18, bool withTag1) {
  Bytes part(size, 0);
  C_VCAConfigEncoder e(C_BitWriter(part.data(), size));
  VCATag8 tag8;
  tag8.imageWidth = 176;
  tag8.imageHeight = 144;
  tag8.optionByte = 0x5A;
  tag8.threshold = 5;
  tag8.minObjectSize = 4;
  fullCells(tag8.mask, 33, 26);
  tag8.mask.cellWidth = tag8.mask.cellHeight = tag8.mask.originX = 5;
  tag8.mask.originY = 6;
  VCATag18 tag18;
  tag18.nameLength = 1;
  tag18.name[0] = 0x7A;
  tag18.valueA = 0x32;
  tag18.valueB = 600;
  fullCells(tag18.grid, 33, 26);
  VCATag9 tag9;
  tag9.flags = 0xC0;
  tag9.value = 0x14;
  VCACameraParameters camera;
  camera.value1 = 176;
  camera.value2 = 144;
  camera.scaleX = camera.scaleY = 1 << 24;
  fullCells(camera.mask, 20, 16);
  const uint8_t plain[3] = {1, 2, 3};
  bool ok = e.begin(0x7A510008) && e.writeTag8(&tag8) && e.putTag(14, plain, 3) && e.writeTag9(&tag9) &&
            e.writeTag0(&camera) && e.putTag(15, plain, 2);
  if (withTag1) ok = ok && e.writeTag1(&tag18);
  if (withTag18) ok = ok && e.writeTag18(&tag18);
  ok = ok && e.putTag(13, plain, 3) && e.end();
  if (!ok) return {};
  return part;
}

// Control block: op, count, u32 value, u16 split, 64-byte table.
Bytes control(uint8_t op, uint8_t count, uint32_t value, uint16_t split, const Bytes& table) {
  Bytes block = {op, count, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), static_cast<uint8_t>(split >> 8),
                 static_cast<uint8_t>(split)};
  Bytes padded = table;
  padded.resize(64, 0);
  block.insert(block.end(), padded.begin(), padded.end());
  return block;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const Bytes ids = {0, 18, 0, 9, 0, 14, 0, 1, 0, 0, 0, 8, 0, 13, 0, 15};
  const Bytes pairs = {0, 8, 0, 20, 0, 14, 0, 1, 0, 18, 0, 60, 0, 13, 0, 0};
  const Bytes templ = {0, 9, 0x00, 0x00, 0x14, 0x00, 0x01, 0x02};
  const Bytes tag = {0, 23, 0, 3, 4, 5, 6};
  const Bytes with18 = motionPart(1024, true, false);
  const Bytes with1 = motionPart(700, false, true);
  // Tags up to the last byte of the part: no room for an end tag.
  Bytes full(2028, 0);
  C_VCAConfigEncoder filler(C_BitWriter(full.data(), 2028));
  const Bytes bulk(2020 - 8, 0x5A);
  const uint8_t two[4] = {0x01, 0x41, 0x05, 0x06};
  if (!filler.begin(0x7A510008) || !filler.putTag(13, bulk.data(), static_cast<int>(bulk.size())) ||
      !filler.putTag(18, two, 4)) {
    return 1;
  }

  save(folder, "stamp", control(0, 0, 0x00070103, 0, ids) + with18);
  save(folder, "append-tags", control(1, 7, 0, 0, tag) + with18);
  save(folder, "append-tag", control(2, 0, 0, 0, tag) + with1);
  save(folder, "copy", control(3, 8, 0, 700, ids) + with1 + with18);
  save(folder, "remove", control(4, 3, 0, 0, ids) + with18);
  save(folder, "remove-full", control(4, 1, 0, 0, {0, 77}) + full);
  save(folder, "shorten-full", control(5, 1, 0, 0, {0, 13, 0, 4}) + full);
  save(folder, "raise-full", control(8, 0, 0, 0, {}) + full);
  save(folder, "shorten", control(5, 4, 0, 0, pairs) + with18);
  // Cutting the ordinary tag 0 to nothing must not end the list there.
  save(folder, "shorten-tag0", control(5, 1, 0, 0, {0, 0, 0, 0}) + with18);
  save(folder, "template", control(6, 4, 0, 0, templ) + with18);
  save(folder, "flags", control(7, 8, 0x10000, 0, ids) + with1);
  save(folder, "raise", control(8, 0, 0, 0, ids) + motionPart(1024, true, false));
  save(folder, "build", control(9, 0, 0, 0, ids) + with1);
  save(folder, "mark", control(10, 0, 0, 0, ids) + with18);
  save(folder, "regrid18", control(11, 0, 0, 0, ids) + with18);
  save(folder, "regrid", control(12, 0, 0x00070102, 0, ids) + with18);
  save(folder, "move0", control(13, 0, 0, 0, ids) + with18);
  save(folder, "reencode9", control(14, 0, 0, 0, ids) + with1);

  // Part-3 records 67, 72 and 75 for the mask triple.
  Bytes records;
  const auto record = [&](uint16_t id, const Bytes& payload) {
    records.push_back(static_cast<uint8_t>(id >> 8));
    records.push_back(static_cast<uint8_t>(id));
    records.push_back(static_cast<uint8_t>(payload.size() >> 8));
    records.push_back(static_cast<uint8_t>(payload.size()));
    records.insert(records.end(), payload.begin(), payload.end());
  };
  Bytes mask(64, 0);
  VCATag67 tag67;
  fullCells(tag67.mask, 20, 16);
  tag67.mask.pair1 = 7;
  tag67.mask.pair2 = 9;
  C_BitWriter w(mask.data(), 64);
  if (!tag_payload::writeTag67(w, tag67)) return 1;
  mask.resize(w.bytesUsed());
  record(75, {0, 7, 0, 9});
  record(72, {0x42});
  record(67, mask);
  save(folder, "mask-triple", control(15, 0, 0, 200, {}) + records);
  return 0;
}
