#pragma once

// A virtual X server (Xvfb) of a test's own, for tests whose windows must not meet those of
// tests running alongside. It takes a free display number itself; stopped by its pid, and in
// the test's process group, so that a signal to the group (tools/with-xvfb.sh passes one on)
// stops it with the test. It never starts afresh when its last client leaves: a server that
// does drops, without a word, a client that connects meanwhile.
//
// The run of the drawing tests without a server (tests/platform/without_x_server.cmake)
// leaves out the tests that start servers of their own, and sets SORVANTE_RUN_WITHOUT_X_SERVER:
// a server started there fails to start, so a test not left out fails that run.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_x {

class PrivateXServer {
 public:
  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  // Starts the server with one 1280 x 1024 screen; true once it accepts clients.
  bool start() {
    if (std::getenv("SORVANTE_RUN_WITHOUT_X_SERVER") != nullptr) {
      std::fprintf(stderr, "a test started an X server of its own in the run without one\n");
      return false;
    }
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                  "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv("/usr/bin/Xvfb", argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace test_x
