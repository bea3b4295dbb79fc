// A scratch folder for fuzz targets that read files: made once per process
// in shared memory when there is some (writing a file there costs far less
// than on a disk's file system), else under the system's temporary folder,
// and removed at exit.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzScratch {
 public:
  // The folder, made on first use.
  static const std::string& folder() {
    static const std::string path = make();
    return path;
  }
  // Writes `size` bytes to folder()/name; false when the file cannot be written.
  static bool write(const std::string& name, const void* data, size_t size) {
    FILE* file = std::fopen((folder() + "/" + name).c_str(), "wb");
    if (file == nullptr) return false;
    const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
  }

 private:
  static std::string make() {
    std::error_code error;
    const std::filesystem::path shared = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shared, error) ? shared : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zelmov-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static std::string removed;
    removed = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return pattern;
  }
};
