/*
 * Runs other programs for the tests and reads what they leave behind. ChildProcess forks and
 * redirects stdout and stderr into files inside the given folder. It can cap the size of files the
 * child writes, then execs the program. wait polls until the child ends or a deadline passes.
 * run_program and run_demo wrap start, wait and reading the output into one call, with the
 * unattended environment. Output file names carry the parent's pid and the object's address, so
 * several children in one folder write separate files. The output can be read while the child
 * still runs.
 */
#include "player_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

// The parent's environment, copied as the base of each child's.
extern char** environ;

namespace player_test {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // False when the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

bool copy_file(const std::string& from, const std::string& to) {
  std::error_code error;
  // The error_code overload reports failure in `error` instead of throwing.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  return !error;
}

ChildProcess::~ChildProcess() {
  // A child still running when the object goes is killed and reaped, so no process outlives its
  // test.
  if (pid_ > 0) kill_now();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& folder,
                         const EnvChanges& env, const std::string& program) {
  // execve does not search PATH, so argv[0] must be a usable path unless `program` is given.
  const std::string path = program.empty() ? argv.at(0) : program;
  output_path_ = folder + "/.child-output-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this));
  // Sorted by name; the changes then override it, and a nullopt removes the variable.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : env) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  // All strings and pointer arrays are built before the fork, so the child only opens files,
  // duplicates descriptors, changes folder, sets limits and execs.
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : variables) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers stay valid because env_strings is not resized after this loop.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  const std::string errors_path = output_path_ + "-errors";
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The output path is opened before chdir, so a relative folder is taken from the parent's
    // current folder.
    const int out = ::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = errors_ == Errors::apart
                           ? ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                           : out;
    // Exit code 126 marks a failed setup, apart from 127 for a failed exec.
    if (out < 0 || errors < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(errors, 2);
    if (file_size_limit_ >= 0) {
      // An ignored signal stays ignored across exec.
      const rlim_t bytes = static_cast<rlim_t>(file_size_limit_);
      const rlimit limit{bytes, bytes};
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
      // child.
      if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(126);
      }
    }
    ::execve(path.c_str(), argp.data(), envp.data());
    ::_exit(127);
  }
  return true;
}

int ChildProcess::wait(int timeout_seconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    int status = 0;
    // WNOHANG lets the loop check the deadline between 20 ms sleeps.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Cleared so that the destructor and kill_now leave the reaped process alone.
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A child killed by SIGKILL (9), for example, gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill_now();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ChildProcess::output() const {
  // Whatever the child has written so far; an empty string if the file is not there yet.
  const std::vector<uint8_t> bytes = read_file(output_path_);
  return std::string(bytes.begin(), bytes.end());
}

std::string ChildProcess::errors() const {
  const std::vector<uint8_t> bytes = read_file(output_path_ + "-errors");
  return std::string(bytes.begin(), bytes.end());
}

int run_program(const std::vector<std::string>& argv, const std::string& folder,
                const EnvChanges& env, std::string& output, int timeout_seconds,
                const std::string& program) {
  ChildProcess child;
  // -1 when fork failed; otherwise the output is read even after a timeout, so a test can show how
  // far the child got.
  if (!child.start(argv, folder, env, program)) return -1;
  const int code = child.wait(timeout_seconds);
  output = child.output();
  return code;
}

EnvChanges unattended_env(const std::string& home) {
  return {{"SORVANTE_UNATTENDED", "window"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"HOME", home},
          {"XDG_STATE_HOME", home + "/state"},
          {"SORVANTE_DEBUG", std::nullopt}};
}

std::string install_demo(const TempDir& dir) {
  const std::string path = dir / "demo";
  copy_file(SORVANTE_DEMO_PATH, path);
  // Owner-only permissions include execute, so the copy can be run.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

DemoRun run_demo(const TempDir& home, const std::string& demo, const std::vector<std::string>& args,
                 const std::string& folder, const EnvChanges& extra, int timeout_seconds) {
  EnvChanges env = unattended_env(home.path());
  env["SORVANTE_DEBUG"] = "1";
  // Applied last, so `extra` overrides the defaults, including removing SORVANTE_DEBUG.
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> argv{demo};
  argv.insert(argv.end(), args.begin(), args.end());
  DemoRun run;
  run.code = run_program(argv, folder, env, run.output, timeout_seconds);
  return run;
}

}  // namespace player_test
