// Writes the seed corpus of the trajectory_record fuzz target with our own
// writers: short and long paths of each record kind, with and without fine
// pairs and large jumps. Build and run from the source tree after a default
// build:
//   g++ -std=c++20 -Isrc -Iinclude -Isrc/platform/include fuzz/seeds/trajectory_record_seeds.cpp \
//     build/default/src/vcdcodec/libzelmov_vcdcodec.a build/default/src/vcaconfig/libzelmov_vcaconfig.a \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -Wl,-rpath,build/default/src/platform -o /tmp/seeds && /tmp/seeds fuzz/corpus/trajectory_record
#include <cstdio>
#include <string>
#include <vector>

#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

// Nodes come from plain new and go back through plain delete, so a node handed to releaseNode must
// have come from allocateNode.
class HeapPool final : public VCDNodePool {
 public:
  VCDPointNode* allocateNode() override { return new VCDPointNode; }
  void releaseNode(VCDPointNode* node) override { delete node; }
};

void save(const std::string& folder, const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  // A folder that does not exist makes this return without a message, and main still ends with 0.
  if (file == nullptr) return;
  std::fputc(selector, file);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  uint32_t seed = 1;
  // The state is shared by all files and starts at 1, so runs repeat exactly, but one added or
  // removed draw changes the data of everything generated after it.
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int kind = 0; kind < 3; ++kind)
    for (int count : {1, 3, 24}) {
      for (bool jumps : {false, true}) {
        // Declared before the trajectory, so it is destroyed after it.
        HeapPool pool;
        VCDTrajectory t(&pool);
        t.id = 42, t.timeBase = 1000, t.timeScale = 25, t.coordinateScale = 2, t.precision = 3;
        // Both points live outside the loop, so each step moves on from the previous position.
        TrajectoryPointB b{};
        TrajectoryPointA a{};
        for (int i = 0; i < count; ++i) {
          // Only i = 3, 7, 11 and so on jump, so paths of 1 or 3 points have no large step even
          // under a "-jumps" name.
          const int spread = jumps && i % 4 == 3 ? 30000 : 3;
          // Spread 3 draws 0 to 6 and shifts it to -3 to 3. Large sums wrap in the cast: 20000 +
          // 30000 becomes -15536.
          auto step = [&](int16_t v) { return static_cast<int16_t>(v + static_cast<int>(next() % (2 * spread + 1)) - spread); };
          b.centreX = step(b.centreX), b.centreY = step(b.centreY), b.x0 = step(b.x0), b.y0 = step(b.y0);
          b.x1 = static_cast<int16_t>(b.x0 + 8), b.y1 = static_cast<int16_t>(b.y0 + 6);
          if (kind == 1) b.secondX = step(b.secondX), b.secondY = step(b.secondY), b.value += next() % 7;
          // Times start at 0 and grow by 1 to 3, so they strictly increase.
          b.time = i == 0 ? 0 : b.time + 1 + next() % 3;
          b.fine = i % 2 == 0;
          // Odd points keep the pair of the point before them.
          if (b.fine) b.fineP = step(b.fineP), b.fineQ = step(b.fineQ);
          b.category = static_cast<uint8_t>(i / 5);
          a.centreX = b.centreX, a.centreY = b.centreY, a.x0 = b.x0, a.y0 = b.y0, a.x1 = b.x1, a.y1 = b.y1;
          a.time = b.time, a.category = b.category, a.valueA = static_cast<uint16_t>(i * 3), a.status = i < 5 ? 7 : 9;
          const bool pushed = kind == 0 ? t.push(a) : t.push(b);
          if (!pushed) return 1;
        }
        std::vector<uint8_t> bytes(1 << 14);
        C_BitWriter w(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool ok = kind == 0 ? writeTrajectory65(w, t) : kind == 1 ? writeTrajectory66(w, t) : writeTrajectory6(w, t);
        if (!ok) return 1;
        bytes.resize(w.bytesUsed());
        const std::string name = std::to_string(kind == 0 ? 65 : kind == 1 ? 66 : 6) + "-" + std::to_string(count) +
                                 (jumps ? "-jumps" : "-smooth");
        // Kinds 0, 1 and 2 give selectors 4, 5 and 6; the "-unsigned" copy has the same record
        // bytes behind selector 2.
        save(folder, name, static_cast<uint8_t>(kind | 4), bytes);
        if (kind == 2) save(folder, name + "-unsigned", static_cast<uint8_t>(kind), bytes);
        t.points.clear();
      }
    }
  return 0;
}
