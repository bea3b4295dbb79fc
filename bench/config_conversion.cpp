// setConfiguration of an older configuration that the plug-in converts to its
// current id, per call: the seven-step walk from 0x00010001 (a rule field,
// turned into a script on the way) to 0x000A0002, and the five-step motion
// chain from 0x7A510004 to 0x7A510F0B (tag 18 built, marked, raised,
// regridded, then the motion script). Each beside a memcpy of the same bytes
// in the same run. Prints microseconds per call and the ratio of the
// conversion to the memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "ratio_collector.h"
#include "support/source_configs.h"

namespace {

using ZelmovPlus::Plugin;

void noRepaint(void*, const Gdiplus::Rect*) {}

struct Case {
  const char* name;
  uint32_t current;  // the plug-in's id, which the configuration converts to
  std::vector<uint8_t> bytes;
};

std::vector<Case> cases() {
  const testblob::Blob analytics =
      testblob::stream(0x00010001, sourcecfg::triangleField().append(sourcecfg::harmlessTag(0x00010001)));
  return {{"seven_steps_00010001_to_000a0002", 0x000A0002, analytics.vec()},
          {"five_steps_7a510004_to_7a510f0b", 0x7A510F0B, sourcecfg::minimalSource(0x7A510004).vec()}};
}

std::unique_ptr<Plugin> pluginAt(uint32_t current) {
  auto plugin = std::make_unique<Plugin>(nullptr, nullptr, noRepaint, nullptr, nullptr);
  if (plugin->setConfiguration(current, nullptr, 0) != 0) {
    std::fprintf(stderr, "cannot select %08x\n", current);
    std::exit(1);
  }
  return plugin;
}

void convertConfiguration(benchmark::State& state, const Case& c) {
  const std::unique_ptr<Plugin> plugin = pluginAt(c.current);
  const int length = static_cast<int>(c.bytes.size());
  // Every call converts: the id given is the current one, the bytes are older.
  if (plugin->setConfiguration(c.current, c.bytes.data(), length) != 0) {
    state.SkipWithError("the conversion fails");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(plugin->setConfiguration(c.current, c.bytes.data(), length));
    benchmark::ClobberMemory();
  }
}

void copyConfiguration(benchmark::State& state, const Case& c) {
  std::vector<uint8_t> target(c.bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), c.bytes.data(), c.bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> all = cases();
  for (const Case& c : all) {
    benchmark::RegisterBenchmark((std::string("setConfiguration/") + c.name).c_str(), convertConfiguration, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("memcpy/") + c.name).c_str(), copyConfiguration, c)
        ->Unit(benchmark::kMicrosecond);
  }
  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  std::printf("\n%-34s %6s %16s %12s %10s\n", "conversion", "bytes", "us/setConfig", "memcpy us", "ratio");
  for (const Case& c : all) {
    const double convert = collector.times[std::string("setConfiguration/") + c.name];
    const double copy = collector.times[std::string("memcpy/") + c.name];
    std::printf("%-34s %6zu %16.3f %12.5f %10.0f\n", c.name, c.bytes.size(), convert, copy,
                copy > 0 ? convert / copy : 0.0);
  }
  std::vector<bench::TableRow> rows;
  for (const Case& c : all) {
    rows.push_back({std::string("setConfiguration ") + c.name, std::string("setConfiguration/") + c.name, "memcpy",
                    std::string("memcpy/") + c.name, 0});
  }
  bench::printTable(collector, rows, "us");
  benchmark::Shutdown();
  return 0;
}
