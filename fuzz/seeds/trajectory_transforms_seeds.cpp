// Writes the seed corpus of the trajectory_transforms fuzz target: step
// programs (see the target for the layout) that push smooth paths of each
// kind and then simplify and expand them, append, rescale, extend, make times
// relative and absolute, search the time step and work the fine pairs. Build
// and run from the source tree:
//   g++ -std=c++20 fuzz/seeds/trajectory_transforms_seeds.cpp -o /tmp/seeds
//   /tmp/seeds fuzz/corpus/trajectory_transforms
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Step op codes of the target.
enum Op : uint8_t {
  kPush = 0, kSimplify = 2, kExpand = 3, kAppend = 4, kExtend = 5, kCoordinateScale = 6, kTimeScale = 7,
  kAbsolute = 8, kRelative = 9, kTimeStep = 10, kPrecision = 11, kFineForm = 12, kFillFine = 13, kHeader = 14,
  kResetHeader = 15
};
constexpr uint8_t kSecond = 0x10;  // the step works on the second trajectory

void be16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void be32(Bytes& b, uint32_t v) {
  be16(b, v >> 16);
  be16(b, v & 0xFFFF);
}

// Point i of a smooth path, in the target's field order.
void pointA(Bytes& b, int i) {
  for (int v : {100 + i * 3, 50 + i * 2, 90 + i * 3, 40 + i * 2, 110 + i * 3, 60 + i * 2}) be16(b, static_cast<uint16_t>(v));
  be32(b, 1000 + i * 40);
  b.push_back(0);  // skipped
  b.push_back(1);  // category
  be16(b, 7);
  be16(b, 9);
  be32(b, 5);
}
void pointB(Bytes& b, int i) {
  for (int v : {100 + i * 3, 50 + (i * i) % 17, 0, 0, 90, 40, 110, 60, i % 5, -(i % 3)}) {
    be16(b, static_cast<uint16_t>(v));
  }
  be32(b, 1000 + i * 40);
  b.push_back(0);  // skipped
  b.push_back(2);  // category
  b.push_back(1);  // fine
  be32(b, 400);
}

// n points in pushes of at most eight.
Bytes push(int kind, int n, uint8_t which = 0) {
  Bytes b;
  for (int start = 0; start < n; start += 8) {
    const int k = n - start < 8 ? n - start : 8;
    b.push_back(static_cast<uint8_t>(kPush | which));
    b.push_back(static_cast<uint8_t>(k - 1));
    for (int i = 0; i < k; ++i) (kind == 0 ? pointA : pointB)(b, start + i);
  }
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void save(const std::string& folder, const std::string& name, int kind, const Bytes& program) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fputc(kind, file);
  std::fwrite(program.data(), 1, program.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const char* names[] = {"65", "66", "6"};
  for (int kind = 0; kind < 3; ++kind) {
    // Tolerance 1.0 (mode 4: value / 16), then the expansion.
    save(folder, std::string("simplify-expand-") + names[kind], kind,
         cat({push(kind, 20), {kSimplify, 4, 0, 16, kExpand}}));
  }
  save(folder, "append-self-rescale-65", 0,
       cat({push(0, 6), {kAppend, 1, kCoordinateScale, 0, 4, kTimeScale, 0, 0, 0, 3, kAbsolute, kRelative}}));
  Bytes header = {kHeader, 0x1F};
  header.resize(header.size() + 14, 0);
  // Second trajectory: id 0, coordinate scale 1, time scale 1, time base 0,
  // extendable, tolerances 1.
  Bytes secondHeader = {kHeader | kSecond, 0x10};
  be32(secondHeader, 0);
  be16(secondHeader, 1);
  be32(secondHeader, 1);
  be32(secondHeader, 0);
  be16(secondHeader, 1);
  be16(secondHeader, 1);
  save(folder, "append-other-extend-66", 1,
       cat({push(1, 5), push(1, 4, kSecond), header, {kAppend, 0}, secondHeader, {kExtend | kSecond, 0, 0, 0x13, 0x88}}));
  save(folder, "fine-pairs-6", 2,
       cat({push(2, 10), {kPrecision, 6, kFineForm, 1, kFillFine, kFineForm, 0, kSimplify, 4, 0, 3, kExpand}}));
  save(folder, "time-step-65", 0, cat({push(0, 5), {kTimeStep, 0, 0, 0, 2, kTimeStep, 0, 0, 0, 0}}));
  // NaN, infinite and negative tolerances.
  save(folder, "nan-tolerance-66", 1,
       cat({push(1, 12), {kSimplify, 0, 0, 0, kSimplify, 1, 0, 0, kSimplify, 2, 0, 9, kExpand}}));
  save(folder, "zero-scales-65", 0, cat({push(0, 3), {kCoordinateScale, 0, 0, kTimeScale, 0, 0, 0, 0, kResetHeader}}));
  return 0;
}
