#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace player_test {

using TempDir = test_files::TempFolder;

std::vector<uint8_t> read_file(const std::string& path);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool copy_file(const std::string& from, const std::string& to);

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A child process whose stdout and stderr go to a file in a folder of its own, or to two when
// its errors are kept apart. It stays in the test's process group, so that a signal to the
// group (tools/with-xvfb.sh passes one on) reaches it too.
class ChildProcess {
 public:
  enum class Errors { with_output, apart };
  explicit ChildProcess(Errors errors = Errors::with_output) : errors_(errors) {}
  ~ChildProcess();
  // Starts the program (argv[0] when empty) in the folder with the environment changed as
  // given; argv[0] is passed on as it stands.
  bool start(const std::vector<std::string>& argv, const std::string& folder,
             const EnvChanges& env, const std::string& program = std::string());
  // For the next start: no file the child writes grows past `bytes`, and a write that would
  // fails (EFBIG) instead of ending the child, as on a full disk.
  void limit_file_size(off_t bytes) { file_size_limit_ = bytes; }
  // Waits up to timeout seconds; the exit code, 128 + signal number for a signal, or -1 on
  // timeout (the child is then killed).
  int wait(int timeout_seconds);
  void kill_now();
  std::string output() const;  // stdout, and stderr unless kept apart, as written so far
  std::string errors() const;  // stderr kept apart, as written so far
  pid_t pid() const { return pid_; }

 private:
  Errors errors_;
  pid_t pid_ = -1;
  off_t file_size_limit_ = -1;  // none
  std::string output_path_;
};

// Runs the program to its end: exit code as ChildProcess::wait; output in `output`.
int run_program(const std::vector<std::string>& argv, const std::string& folder,
                const EnvChanges& env, std::string& output, int timeout_seconds = 60,
                const std::string& program = std::string());

// The environment of an unattended end-to-end run: nothing waits for a person, audio goes to
// SDL's dummy driver, HOME and XDG_STATE_HOME point into `home`.
EnvChanges unattended_env(const std::string& home);

// Copies the demo executable into the folder and answers its path there.
std::string install_demo(const TempDir& dir);

struct DemoRun {
  int code = -1;
  std::string output;
};

// Runs the demo unattended with debugger output on, in `folder`, with HOME in `home`; the
// environment changed further as `extra` says.
DemoRun run_demo(const TempDir& home, const std::string& demo, const std::vector<std::string>& args,
                 const std::string& folder, const EnvChanges& extra = {},
                 int timeout_seconds = 120);

}  // namespace player_test
