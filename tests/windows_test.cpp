// The end-to-end cases marked "windows: yes" or "windows: only", carried out
// by pelmoran.exe under wine, with a prefix made once per test run (the
// windows/prefix test), standard input from an empty file and standard
// output into a file. The results go to the same checks as the cases of the
// POSIX programs. A case is skipped when wine or pelmoran.exe is missing,
// unless PELMORAN_WINDOWS_REQUIRED is set.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_check.h"
#include "tests/case_file.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kExe = PELMORAN_BINARY_DIR "/pelmoran.exe";
const std::string kPrefix = PELMORAN_BINARY_DIR "/windows-work/prefix";
// wine's own scratch folders, kept in the build folder (see windows_prefix.sh).
// wine takes the user's interface language from LC_ALL: Czech, as the
// POSIX program speaks where no language is set, unless a case sets another.
const std::vector<std::string> kWineEnv = {"WINEPREFIX=" + kPrefix, "WINEDEBUG=-all",
                                           "TMPDIR=" PELMORAN_BINARY_DIR "/windows-work/tmp", "LC_ALL=cs_CZ.UTF-8"};

class WindowsCases : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowsCases, Case) {
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(std::string(PELMORAN_CASES_DIR) + "/" + GetParam()), c, error)) << error;
  std::string missing;
  if (!fs::exists(kExe)) missing = "pelmoran.exe (cmake --build build --target windows)";
  else if (system("command -v wine >/dev/null 2>&1") != 0) missing = "wine";
  else if (!fs::exists(kPrefix + "/system.reg")) missing = "the wine prefix (the windows/prefix test)";
  if (!missing.empty()) {
    if (getenv("PELMORAN_WINDOWS_REQUIRED") != nullptr) FAIL() << "missing: " << missing;
    GTEST_SKIP() << "needs " << missing;
  }

  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "windows-work" / GetParam();
  const std::string drive = (work / "c").string();
  FreshDir(work.string());
  LayOutCase(c, drive);
  if (HasFatalFailure()) return;
  const auto before = FilesIn(drive);
  // Another drive letter for one folder of the case, which no other case uses.
  std::string mapped;
  if (!c.drive.empty()) {
    const std::string letter(1, static_cast<char>(tolower(c.drive[0])));
    mapped = kPrefix + "/dosdevices/" + letter + ":";
    fs::remove(mapped);
    fs::create_directory_symlink(drive + "/" + c.drive.substr(2), mapped);
  }
  ToolCall call;
  call.binary = "wine";
  call.args = {kExe};
  call.args.insert(call.args.end(), c.args.begin(), c.args.end());
  call.env = kWineEnv;
  call.env.insert(call.env.end(), c.env.begin(), c.env.end());
  call.dir = drive;
  if (!c.stdinFile.empty()) call.stdinPath = drive + "/" + c.stdinFile;
  call.stackLimit = -1;  // wine itself needs more than the tool's 64 KiB
  call.timeoutSeconds = c.timeoutSeconds;
  call.fileSizeLimit = c.fileSizeLimit;
  call.fileSizeSignalIgnored = true;
  ToolRun run = RunTool(call);
  if (!mapped.empty()) fs::remove(mapped);
  ASSERT_FALSE(run.timedOut);
  CheckCase(c, drive, before, run.status, run.console);
  if (!HasFailure()) RemoveDir(work.string());
}

// The bundled example under wine builds the very pages, log and console that
// the POSIX program builds in long-name mode.
TEST(WindowsExample, BuildsTheSamePagesAsOnPosix) {
  if (!fs::exists(kExe) || !fs::exists(kPrefix + "/system.reg")) {
    if (getenv("PELMORAN_WINDOWS_REQUIRED") != nullptr) FAIL() << "pelmoran.exe or the wine prefix is missing";
    GTEST_SKIP() << "needs pelmoran.exe and the wine prefix";
  }
  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "windows-work" / "example";
  FreshDir(work.string());
  std::map<std::string, std::string> files[2];
  std::string consoles[2];
  for (int windows = 0; windows < 2; ++windows) {
    const fs::path dir = work / (windows ? "windows" : "posix");
    fs::copy(PELMORAN_SOURCE_DIR "/examples", dir, fs::copy_options::recursive);
    ToolCall call;
    call.binary = windows ? "wine" : PELMORAN_BINARY_DIR "/pelmoran";
    call.args = windows ? std::vector<std::string>{kExe, "SITE.TXT"} : std::vector<std::string>{"SITE.TXT"};
    call.env = kWineEnv;
    call.dir = dir.string();
    call.stackLimit = -1;
    ToolRun run = RunTool(call);
    EXPECT_EQ(run.status, 0);
    files[windows] = FilesIn(dir.string());
    consoles[windows] = run.console;
  }
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(consoles[1], consoles[0]);
  EXPECT_NE(consoles[1].find("Hotovo, vse v poradku."), std::string::npos) << consoles[1];
  EXPECT_EQ(files[1].count("INDEX.HTM"), 1u);
  if (!HasFailure()) RemoveDir(work.string());
}

