// Writes the seed corpus of the vcd_layer_stream fuzz target with our own
// writers: frames with a motion map and objects, objects from the object
// encoder, every grid and box record,
// the word and list records, trajectories of the three kinds, records split
// over packets and packets over RTP packets, RTP headers with CSRCs,
// extensions and padding, gaps and foreign payload types. Build and run from
// the source tree after a default build, as one command line:
//   g++ -std=c++20 -Isrc -Itests -Iinclude -Isrc/platform/include fuzz/seeds/vcd_layer_stream_seeds.cpp
//     tests/support/vcd_stream_builder.cpp tests/support/stream_builder.cpp
//     build/default/src/vcdcodec/libzelmov_vcdcodec.a build/default/src/vcaconfig/libzelmov_vcaconfig.a
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform
//     -Wl,-rpath,build/default/src/platform -o /tmp/seeds && /tmp/seeds fuzz/corpus/vcd_layer_stream
#include <cstdio>
#include <string>
#include <vector>

#include "support/vcd_stream_builder.h"
#include "vcdcodec/vcd_object_encoder.h"
#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

using vcdstream::Bytes;

class HeapPool final : public VCDNodePool {
 public:
  VCDPointNode* allocateNode() override { return new VCDPointNode; }
  void releaseNode(VCDPointNode* node) override { delete node; }
};

// The target's input: a settings byte, then each RTP packet behind its length.
void save(const std::string& folder, const std::string& name, uint8_t settings, const std::vector<Bytes>& packets) {
  Bytes input{settings};
  for (const Bytes& p : packets) {
    input.push_back(static_cast<uint8_t>(p.size() >> 8));
    input.push_back(static_cast<uint8_t>(p.size()));
    input.insert(input.end(), p.begin(), p.end());
  }
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);
}

Bytes trajectory(VCDTrajectoryKind kind) {
  HeapPool pool;
  VCDTrajectory t(&pool);
  t.id = 9, t.timeBase = 500, t.timeScale = 4;
  for (int i = 0; i < 12; ++i) {
    TrajectoryPointA a{};
    TrajectoryPointB b{};
    a.centreX = b.centreX = static_cast<int16_t>(20 + 3 * i);
    a.centreY = b.centreY = static_cast<int16_t>(40 - i);
    a.x0 = b.x0 = static_cast<int16_t>(a.centreX - 5), a.y0 = b.y0 = static_cast<int16_t>(a.centreY - 4);
    a.x1 = b.x1 = static_cast<int16_t>(a.centreX + 5), a.y1 = b.y1 = static_cast<int16_t>(a.centreY + 4);
    a.time = b.time = static_cast<uint32_t>(i * 10);
    a.status = 3, a.valueA = static_cast<uint16_t>(i);
    b.fine = i % 3 == 0, b.fineP = static_cast<int16_t>(i), b.value = static_cast<uint32_t>(i * 2);
    const bool pushed = kind == VCDTrajectoryKind::type65 ? t.push(a) : t.push(b);
    if (!pushed) return {};
  }
  std::vector<uint8_t> out(4096);
  C_BitWriter w(out.data(), 4096);
  bool ok = false;
  if (kind == VCDTrajectoryKind::type65) ok = writeTrajectory65(w, t);
  if (kind == VCDTrajectoryKind::type66) ok = writeTrajectory66(w, t);
  if (kind == VCDTrajectoryKind::type6) ok = writeTrajectory6(w, t);
  out.resize(ok ? w.bytesUsed() : 0);
  t.points.clear();
  return out;
}

// An object record from the object encoder: pairs, values, polygons and a
// property long enough for three chunks.
Bytes encodedObject(uint32_t id) {
  VCDShape shape;
  const int32_t x = static_cast<int32_t>(10 * id);
  if (!shape.begin(x, 5) || !shape.addPoint(x + 40, 5) || !shape.addPoint(x + 40, 30) ||
      !shape.addPoint(x + 5, 28) || !shape.close()) {
    return {};
  }
  Bytes out(1024);
  C_VCDObjectEncoder encoder(C_BitWriter(out.data(), 1024));
  const Bytes text(150, static_cast<uint8_t>(id));
  const bool ok = encoder.beginObject(id, 0x20, id * 7) && encoder.putProperty0(-3, 4) &&
                  encoder.putProperty1(5, 6) && encoder.putProperty2(id) && encoder.putProperty3(~id) &&
                  encoder.putShape(shape) && encoder.putValueShape(9, shape) &&
                  encoder.putProperty(21, text.data(), static_cast<uint32_t>(text.size()));
  out.resize(ok ? encoder.getWriter().bytePosition() : 0);
  return out;
}

