// The options of the POSIX program: --help, -h and --version answer at once,
// with exit status 0, without the banner or the Enter prompt and without
// touching a file, --help in the user's language; every other word is a
// script's name.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kHelp = std::string("pelmoran ") + PELMORAN_VERSION +
                          " - skladani souboru podle ridiciho skriptu\n"
                          "\n"
                          "Pouziti: pelmoran SKRIPT\n"
                          "         pelmoran --batch SKRIPT\n"
                          "         pelmoran --strict SKRIPT\n"
                          "         pelmoran --check SKRIPT\n"
                          "         pelmoran --help | --version\n"
                          "\n"
                          "Program cte ridici skript SKRIPT a podle jeho prikazu sklada vystupni\n"
                          "soubory z textu, kopii souboru a sablon. Co udelal, zapisuje do protokolu\n"
                          "TROB.LOG v aktualnim adresari; po behu bez chyb protokol smaze.\n"
                          "\n"
                          "  --batch      beh bez cekani na Enter; navratovy kod je verdikt: 0 bez\n"
                          "               chyb, 1 s chybami, 2 kdyz skript nejde otevrit ani docist\n"
                          "  --strict     nejdriv kontrola jako --check; s nalezy nezapise nic a\n"
                          "               skonci s kodem 1, bez nalezu probehne jako --batch\n"
                          "  --check      projde skript jako beh, nic nezapise a vypise kazde misto,\n"
                          "               kde by beh udelal neco jineho, nez radek rika\n"
                          "  -h, --help   vypise tento navod a skonci\n"
                          "  --version    vypise verzi a skonci\n"
                          "\n"
                          "Skript, jehoz jmeno zacina pomlckou, se zada jako ./-jmeno.\n"
                          "Podrobny navod je v souboru TROB.TXT v " +
                          PELMORAN_SOURCE_DIR + ".\n";

const std::string kHelpInEnglish = std::string("pelmoran ") + PELMORAN_VERSION +
                                   " - composing files under a control script\n"
                                   "\n"
                                   "Usage: pelmoran SCRIPT\n"
                                   "       pelmoran --batch SCRIPT\n"
                                   "       pelmoran --strict SCRIPT\n"
                                   "       pelmoran --check SCRIPT\n"
                                   "       pelmoran --help | --version\n"
                                   "\n"
                                   "The tool reads the control script SCRIPT and, by its commands, composes\n"
                                   "output files of texts, copies of files and templates. What it did goes\n"
                                   "into the log TROB.LOG in the current directory; after a run without\n"
                                   "errors the log is deleted. The run speaks Czech, on the console and in\n"
                                   "the log, in every language.\n"
                                   "\n"
                                   "  --batch      run without waiting for Enter; the exit status is the\n"
                                   "               verdict: 0 without errors, 1 with errors, 2 when the\n"
                                   "               script cannot be opened or read\n"
                                   "  --strict     check first, as --check does; with findings write nothing\n"
                                   "               and exit with 1, without findings run as --batch\n"
                                   "  --check      go through the script as a run would, write nothing, and\n"
                                   "               print every place where the run would do something other\n"
                                   "               than the line says\n"
                                   "  -h, --help   print this text and exit\n"
                                   "  --version    print the version and exit\n"
                                   "\n"
                                   "A script whose name begins with a dash is given as ./-name.\n"
                                   "The detailed guide, in Czech, is the file TROB.TXT in " +
                                   PELMORAN_SOURCE_DIR + ".\n";

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::path(PELMORAN_BINARY_DIR) / "options-work" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name())
               .string();
    FreshDir(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) RemoveDir(dir_);
  }
  ToolRun Run(const std::string& binary, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}) {
    ToolCall call;
    call.binary = std::string(PELMORAN_BINARY_DIR) + "/" + binary;
    call.args = args;
    call.env = env;
    call.dir = dir_;
    return RunTool(call);
  }
  std::string dir_;
};

