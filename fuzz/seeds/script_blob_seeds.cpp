// Writes the seed corpus of the script_blob fuzz target: blobs that
// PutREScript made, blobs with plain, gzip, repeated and unknown-encoding
// script tags, blobs without a stream or without a script, and cut copies.
// Each file is {mode, capacity, blob}. Build and run from the source tree
// after a default build:
//   g++ -std=c++20 -Isrc -Isrc/platform/include fuzz/seeds/script_blob_seeds.cpp \
//     build/default/src/vcaconfig/libzelmov_vcaconfig.a build/default/src/foundation/libzelmov_foundation.a \
//     -Lbuild/default/src/platform -lzelmov_platform -lz -Wl,-rpath,build/default/src/platform \
//     -o /tmp/script-blob-seeds && /tmp/script-blob-seeds fuzz/corpus/script_blob
#include <cstdio>
#include <string>
#include <vector>

#include "vcaconfig/config_encoder.h"
#include "vcaconfig/script_tag.h"

namespace {

using Bytes = std::vector<uint8_t>;

void save(const std::string& folder, const std::string& name, uint8_t mode, uint8_t capacity, const Bytes& blob) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  const uint8_t head[2] = {mode, capacity};
  std::fwrite(head, 1, 2, file);
  std::fwrite(blob.data(), 1, blob.size(), file);
  std::fclose(file);
}

// Six caller bytes, the u16 length, the stream, eight zero bytes.
Bytes blobOf(const Bytes& stream) {
  Bytes blob = {1, 2, 3, 4, 5, 6, static_cast<uint8_t>(stream.size() >> 8), static_cast<uint8_t>(stream.size())};
  blob.insert(blob.end(), stream.begin(), stream.end());
  blob.insert(blob.end(), 8, 0);
  return blob;
}

// A stream with tag 24 and the given script records as tag 17.
Bytes streamOf(const std::vector<VCAScript>& scripts) {
  Bytes buffer(8192);
  C_VCAConfigEncoder e(C_BitWriter(buffer.data(), static_cast<uint32_t>(buffer.size())));
  const uint8_t pair[2] = {12, 17};
  if (!e.begin(0x08000110) || !e.putTag(24, pair, 2)) return {};
  for (const VCAScript& s : scripts) {
    if (!e.writeTag17(&s)) return {};
  }
  if (!e.end()) return {};
  buffer.resize(e.getWriter().bytesUsed());
  return buffer;
}

VCAScript plain(const std::string& text) {
  VCAScript s;
  (void)script_tag::makePlain(&s, 0, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  return s;
}
VCAScript gzip(const std::string& text) {
  VCAScript s;
  (void)script_tag::makeGzip(&s, 1, 0, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const std::string task = "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//@}\n";

  Bytes put = blobOf(streamOf({}));
  put.resize(600, 0);
  int length = static_cast<int>(blobOf(streamOf({})).size());
  if (PutREScript(put.data(), &length, static_cast<int>(put.size()), task.c_str()) != 1) return 1;
  put.resize(static_cast<size_t>(length));
  save(folder, "put-gzip", 0x03, 4, put);
  save(folder, "put-gzip-cut", 0x02, 200, Bytes(put.begin(), put.begin() + length - 12));
  save(folder, "plain", 0x81, 10, blobOf(streamOf({plain(task)})));
  save(folder, "plain-then-gzip", 0x40, 64, blobOf(streamOf({plain("first"), gzip(task)})));
  VCAScript other = plain(task);
  other.encoding = 7;
  save(folder, "other-encoding", 0x01, 130, blobOf(streamOf({other})));
  VCAScript cut = gzip(task);
  cut.length = 9;
  save(folder, "gzip-cut-member", 0x03, 0, blobOf(streamOf({cut})));
  save(folder, "no-script", 0xFC, 255, blobOf(streamOf({})));
  save(folder, "no-stream", 0x02, 3, blobOf({}));
  Bytes longer = blobOf(streamOf({plain("x")}));
  longer[7] = static_cast<uint8_t>(longer[7] + 40);  // the length reaches past the blob
  save(folder, "length-past-blob", 0x01, 20, longer);
  return 0;
}
