// Bounded whole-file reads.
#include "plugin/ui/small_file.h"

#include <cstdio>
#include <memory>

// Reads in 4 KiB chunks until a short read, which means end of file or an error.
bool readSmallFile(const char* path, size_t limit, std::vector<char>& out) {
  out.clear();
  if (path == nullptr) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return false;
  char chunk[4096];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof(chunk), file.get());
    // The kept size never exceeds limit, so this subtraction cannot wrap.
    if (n > limit - out.size()) return false;
    out.insert(out.end(), chunk, chunk + n);
    if (n < sizeof(chunk)) return std::ferror(file.get()) == 0;
  }
}
