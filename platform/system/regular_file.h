#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Opens the file at path for reading when it is a regular file (links followed); -1 for
// anything else. The open never waits: a FIFO or a device at the name would otherwise hold
// the caller for ever, waiting for a writer. The descriptor is close-on-exec and blocking,
// and the caller closes it.
int open_regular_file(const char* path);

// Appends the whole of the regular file at path to `bytes`, opened as above; false when it is
// no regular file, is larger than `limit` bytes (refused before anything is read, and again
// should it grow while it is read), its bytes cannot be had in memory, or a read fails (a read
// error is a failure, not the end of the file).
bool read_regular_file(const char* path, std::vector<unsigned char>& bytes,
                       std::size_t limit = SIZE_MAX);

// Writes all of the bytes to the descriptor, going on after partial writes and interruptions;
// false on an error.
bool write_all(int fd, const void* bytes, std::size_t size);

// Writes the bytes as the regular file at path: under a name of its own beside it, renamed
// over it once they are all on disk, so that a write that fails (a full disk) leaves no part
// of a file and a file that is replaced stays whole until the new one is. Nothing at the name
// of its own can make it wait (a FIFO) or write elsewhere (a link), and a link planted at the
// path is refused, never written through nor replaced. False on any failure, with nothing left
// behind.
bool write_regular_file(const char* path, const void* bytes, std::size_t size);

}  // namespace platform
