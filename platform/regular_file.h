#pragma once

#include <vector>

namespace platform {

// Opens the file at path for reading when it is a regular file (links followed); -1 for
// anything else. The open never waits: a FIFO or a device at the name would otherwise hold
// the caller for ever, waiting for a writer. The descriptor is close-on-exec and blocking,
// and the caller closes it.
int open_regular_file(const char* path);

// Appends the whole of the regular file at path to `bytes`, opened as above; false when it is
// no regular file or a read fails (a read error is a failure, not the end of the file).
bool read_regular_file(const char* path, std::vector<unsigned char>& bytes);

}  // namespace platform
