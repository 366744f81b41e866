#pragma once

// For tests of code that must never wait on a FIFO: the call runs while a watcher waits; when it
// has not returned in time, the watcher opens and closes the FIFO's writing end until it does,
// so a call held in open() for a writer (or in a read) ends instead of hanging the test, and
// holds its reading end open, so a call held in open() for a reader (or in a write) ends too.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace test_files {

// True when `call` returned within `patience` by itself; false when it had to be let go.
template <typename Call>
bool returns_without_a_writer(const std::string& fifo, Call call,
                              std::chrono::milliseconds patience = std::chrono::seconds(2)) {
  std::atomic<bool> done{false};
  std::atomic<bool> let_go{false};
  std::thread watcher([&] {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int reader = -1;
    while (!done) {
      // Succeeds only while a reader has the FIFO open: that reader then sees a writer come
      // and go, and reads the end of the data.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        let_go = true;
        ::close(fd);
      }
      // A writer waiting for a reader is let in, and what it writes fits the pipe.
      if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (reader >= 0) ::close(reader);
  });
  call();
  done = true;
  watcher.join();
  return !let_go;
}

}  // namespace test_files
