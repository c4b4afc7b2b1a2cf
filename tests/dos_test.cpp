// The end-to-end cases marked "dos: yes" or "dos: only", carried out by
// PELMORAN.COM: the normal-mode cases under DOSBox, the long-name cases under
// DOSBox-X with the long-file-name API. The case's files are the emulator's
// C:, the program is started by a batch file with standard input from an
// empty file and standard output into a file, and its exit code is taken with
// ERRORLEVEL. The results go to the same checks as the cases of the POSIX
// programs. A case is skipped when its emulator or PELMORAN.COM is missing,
// unless PELMORAN_DOS_REQUIRED is set.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_check.h"
#include "tests/case_file.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kImage = PELMORAN_BINARY_DIR "/PELMORAN.COM";

bool DosboxFound() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (fs::exists(std::string(dir) + "/dosbox")) return true;
  return false;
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

// The emulator with the long-file-name API, installed by npm into the build
// folder: npm install --prefix build/dos-emulator emulators@8.4.2
const std::string kEmulator = PELMORAN_BINARY_DIR "/dos-emulator/node_modules/emulators";

bool NodeFound() { return system("node --version >/dev/null 2>&1") == 0; }

// The batch file: the program with its arguments, standard input from an
// empty file and standard output into a file, then its exit code. DOSBox's
// shell opens a redirection even under an IF that is false, so the status
// file is written only after the jumps.
std::string Batch(const std::string& program, const std::vector<std::string>& args, const std::string& harness) {
  std::string command = harness + program;
  for (const std::string& arg : args) command += " " + arg;
  return Crlf({"@echo off", "c:", command + " < " + harness + "STDIN.IN > " + harness + "CONSOLE.OUT",
               "if errorlevel 1 goto failed", "echo 0 > " + harness + "STATUS.TXT", "goto end", ":failed",
               "echo 1 > " + harness + "STATUS.TXT", ":end"});
}

// Normal mode: DOSBox 0.74, which has no long-file-name API, with the case's
// folder mounted as C: and the harness as D:.
ToolRun RunBatchUnderDosbox(const std::string& batch, const fs::path& work, const std::string& drive,
                            const std::string& harness) {
  Spit(harness + "/RUN.BAT", batch);
  Spit((work / "dosbox.conf").string(), Config(drive, harness));
  fs::create_directories(work / "home");
  ToolCall call;
  call.binary = "timeout";
  call.args = {"-k", "5", "60", "dosbox", "-conf", (work / "dosbox.conf").string()};
  call.stackLimit = -1;
  call.env = {"HOME=" + (work / "home").string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  call.dir = work.string();
  return RunTool(call);
}

ToolRun RunUnderDosbox(const std::string& program, const std::vector<std::string>& args, const fs::path& work,
                       const std::string& drive, const std::string& harness) {
  return RunBatchUnderDosbox(Batch(program, args, "d:\\"), work, drive, harness);
}

// Long-name mode: DOSBox-X as DOS 7.10 under node, with the harness in a
// folder of C: that the runner leaves out when it reads C: back. The emulator
// itself now and then stops with a RuntimeError of its WebAssembly code
// before the batch file is done; the runner then has changed nothing, and the
// run is started again, a few times at most.
ToolRun RunUnderEmulator(const std::vector<std::string>& args, const fs::path& work, const std::string& drive,
                         const std::string& harness, const std::string& cpu = "auto") {
  constexpr int kAttempts = 5;
  Spit(harness + "/RUN.BAT", Batch("PELMORAN.COM", args, "PELHARN\\"));
  ToolCall call;
  call.binary = "timeout";
  call.args = {"-k", "5", "90", "node", PELMORAN_SOURCE_DIR "/tests/dos_emulator.js", kEmulator, drive, harness, "true",
               cpu};
  call.stackLimit = -1;
  call.dir = work.string();
  call.timeoutSeconds = 100;
  ToolRun run;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    run = RunTool(call);
    if (run.status == 0 || run.errors.find("RuntimeError") == std::string::npos) break;
  }
  return run;
}

class DosCases : public ::testing::TestWithParam<std::string> {};

