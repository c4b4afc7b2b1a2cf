// End-to-end cases: each file in tests/cases is one run of the real binary in
// a fresh directory, with the console, "TROB.LOG", every file left behind and
// the exit status compared as bytes. The case format is described in
// tests/cases/README.md.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_file.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Shows bytes so that a difference in a line end or a control byte is seen.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c >= 127 || c == '\\') {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string BinaryFor(const std::string& run) {
  if (run == "lfn") return PELMORAN_BINARY_DIR "/pelmoran";
  if (run == "nolfn") return PELMORAN_BINARY_DIR "/pelmoran-nolfn";
  return PELMORAN_BINARY_DIR "/pelmoran-fault";
}

struct Outcome {
  int status = -1;
  bool timedOut = false;
  std::string console;
};

Outcome RunCase(const Case& c, const fs::path& dir, const fs::path& consoleFile) {
  std::vector<std::string> args = {BinaryFor(c.run)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (strncmp(*e, "PELMORAN_", 9) != 0) env.push_back(*e);
  if (!c.fault.empty()) env.push_back("PELMORAN_FAULT=" + c.fault);
  if (c.run == "fault-nolfn") env.push_back("PELMORAN_NOLFN=1");
  if (!c.volume.empty()) env.push_back("PELMORAN_VOLUME=" + c.volume);
  if (!c.trace.empty()) {
    std::stringstream words(c.trace);
    std::string file, op;
    words >> file >> op;
    env.push_back("PELMORAN_TRACE=" + file);
    env.push_back("PELMORAN_TRACE_OPS=" + op);
  }

  int stdinFd = open(c.stdinFile.empty() ? "/dev/null" : (dir / c.stdinFile).c_str(), O_RDONLY);
  int stdoutFd = -1;
  if (c.stdoutMode == "closed") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    close(pipeFds[0]);  // no reader at all: every console write meets a closed pipe
    stdoutFd = pipeFds[1];
  } else if (c.stdoutMode == "full") {
    stdoutFd = open("/dev/full", O_WRONLY);
  } else {
    stdoutFd = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(stdinFd, 0);
    dup2(stdoutFd, 1);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);  // the tool must guard itself
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(stdinFd);
  close(stdoutFd);

  Outcome outcome;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!outcome.timedOut) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (c.stdoutMode == "file") outcome.console = Slurp(consoleFile);
  return outcome;
}

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), dir).string()] = Slurp(entry.path());
  }
  return files;
}

// Equal bytes, or a short account of where they first differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  if (got.size() + want.size() < 4000)
    return ::testing::AssertionFailure() << "got:\n" << Visible(got) << "\nwanted:\n" << Visible(want);
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << got.size() << " bytes, wanted " << want.size()
                                       << "; first difference at " << at << "\ngot:    "
                                       << Visible(got.substr(from, 80)) << "\nwanted: "
                                       << Visible(want.substr(from, 80));
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, Case) {
  const fs::path casePath = fs::path(PELMORAN_CASES_DIR) / GetParam();
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(casePath), c, error)) << casePath << ": " << error;
  if (!c.skipUnless.empty() && !fs::exists(c.skipUnless)) GTEST_SKIP() << "needs " << c.skipUnless;

  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "e2e-work";
  const fs::path dir = work / GetParam();
  const fs::path consoleFile = work / (GetParam() + ".console");
  fs::create_directories(work);
  if (fs::exists(dir)) {
    for (auto& entry : fs::recursive_directory_iterator(dir)) chmod(entry.path().c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::create_directories(dir);
  for (const std::string& d : c.dirs) fs::create_directories(dir / d);
  for (const std::string& f : c.fifos) ASSERT_EQ(mkfifo((dir / f).c_str(), 0644), 0);
  for (const CaseFile& f : c.files) {
    fs::create_directories((dir / f.name).parent_path());
    Spit(dir / f.name, f.bytes);
    if (f.mode >= 0) chmod((dir / f.name).c_str(), static_cast<mode_t>(f.mode));
  }
  // Files expected outside the case's directory (on another file system).
  for (const auto& [name, bytes] : c.expected)
    if (!name.empty() && name[0] == '/') fs::remove(name);
  const auto before = FilesIn(dir);

  Outcome outcome = RunCase(c, dir, consoleFile);
  ASSERT_FALSE(outcome.timedOut) << "the run did not end within " << c.timeoutSeconds << " s";
  EXPECT_EQ(outcome.status, c.status) << "exit status";
  if (c.stdoutMode == "file") {
    EXPECT_TRUE(SameBytes(outcome.console, c.console)) << "console";
  }

  const auto after = FilesIn(dir);
  std::set<std::string> checked;
  for (const auto& [name, bytes] : c.expected) {
    checked.insert(name);
    if (!name.empty() && name[0] == '/') {
      EXPECT_TRUE(fs::exists(name) && SameBytes(Slurp(name), bytes)) << "file " << name;
      fs::remove(name);
      continue;
    }
    auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    EXPECT_TRUE(SameBytes(it->second, bytes)) << "file " << name;
  }
  for (const std::string& f : c.fifos) EXPECT_TRUE(fs::is_fifo(dir / f)) << f << " is no longer a FIFO";
  for (const std::string& name : c.absent) {
    checked.insert(name);
    EXPECT_FALSE(fs::exists(dir / name)) << name << " should not exist";
  }
  for (const auto& [name, bytes] : after) {
    if (checked.count(name) != 0) continue;
    auto it = before.find(name);
    if (it == before.end())
      ADD_FAILURE() << "unexpected file " << name << ":\n" << Visible(bytes);
    else
      EXPECT_TRUE(it->second == bytes) << "input " << name << " was changed";
  }
  for (const auto& [name, bytes] : before)
    if (checked.count(name) == 0 && after.count(name) == 0) ADD_FAILURE() << "input " << name << " is gone";

  if (!HasFailure()) {
    for (auto& entry : fs::recursive_directory_iterator(dir)) chmod(entry.path().c_str(), 0755);
    fs::remove_all(dir);
    fs::remove(consoleFile);
  }
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(PELMORAN_CASES_DIR))
    if (entry.path().extension() == ".case") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 5);
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(CaseNames()), TestName);

}  // namespace
