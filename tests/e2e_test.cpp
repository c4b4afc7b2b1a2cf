// End-to-end cases: each file in tests/cases is one run of the real binary in
// a fresh directory, with the console, "TROB.LOG", every file left behind and
// the exit status compared as bytes. The case format is described in
// tests/cases/README.md.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_check.h"
#include "tests/case_file.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

std::string BinaryFor(const std::string& run) {
  if (run == "lfn") return PELMORAN_BINARY_DIR "/pelmoran";
  if (run == "nolfn") return PELMORAN_BINARY_DIR "/pelmoran-nolfn";
  return PELMORAN_BINARY_DIR "/pelmoran-fault";
}

// A writer for each FIFO with a body: it waits for the tool to open the FIFO,
// writes the bytes and closes it.
std::vector<pid_t> StartWriters(const Case& c, const std::string& dir) {
  std::vector<pid_t> writers;
  for (const auto& [name, bytes] : c.fifoWrites) {
    const std::string path = dir + "/" + name;
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(1);
      _exit(close(fd) == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  return writers;
}

ToolRun RunCase(const Case& c, const std::string& dir) {
  ToolCall call;
  call.binary = BinaryFor(c.run);
  call.args = c.args;
  if (!c.fault.empty()) call.env.push_back("PELMORAN_FAULT=" + c.fault);
  if (c.run == "fault-nolfn") call.env.push_back("PELMORAN_NOLFN=1");
  if (!c.volume.empty()) call.env.push_back("PELMORAN_VOLUME=" + c.volume);
  call.env.insert(call.env.end(), c.env.begin(), c.env.end());
  if (!c.trace.empty()) {
    std::stringstream words(c.trace);
    std::string file, op;
    words >> file >> op;
    call.env.push_back("PELMORAN_TRACE=" + file);
    call.env.push_back("PELMORAN_TRACE_OPS=" + op);
  }
  call.dir = dir;
  if (!c.stdinFile.empty()) call.stdinPath = dir + "/" + c.stdinFile;
  call.stdoutMode = c.stdoutMode;
  call.timeoutSeconds = c.timeoutSeconds;
  call.fileSizeLimit = c.fileSizeLimit;
  std::vector<pid_t> writers = StartWriters(c, dir);
  ToolRun run = RunTool(call);
  for (pid_t writer : writers) {
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
  }
  return run;
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, Case) {
  const fs::path casePath = fs::path(PELMORAN_CASES_DIR) / GetParam();
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(casePath), c, error)) << casePath << ": " << error;
  if (c.dos == "only") GTEST_SKIP() << "the case holds on DOS alone";
  if (c.skipUnless == "root" && geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another owner";
  if (!c.skipUnless.empty() && c.skipUnless != "root" && !fs::exists(c.skipUnless))
    GTEST_SKIP() << "needs " << c.skipUnless;

  const std::string dir = (fs::path(PELMORAN_BINARY_DIR) / "e2e-work" / GetParam()).string();
  LayOutCase(c, dir);
  if (HasFatalFailure()) return;
  const auto before = FilesIn(dir);
  ToolRun outcome = RunCase(c, dir);
  ASSERT_FALSE(outcome.timedOut) << "the run did not end within " << c.timeoutSeconds << " s";
  EXPECT_EQ(outcome.errors, c.errors) << "standard error";
  CheckCase(c, dir, before, outcome.status, outcome.console);
}

std::string TestName(const ::testing::TestParamInfo<std::string>& param) { return CaseTestName(param.param); }

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(CaseNames(PELMORAN_CASES_DIR)), TestName);

// The clean-up after a case never reaches through a link: a case's link to
// /dev/null must leave the machine's /dev/null as it was.
TEST(CleanUp, NeverChangesWhatALinkLeadsTo) {
  const std::string base = PELMORAN_BINARY_DIR "/e2e-work/clean-up";
  FreshDir(base);
  Spit(base + "/outside", "kept");
  chmod((base + "/outside").c_str(), 0640);
  fs::create_directories(base + "/case");
  fs::create_symlink("../outside", base + "/case/link");
  RemoveDir(base + "/case");
  struct stat st;
  ASSERT_EQ(stat((base + "/outside").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(fs::exists(base + "/case"));
  RemoveDir(base);
}

// The dots of quick commands share their writes to the console, a terminal
// or a pipe as well as a file, and the console's bytes stay as they were.
TEST(ProgressDots, QuickCommandsShareTheirWrites) {
  const std::string dir = PELMORAN_BINARY_DIR "/e2e-work/progress-dots";
  FreshDir(dir);
  constexpr int kCommands = 2000;
  std::string script;
  for (int i = 0; i < kCommands; ++i) script.append("F").append(std::to_string(i)).append(".TXT = %x%\r\n");
  Spit(dir + "/S.TXT", script);
  ToolCall call;
  call.binary = PELMORAN_BINARY_DIR "/pelmoran-fault";
  call.args = {"S.TXT"};
  call.dir = dir;
  call.env = {"PELMORAN_NOLFN=1", "PELMORAN_TRACE=" + dir + "/trace", "PELMORAN_TRACE_OPS=write"};
  ToolRun run = RunTool(call);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.console.find("Zpracovavam skript S.TXT" + std::string(kCommands, '.') + "\r\nHotovo"),
            std::string::npos);
  std::istringstream trace(Slurp(dir + "/trace"));
  int consoleWrites = 0;
  for (std::string line; std::getline(trace, line);) consoleWrites += line == "write <stdout>";
  EXPECT_LT(consoleWrites, kCommands / 4);
  RemoveDir(dir);
}

// The kernel's own links name what it holds: normal mode writes the console
// pipe through /dev/stdout, and a deleted file through its descriptor's link,
// as an open by the kernel would; it makes no file of the link's text.
TEST(KernelLinks, AreFollowedByTheKernel) {
  const std::string dir = PELMORAN_BINARY_DIR "/e2e-work/kernel-links";
  FreshDir(dir);
  Spit(dir + "/S.TXT", "/dev/stdout = %hello%\r\n/proc/self/fd/3 = %kept%\r\n");
  ToolCall call;
  call.binary = "/bin/sh";
  call.args = {"-c", "exec 3<>GONE.TXT && rm GONE.TXT && " PELMORAN_BINARY_DIR
                     "/pelmoran-nolfn S.TXT </dev/null | cat >PIPED.TXT && cat /dev/fd/3"};
  call.dir = dir;
  call.stackLimit = -1;
  ToolRun run = RunTool(call);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.console, "kept");
  EXPECT_NE(Slurp(dir + "/PIPED.TXT").find("Zpracovavam skript S.TXThello..\r\nHotovo, vse v poradku."),
            std::string::npos)
      << Slurp(dir + "/PIPED.TXT");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PIPED.TXT", "S.TXT"}));
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

}  // namespace
