// Reading files that outside input names (the registry export, translation,
// style and help files) without ever waiting: only regular files are opened.
// A FIFO without a writer would block an ordinary open for ever, and a device
// such as /dev/zero never ends.
#pragma once
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/export.h"

// Opens `path` for binary reading when it names a regular file (symbolic
// links followed). The open never waits: FIFOs, devices, sockets and
// directories are refused with null, as are a null path and one that cannot
// be opened. The caller closes the stream with fclose.
ZPLATFORM_API FILE* platformOpenRegularFile(const char* path);

// Reads the whole regular file at `path` into `out`. False when it cannot be
// opened or read, or holds more than `limit` bytes; `out` then holds no usable
// bytes. Reads in 4096-byte chunks and stops at the first that passes the
// limit, whatever the file's size.
[[nodiscard]] ZPLATFORM_API bool platformReadRegularFile(const char* path, size_t limit, std::vector<char>& out);
