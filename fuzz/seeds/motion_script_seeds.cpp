// Writes the seed corpus of the motion_script fuzz target: configurations
// with the motion grid, option, motion, mask, calibration, polyline and
// camera tags in part 1, plain and gzip scripts in part 2 (one already with
// its resolution line), a part 3 with the debounce tag, region lists for the
// layout conversion, and a few cut or zero-size variants.
// Each file is {u16 W, u16 H, u16 n1, part 1, u16 n2, part 2, part 3}. Build
// and run from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/motion_script_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -lz -Wl,-rpath,build/default/src/platform \
//     -o /tmp/motion-seeds && /tmp/motion-seeds fuzz/corpus/motion_script
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vcaconfig/config_encoder.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/script_tag.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs `tags` between begin and end on one encoder. If any step fails the result is empty, so save
// then writes a length of 0 and no bytes for that part. The encoder writes through a raw pointer
// into `bytes`, so the vector may be resized only after end has run.
Bytes stream(uint32_t version, const std::function<bool(C_VCAConfigEncoder&)>& tags) {
  Bytes bytes(kVCAPartSize);
  C_VCAConfigEncoder e(C_BitWriter(bytes.data(), static_cast<uint32_t>(bytes.size())));
  if (!e.begin(version) || !tags(e) || !e.end()) return {};
  bytes.resize(e.getWriter().bytesUsed());
  return bytes;
}

// Sets every third column, with the row taken modulo `rows` so that it stays inside the grid. For
// 20 x 16 the cells are (0,0), (3,3) up to (15,15), then (18,2), because 18 % 16 is 2. `rows` must
// not be 0.
VCABlockMask grid(uint8_t columns, uint8_t rows, uint8_t cell) {
  VCABlockMask m;
  m.columns = columns;
  m.rows = rows;
  // The cell size also serves as the origin. A 20 x 16 grid of 8-pixel cells thus runs from 8 to
  // 168 across and from 8 to 136 down, which fits a 176 x 144 image.
  m.cellWidth = m.cellHeight = m.originX = m.originY = cell;
  for (uint32_t c = 0; c < columns; c += 3) m.setCell(c, c % rows, true);
  return m;
}