// The zip for Windows users unpacks into a folder of its own, its texts in
// CR LF, and its readme alone leads a user to the examples' pages: the
// commands it gives, typed at a Command Prompt as it says (with the folder
// the zip was unpacked into for its C:\Tools), build the pages and letters
// the POSIX program builds.
TEST(WindowsExample, ItsReadmeLeadsFromTheZipToThePages) {
  const std::string zip = PELMORAN_BINARY_DIR "/pelmoran-" PELMORAN_VERSION "-windows.zip";
  if (!fs::exists(zip) || !fs::exists(kPrefix + "/system.reg")) {
    if (getenv("PELMORAN_WINDOWS_REQUIRED") != nullptr) FAIL() << "the Windows zip or the wine prefix is missing";
    GTEST_SKIP() << "needs the Windows zip and the wine prefix";
  }
  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "windows-work" / "zip";
  FreshDir(work.string());
  const std::string unpacked = (work / "unpacked").string();
  ASSERT_TRUE(Unzip(zip, unpacked));
  const std::string root = unpacked + "/pelmoran-" PELMORAN_VERSION "-windows";
  ASSERT_EQ(std::distance(fs::directory_iterator(unpacked), fs::directory_iterator()), 1) << "the zip spills its files";
  for (const char* text : {"README.TXT", "TROB.TXT", "LICENSE.TXT", "docs/guide.md", "docs/findings.md"})
    EXPECT_TRUE(CrLfLines(Slurp(root + "/" + text))) << text << " has a line without CR LF";
  const std::string posix = (work / "posix").string();
  fs::copy(PELMORAN_SOURCE_DIR "/examples", posix, fs::copy_options::recursive);
  for (const char* folder : {"", "/en"}) {
    ToolCall site;
    site.binary = PELMORAN_BINARY_DIR "/pelmoran";
    site.args = {"--strict", "SITE.TXT"};
    site.dir = posix + folder;
    ASSERT_EQ(RunTool(site).status, 0) << folder;
  }
  ToolCall letters;
  letters.binary = PELMORAN_BINARY_DIR "/pelmoran";
  letters.args = {"--strict", "DOPISY.TXT"};
  letters.dir = posix + "/letters";
  ASSERT_EQ(RunTool(letters).status, 0);

  // Wine names the folder of the test Z:\ and so on.
  std::string tools = "Z:" + unpacked;
  for (char& c : tools)
    if (c == '/') c = '\\';
  std::string typed;
  int commands = 0;
  for (const std::vector<std::string>& block : IndentedBlocks(Slurp(root + "/README.TXT"))) {
    std::string line;
    if (block[0].rfind("cd /d C:\\Tools", 0) == 0) {
      for (const std::string& command : block) line += (line.empty() ? "" : " && ") + command;
    } else if (block[0].rfind("..\\..\\pelmoran.exe --strict DOPISY.TXT", 0) == 0) {
      line = "cd /d C:\\Tools\\pelmoran-" PELMORAN_VERSION "-windows\\examples\\letters && " + block[0];
    } else {
      continue;
    }
    line.replace(line.find("C:\\Tools"), 8, tools);
    ToolCall call;
    call.binary = "wine";
    call.args = {"cmd", "/c", line};
    call.env = kWineEnv;
    call.dir = unpacked;
    call.stackLimit = -1;
    call.tag = std::to_string(++commands);
    const ToolRun run = RunTool(call);
    EXPECT_EQ(run.status, 0) << line;
    EXPECT_NE(run.console.find("Hotovo, vse v poradku."), std::string::npos) << line << "\n" << run.console;
    typed += line + "\n";
  }
  EXPECT_EQ(commands, 3) << "the readme gives these commands:\n" << typed;
  for (const char* folder : {"", "/en"})
    EXPECT_EQ(FilesEndingIn(root + "/examples" + folder, ".HTM"), FilesEndingIn(posix + folder, ".HTM")) << folder;
  EXPECT_EQ(FilesEndingIn(root + "/examples/letters", ".TXT"), FilesEndingIn(posix + "/letters", ".TXT"));
  if (!HasFailure()) RemoveDir(work.string());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& param) { return CaseTestName(param.param); }

INSTANTIATE_TEST_SUITE_P(Windows, WindowsCases, ::testing::ValuesIn(CaseNames(PELMORAN_CASES_DIR, "windows")),
                         TestName);

}  // namespace