TEST_P(DosCases, Case) {
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(std::string(PELMORAN_CASES_DIR) + "/" + GetParam()), c, error)) << error;
  const bool longNames = c.run == "lfn";
  std::string missing;
  if (!fs::exists(kImage)) missing = "PELMORAN.COM (cmake --build build --target dos)";
  else if (!longNames && !DosboxFound()) missing = "dosbox";
  else if (longNames && !NodeFound()) missing = "node";
  else if (longNames && !fs::exists(kEmulator + "/dist/emulators.js")) missing = "the npm package emulators in build/dos-emulator";
  if (!missing.empty()) {
    if (getenv("PELMORAN_DOS_REQUIRED") != nullptr) FAIL() << "missing: " << missing;
    GTEST_SKIP() << "needs " << missing;
  }

  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "dos-work" / GetParam();
  const std::string drive = (work / "c").string(), harness = (work / "d").string();
  FreshDir(work.string());
  LayOutCase(c, drive);
  if (HasFatalFailure()) return;
  const auto before = FilesIn(drive);
  fs::create_directories(harness);
  fs::copy_file(kImage, harness + "/PELMORAN.COM");
  Spit(harness + "/STDIN.IN", c.stdinFile.empty() ? "" : Slurp(drive + "/" + c.stdinFile));
  ToolRun run = longNames ? RunUnderEmulator(c.args, work, drive, harness)
                          : RunUnderDosbox("PELMORAN.COM", c.args, work, drive, harness);
  ASSERT_EQ(run.status, 0) << "the emulator did not end well: " << run.errors;
  const std::string status = Slurp(harness + "/STATUS.TXT");
  ASSERT_FALSE(status.empty()) << "the batch file did not finish";
  CheckCase(c, drive, before, status[0] == '0' ? 0 : 1, Slurp(harness + "/CONSOLE.OUT"));
  if (!HasFailure()) RemoveDir(work.string());
}

// The program's refusals at start-up: a drive holding one script, a run of
// the harness, and the console it gave. Nothing on the drive may change.
class DosStart : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(PELMORAN_BINARY_DIR) / "dos-work" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    drive_ = (work_ / "c").string();
    harness_ = (work_ / "d").string();
    FreshDir(work_.string());
    fs::create_directories(drive_);
    fs::create_directories(harness_);
    Spit(drive_ + "/S.TXT", Crlf({"OUT.TXT = %x%"}));
    Spit(harness_ + "/STDIN.IN", "");
  }
  void TearDown() override {
    if (!HasFailure()) RemoveDir(work_.string());
  }
  void Check(const ToolRun& run, const std::string& console, char status) {
    ASSERT_EQ(run.status, 0) << "the emulator did not end well: " << run.errors;
    EXPECT_EQ(Slurp(harness_ + "/CONSOLE.OUT"), console);
    EXPECT_EQ(Slurp(harness_ + "/STATUS.TXT").substr(0, 1), std::string(1, status));
    EXPECT_TRUE(FilesIn(drive_) == (std::map<std::string, std::string>{{"S.TXT", Crlf({"OUT.TXT = %x%"})}}));
  }
  fs::path work_;
  std::string drive_, harness_;
};

bool Missing(const std::vector<std::string>& paths, bool emulator) {
  for (const std::string& path : paths)
    if (!fs::exists(path)) return true;
  return emulator ? !NodeFound() || !fs::exists(kEmulator + "/dist/emulators.js") : !DosboxFound();
}

// Given a block smaller than its 64 KB segment, right below another program's
// block, the program says so and ends; the loader then finds the chain of
// memory blocks whole.
TEST_F(DosStart, TooSmallAMemoryBlockIsRefusedAndTheChainStaysWhole) {
  const std::string loader = PELMORAN_BINARY_DIR "/LOADER.COM";
  if (Missing({kImage, loader}, false)) {
    if (getenv("PELMORAN_DOS_REQUIRED") != nullptr) FAIL() << "PELMORAN.COM, LOADER.COM or dosbox is missing";
    GTEST_SKIP() << "needs PELMORAN.COM, LOADER.COM (the dos target) and dosbox";
  }
  fs::copy_file(kImage, harness_ + "/PELMORAN.COM");
  fs::copy_file(loader, harness_ + "/LOADER.COM");
  ToolRun run = RunUnderDosbox("LOADER.COM", {}, work_, drive_, harness_);
  Check(run, "Program potrebuje 64 KB pameti, tolik mu system nedal.\r\nLOADER: OK\r\n", '0');
}

