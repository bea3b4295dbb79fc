// MotionBlockDetector::evaluate on 33 x 26 and 45 x 35 levels maps at 10, 30,
// 60 and 100 % of cells in motion, beside OpenCV on the same map: a
// threshold compare, the alarm-area mask, connectedComponentsWithStats with
// 4-connectivity and the same minimum-size test over the components' areas.
// Built only when CMake finds OpenCV (scripts/install-deps --bench installs
// it). Prints ns per evaluation and the ratio to OpenCV.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "plugin/motion_block_detector.h"
#include "ratio_collector.h"

namespace {

using ZelmovPlus::DetectorParameters;
using ZelmovPlus::kMapColumns;
using ZelmovPlus::kMapRows;
using ZelmovPlus::MotionBlockDetector;
using ZelmovPlus::MotionMap;

constexpr uint8_t kThreshold = 128;
constexpr uint16_t kMinimumSize = 4;

struct Case {
  std::string name;
  int columns;
  int rows;
  int percent;  // cells at or above the threshold
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const auto& [columns, rows] : {std::pair{33, 26}, std::pair{45, 35}}) {
    for (int percent : {10, 30, 60, 100}) {
      out.push_back({std::to_string(columns) + "x" + std::to_string(rows) + "_" + std::to_string(percent), columns,
                     rows, percent});
    }
  }
  return out;
}

// A levels map whose cells pass the threshold with the case's density; the
// seed depends on the case only, so both sides see the same map.
MotionMap caseMap(const Case& c) {
  MotionMap map;
  std::memset(&map, 0, sizeof map);
  map.valid = 1;
  map.levels = 1;
  map.columns = c.columns;
  map.rows = c.rows;
  std::mt19937 random(static_cast<uint32_t>(c.columns * 100 + c.percent));
  for (int r = 0; r < c.rows; ++r) {
    for (int col = 0; col < c.columns; ++col) {
      const bool active = static_cast<int>(random() % 100) < c.percent;
      map.cells[r][col] = active ? static_cast<uint8_t>(kThreshold + random() % 128) : static_cast<uint8_t>(random() % kThreshold);
    }
  }
  return map;
}

DetectorParameters parameters() {
  DetectorParameters p;
  p.thresholdByte = kThreshold;
  p.minimumObjectSize = kMinimumSize;
  std::memset(p.mask, 1, sizeof p.mask);
  return p;
}

void detector(benchmark::State& state, const Case& c) {
  const MotionMap map = caseMap(c);
  auto d = std::make_unique<MotionBlockDetector>();
  if (d->init(c.columns, c.rows) != 0 || d->setParameters(parameters()) != 0) {
    state.SkipWithError("detector set-up failed");
    return;
  }
  uint8_t display[kMapRows][kMapColumns];
  for (auto _ : state) {
    int alarm = 0;
    benchmark::DoNotOptimize(d->evaluate(map, &alarm, display));
    benchmark::DoNotOptimize(alarm);
    benchmark::ClobberMemory();
  }
}

void openCv(benchmark::State& state, const Case& c) {
  MotionMap map = caseMap(c);
  const DetectorParameters p = parameters();
  // Headers over the map's and the mask's own bytes (row stride 45).
  const cv::Mat cells(c.rows, c.columns, CV_8U, &map.cells[0][0], kMapColumns);
  const cv::Mat mask(c.rows, c.columns, CV_8U, const_cast<uint8_t*>(&p.mask[0][0]), kMapColumns);
  cv::Mat active, labels, stats, centroids;
  for (auto _ : state) {
    cv::compare(cells, p.thresholdByte, active, cv::CMP_GE);
    cv::bitwise_and(active, mask, active, mask);
    const int n = cv::connectedComponentsWithStats(active, labels, stats, centroids, 4, CV_32S);
    int alarm = 0;
    for (int i = 1; i < n && alarm == 0; ++i) {
      if (stats.at<int>(i, cv::CC_STAT_AREA) >= p.minimumObjectSize) alarm = 1;
    }
    benchmark::DoNotOptimize(alarm);
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  const std::vector<Case> all = cases();
  std::vector<bench::TableRow> rows;
  for (const Case& c : all) {
    benchmark::RegisterBenchmark(("detector/" + c.name).c_str(), detector, c)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("opencv/" + c.name).c_str(), openCv, c)->Unit(benchmark::kNanosecond);
    rows.push_back({"MotionBlockDetector::evaluate " + c.name + " %", "detector/" + c.name, "OpenCV components",
                    "opencv/" + c.name, 0.5});
  }
  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  bench::printTable(collector, rows, "ns");
  benchmark::Shutdown();
  return 0;
}