// Part 3 has no length in front and runs to the end of the file, so it has to be written last. The
// folder must already exist, since fopen does not create it.
void save(const std::string& folder, const std::string& name, uint16_t w, uint16_t h, const Bytes& p1,
          const Bytes& p2, const Bytes& p3) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  // Writes the high byte first, so 176 becomes 00 B0. Only the low 16 bits are kept, which means a
  // part has to be shorter than 65536 bytes for its length to match.
  auto u16 = [&](size_t v) {
    std::fputc(static_cast<int>((v >> 8) & 0xFF), file);
    std::fputc(static_cast<int>(v & 0xFF), file);
  };
  u16(w);
  u16(h);
  u16(p1.size());
  std::fwrite(p1.data(), 1, p1.size(), file);
  u16(p2.size());
  std::fwrite(p2.data(), 1, p2.size(), file);
  std::fwrite(p3.data(), 1, p3.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const std::string task = "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//@}\n";
  VCAScript plainScript;
  VCAScript gzipScript;
  VCAScript resolved;
  const std::string withLine = "Resolution := {Min(0,0) Max(176,144)};\n" + task;
  // The + 1 counts the terminating zero that c_str provides, so it is part of the script's length.
  if (!script_tag::makePlain(&plainScript, 0, task.c_str(), static_cast<uint32_t>(task.size() + 1)) ||
      !script_tag::makeGzip(&gzipScript, 1, 0, task.c_str(), static_cast<uint32_t>(task.size() + 1)) ||
      !script_tag::makePlain(&resolved, 0, withLine.c_str(), static_cast<uint32_t>(withLine.size() + 1))) {
    return 1;
  }
  const Bytes part2Plain = stream(0x08000110, [&](C_VCAConfigEncoder& e) { return e.writeTag17(&plainScript); });
  const Bytes part2Gzip = stream(0x08000110, [&](C_VCAConfigEncoder& e) { return e.writeTag17(&gzipScript); });
  const Bytes part2Resolved = stream(0x08000110, [&](C_VCAConfigEncoder& e) { return e.writeTag17(&resolved); });
  const uint8_t debounce[2] = {25, 0};
  const Bytes part3 = stream(0x04000001, [&](C_VCAConfigEncoder& e) { return e.putTag(53, debounce, 2); });

  VCATag8 motionGrid;
  motionGrid.imageWidth = 176;
  motionGrid.imageHeight = 144;
  motionGrid.threshold = 54;
  motionGrid.minObjectSize = 3;
  motionGrid.mask = grid(20, 16, 8);
  const Bytes gridPart = stream(0x7A510009, [&](C_VCAConfigEncoder& e) { return e.writeTag8(&motionGrid); });
  save(folder, "motion-grid", 176, 144, gridPart, part2Plain, part3);
  // The grid record still says 176 x 144 while the header says 160 x 120, so the two sizes
  // disagree here.
  save(folder, "motion-grid-gzip-script", 160, 120, gridPart, part2Gzip, {});
  // n1 is taken from the shortened copy and says 30, so part 2 still starts where the header puts
  // it and only the grid tag ends early.
  save(folder, "motion-grid-cut", 176, 144, Bytes(gridPart.begin(), gridPart.begin() + 30), part2Resolved, part3);
  save(folder, "zero-width", 0, 144, gridPart, part2Plain, part3);

  VCATag9 options;
  options.flags = 0xC7;
  options.value = 20;
  options.hasExtra = true;
  options.extra1 = 0x80;
  VCATag34 lines;
  lines.count = 2;
  // Fills every slot of the array although count is 2. The points lie on the diagonal of a 176 x
  // 144 image: (0,0), (44,36), (88,72), (132,108).
  for (VCAPolyline& l : lines.polylines) {
    l.pointCount = 4;
    for (int p = 0; p < 4; ++p) l.points[p] = {static_cast<uint16_t>(p * 44), static_cast<uint16_t>(p * 36)};
  }
  VCATag32 shapes;
  // `shapes` holds pointers to these two items, so they have to outlive its last use, which is the
  // motion-camera seed further down.
  VCAShapeItem item1{1, {{352, 288}, {704, 576}, {}}, 7};
  VCAShapeItem item4{4, {{0, 0}, {100, 100}, {704, 576}}, 0};
  shapes.count = 2;
  shapes.items[0] = &item1;
  shapes.items[1] = &item4;
  VCATag26 mask;
  mask.value1 = 5;
  mask.value2 = 6;
  mask.mask = grid(8, 6, 8);
  const uint8_t copied[3] = {1, 2, 3};
  save(folder, "options-lines-calibration-mask", 176, 144, stream(0x7A510009, [&](C_VCAConfigEncoder& e) {
         return e.writeTag9(&options) && e.putTag(14, copied, 3) && e.writeTag34(&lines) && e.writeTag32(&shapes) &&
                e.writeTag26(&mask) && e.putTag(13, copied, 3);
       }), part2Resolved, part3);

  VCATag18 motion;
  motion.nameLength = 3;
  motion.name[0] = 'a';
  motion.grid = grid(20, 16, 8);
  VCACameraParameters camera;
  camera.value1 = 30;
  camera.value2 = 40;
  camera.value3 = 253;
  camera.value4 = 1000;
  camera.flags = kCameraMaskFlag;
  camera.mask = grid(6, 4, 8);
  camera.extendedFlags = kCameraExtendedFlag;
  camera.third[1] = -9;
  // Copied after all other fields are set, so the two camera records differ in `flags` alone: the
  // mask data is still there, but its flag is off.
  VCACameraParameters noMask = camera;
  noMask.flags = 0;
  save(folder, "motion-camera", 320, 240, stream(0x7A510309, [&](C_VCAConfigEncoder& e) {
         return e.writeTag18(&motion) && e.writeTag36(&camera) && e.writeTag36(&noMask) && e.writeTag32(&shapes);
       }), part2Gzip, part3);

  VCARegion region;
  region.pointCount = 1;
  for (int p = 0; p < 4; ++p) region.points[p] = {static_cast<uint16_t>(p * 1000), 2000};
  VCATag68 list;
  list.regions.count = 2;
  // Both entries point at the same region, which gives the list a duplicate without a second
  // object.
  list.regions.regions[0] = list.regions.regions[1] = &region;
  VCATag73 named;
  named.header.nameLength = 2;
  named.header.name[0] = 'r';
  named.regions.count = 1;
  named.regions.regions[0] = &region;
  const Bytes regions = stream(0x000A0F03, [&](C_VCAConfigEncoder& e) {
    return e.writeTag68(&list) && e.putTag(14, copied, 3) && e.writeTag73(&named);
  });
  save(folder, "region-lists", 176, 144, regions, regions, {});
  // Parts 2 and 3 are empty, so the file is 28 bytes: W, H and n1 take 6, the cut part 20 and n2
  // the last 2.
  save(folder, "region-lists-cut", 176, 144, Bytes(regions.begin(), regions.begin() + 20), {}, {});
  return 0;
}