// On an 8086 or a 286 the program says that it needs a 386 and ends.
TEST_F(DosStart, AProcessorOlderThanThe386IsRefused) {
  if (Missing({kImage}, true)) {
    if (getenv("PELMORAN_DOS_REQUIRED") != nullptr) FAIL() << "PELMORAN.COM, node or the npm package is missing";
    GTEST_SKIP() << "needs PELMORAN.COM and the emulator in build/dos-emulator";
  }
  for (const char* cpu : {"8086", "286"}) {
    fs::copy_file(kImage, harness_ + "/PELMORAN.COM", fs::copy_options::overwrite_existing);
    SCOPED_TRACE(cpu);
    ToolRun run = RunUnderEmulator({"S.TXT"}, work_, drive_, harness_, cpu);
    Check(run, "Program potrebuje procesor 386 nebo novejsi.\r\n", '0');
  }
}

// The zip a DOS user takes unpacks into the folder PELMORAN, its texts in
// CR LF and its names in 8.3, and its readme alone leads a user to the
// example's pages: unpacked in the root of C: and run under DOSBox, the
// commands it gives (with the console kept in a file) build the pages and
// print the console that the program without long names builds on POSIX.
TEST_F(DosStart, ItsReadmeLeadsFromTheZipToThePages) {
  const std::string zip = PELMORAN_BINARY_DIR "/pelmoran-" PELMORAN_VERSION "-dos.zip";
  if (Missing({zip}, false)) {
    if (getenv("PELMORAN_DOS_REQUIRED") != nullptr) FAIL() << "the DOS zip or dosbox is missing";
    GTEST_SKIP() << "needs the DOS zip (the dos target) and dosbox";
  }
  const std::string unpacked = (work_ / "unpacked").string();
  ASSERT_TRUE(Unzip(zip, unpacked));
  ASSERT_EQ(std::distance(fs::directory_iterator(unpacked), fs::directory_iterator()), 1) << "the zip spills its files";
  const std::string root = unpacked + "/PELMORAN";
  for (const char* text : {"README.TXT", "TROB.TXT", "LICENSE.TXT"})
    EXPECT_TRUE(CrLfLines(Slurp(root + "/" + text))) << text << " has a line without CR LF";
  for (const auto& entry : fs::recursive_directory_iterator(unpacked)) {
    const std::string name = entry.path().filename().string();
    const size_t dot = name.find('.');
    EXPECT_TRUE(name.size() <= 12 && (dot == std::string::npos ? name.size() <= 8 : dot <= 8 && name.size() - dot <= 4))
        << name << " is no 8.3 name";
  }
  const std::string posix = (work_ / "posix").string();
  const ToolRun onPosix = BuildSite(PELMORAN_BINARY_DIR "/pelmoran-nolfn", posix);
  ASSERT_EQ(onPosix.status, 0);
  // The readme's commands after its unzip line, the console of the last
  // kept in the harness.
  std::vector<std::string> typed;
  for (const std::vector<std::string>& block : IndentedBlocks(Slurp(root + "/README.TXT")))
    if (typed.empty() && block[0].rfind("CD ", 0) == 0) typed = block;
  ASSERT_FALSE(typed.empty()) << "the readme gives no commands";
  std::vector<std::string> batch = {"@echo off", "c:"};
  batch.insert(batch.end(), typed.begin(), typed.end());
  batch.back() += " < d:\\STDIN.IN > d:\\CONSOLE.OUT";
  batch.insert(batch.end(), {"if errorlevel 1 goto failed", "echo 0 > d:\\STATUS.TXT", "goto end", ":failed",
                             "echo 1 > d:\\STATUS.TXT", ":end"});
  const ToolRun run = RunBatchUnderDosbox(Crlf(batch), work_, unpacked, harness_);
  ASSERT_EQ(run.status, 0) << "the emulator did not end well: " << run.errors;
  EXPECT_EQ(Slurp(harness_ + "/STATUS.TXT").substr(0, 1), "0");
  EXPECT_EQ(Slurp(harness_ + "/CONSOLE.OUT"), onPosix.console);
  EXPECT_EQ(SitePages(root + "/EXAMPLES"), SitePages(posix));
}

std::string TestName(const ::testing::TestParamInfo<std::string>& param) { return CaseTestName(param.param); }

INSTANTIATE_TEST_SUITE_P(Dos, DosCases, ::testing::ValuesIn(CaseNames(PELMORAN_CASES_DIR, "dos")), TestName);

}  // namespace
