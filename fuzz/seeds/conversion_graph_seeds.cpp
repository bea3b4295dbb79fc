// Writes the seed programs of the conversion_graph fuzz target: a chain, two
// ways to one target, a cycle, a self-loop, a graph filled past its node and
// edge limits, and lists with a null array. Each op is the byte the target
// reads (op % 7 picks the call, the high bits its variant), then its operands.
// Build and run from the source tree:
//   g++ -std=c++20 fuzz/seeds/conversion_graph_seeds.cpp -o /tmp/graph-seeds
//   /tmp/graph-seeds fuzz/corpus/conversion_graph
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Program = std::vector<uint8_t>;

enum : uint8_t { kNode = 0, kEdge = 1, kFind = 2, kTarget = 3, kConvert = 4, kList = 5, kOther = 6 };

void node(Program& p, uint8_t v) { p.insert(p.end(), {kNode, v}); }
void edge(Program& p, uint8_t from, uint8_t to) { p.insert(p.end(), {kEdge, from, to}); }
void find(Program& p, uint8_t from, uint8_t to) { p.insert(p.end(), {kFind, from, to}); }
void target(Program& p, uint8_t v) { p.insert(p.end(), {kTarget, v}); }
void convert(Program& p, uint8_t v) { p.insert(p.end(), {kConvert, v}); }
// Null array (0x80 variant) with a capacity above 0.
void listNull(Program& p, uint8_t capacity) { p.insert(p.end(), {static_cast<uint8_t>(kList | 0x80), capacity}); }

void save(const std::string& folder, const std::string& name, const Program& p) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(p.data(), 1, p.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  Program chain;
  for (uint8_t v = 1; v <= 5; ++v) node(chain, v);
  for (uint8_t v = 1; v < 5; ++v) edge(chain, v, v + 1);
  find(chain, 1, 5);
  convert(chain, 1);
  convert(chain, 3);
  target(chain, 4);
  convert(chain, 1);
  save(folder, "chain", chain);

  Program twoWays;
  edge(twoWays, 1, 2);
  edge(twoWays, 1, 3);
  edge(twoWays, 2, 9);
  edge(twoWays, 3, 9);
  find(twoWays, 1, 9);
  convert(twoWays, 1);
  save(folder, "two-ways", twoWays);

  Program cycle;
  edge(cycle, 1, 9);
  edge(cycle, 1, 2);
  edge(cycle, 2, 1);
  edge(cycle, 3, 3);
  edge(cycle, 3, 9);
  find(cycle, 1, 9);
  convert(cycle, 1);
  find(cycle, 3, 9);
  convert(cycle, 3);
  find(cycle, 1, 1);
  convert(cycle, 1);
  save(folder, "cycle", cycle);

  Program full;
  for (int v = 0; v < 82; ++v) node(full, static_cast<uint8_t>(v));
  for (int i = 0; i < 82; ++i) edge(full, static_cast<uint8_t>(i % 40), static_cast<uint8_t>(40 + i / 40));
  find(full, 0, 41);
  convert(full, 0);
  target(full, 40);
  listNull(full, 16);
  save(folder, "full", full);

  Program nodesByEdges;
  for (int i = 0; i < 45; ++i) edge(nodesByEdges, static_cast<uint8_t>(2 * i), static_cast<uint8_t>(2 * i + 1));
  target(nodesByEdges, 1);
  listNull(nodesByEdges, 255);
  save(folder, "nodes-by-edges", nodesByEdges);
  return 0;
}