Bytes words(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  using vcdstream::Grid;
  using vcdstream::LayerStream;
  using vcdstream::RtpStream;

  // Frames, cut into RTP packets of several sizes.
  for (size_t cut : {size_t{200}, size_t{1400}, size_t{5000}}) {
    RtpStream rtp(65530);
    LayerStream s;
    s.raw(vcdstream::frame(1, 45, 36, 20)).raw(vcdstream::frame(2, 22, 18, 5, 3));
    save(folder, "frames-cut-" + std::to_string(cut), 0, rtp.cutEvery(s.bytes(), cut));
  }

  // Every grid record, one at its limit.
  {
    LayerStream s;
    s.record(3, vcdstream::motionMap({-1, 128, 2}, false, Bytes(256, 1)));
    s.record(49, vcdstream::blockTrackingMap({-1, 9, 4}, std::vector<vcdstream::TrackingCell>(36, {true, -3, 100, 77})));
    std::vector<vcdstream::PolarCell> polar(30);
    for (size_t i = 0; i < polar.size(); ++i) polar[i] = {i % 2 == 0, i % 3 == 0, static_cast<uint32_t>(i % 4), 7};
    s.record(52, vcdstream::polarTrackingMap({-1, 10, 3}, polar, 0x1234));
    s.record(71, vcdstream::type71Map({-1, 6, 5}, std::vector<vcdstream::Type71Cell>(30, {true, 4, 5}), 9));
    s.record(72, vcdstream::type72Map({-1, 80, 54}, Bytes(80 * 54, 1)));
    s.record(77, vcdstream::illuminationMap({-1, 20, 10}, Bytes(200, 0x42)));
    save(folder, "grids", 0, RtpStream(7).cutEvery(s.bytes(), 1400));
  }

  // Box, word and list records.
  {
    LayerStream s;
    std::vector<vcdstream::WireBox> boxes;
    for (uint16_t i = 0; i < 20; ++i) boxes.push_back({i, i, 5, 6});
    s.record(73, vcdstream::countedBoxes(boxes)).record(74, vcdstream::countedBoxes({{1, 2, 3, 4}}));
    s.record(69, vcdstream::boxes69({{7, 8, 9, 10}})).record(70, vcdstream::boxes70(true, 2, {1, 1, 1, 1}));
    s.record(0, {0, 1, 0, 0, 0, 9, 0, 0, 0, 4}).record(7, words({1, 2, 3})).record(75, words({4, 5, 6}));
    s.record(8, words({1, 0x00020304})).record(10, {0, 0, 0, 1, 3, 0, 0, 0, 2, 35});
    s.record(16, words({1, 2, 3})).record(17, words({4, 5, 6})).record(18, words({1, 2, 3, 4}));
    s.record(32, words({77, 0x80010000})).record(38, {2, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2});
    s.record(48, Bytes(17, 0x11)).record(60, Bytes(17, 0x22)).record(50, Bytes(30, 0x5A));
    s.record(51, words({0x00010002, 0x00030000})).record(56, {3, 0x81, 0x02, 0xFF});
    s.record(58, {0xC0, 0x23, 0x28, 0, 2, 0, 3, 0, 4, 5}).record(67, {0x01, 0x23, 0x80, 0, 3, 7, 8, 9});
    s.record(76, {0xA0}).record(78, words({7})).record(79, words({1, 0x23280002, 0x00030000})).record(4097, words({9}));
    save(folder, "records", 0, RtpStream(100).cutEvery(s.bytes(), 512));
  }

  // Trajectories, with unsigned type-6 centres in the second file.
  for (uint8_t settings : {0, 1}) {
    LayerStream s;
    s.record(65, trajectory(VCDTrajectoryKind::type65));
    s.record(66, trajectory(VCDTrajectoryKind::type66));
    s.record(6, trajectory(VCDTrajectoryKind::type6));
    save(folder, "trajectories-" + std::to_string(settings), settings, RtpStream(1).cutEvery(s.bytes(), 1400));
  }

  // A record of 9000 bytes over three packets, the packets over RTP packets
  // with CSRCs, an extension and padding.
  {
    LayerStream s;
    s.layer(2).record(3, vcdstream::motionMap({-1, 100, 90}, true, Bytes(9000, 7)));
    vcdstream::RtpOptions options;
    options.csrcs = {1, 2};
    options.extension = true;
    options.extensionWords = {0xAABBCCDD};
    options.padding = 4;
    save(folder, "long-record-rtp-options", 0, RtpStream(40, options).cutEvery(s.bytes(), 1200));
  }

  // Objects from the object encoder, one of them in packets of 50 bytes.
  {
    LayerStream s;
    for (uint32_t id = 1; id <= 6; ++id) s.record(4, encodedObject(id), id == 2 ? 50 : vcdstream::kMaxPacketPayload);
    save(folder, "encoded-objects", 0, RtpStream(3).cutEvery(s.bytes(), 700));
  }

  // A gap inside a record, a foreign payload type and an orphan continuation.
  {
    LayerStream s;
    s.record(4, Bytes(300, 0x33), 100).record(5, {0x80});
    RtpStream rtp(10);
    std::vector<Bytes> packets = rtp.cutEvery(s.bytes(), 150);
    rtp.skip(3);
    packets.push_back(rtp.next(vcdstream::packet(true, false, 4, 0, Bytes(10, 1))));
    rtp.options().payloadType = 97;
    packets.push_back(rtp.next(vcdstream::packet(false, false, 2, 0, {0x40})));
    save(folder, "gap-and-foreign", 0, packets);
  }
  return 0;
}
