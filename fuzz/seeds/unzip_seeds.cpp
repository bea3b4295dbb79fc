// Writes the seed corpus of the unzip fuzz target with our own compressor:
// members of an empty, a short, a repetitive and an incompressible text, one
// without its trailer, one with every optional header field, and a cut copy.
// Build and run from the source tree after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/unzip_seeds.cpp \
//     build/default/src/foundation/libzelmov_foundation.a -Lbuild/default/src/platform -lzelmov_platform \
//     -lz -Wl,-rpath,build/default/src/platform -o /tmp/unzip-seeds && /tmp/unzip-seeds fuzz/corpus/unzip
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/unzip.h"

namespace {

using Bytes = std::vector<unsigned char>;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

Bytes zip(const Bytes& input) {
  Bytes out(input.size() + 1024);
  int length = static_cast<int>(out.size());
  if (ZipMemory(out.data(), &length, input.data(), static_cast<int>(input.size())) != 1) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const std::string script = "T:1 (zone 0) -> alarm\nT:3 (zone 1, 4500) -> alarm\n";
  std::string repeated;
  for (int i = 0; i < 100; ++i) repeated += script;
  Bytes noise(3000);
  unsigned state = 7;
  for (auto& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 16);
  }
  save(folder, "empty-text", zip({}));
  save(folder, "script", zip(Bytes(script.begin(), script.end())));
  save(folder, "repeated", zip(Bytes(repeated.begin(), repeated.end())));
  save(folder, "noise", zip(noise));
  Bytes member = zip(Bytes(script.begin(), script.end()));
  save(folder, "no-trailer", Bytes(member.begin(), member.end() - 8));
  save(folder, "cut", Bytes(member.begin(), member.begin() + static_cast<long>(member.size() / 2)));
  Bytes header = {0x1F, 0x8B, 8, 0x1E, 0, 0, 0, 0, 0, 3, 2, 0, 'x', 'y', 'n', 0, 'c', 0, 0xAB, 0xCD};
  header.insert(header.end(), member.begin() + 10, member.end());
  save(folder, "all-header-fields", header);
  return 0;
}