TEST_F(Options, HelpAndVersionAnswerAtOnceAndTouchNothing) {
  const struct {
    std::vector<std::string> args;
    std::string console;
  } rows[] = {
      {{"--help"}, kHelp},
      {{"-h", "S.TXT"}, kHelp},
      {{"--version"}, std::string("pelmoran ") + PELMORAN_VERSION + "\n"},
  };
  for (const char* binary : {"pelmoran", "pelmoran-nolfn"}) {
    for (const auto& row : rows) {
      ToolRun run = Run(binary, row.args);
      EXPECT_EQ(run.status, 0) << row.args[0];
      EXPECT_EQ(run.errors, "") << row.args[0];
      EXPECT_EQ(run.console, row.console) << row.args[0];
      EXPECT_TRUE(fs::is_empty(dir_)) << row.args[0] << " left a file";
    }
  }
}

// The language as gettext finds it: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty; none, C and POSIX keep the tool's Czech.
TEST_F(Options, HelpSpeaksTheUsersLanguage) {
  const struct {
    std::vector<std::string> env;
    bool english;
  } rows[] = {
      {{}, false},
      {{"LANG=en_US.UTF-8"}, true},
      {{"LANG=de_DE.UTF-8"}, true},
      {{"LANG=C"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=POSIX"}, false},
      {{"LANG=cs"}, false},
      {{"LANG=cs_CZ.UTF-8"}, false},
      {{"LANG=cs_CZ@euro"}, false},
      {{"LANG=csb_PL.UTF-8"}, true},  // Kashubian
      {{"LANG="}, false},
      {{"LC_ALL=cs_CZ.UTF-8", "LC_MESSAGES=en_US.UTF-8", "LANG=en_US.UTF-8"}, false},
      {{"LC_ALL=", "LC_MESSAGES=en_GB.UTF-8", "LANG=cs_CZ.UTF-8"}, true},
      {{"LC_MESSAGES=C", "LANG=en_US.UTF-8"}, false},
      {{"LC_ALL=fr_FR.UTF-8", "LANG=C"}, true},
  };
  for (const auto& row : rows) {
    std::string settings;
    for (const std::string& entry : row.env) settings += entry + " ";
    ToolRun run = Run("pelmoran", {"--help"}, row.env);
    EXPECT_EQ(run.status, 0) << settings;
    EXPECT_EQ(run.console, row.english ? kHelpInEnglish : kHelp) << settings;
  }
  // The version is the same in every language.
  ToolRun version = Run("pelmoran-nolfn", {"--version"}, {"LANG=en_US.UTF-8"});
  EXPECT_EQ(version.console, std::string("pelmoran ") + PELMORAN_VERSION + "\n");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Options, AScriptWhoseNameBeginsWithADashRunsAsDotSlashName) {
  Spit(dir_ + "/-S.TXT", Crlf({"OUT.TXT = %ran%"}));
  ToolRun run = Run("pelmoran-nolfn", {"./-S.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.console.find("Zpracovavam skript ./-S.TXT.\r\nHotovo, vse v poradku."), std::string::npos)
      << run.console;
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  // Any other word with a dash is a script's name, as it always was.
  ToolRun other = Run("pelmoran-nolfn", {"-x"});
  EXPECT_NE(other.console.find("** Nepovedlo se otevrit skript -x."), std::string::npos) << other.console;
}

// A pseudo-terminal whose other end nobody types into: a run that waits for
// Enter there waits for ever.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
  }
  ~Terminal() {
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

TEST_F(Options, BatchNeverWaitsForEnterOnATerminal) {
  Terminal terminal;
  if (terminal.path().empty()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  Spit(dir_ + "/S.TXT", Crlf({"OUT.TXT = %ran%, MISSING.TXT"}));
  ToolCall call;
  call.binary = std::string(PELMORAN_BINARY_DIR) + "/pelmoran";
  call.dir = dir_;
  call.stdinPath = terminal.path();
  // The plain run waits there: the terminal is one to the tool.
  call.args = {"S.TXT"};
  call.timeoutSeconds = 2;
  ToolRun plain = RunTool(call);
  EXPECT_TRUE(plain.timedOut) << plain.console;
  call.args = {"--batch", "S.TXT"};
  call.timeoutSeconds = 60;
  ToolRun batch = RunTool(call);
  EXPECT_FALSE(batch.timedOut);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.console.find("Zmackni Enter"), std::string::npos) << batch.console;
  EXPECT_NE(batch.console.find("Chybicka se vloudila!"), std::string::npos) << batch.console;
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  EXPECT_TRUE(fs::exists(dir_ + "/TROB.LOG"));
}

}  // namespace
