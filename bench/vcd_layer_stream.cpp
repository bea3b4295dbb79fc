// The RTP layer decoder over a stream of frames, each a frame header, a
// 45 x 36 levels motion grid, 64 objects and alarm bits, cut into RTP packets
// of 1400 and of 200 bytes. Per pass over the packets: the layer decoder alone
// (packets taken, records put together), the decoder with the readers (frame
// header, grid, alarm bits, and every object through the object decoder), and
// a memcpy of the same packets, measured in the same run. Prints packets per
// second, the bytes the decoder moves inside its buffer per input byte, and
// the ratio of each decoding pass to the memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ratio_collector.h"
#include "support/vcd_stream_builder.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcd_object_decoder.h"

namespace {

using vcdstream::Bytes;

constexpr int kFrames = 8;
constexpr uint32_t kBufferBytes = 1 << 16;

struct Case {
  std::string name;
  std::vector<Bytes> packets;
  size_t bytes = 0;
};

std::vector<Case> cases() {
  Bytes stream;
  for (int i = 0; i < kFrames; ++i) {
    const Bytes frame = vcdstream::frame(static_cast<uint16_t>(i), 45, 36, 64);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  std::vector<Case> out;
  for (size_t cut : {size_t{1400}, size_t{200}}) {
    Case c;
    c.name = "rtp" + std::to_string(cut);
    c.packets = vcdstream::RtpStream(0).cutEvery(stream, cut);
    for (const Bytes& p : c.packets) c.bytes += p.size();
    out.push_back(std::move(c));
  }
  return out;
}

struct Readers {
  std::unique_ptr<VCDMotionMap> map = std::make_unique<VCDMotionMap>();
  std::unique_ptr<C_VCDObjectDecoder> objects{createVCDObjectDecoder()};
  VCDShape shape;
  uint32_t sum = 0;

  void read(C_VCDLayerDecoder& d) {
    uint16_t value = 0, width = 0, height = 0;
    uint32_t alarm = 0;
    switch (d.getRecordType()) {
      case VCDRecordType::kFrameHeader:
        sum += d.readType1(value, width, height) ? value : 0;
        break;
      case VCDRecordType::kMotionMap:
        sum += d.readMotionMap(*map) ? map->cell[5][5] : 0;
        break;
      case VCDRecordType::kAlarmBits:
        sum += d.readType5Mask(alarm) ? alarm : 0;
        break;
      case VCDRecordType::kObject:
        for (bool more = objects->open(d.recordBytes(), d.getRecordSize()); more; more = objects->readChunks()) {
          uint16_t a = 0, b = 0;
          if (objects->readProperty1(a, b)) sum += a;
          if (objects->readShape(shape)) sum += static_cast<uint32_t>(shape.area);
        }
        sum += objects->getObjectId();
        break;
      default:
        break;
    }
  }
};

std::map<std::string, double> movedPerByte;

// Each pass starts the sequence numbers over, which the decoder takes as a
// gap; the stream ends on a frame boundary, so the gap drops nothing.
void decode(benchmark::State& state, const Case& c, bool withReaders) {
  std::vector<uint8_t> buffer(kBufferBytes);
  auto decoder = std::make_unique<C_VCDLayerDecoder_RTP>(C_BitWriter(buffer.data(), kBufferBytes));
  Readers readers;
  uint64_t records = 0;
  for (auto _ : state) {
    for (const Bytes& p : c.packets) {
      for (bool taken = decoder->decodePacket(p.data(), static_cast<uint32_t>(p.size())); taken;
           taken = decoder->nextRecord()) {
        if (!decoder->isRecordComplete()) continue;
        ++records;
        if (withReaders) readers.read(*decoder);
      }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(readers.sum);
  const auto passes = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.packets.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  state.counters["records/pass"] = static_cast<double>(records) / passes;
  const double moved = static_cast<double>(decoder->bytesMoved()) / (passes * static_cast<double>(c.bytes));
  state.counters["moved/byte"] = moved;
  movedPerByte[c.name] = moved;
  if (decoder->getErrorFlags() != 0) state.SkipWithError("the stream did not decode cleanly");
}

void copy(benchmark::State& state, const Case& c) {
  std::vector<uint8_t> target(kBufferBytes);
  for (auto _ : state) {
    size_t at = 0;
    for (const Bytes& p : c.packets) {
      if (at + p.size() > target.size()) at = 0;
      std::memcpy(target.data() + at, p.data(), p.size());
      at += p.size();
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.packets.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> all = cases();
  for (const Case& c : all) {
    benchmark::RegisterBenchmark(("layer/" + c.name).c_str(), decode, c, false)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("readers/" + c.name).c_str(), decode, c, true)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("memcpy/" + c.name).c_str(), copy, c)->Unit(benchmark::kNanosecond);
  }
  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  std::printf("\n%-8s %8s %9s %14s %14s %12s %10s %10s %11s\n", "stream", "packets", "bytes", "layer pkt/s",
              "readers pkt/s", "memcpy pkt/s", "layer/cpy", "read/cpy", "moved/byte");
  for (const Case& c : all) {
    const double layer = collector.times["layer/" + c.name];
    const double readers = collector.times["readers/" + c.name];
    const double copied = collector.times["memcpy/" + c.name];
    auto rate = [&](double ns) { return ns > 0 ? 1e9 * static_cast<double>(c.packets.size()) / ns : 0.0; };
    std::printf("%-8s %8zu %9zu %14.3g %14.3g %12.3g %10.1f %10.1f %11.3f\n", c.name.c_str(), c.packets.size(),
                c.bytes, rate(layer), rate(readers), rate(copied), copied > 0 ? layer / copied : 0.0,
                copied > 0 ? readers / copied : 0.0, movedPerByte[c.name]);
  }
  std::vector<bench::TableRow> rows;
  for (const Case& c : all) {
    rows.push_back({"layer decoder, stream " + c.name, "layer/" + c.name, "memcpy", "memcpy/" + c.name, 0});
    rows.push_back({"layer decoder and record readers, stream " + c.name, "readers/" + c.name, "memcpy",
                    "memcpy/" + c.name, 0});
  }
  bench::printTable(collector, rows, "ns");
  benchmark::Shutdown();
  return 0;
}
