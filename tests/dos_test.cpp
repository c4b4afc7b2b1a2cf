// The end-to-end cases marked "dos: yes", carried out by PELMORAN.COM under
// DOSBox: the case's files in a folder mounted as C:, the program started by
// a batch file from D: with standard input from an empty file and standard
// output into a file, its exit code taken with ERRORLEVEL. The results go to
// the same checks as the cases of the POSIX programs. The cases are skipped
// when PELMORAN.COM (cmake --build build --target dos) or dosbox is missing,
// unless PELMORAN_DOS_REQUIRED is set.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_check.h"
#include "tests/case_file.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kImage = PELMORAN_BINARY_DIR "/PELMORAN.COM";

bool DosboxFound() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (fs::exists(std::string(dir) + "/dosbox")) return true;
  return false;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Every device DOSBox would emulate is off; a fixed cycle count is the
// fastest for short runs.
std::string Config(const std::string& c, const std::string& d) {
  return "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=fixed 1000000\n"
         "[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n"
         "[gus]\ngus=false\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[joystick]\njoysticktype=none\n[serial]\nserial1=disabled\nserial2=disabled\n"
         "serial3=disabled\nserial4=disabled\n[dos]\nxms=false\nems=false\numb=false\n"
         "[autoexec]\nmount c \"" + c + "\"\nmount d \"" + d + "\"\ncall d:\\RUN.BAT\nexit\n";
}

class DosCases : public ::testing::TestWithParam<std::string> {};

TEST_P(DosCases, Case) {
  if (!fs::exists(kImage) || !DosboxFound()) {
    if (getenv("PELMORAN_DOS_REQUIRED") != nullptr) FAIL() << "PELMORAN.COM or dosbox is missing";
    GTEST_SKIP() << "needs PELMORAN.COM and dosbox";
  }
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(std::string(PELMORAN_CASES_DIR) + "/" + GetParam()), c, error)) << error;

  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "dos-work" / GetParam();
  const std::string drive = (work / "c").string(), harness = (work / "d").string();
  FreshDir(work.string());
  LayOutCase(c, drive);
  if (HasFatalFailure()) return;
  const auto before = FilesIn(drive);
  fs::create_directories(harness);
  fs::create_directories(work / "home");
  fs::copy_file(kImage, harness + "/PELMORAN.COM");
  Spit(harness + "/STDIN.IN", c.stdinFile.empty() ? "" : Slurp(drive + "/" + c.stdinFile));
  std::string command = "d:\\PELMORAN.COM";
  for (const std::string& arg : c.args) command += " " + arg;
  // DOSBox's shell opens a redirection even under an IF that is false, so the
  // status file is written only after the jumps.
  Spit(harness + "/RUN.BAT", Crlf({"@echo off", "c:", command + " < d:\\STDIN.IN > d:\\CONSOLE.OUT",
                                  "if errorlevel 1 goto failed", "echo 0 > d:\\STATUS.TXT", "goto end",
                                  ":failed", "echo 1 > d:\\STATUS.TXT", ":end"}));
  Spit((work / "dosbox.conf").string(), Config(drive, harness));

  ToolCall call;
  call.binary = "timeout";
  call.args = {"-k", "5", "60", "dosbox", "-conf", (work / "dosbox.conf").string()};
  call.stackLimit = -1;
  call.env = {"HOME=" + (work / "home").string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  call.dir = work.string();
  ToolRun run = RunTool(call);
  ASSERT_EQ(run.status, 0) << "dosbox did not end well: " << run.errors;
  const std::string status = Slurp(harness + "/STATUS.TXT");
  ASSERT_FALSE(status.empty()) << "the batch file did not finish";
  CheckCase(c, drive, before, status[0] == '0' ? 0 : 1, Slurp(harness + "/CONSOLE.OUT"));
  if (!HasFailure()) RemoveDir(work.string());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& param) { return CaseTestName(param.param); }

INSTANTIATE_TEST_SUITE_P(Dos, DosCases, ::testing::ValuesIn(CaseNames(PELMORAN_CASES_DIR, true)), TestName);

}  // namespace
