// Console reporter that also keeps each benchmark's time per iteration (in
// the benchmark's own unit) for a ratio table printed after the run: the
// median when repetitions are asked for, else the single run.
//
// runInterleaved runs the registered benchmarks with their repetitions
// interleaved in random order (unless the command line says otherwise), so a
// case and its baseline see the same load of a shared machine; printTable
// then prints one markdown row per case, which `make bench` gathers into one
// table.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) times[name] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[name] = run.GetAdjustedRealTime();
        medians_[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;

 private:
  std::map<std::string, bool> medians_;
};

// One row of the table: a case beside its baseline, both benchmark names,
// and the ratio the case should stay within (0: none).
struct TableRow {
  std::string label;
  std::string ours;
  std::string baselineLabel;
  std::string baseline;
  double target = 0.0;
};

// Runs every registered benchmark. Without a repetitions or interleaving
// option on the command line, each runs `repetitions` times, interleaved
// with all the others in random order, and reports its median.
inline void runInterleaved(int argc, char** argv, RatioCollector& collector, int repetitions = 9) {
  bool chosen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0 ||
        std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0) {
      chosen = true;
    }
  }
  std::vector<std::string> storage(argv, argv + argc);
  if (!chosen) {
    storage.push_back("--benchmark_enable_random_interleaving=true");
    storage.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    storage.push_back("--benchmark_report_aggregates_only=true");
  }
  std::vector<char*> args;
  for (std::string& s : storage) args.push_back(s.data());
  args.push_back(nullptr);
  int count = static_cast<int>(storage.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&collector);
}

// Prints the rows as markdown table rows (no header: `make bench` prints one
// header for all programs). `unit` is the benchmarks' unit ("ns", "us", "ms").
inline void printTable(const RatioCollector& collector, const std::vector<TableRow>& rows, const char* unit) {
  std::printf("\n");
  for (const TableRow& row : rows) {
    const auto ours = collector.times.find(row.ours);
    const auto base = collector.times.find(row.baseline);
    if (ours == collector.times.end() || base == collector.times.end() || ours->second <= 0 || base->second <= 0) {
      continue;
    }
    const double ratio = base->second > 0 ? ours->second / base->second : 0.0;
    char target[32] = "-";
    if (row.target > 0) std::snprintf(target, sizeof target, "<= %g x%s", row.target, ratio <= row.target ? "" : " (not met)");
    std::printf("| %s | %.4g %s | %s: %.4g %s | %.3g x | %s |\n", row.label.c_str(), ours->second, unit,
                row.baselineLabel.c_str(), base->second, unit, ratio, target);
  }
}

}  // namespace bench
