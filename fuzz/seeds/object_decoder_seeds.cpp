// Writes the seed corpus of the object_decoder fuzz target with our own
// encoder: plain, extension and face records carrying every property layout
// the decoders read (fixed values, polygons, outlines, texts, position
// records, point lists, long chunked payloads). Build and run from the source
// tree after a default build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/object_decoder_seeds.cpp \
//     build/default/src/vcdcodec/libzelmov_vcdcodec.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/seeds && /tmp/seeds fuzz/corpus/object_decoder
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vcaconfig/huffman_code.h"
#include "vcdcodec/vcd_object_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The selector comes before the record. In main, 0 goes with object records, 1 with the extension
// record, 2 with face records and 3 with the record that starts one byte into its buffer.
void save(const std::string& folder, const std::string& name, uint8_t selector, const Bytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fputc(selector, file);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Needs at least one point, because the first is read without a check. close is called after the
// last point, so callers list each corner once and do not repeat the first.
VCDShape polygon(const std::vector<std::pair<int, int>>& pts) {
  VCDShape s;
  (void)s.begin(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) (void)s.addPoint(pts[i].first, pts[i].second);
  (void)s.close();
  return s;
}

// The angle stops one step short of the full turn, so the first point, (cx + radius, cy), is not
// repeated before polygon closes the shape. With radius 800 and 99 points neighbours are about 51
// units apart, so rounding cannot merge them. `points` must be at least 1.
VCDShape circle(int points, int radius, int cx, int cy) {
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * M_PI * i / points;
    pts.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                     cy + static_cast<int>(std::lround(radius * std::sin(a))));
  }
  return polygon(pts);
}

// Payload written through the encoder's payload writer by `fill`.
bool putWritten(C_VCDObjectEncoder& e, uint8_t type, const std::function<bool(C_BitWriter&)>& fill) {
  // The payload is written first and then handed back with its type. If `fill` fails, no property
  // is put. Padding with zero bits makes the payload whole bytes: type 24 writes 8 + 2 bits, gets
  // 6 more and takes 2 bytes.
  C_BitWriter w = e.getPayloadWriter();
  if (!fill(w)) return false;
  w.padToByte(false);
  return e.putPropertyWriter(type, w);
}

