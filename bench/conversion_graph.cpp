// The built-in conversion graph's search over every source and target pair of
// its 67 versions (4489 searches per iteration), beside a breadth-first search
// over std::vector adjacency lists of the same edges, measured in the same
// run; and setTargetVersion with listReachable for every version (the work of
// one "canConvertFrom" answer) beside the same baseline searching backwards.
// Prints ns per search and the ratio of the graph to the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ratio_collector.h"
#include "vcaconfig/conversion_graph_wrapper.h"

namespace {

// Adjacency lists by node index, forward and backward.
struct Baseline {
  // A version's position here is its node number, and `out`, `in` and `seen` are all indexed by
  // it.
  std::vector<VCAVersionId> versions;
  std::vector<std::vector<int>> out;
  std::vector<std::vector<int>> in;

  // Linear scan; a version that is not in the table gives -1, which `find` has to rule out before
  // indexing with it.
  int index(VCAVersionId v) const {
    for (size_t i = 0; i < versions.size(); ++i) {
      if (versions[i] == v) return static_cast<int>(i);
    }
    return -1;
  }
  // Two resolution-independent versions of one family convert directly, without any listed edge,
  // so both `find` and the edge collection treat such pairs apart.
  static bool shortcut(VCAVersionId a, VCAVersionId b) {
    return vca_version::isResolutionIndependent(a) && vca_version::isResolutionIndependent(b) &&
           vca_version::family(a) == vca_version::family(b);
  }
  // Nodes reached from `start` along `lists`.
  int reach(int start, const std::vector<std::vector<int>>& lists, std::vector<char>& seen, int stop) const {
    // `seen` is the real result: callers read the reached set from it after the call. Passing it
    // in lets repeated searches reuse its storage.
    seen.assign(versions.size(), 0);
    std::deque<int> queue{start};
    // Nodes are marked when queued, not when taken out, so a node with several incoming edges
    // enters the queue once. The start counts as reached.
    seen[start] = 1;
    int count = 1;
    while (!queue.empty()) {
      const int node = queue.front();
      queue.pop_front();
      // Reaching `stop` ends the search early, and the count then covers only the nodes marked so
      // far. A `stop` of -1 matches no node, so the whole reachable set is visited.
      if (node == stop) return count;
      for (int next : lists[node]) {
        if (!seen[next]) {
          seen[next] = 1;
          ++count;
          queue.push_back(next);
        }
      }
    }
    return count;
  }
  // The shortcut is tested before the lookup, so it needs no node numbers. For a known version
  // outside the shortcut, from == to succeeds at once because the start is already marked.
  bool find(VCAVersionId from, VCAVersionId to, std::vector<char>& seen) const {
    if (shortcut(from, to)) return true;
    const int a = index(from);
    const int b = index(to);
    if (a < 0 || b < 0) return false;
    (void)reach(a, out, seen, b);
    return seen[b] != 0;
  }
};

// The baseline's edges are the steps of the graph's own walks, which are all
// edges that a search outside the shortcut can use.
Baseline baselineOf(C_VCAConversionGraph_Wrapper& graph) {
  Baseline b;
  for (uint32_t i = 0; i < graph.nodeCount(); ++i) b.versions.push_back(graph.nodeVersion(i));
  b.out.resize(b.versions.size());
  b.in.resize(b.versions.size());
  // Many walks share the same step, so the map keeps each edge once; its bool carries no
  // information. A walk A, B, C adds the edges (A, B) and (B, C).
  std::map<std::pair<int, int>, bool> edges;
  for (VCAVersionId from : b.versions) {
    for (VCAVersionId to : b.versions) {
      // findConversionPath stands last in the condition on purpose: nextVersion below takes only
      // the current version and follows the path of the search just made. Another search in
      // between would change that walk.
      if (from == to || Baseline::shortcut(from, to) || !graph.findConversionPath(from, to)) continue;
      // A next version of 0 marks the end of the path.
      for (VCAVersionId v = from, next = graph.nextVersion(v); next != 0; v = next, next = graph.nextVersion(v)) {
        edges[{b.index(v), b.index(next)}] = true;
      }
    }
  }
  for (const auto& [edge, unused] : edges) {
    b.out[edge.first].push_back(edge.second);
    b.in[edge.second].push_back(edge.first);
  }
  // Both must answer alike for every pair.
  std::vector<char> seen;
  // This check runs while the baseline is being built, so a disagreement aborts the program before
  // anything is timed.
  for (VCAVersionId from : b.versions) {
    for (VCAVersionId to : b.versions) {
      if (graph.findConversionPath(from, to) != b.find(from, to, seen)) std::abort();
    }
  }
  return b;
}

// One graph serves the baseline's construction and both graph benchmarks. It is left allocated
// until the process ends.
C_VCAConversionGraph_Wrapper& graph() {
  static C_VCAConversionGraph_Wrapper* g = new C_VCAConversionGraph_Wrapper;
  return *g;
}
// Built on the first call. main makes that call before registering the benchmarks, which keeps the
// construction out of the measured times.
const Baseline& baseline() {
  static const Baseline b = baselineOf(graph());
  return b;
}

// One iteration sweeps all pairs, so the reported time is for the whole sweep and main divides it
// by the number of pairs.
void graphSearch(benchmark::State& state) {
  C_VCAConversionGraph_Wrapper& g = graph();
  const std::vector<VCAVersionId>& versions = baseline().versions;
  for (auto _ : state) {
    int found = 0;
    for (VCAVersionId from : versions) {
      // Summing the answers and handing the sum to DoNotOptimize keeps the compiler from dropping
      // the searches.
      for (VCAVersionId to : versions) found += g.findConversionPath(from, to) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * versions.size() * versions.size());
}

void baselineSearch(benchmark::State& state) {
  const Baseline& b = baseline();
  std::vector<char> seen;
  for (auto _ : state) {
    int found = 0;
    for (VCAVersionId from : b.versions) {
      for (VCAVersionId to : b.versions) found += b.find(from, to, seen) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * b.versions.size() * b.versions.size());
}

void graphReachable(benchmark::State& state) {
  C_VCAConversionGraph_Wrapper& g = graph();
  const std::vector<VCAVersionId>& versions = baseline().versions;
  uint32_t list[C_VCAConversionGraph::kMaxNodes];
  for (auto _ : state) {
    uint32_t listed = 0;
    for (VCAVersionId v : versions) {
      // The target has to be set first, since the count and the listing both refer to it. A target
      // that is refused adds nothing to the sum.
      if (g.setTargetVersion(v)) listed += g.listReachable(list, g.countReachable());
    }
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * versions.size());
}

void baselineReachable(benchmark::State& state) {
  const Baseline& b = baseline();
  std::vector<char> seen;
  uint32_t list[C_VCAConversionGraph::kMaxNodes];
  for (auto _ : state) {
    uint32_t listed = 0;
    // Searching along `in` from v marks every version that can reach v, v included; the second
    // loop then gathers the marked ones into a list, as listReachable does for the graph.
    for (size_t v = 0; v < b.versions.size(); ++v) {
      (void)b.reach(static_cast<int>(v), b.in, seen, -1);
      uint32_t n = 0;
      for (size_t i = 0; i < b.versions.size(); ++i) {
        if (seen[i]) list[n++] = b.versions[i];
      }
      listed += n;
    }
    benchmark::DoNotOptimize(listed);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * b.versions.size());
}

}  // namespace

int main(int argc, char** argv) {
  (void)baseline();
  benchmark::RegisterBenchmark("search/graph", graphSearch)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("search/baseline", baselineSearch)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("reachable/graph", graphReachable)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("reachable/baseline", baselineReachable)->Unit(benchmark::kNanosecond);
  bench::RatioCollector collector;
  bench::runInterleaved(argc, argv, collector);
  // The collector's times are per iteration: with 67 versions, a search iteration is 67 x 67 =
  // 4489 calls and a reachable iteration is 67.
  const double pairs = static_cast<double>(baseline().versions.size() * baseline().versions.size());
  const double targets = static_cast<double>(baseline().versions.size());
  std::printf("\n%-12s %12s %14s %14s %8s\n", "case", "calls", "graph ns/call", "bfs ns/call", "ratio");
  const struct {
    const char* name;
    double calls;
  } rows[] = {{"search", pairs}, {"reachable", targets}};
  for (const auto& row : rows) {
    // The names must match the registered ones. A benchmark left out by a command-line filter
    // reads as 0 here, and the ratio is then printed as 0.00 if the baseline is the missing one.
    const double g = collector.times[std::string(row.name) + "/graph"] / row.calls;
    const double b = collector.times[std::string(row.name) + "/baseline"] / row.calls;
    std::printf("%-12s %12.0f %14.1f %14.1f %8.2f\n", row.name, row.calls, g, b, b > 0 ? g / b : 0.0);
  }
  // These rows show the time of a whole sweep, not of one call; the ratio is the same, as both
  // sides make equally many calls.
  bench::printTable(collector,
                    {{"conversion graph, every search", "search/graph", "breadth-first search", "search/baseline", 0},
                     {"conversion graph, every reachable list", "reachable/graph", "breadth-first search",
                      "reachable/baseline", 0}},
                    "ns");
  benchmark::Shutdown();
  return 0;
}
