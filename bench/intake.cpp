// processVcaData per packet for three payloads, each beside a memcpy of the
// same bytes measured in the same run: a frame header with a 33 x 26 one-bit
// map (stream decision), a 45 x 35 levels map with the own decision on, and a
// frame of 64 objects with shapes. Prints ns per packet (and the decoder's
// share) and the ratio of processVcaData to the memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "ratio_collector.h"
#include "support/stream_builder.h"

namespace {

using namespace streamtest;
using ZelmovPlus::Plugin;

// Empty callbacks keep host-side work such as drawing and alarm handling out of the measured time.
void noRepaint(void*, const Gdiplus::Rect*) {}
void ignoreAlarm(void*, Time64, uint32_t) {}

struct Case {
  const char* name;
  // `flags` and `layer` go to setMode. The decoder-only benchmark uses just `layer`, where a
  // non-zero value also means that a levels map is expected.
  uint32_t flags;
  int layer;
  Bytes payload;
  double target;  // processVcaData within this many memcpy times
};

std::vector<Case> cases() {
  std::vector<Case> out;
  MotionMapSpec bits;
  bits.columns = 33;
  bits.rows = 26;
  bits.cells = rectangleCells(33, 26, 5, 5, 6, 4);
  out.push_back({"bits_33x26", 0xFF01, 0, PayloadBuilder().frameHeader(1, 176, 144).motionMap(bits).alarmBits(1).bytes(), 100});

  MotionMapSpec levels;
  levels.levels = true;
  levels.columns = 45;
  levels.rows = 35;
  levels.cells = rectangleCells(45, 35, 10, 10, 12, 9, 255);
  // Every seventh cell is overwritten with the low byte of its index, so the map is not just one
  // uniform rectangle: index 252 stores 252, and index 259 stores 259 - 256 = 3.
  for (size_t i = 0; i < levels.cells.size(); i += 7) levels.cells[i] = static_cast<uint8_t>(i);
  out.push_back({"levels_45x35_own", 0x0004, 1,
                 PayloadBuilder().layer(1).frameHeader(1, 176, 144).motionMap(levels).bytes(), 40});

  ShapeSpec shape;
  shape.positionCode = 2;
  shape.extentCode = 1;
  shape.minX = 100;
  shape.minY = 80;
  shape.dx1 = 40;
  shape.dy1 = 60;
  shape.dx2 = 20;
  shape.dy2 = 30;
  shape.area = 1800;
  // The 64 codes run through 0 to 7 eight times.
  for (int i = 0; i < 64; ++i) shape.codes.push_back(static_cast<uint8_t>(i % 8));
  PayloadBuilder objects;
  objects.frameHeader(1, 176, 144);
  // The objects differ only in their id; all 64 carry the same value, position property and shape.
  for (uint32_t id = 0; id < 64; ++id) {
    ObjectSpec o;
    o.id = id;
    o.flags = ObjectFlag::kValuePresent;
    o.value = 500;
    o.properties = {finePair(16, 32), shapeProperty(shape)};
    objects.object(o);
  }
  out.push_back({"objects_64", 0xFF01, 0, objects.bytes(), 40});
  return out;
}

// The plug-in is set up before the loop and kept across its packets, so the time covers a running
// stream and not the first packet's set-up.
void processPacket(benchmark::State& state, const Case& c) {
  auto plugin = std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr);
  plugin->setMode(1, c.flags, c.layer);
  plugin->setAlarmCallback(ignoreAlarm, nullptr);
  RtpHeader header = rtpHeader(0);
  uint16_t sequence = 0;
  uint64_t time = 0;
  const int length = static_cast<int>(c.payload.size());
  for (auto _ : state) {
    // Bytes 2 and 3 of an RTP header hold the sequence number, high byte first: 258 is written as
    // 1 and 2. Counting up makes each packet the successor of the last, and the 16-bit counter
    // wraps from 65535 to 0 as RTP expects.
    header[2] = static_cast<uint8_t>(sequence >> 8);
    header[3] = static_cast<uint8_t>(sequence);
    ++sequence;
    // The time advances with each packet too, so the same payload arrives as a new frame and not
    // as a repeat.
    time += 3600;
    plugin->processVcaData(Time64(time), c.payload.data(), length, header.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

// The decoder alone on the same payload, to tell its share from the display
// plane's update inside processVcaData.
void decodePacket(benchmark::State& state, const Case& c) {
  // The frame is declared before the decoder that is given its raw pointer, so it is destroyed
  // after it. The cast to void* tells the compiler that the bytewise clearing of a class object is
  // intended.
  auto frame = std::make_unique<ZelmovPlus::DecodedFrame>();
  std::memset(static_cast<void*>(frame.get()), 0, sizeof(ZelmovPlus::DecodedFrame));
  auto decoder = std::make_unique<ZelmovPlus::MotionMetadataDecoder>();
  decoder->attachFrame(frame.get());
  decoder->setLayer(static_cast<uint8_t>(c.layer));
  // This has to agree with the payload: the levels case is the one with a non-zero layer, while
  // the one-bit map and the objects use layer 0.
  decoder->expectLevels(c.layer != 0);
  const int length = static_cast<int>(c.payload.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder->decode(c.payload.data(), length, false));
    benchmark::ClobberMemory();
  }
}

// The target is allocated outside the loop, so only the copy is timed; DoNotOptimize and
// ClobberMemory keep the unread copy from being removed.
void copyPacket(benchmark::State& state, const Case& c) {
  std::vector<uint8_t> target(c.payload.size());
  for (auto _ : state) {
    std::memcpy(target.data(), c.payload.data(), c.payload.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.payload.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> all = cases();
  for (const Case& c : all) {
    // The prefix plus the case name is the key under which the collector stores the time, so the
    // lookups below must build the same strings.
    benchmark::RegisterBenchmark((std::string("process/") + c.name).c_str(), processPacket, c)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark((std::string("decode/") + c.name).c_str(), decodePacket, c)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark((std::string("memcpy/") + c.name).c_str(), copyPacket, c)
        ->Unit(benchmark::kNanosecond);
  }
  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  std::printf("\n%-20s %8s %14s %12s %12s %10s\n", "payload", "bytes", "ns/packet", "decoder ns", "memcpy ns",
              "ratio");
  // Looking up a name that did not run inserts a time of 0. The ratio is guarded against a zero
  // memcpy time, and printTable later skips rows whose time is not positive.
  for (const Case& c : all) {
    const double process = collector.times[std::string("process/") + c.name];
    const double decode = collector.times[std::string("decode/") + c.name];
    const double copy = collector.times[std::string("memcpy/") + c.name];
    std::printf("%-20s %8zu %14.1f %12.1f %12.1f %10.1f\n", c.name, c.payload.size(), process, decode, copy,
                copy > 0 ? process / copy : 0.0);
  }
  std::vector<bench::TableRow> rows;
  // The case's target becomes the row's limit: with a target of 40, a ratio of 35 prints "<= 40 x"
  // and a ratio of 50 adds "(not met)". The decoder's share appears only in the table above.
  for (const Case& c : all) {
    rows.push_back({std::string("processVcaData ") + c.name, std::string("process/") + c.name, "memcpy",
                    std::string("memcpy/") + c.name, c.target});
  }
  bench::printTable(collector, rows, "ns");
  benchmark::Shutdown();
  return 0;
}
