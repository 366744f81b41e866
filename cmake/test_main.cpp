// The main of every test program. A program holds the tests of several *_test.cpp files of one
// folder; with --test_file=NAME it runs only the tests written in NAME.cpp, so that each file is
// still one test of its own in ctest. A --gtest_filter given as well narrows that further.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr char kTestFileFlag[] = "--test_file=";

// "dir/name_test.cpp" -> "name_test".
std::string FileStem(const char* path) {
  std::string stem = path == nullptr ? "" : path;
  const size_t slash = stem.find_last_of('/');
  if (slash != std::string::npos) stem.erase(0, slash + 1);
  const size_t dot = stem.find('.');
  if (dot != std::string::npos) stem.erase(dot);
  return stem;
}

// Takes --test_file=NAME out of the arguments; returns NAME, or "" when it is not there.
std::string TakeTestFile(int& argc, char** argv) {
  std::string file;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kTestFileFlag, sizeof kTestFileFlag - 1) == 0) {
      file = argv[i] + sizeof kTestFileFlag - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return file;
}

// Shows the filter as the caller gave it: the one in force also lists every test of the
// other files.
class FilterNotePrinter : public testing::TestEventListener {
 public:
  FilterNotePrinter(testing::TestEventListener* printer, std::string shown_filter,
                    std::string file)
      : printer_(printer), shown_filter_(std::move(shown_filter)), file_(std::move(file)) {}

  void OnTestProgramStart(const testing::UnitTest& unit) override {
    printer_->OnTestProgramStart(unit);
  }
  void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override {
    std::printf("Note: the tests of %s.cpp\n", file_.c_str());
    const std::string in_force = GTEST_FLAG_GET(filter);
    GTEST_FLAG_SET(filter, shown_filter_);
    printer_->OnTestIterationStart(unit, iteration);
    GTEST_FLAG_SET(filter, in_force);
  }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& unit) override {
    printer_->OnEnvironmentsSetUpStart(unit);
  }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit) override {
    printer_->OnEnvironmentsSetUpEnd(unit);
  }
  void OnTestSuiteStart(const testing::TestSuite& suite) override {
    printer_->OnTestSuiteStart(suite);
  }
  void OnTestStart(const testing::TestInfo& info) override { printer_->OnTestStart(info); }
  void OnTestDisabled(const testing::TestInfo& info) override { printer_->OnTestDisabled(info); }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    printer_->OnTestPartResult(result);
  }
  void OnTestEnd(const testing::TestInfo& info) override { printer_->OnTestEnd(info); }
  void OnTestSuiteEnd(const testing::TestSuite& suite) override {
    printer_->OnTestSuiteEnd(suite);
  }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& unit) override {
    printer_->OnEnvironmentsTearDownStart(unit);
  }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& unit) override {
    printer_->OnEnvironmentsTearDownEnd(unit);
  }
  void OnTestIterationEnd(const testing::UnitTest& unit, int iteration) override {
    printer_->OnTestIterationEnd(unit, iteration);
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    printer_->OnTestProgramEnd(unit);
  }

 private:
  std::unique_ptr<testing::TestEventListener> printer_;
  std::string shown_filter_;
  std::string file_;
};

// Narrows the filter to the tests of `file`. False when the program holds none of them, or
// when two of its files hold tests of the same name (the filter could not tell them apart).
bool RunOnlyTestsOf(const std::string& file) {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::string others;
  int own = 0;
  std::map<std::string, std::string> file_of_name;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const testing::TestInfo& info = *suite.GetTestInfo(j);
      const std::string name = std::string(info.test_suite_name()) + "." + info.name();
      const auto [named, fresh] = file_of_name.emplace(name, FileStem(info.file()));
      if (!fresh && named->second != FileStem(info.file())) {
        std::fprintf(stderr, "The test %s is in %s.cpp and in %s.cpp: rename one.\n",
                     name.c_str(), named->second.c_str(), FileStem(info.file()).c_str());
        return false;
      }
      if (FileStem(info.file()) == file) {
        ++own;
      } else {
        others += others.empty() ? "" : ":";
        others += name;
      }
    }
  }
  if (own == 0) {
    std::fprintf(stderr, "This program holds no test of %s.cpp.\n", file.c_str());
    return false;
  }
  // Test names hold no '-', so the first one splits the filter into what runs and what not.
  const std::string given = GTEST_FLAG_GET(filter);
  std::string narrowed = given;
  if (!others.empty()) {
    narrowed += given.find('-') == std::string::npos ? "-" : ":";
    narrowed += others;
  }
  GTEST_FLAG_SET(filter, narrowed);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  testing::TestEventListener* printer = listeners.default_result_printer();
  if (printer != nullptr) {
    listeners.Release(printer);
    listeners.Append(new FilterNotePrinter(printer, given, file));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = TakeTestFile(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (!file.empty() && !RunOnlyTestsOf(file)) {
    std::fprintf(stderr, "No test of %s.cpp runs.\n", file.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
