// Non-blocking opens of regular files and bounded whole-file reads.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

FILE* platformOpenRegularFile(const char* path) {
  if (path == nullptr) return nullptr;
  // O_NONBLOCK: opening a FIFO for reading then returns at once instead of
  // waiting for a writer; the type is checked on what was opened, so the file
  // cannot be swapped between a check and the open.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    (void)::close(fd);
    return nullptr;
  }
  // Reads of a regular file never wait; clear the flag all the same.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) (void)::close(fd);
  return file;
}

bool platformReadRegularFile(const char* path, size_t limit, std::vector<char>& out) {
  out.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> file(platformOpenRegularFile(path), &std::fclose);
  if (!file) return false;
  char chunk[4096];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof(chunk), file.get());
    if (n > limit - out.size()) {
      out.clear();
      return false;
    }
    out.insert(out.end(), chunk, chunk + n);
    if (n < sizeof(chunk)) {
      if (std::ferror(file.get()) == 0) return true;
      out.clear();
      return false;
    }
  }
}
