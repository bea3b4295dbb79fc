// Reads a whole small file of outside input (translation and style files)
// into memory, refusing files above a size limit.
#pragma once
#include <cstddef>
#include <vector>

// Reads the file at `path` into `out`. False when it cannot be opened or
// read, or holds more than `limit` bytes; `out` then holds no usable bytes.
[[nodiscard]] bool readSmallFile(const char* path, size_t limit, std::vector<char>& out);