// Every layout without a writer of its own, filled field by field.
bool putOthers(C_VCDObjectEncoder& e) {
  // The initializers leave the rest of each array zero, so the short texts are followed by zeros
  // up to the full 128, 16 and 192 bytes.
  const unsigned char t1[128] = {'d', 'o', 'o', 'r'}, t2[16] = {'7'}, t3[192] = {'z', 'o', 'n', 'e', ' ', '2'};
  // From here on `ok` short-circuits, so the first property that fails keeps all later ones from
  // being written.
  bool ok = putWritten(e, 7, [&](C_BitWriter& w) { return encodeVCDTextPair(w, t1, t2); });
  ok = ok && putWritten(e, 8, [&](C_BitWriter& w) { return encodeVCDText(w, t3); });
  // Position: fine, with height and w, and the trailing bytes.
  ok = ok && putWritten(e, 9, [](C_BitWriter& w) {
    // The 1-bit and the 31-bit value fill exactly 32 bits, so the 32-bit value after them starts
    // on a byte boundary.
    bool fine = w.writeBits(1, 1);
    w.writeSigned(1 << 20, 31);
    fine = fine && w.writeI32(-(1 << 22)) && w.writeBool(true) && w.writeBool(true);
    w.writeSigned(-500, 22);
    fine = fine && w.writeBits(77, 8);
    w.padToByte(false);
    return fine && w.writeU8(10) && w.writeU8(20) && w.writeU8(0x90);
  });
  ok = ok && putWritten(e, 20, [](C_BitWriter& w) {
    // Two bits and their padding make one byte, then come 12 bytes of 32-bit values, 16 of 64-bit
    // values and 4 more, 33 in all.
    if (!w.writeBits(3, 2)) return false;
    w.padToByte(false);
    return w.writeI32(-1) && w.writeI32(2) && w.writeI32(3) &&
           w.writeI64(-5) && w.writeI64(INT64_MAX) && w.writeI32(9);
  });
  ok = ok && putWritten(e, 23, [](C_BitWriter& w) { return w.writeU16(3) && w.writeU16(2) && w.writeU16(1); });
  ok = ok && putWritten(e, 24, [](C_BitWriter& w) { return w.writeU8(0x42) && w.writeBits(2, 2); });
  ok = ok && putWritten(e, 25, [](C_BitWriter& w) {
    bool fine = w.writeU32(5) && w.writeBits(1, 2) && w.writeBits(3, 4) && w.writeBits(0, 2);
    w.writeSigned(-20, 8);
    w.writeSigned(30, 8);
    // This count has to match the loop below, which writes four pairs of 4-bit values: (-2,2),
    // (-1,1), (0,0), (1,-1). The whole payload is 104 bits, or 13 bytes, and needs no padding.
    fine = fine && w.writeU16(4);
    for (int i = 0; i < 4; ++i) w.writeSigned(i - 2, 4), w.writeSigned(2 - i, 4);
    return fine;
  });
  ok = ok && putWritten(e, 26, [](C_BitWriter& w) { return w.writeU32(0xABCDEF) && w.writeU8(3) && w.writeI32(-7); });
  ok = ok && putWritten(e, 6, [](C_BitWriter& w) { return w.writeU8(1) && w.writeU8(2); });
  ok = ok && putWritten(e, 22, [](C_BitWriter& w) { return w.writeU16(0x1234); });
  const Bytes sixteen(16, 0x61);
  ok = ok && e.putProperty(21, sixteen.data(), 16);
  // Outlines: 4 bits of position, 8 of extent, three codes; then a value and two codes.
  for (uint8_t type : {4, 5}) {
    ok = ok && putWritten(e, type, [type](C_BitWriter& w) {
      // For type 4 the left side is true and nothing is written. Type 5 puts a 32-bit value in
      // front of the otherwise equal layout, so it takes 17 bytes instead of 13.
      bool fine = type == 4 || w.writeU32(11);
      fine = fine && w.writeBits(0, 2) && w.writeBits(1, 2) && w.writeBits(3, 4) && w.writeBits(4, 4);
      for (uint32_t v : {20, 10, 10, 5, 0, 0}) fine = fine && w.writeBits(v, 8);
      // The 3 equals the number of 3-bit codes written next, so change both together.
      fine = fine && w.writeBits(150, 16) && w.writeBits(3, 16);
      for (uint32_t c : {5, 2, 7}) fine = fine && w.writeBits(c, 3);
      return fine;
    });
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  // The shapes range from a tiny triangle to negative coordinates and two circles that differ by
  // one point. In the last one each x fits a signed 16-bit value, but the width of 40000 does not.
  const VCDShape shapes[] = {
      polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
      polygon({{100, 100}, {103, 100}, {100, 103}}),
      polygon({{-300, -250}, {-100, -250}, {-100, -100}, {-300, -100}}),
      circle(99, 800, 1000, -2000),
      circle(100, 800, 0, 0),
      polygon({{-20000, 0}, {20000, 0}, {20000, 10}, {-20000, 10}}),
  };
  int written = 0;
  // Builds one record in a fresh buffer and saves it only if `body` succeeds. The prefix goes in
  // before the encoder is made from the writer, so the record continues right after it.
  auto record = [&](const std::string& name, uint8_t selector, const std::function<bool(C_VCDObjectEncoder&)>& body,
                    const Bytes& prefix = {}) {
    Bytes buffer(8192);
    C_BitWriter w(buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (!prefix.empty() && !w.writeBytes(prefix.data(), static_cast<uint32_t>(prefix.size()))) return false;
    C_VCDObjectEncoder e(w);
    if (!body(e)) return false;
    // The size comes from the encoder's writer and is read before the buffer shrinks.
    buffer.resize(e.getWriter().bytePosition());
    save(folder, name, selector, buffer);
    ++written;
    return true;
  };
  bool ok = record("fixed", 0, [](C_VCDObjectEncoder& e) {
    return e.beginObject(7, 0, 0) && e.putProperty0(-3, 4) && e.putProperty1(5, 6) && e.putProperty2(7) &&
           e.putProperty3(8);
  });
  for (size_t i = 0; i < std::size(shapes); ++i) {
    ok = ok && record("shape-" + std::to_string(i), 0, [&](C_VCDObjectEncoder& e) {
      return e.beginObject(static_cast<uint32_t>(i), 0x20, 3) && e.putShape(shapes[i]) &&
             e.putValueShape(42, shapes[i]);
    });
  }
  ok = ok && record("layouts", 0, [](C_VCDObjectEncoder& e) { return e.beginObject(9, 0x01, 0) && putOthers(e); });
  ok = ok && record("long", 0, [](C_VCDObjectEncoder& e) {
    Bytes data(300);
    // The values wrap after 255, so byte 256 is 0 again and the last one, byte 299, is 43.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    return e.beginObject(1, 0, 0) && e.putProperty(21, data.data(), 300) && e.putProperty(30, data.data(), 64);
  });
  // Extension records: id, kind, value, then properties.
  ok = ok && record("extension", 1, [](C_VCDObjectEncoder& e) { return e.putProperty2(1) && putOthers(e); },
                    {0x00, 0x00, 0x00, 0x05, 0x03, 0x7F});
  // The file names use the decimal value, so these become face-0 and face-64.
  for (uint8_t flags : {0x00, 0x40}) {
    const int16_t words[4] = {-10, 20, -30, 40};
    ok = ok && record("face-" + std::to_string(flags), 2, [&](C_VCDObjectEncoder& e) {
      return e.beginFaceObject(8, 0xFACE, flags, 1, 2, 3, words) && e.putShape(shapes[0]);
    });
  }
  // A face header with zero words and no property after it.
  ok = ok && record("face-bare", 2, [](C_VCDObjectEncoder& e) {
    const int16_t words[4] = {};
    return e.beginFaceObject(8, 0, 0, 0, 0, 0, words);
  });
  // A record one byte into its buffer, read through openReader.
  ok = ok && record("cursor", 3, [&](C_VCDObjectEncoder& e) { return e.beginObject(2, 0, 0) && e.putShape(shapes[2]); },
                    {0xEE});
  // Printed on failure too, and the count then shows how many records were built before the chain
  // stopped.
  std::printf("%d seeds\n", written);
  return ok ? 0 : 1;
}
