// The command line of the POSIX program: --help, -h and --version answer at
// once, with exit status 0, without the banner or the Enter prompt and
// without touching a file, --help in the user's language; a command line the
// options refuse is refused as quickly; "--" ends the options.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Runs the built programs as child processes and judges them from outside, by exit status, console
// text and the files they leave. The fixture gives a test its own work directory; Run, or a
// ToolCall filled in by hand where a terminal or a time limit matters, starts the program there.
// Most tests walk a table of command lines and compare the whole console text, so one extra word,
// a banner or a prompt, fails them. The expected help and closing lines are shared constants in
// Czech and English, and the environment passed to the run decides which of the two applies.
const std::string kHelp = std::string(
    "Pouziti: pelmoran [VOLBA]... SKRIPT\n"
    "Zapise soubory, ktere jmenuji prikazy skriptu SKRIPT, jeho cile, kazdy z\n"
    "literalu (%text% ve skriptu), kopii souboru a sablon (souboru, v nichz se\n"
    "vyplni znacky); soubory, ktere kopiruje a vyplnuje, jsou zdroje.\n"
    "\n"
    "Beh vypisuje prubeh cesky, na obrazovku a do protokolu TROB.LOG\n"
    "v aktualnim adresari; po behu bez chyb protokol smaze. Nalez je misto, kde\n"
    "by beh neudelal to, co skript na prvni pohled rika.\n"
    "\n"
    "  --batch            provede SKRIPT bez cekani na Enter; skonci s kodem 0 po\n"
    "                     behu bez chyb, 1 po chybach, 2 kdyz SKRIPT nejde precist\n"
    "  --strict           nejdriv SKRIPT zkontroluje; s nalezy je vypise, nic\n"
    "                     nezapise a skonci s kodem 1; bez nalezu ho provede jako\n"
    "                     --batch\n"
    "  --check            vypise nalezy a nic nezapise; skonci s kodem 0 bez\n"
    "                     nalezu, 1 s nalezy, 2 kdyz SKRIPT nejde precist\n"
    "  --list             vypise jmeno kazdeho cile, po jednom na radek, a nic\n"
    "                     nezapise; skonci s kodem 1, kdyz konce radku seznam\n"
    "                     zmeni (rekne to na chybovem vystupu), a s kodem 2, kdyz\n"
    "                     SKRIPT nejde precist\n"
    "  --deps SOUBOR      po behu zapise do SOUBORu zavislosti pro make a ninja:\n"
    "                     kazdy cil se skriptem a se svymi zdroji\n"
    "  --keep-unchanged   necha cil, jak je, kdyz je jeho novy obsah stejny do\n"
    "                     posledniho bajtu (ne v pelmoran-nolfn)\n"
    "  --only CIL         provede jen prikaz, ktery zapisuje CIL, jak ho jmenuje\n"
    "                     skript (volba muze stat vickrat); ostatni prikazy\n"
    "                     precte a nic nezapisou\n"
    "  -q, --quiet        s --batch nebo --strict: po behu bez chyb nevypise nic,\n"
    "                     po chybach jen chybove radky a odkaz na TROB.LOG\n"
    "  --lsp              nabidne nalezy editoru jako jazykovy server (Language\n"
    "                     Server Protocol) na standardnim vstupu a vystupu\n"
    "  -h, --help         vypise tento navod a skonci\n"
    "  --version          vypise verzi a skonci\n"
    "  --                 konec voleb, pro skript, jehoz jmeno zacina pomlckou\n"
    "\n"
    "Volby stoji pred jmenem skriptu v libovolnem poradi. Z voleb --batch,\n"
    "--strict, --check a --list plati nejvys jedna; --deps, --keep-unchanged a\n"
    "--only patri k behu, ne ke --check ani ke --list; --quiet patri k --batch\n"
    "nebo --strict.\n"
    "\n"
    "Obycejny beh, bez --batch, --strict, --check a --list, provede SKRIPT jako\n"
    "program pro DOS: po chybach ceka na Enter a vzdy skonci s kodem 0. Pro\n"
    "bezne pouziti je lepsi --strict.\n"
    "\n") +
    "Navod: " + PELMORAN_SOURCE_DIR + "/TROB.TXT (anglicky: " + PELMORAN_SOURCE_DIR + "/docs/guide.md)\n";

// Compared byte for byte like the Czech text, so a changed option has to be edited in both
// constants and in the program's own help together. The closing line is no mere translation: here
// the English guide comes first and the Czech one in brackets, in kHelp the other way round.
const std::string kHelpInEnglish = std::string(
    "Usage: pelmoran [OPTION]... SCRIPT\n"
    "Write the files that the commands of SCRIPT name, its targets, each from\n"
    "literals (%text% in the script), copies of files and templates (files\n"
    "whose markers are filled in); the files copied and filled in are sources.\n"
    "\n"
    "A run writes its progress in Czech, on the console and into the log\n"
    "TROB.LOG in the current directory; after a clean run, one without errors,\n"
    "it deletes the log. A finding is a place where the run would not do what\n"
    "the script seems to say.\n"
    "\n"
    "  --batch            run SCRIPT without waiting for Enter; exit with status 0\n"
    "                     after a clean run, 1 after errors, 2 if SCRIPT cannot be\n"
    "                     read\n"
    "  --strict           check SCRIPT first; if there are findings, print them,\n"
    "                     write nothing and exit with 1; otherwise run it as\n"
    "                     --batch does\n"
    "  --check            print the findings and write nothing; exit with 0 if\n"
    "                     there are none, 1 if there are, 2 if SCRIPT cannot be\n"
    "                     read\n"
    "  --list             print the name of every target, one per line, and write\n"
    "                     nothing; exit with 1 if the line ends change the list\n"
    "                     (said on standard error), 2 if SCRIPT cannot be read\n"
    "  --deps FILE        after the run, write a dependency file for make and\n"
    "                     ninja to FILE: each target with the script and its\n"
    "                     sources\n"
    "  --keep-unchanged   leave a target as it is when its new content is the\n"
    "                     same, byte for byte (not in pelmoran-nolfn)\n"
    "  --only TARGET      run only the command that writes TARGET, as the script\n"
    "                     names it (give it as often as needed); read the other\n"
    "                     commands and write nothing for them\n"
    "  -q, --quiet        with --batch or --strict: print nothing after a clean\n"
    "                     run, and only the error lines and where the log is\n"
    "                     after errors\n"
    "  --lsp              serve the findings to an editor as a language server\n"
    "                     (Language Server Protocol) on standard input and output\n"
    "  -h, --help         display this help and exit\n"
    "  --version          output version information and exit\n"
    "  --                 end the options, for a script whose name begins with a\n"
    "                     dash\n"
    "\n"
    "The options go before the script's name, in any order. Give at most one of\n"
    "--batch, --strict, --check and --list; --deps, --keep-unchanged and --only\n"
    "go with a run, not with --check or --list; --quiet goes with --batch or\n"
    "--strict.\n"
    "\n"
    "The plain run, without --batch, --strict, --check or --list, runs SCRIPT as\n"
    "the DOS program did: it waits for Enter after errors and always exits with\n"
    "status 0. For everyday use, prefer --strict.\n"
    "\n") +
    "The guide: " + PELMORAN_SOURCE_DIR + "/docs/guide.md (in Czech: " + PELMORAN_SOURCE_DIR + "/TROB.TXT)\n";

// The line after every refusal of the options.
const std::string kTryHelp = "Podrobnosti vypise 'pelmoran --help'.\n";
// The tests add this line, or the Czech one, only to refusals of the options themselves. Refusals
// of a dependency file, which need a look at the script and the disk, are compared without it.
const std::string kTryHelpInEnglish = "Try 'pelmoran --help' for more information.\n";

// The work directory is named after the running test, so checks such as "no OUT.TXT" or "the
// directory is empty" see only what this test laid out or its own runs made.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // For the test TwoDashesEndTheOptions this gives options-work/TwoDashesEndTheOptions under the
    // build folder. The name comes from gtest's current test, which is known only while a test
    // runs, so the path is built here and not in a constant.
    dir_ = (fs::path(PELMORAN_BINARY_DIR) / "options-work" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name())
               .string();
    // Files kept from an earlier failed run must be gone before the test starts: the help test
    // expects an empty directory after its runs, and others expect that OUT.TXT or TROB.LOG does
    // not exist.
    FreshDir(dir_);
  }
  void TearDown() override {
    // After a failure the directory stays, so that the script, the log and the targets can be
    // looked at.
    if (!HasFailure()) RemoveDir(dir_);
  }
  // Without env the tests expect Czech answers, yet a run given "LANG=" is expected to answer in
  // English; leaving env out and setting the language to nothing are therefore two different
  // cases. No input and no time limit are set here, so a test that could meet a prompt fills in
  // its own ToolCall.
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

// S.TXT is never created, so the row "-h S.TXT" also shows that help wins over a script name
// beside it. Both programs must give the same answers, and the version line says "pelmoran" for
// pelmoran-nolfn too.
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
      // Looked at after each run, while the directory is not emptied in between: a file left by
      // one run fails the later rows as well, so the first message is the one that names the
      // culprit.
      EXPECT_TRUE(fs::is_empty(dir_)) << row.args[0] << " left a file";
    }
  }
}

// The language as gettext finds it: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty; Czech where it is Czech, else English,
// also where none is asked for (C, POSIX, nothing).
TEST_F(Options, HelpSpeaksTheUsersLanguage) {
  // The rows with several variables fix the order. With LC_ALL empty, LC_MESSAGES=en_GB.UTF-8 and
  // LANG=cs_CZ.UTF-8 the empty one is passed over, LC_MESSAGES decides and the answer is English.
  // LC_MESSAGES=C also decides, though LANG is Czech: C is a setting, not a gap. The row for
  // csb_PL shows that comparing the first two letters is not enough; "cs" has to end there or go
  // on with a mark such as "_" or "@".
  const struct {
    std::vector<std::string> env;
    bool english;
  } rows[] = {
      {{"LANG=en_US.UTF-8"}, true},
      {{"LANG=de_DE.UTF-8"}, true},
      {{"LANG=C"}, true},
      {{"LANG=C.UTF-8"}, true},
      {{"LANG=POSIX"}, true},
      {{"LANG=cs"}, false},
      {{"LANG=cs_CZ.UTF-8"}, false},
      {{"LANG=cs_CZ@euro"}, false},
      {{"LANG=cs@euro"}, false},
      {{"LANG=csb_PL.UTF-8"}, true},  // Kashubian
      {{"LANG="}, true},  // set to nothing, as none at all
      {{"LC_ALL=cs_CZ.UTF-8", "LC_MESSAGES=en_US.UTF-8", "LANG=en_US.UTF-8"}, false},
      {{"LC_ALL=", "LC_MESSAGES=en_GB.UTF-8", "LANG=cs_CZ.UTF-8"}, true},
      {{"LC_MESSAGES=C", "LANG=cs_CZ.UTF-8"}, true},
      {{"LC_MESSAGES=cs_CZ.UTF-8", "LANG=C.UTF-8"}, false},
      {{"LC_ALL=fr_FR.UTF-8", "LANG=C"}, true},
  };
  for (const auto& row : rows) {
    // Only a label for the failure messages, since a row has no name of its own.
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

// A pseudo-terminal whose other end nobody types into: a run that waits for
// Enter there waits for ever.
class Terminal {
 public:
  // O_NOCTTY keeps the new terminal from becoming the controlling one of the test program. The
  // other end can be opened only after grantpt and unlockpt, in that order. If a step before
  // ptsname fails, path_ stays empty, and the tests take that as the sign to skip. The name is
  // copied into path_ because ptsname returns a buffer that a later call may overwrite.
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
  }
  ~Terminal() {
    // Closing this end hangs up the terminal, and a read at the other end then returns instead of
    // waiting. The object must therefore outlive the runs that use its path, or the wait the tests
    // rely on would vanish.
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }

 private:
  // Held open only to keep the terminal alive; nothing is written to it or read from it. -1 means
  // that it could not be opened.
  int master_ = -1;
  std::string path_;
};

TEST_F(Options, BatchNeverWaitsForEnterOnATerminal) {
  Terminal terminal;
  if (terminal.path().empty()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  // The missing source is there on purpose: the prompt comes only after errors, so a clean script
  // would pass without showing anything about --batch. The literal before it is still written,
  // hence "ran" in OUT.TXT below.
  Spit(dir_ + "/S.TXT", Crlf({"OUT.TXT = %ran%, MISSING.TXT"}));
  ToolCall call;
  call.binary = std::string(PELMORAN_BINARY_DIR) + "/pelmoran";
  call.dir = dir_;
  call.stdinPath = terminal.path();
  // The plain run waits there: the terminal is one to the tool.
  call.args = {"S.TXT"};
  // Here the time limit is the expected end: the plain run must still be waiting after two
  // seconds. If it ended by itself, the program did not take its input for a terminal, and the
  // batch run below would prove nothing. A passing test always spends these two seconds.
  call.timeoutSeconds = 2;
  ToolRun plain = RunTool(call);
  EXPECT_TRUE(plain.timedOut) << plain.console;
  call.args = {"--batch", "S.TXT"};
  call.timeoutSeconds = 60;
  ToolRun batch = RunTool(call);
  EXPECT_FALSE(batch.timedOut);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.console.find("Zmackni Enter"), std::string::npos) << batch.console;
  // Shows that the run did get as far as reporting its errors, the point after which the plain run
  // prompts, so the missing prompt is not due to a clean run.
  EXPECT_NE(batch.console.find("Chybicka se vloudila!"), std::string::npos) << batch.console;
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  EXPECT_TRUE(fs::exists(dir_ + "/TROB.LOG"));
}

// A word with a dash that is no option, a known option after the script's
// name, and an option that wants a script without one are refused at once:
// one line in the user's language, status 2, nothing read or written, and
// no prompt even on a terminal. "--" ends the options.
TEST_F(Options, ACommandLineThatNamesNoRunIsRefusedAtOnce) {
  Terminal terminal;
  if (terminal.path().empty()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  // The script is valid and would write OUT.TXT, so its absence after each row shows that the
  // refusal came before any run.
  Spit(dir_ + "/S.TXT", Crlf({"OUT.TXT = %ran%"}));
  // A few rows tell close cases apart. "--deps" alone lacks its file name, while "--deps S.D" has
  // one and lacks the script. A word with a dash is not taken as a value: in "--only -x" the
  // target is missing. "-q" and "--quiet" count as one option, and the message names the second
  // spelling. In "--check S.TXT OTHER --strict" the word OTHER is passed over, but the option
  // after it is still caught.
  const struct {
    std::vector<std::string> args;
    // The message without its closing line, which the loop adds in the same language. A tab in a
    // word is shown as ^I, so the refusal stays on one line and the blank can be seen.
    std::string czech, english;
  } rows[] = {
      {{"--bogus", "S.TXT"}, "pelmoran: neznama volba --bogus\n", "pelmoran: unknown option --bogus\n"},
      {{"-batch", "S.TXT"}, "pelmoran: neznama volba -batch\n", "pelmoran: unknown option -batch\n"},
      {{"--BATCH", "S.TXT"}, "pelmoran: neznama volba --BATCH\n", "pelmoran: unknown option --BATCH\n"},
      {{"-"}, "pelmoran: neznama volba -\n", "pelmoran: unknown option -\n"},
      {{"S.TXT", "--batch"},
       "pelmoran: --batch stoji za jmenem skriptu; volby patri pred nej\n",
       "pelmoran: --batch comes after the script's name; options go before it\n"},
      {{"--check", "S.TXT", "OTHER", "--strict"},
       "pelmoran: --strict stoji za jmenem skriptu; volby patri pred nej\n",
       "pelmoran: --strict comes after the script's name; options go before it\n"},
      {{"S.TXT", "-h"},
       "pelmoran: -h stoji za jmenem skriptu; volby patri pred nej\n",
       "pelmoran: -h comes after the script's name; options go before it\n"},
      {{"--batch"}, "pelmoran: za --batch chybi jmeno skriptu\n", "pelmoran: no script name after --batch\n"},
      {{"--strict"}, "pelmoran: za --strict chybi jmeno skriptu\n", "pelmoran: no script name after --strict\n"},
      {{"--check", "--"}, "pelmoran: za --check chybi jmeno skriptu\n", "pelmoran: no script name after --check\n"},
      {{"--deps", "S.D"}, "pelmoran: za --deps chybi jmeno skriptu\n", "pelmoran: no script name after --deps\n"},
      {{"--deps"}, "pelmoran: za --deps chybi jmeno souboru\n", "pelmoran: no file name after --deps\n"},
      {{"--check", "--strict", "S.TXT"},
       "pelmoran: volby --check a --strict nejdou spolu\n",
       "pelmoran: the options --check and --strict cannot be given together\n"},
      {{"--batch", "--keep-unchanged", "--batch", "S.TXT"},
       "pelmoran: volba --batch je zadana dvakrat\n",
       "pelmoran: the option --batch is given twice\n"},
      {{"--deps", "A.D", "--deps", "B.D", "S.TXT"},
       "pelmoran: volba --deps je zadana dvakrat\n",
       "pelmoran: the option --deps is given twice\n"},
      {{"--check", "--deps", "S.D", "S.TXT"},
       "pelmoran: volba --deps patri k behu skriptu; s --check nema smysl\n",
       "pelmoran: the option --deps goes with a run of the script, not with --check\n"},
      {{"--keep-unchanged", "--list", "S.TXT"},
       "pelmoran: volba --keep-unchanged patri k behu skriptu; s --list nema smysl\n",
       "pelmoran: the option --keep-unchanged goes with a run of the script, not with --list\n"},
      {{"S.TXT", "--keep-unchanged"},
       "pelmoran: --keep-unchanged stoji za jmenem skriptu; volby patri pred nej\n",
       "pelmoran: --keep-unchanged comes after the script's name; options go before it\n"},
      {{"-q", "S.TXT"}, "pelmoran: volba -q patri k --batch nebo --strict\n",
       "pelmoran: the option -q goes with --batch or --strict\n"},
      {{"--quiet", "--check", "S.TXT"},
       "pelmoran: volba --quiet patri k behu skriptu; s --check nema smysl\n",
       "pelmoran: the option --quiet goes with a run of the script, not with --check\n"},
      {{"--batch", "-q", "--quiet", "S.TXT"},
       "pelmoran: volba --quiet je zadana dvakrat\n",
       "pelmoran: the option --quiet is given twice\n"},
      {{"--batch", "--only"}, "pelmoran: za --only chybi cil\n", "pelmoran: no target after --only\n"},
      {{"--batch", "--only", "-x", "S.TXT"}, "pelmoran: za --only chybi cil\n", "pelmoran: no target after --only\n"},
      {{"--deps", "--strict", "S.TXT"}, "pelmoran: za --deps chybi jmeno souboru\n",
       "pelmoran: no file name after --deps\n"},
      // Split at its space, the second half would be read as the script.
      {{"--strict", "--deps", "my S.TXT", "OTHER.TXT"},
       "pelmoran: slovo \"my S.TXT\" obsahuje mezeru nebo jiny oddelovac, ktery tu slovo ukonci; zadejte ho bez "
       "nej\n",
       "pelmoran: the word \"my S.TXT\" holds a space or another blank, which ends a word here; give it without "
       "one\n"},
      {{"--check", "S.TXT\tX"},
       "pelmoran: slovo \"S.TXT^IX\" obsahuje mezeru nebo jiny oddelovac, ktery tu slovo ukonci; zadejte ho bez "
       "nej\n",
       "pelmoran: the word \"S.TXT^IX\" holds a space or another blank, which ends a word here; give it without "
       "one\n"},
      {{"--list", "--only", "OUT.TXT", "S.TXT"},
       "pelmoran: volba --only patri k behu skriptu; s --list nema smysl\n",
       "pelmoran: the option --only goes with a run of the script, not with --list\n"},
  };
  ToolCall call;
  call.binary = std::string(PELMORAN_BINARY_DIR) + "/pelmoran";
  call.dir = dir_;
  call.stdinPath = terminal.path();
  // With the terminal as input, a refusal that prompted would hang; this limit turns the hang into
  // a failure of that row.
  call.timeoutSeconds = 20;
  for (const auto& row : rows) {
    for (const bool english : {false, true}) {
      call.args = row.args;
      call.env = english ? std::vector<std::string>{"LANG=en_US.UTF-8"} : std::vector<std::string>{};
      ToolRun run = RunTool(call);
      EXPECT_FALSE(run.timedOut) << row.args[0];
      EXPECT_EQ(run.status, 2) << row.args[0];
      // The plus signs bind before the choice, so each language gets its own closing line.
      // Equality also rules out a banner before the refusal and a prompt after it.
      EXPECT_EQ(run.console, english ? row.english + kTryHelpInEnglish : row.czech + kTryHelp);
      EXPECT_FALSE(fs::exists(dir_ + "/OUT.TXT")) << row.args[0];
      EXPECT_FALSE(fs::exists(dir_ + "/TROB.LOG")) << row.args[0];
    }
  }
}

// --only takes as many targets as a make rule hands it, up to a limit it
// names.
TEST_F(Options, OnlyTakesAtMostTwoHundredAndFiftySixTargets) {
  Spit(dir_ + "/S.TXT", Crlf({"OUT.TXT = %ran%"}));
  std::vector<std::string> args = {"--batch"};
  // Naming one target 256 times is enough, because the limit counts the options given, not the
  // different targets. The command line has 1 + 2 * 256 + 1 = 514 words. Unlike --batch or --deps,
  // --only may be repeated.
  for (int i = 0; i < 256; ++i) args.insert(args.end(), {"--only", "OUT.TXT"});
  args.push_back("S.TXT");
  ToolRun most = Run("pelmoran", args);
  EXPECT_EQ(most.status, 0) << most.console;
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  // Without this the last check would find the file of the accepted run and could not show that
  // the refused one wrote nothing.
  fs::remove(dir_ + "/OUT.TXT");
  // One more pair in front makes 257, one over the limit; the rest of the command line stays as it
  // was accepted above.
  args.insert(args.begin(), {"--only", "OUT.TXT"});
  ToolRun more = Run("pelmoran", args, {"LANG=C"});
  EXPECT_EQ(more.status, 2);
  EXPECT_EQ(more.console, "pelmoran: the option --only is given more than 256 times\n" + kTryHelpInEnglish);
  EXPECT_FALSE(fs::exists(dir_ + "/OUT.TXT"));
}

// The program that writes each target in its place has no unchanged target
// to keep, and says so, with the program that has, before it reads anything.
TEST_F(Options, KeepUnchangedIsRefusedWhereTargetsAreWrittenInPlace) {
  Spit(dir_ + "/S.TXT", Crlf({"OUT.TXT = %ran%"}));
  for (const bool english : {false, true}) {
    // The same script and options would be a valid call of pelmoran; only the program differs, so
    // the refusal can come from nothing else on the command line.
    ToolRun run = Run("pelmoran-nolfn", {"--batch", "--keep-unchanged", "S.TXT"},
                      english ? std::vector<std::string>{"LANG=en_US.UTF-8"} : std::vector<std::string>{});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.console, english ? "pelmoran: the option --keep-unchanged goes with pelmoran; pelmoran-nolfn "
                                     "writes each target in its place, so it has no old target to keep\n" +
                                         kTryHelpInEnglish
                                   : "pelmoran: volba --keep-unchanged patri k programu pelmoran; pelmoran-nolfn "
                                     "zapisuje kazdy cil primo na jeho misto, takze zadny stary cil nemuze nechat, "
                                     "jak byl\n" + kTryHelp);
    EXPECT_FALSE(fs::exists(dir_ + "/OUT.TXT"));
    EXPECT_FALSE(fs::exists(dir_ + "/TROB.LOG"));
  }
}

// A dependency file is refused before anything is written wherever its name
// leads to the script, a file the script names, a file the run writes
// itself, or what no run replaces; a script that cannot be read again after
// the run is refused too, before it is read at all.
TEST_F(Options, ADependencyFileIsRefusedWhereverItsNameLeads) {
  // Kept in a variable because every refused row must leave the script with exactly these bytes.
  const std::string script = Crlf({"OUT.TXT = %x%, SRC.TXT"});
  Spit(dir_ + "/S.TXT", script);
  Spit(dir_ + "/SRC.TXT", "src");
  Spit(dir_ + "/RO.D", "old");
  chmod((dir_ + "/RO.D").c_str(), 0444);
  fs::create_symlink("S.TXT", dir_ + "/LINK");
  fs::create_symlink("NEW.TXT", dir_ + "/DANGLING");
  // Serves two rows: as a directory it is no regular file, and "D/../OUT.TXT" leads back to
  // OUT.TXT only while D exists.
  fs::create_directory(dir_ + "/D");
  // Nobody opens the other end of this FIFO or of PIPE.TXT, so a run that opened one of them for
  // reading in the usual way would block. The checks have to look at the kind of file first.
  ASSERT_EQ(mkfifo((dir_ + "/F").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir_ + "/PIPE.TXT").c_str(), 0644), 0);
  const std::string is = " of the script; name another file\n";
  // The names differ from the script's spelling on purpose: "./SRC.TXT", a full path, a link on
  // either side. What counts is where a name leads. OUT.TXT, TROB.LOG and VYSTUP.$$$ do not exist
  // yet when they are compared, so comparing the files found on disk would not be enough to catch
  // them.
  const struct {
    std::string deps, scriptName, czech, english;
  } rows[] = {
      {"./S.TXT", "S.TXT", "je sam skript; zvolte jiny soubor", "is the script itself; name another file"},
      {dir_ + "/S.TXT", "S.TXT", "je sam skript; zvolte jiny soubor", "is the script itself; name another file"},
      {"LINK", "S.TXT", "je sam skript; zvolte jiny soubor", "is the script itself; name another file"},
      {"S.TXT", "LINK", "je sam skript; zvolte jiny soubor", "is the script itself; name another file"},
      {"./SRC.TXT", "S.TXT", "je zdroj SRC.TXT ve skriptu; zvolte jiny soubor",
       "is the source SRC.TXT of the script; name another file"},
      {"D/../OUT.TXT", "S.TXT", "je cil OUT.TXT ve skriptu; zvolte jiny soubor",
       "is the target OUT.TXT of the script; name another file"},
      {"TROB.LOG", "S.TXT", "je protokol behu TROB.LOG; zvolte jiny soubor",
       "is the run's log, TROB.LOG; name another file"},
      {"./VYSTUP.$$$", "S.TXT", "je pomocny soubor behu VYSTUP.$$$; zvolte jiny soubor",
       "is the run's temporary file, VYSTUP.$$$; name another file"},
      {"RO.D", "S.TXT", "je jen pro cteni; zvolte jiny soubor", "is read-only; name another file"},
      {"D", "S.TXT", "neni obycejny soubor; zvolte jiny soubor", "is not a regular file; name another file"},
      {"F", "S.TXT", "neni obycejny soubor; zvolte jiny soubor", "is not a regular file; name another file"},
      {"/dev/null", "S.TXT", "neni obycejny soubor; zvolte jiny soubor", "is not a regular file; name another file"},
      {"/dev/stdout", "S.TXT", "je odkaz jadra (jako /dev/stdout); zvolte obycejny soubor",
       "is one of the kernel's own links (as /dev/stdout); name a regular file"},
  };
  for (const auto& row : rows) {
    for (const bool english : {false, true}) {
      ToolCall call;
      call.binary = std::string(PELMORAN_BINARY_DIR) + "/pelmoran";
      call.args = {"--batch", "--deps", row.deps, row.scriptName};
      call.env = english ? std::vector<std::string>{"LANG=en_US.UTF-8"} : std::vector<std::string>{};
      call.dir = dir_;
      call.timeoutSeconds = 20;
      const ToolRun run = RunTool(call);
      EXPECT_FALSE(run.timedOut) << row.deps;
      EXPECT_EQ(run.status, 2) << row.deps;
      // The message repeats the name as it was typed, "D/../OUT.TXT" for example, while the row's
      // text gives the script's own spelling, OUT.TXT.
      EXPECT_EQ(run.console, english ? "pelmoran: the dependency file " + row.deps + " " + row.english + "\n"
                                     : "pelmoran: soubor zavislosti " + row.deps + " " + row.czech + "\n");
      // All rows share one layout that is not made anew, so each must leave it unchanged, or the
      // rows after it would test something else.
      EXPECT_EQ(Slurp(dir_ + "/S.TXT"), script) << row.deps;
      EXPECT_EQ(Slurp(dir_ + "/SRC.TXT"), "src") << row.deps;
      EXPECT_EQ(Slurp(dir_ + "/RO.D"), "old") << row.deps;
      EXPECT_FALSE(fs::exists(dir_ + "/OUT.TXT")) << row.deps;
      EXPECT_FALSE(fs::exists(dir_ + "/TROB.LOG")) << row.deps;
      EXPECT_TRUE(fs::is_fifo(dir_ + "/F"));
    }
  }
  // A script on a pipe would give its bytes to the run and none to the
  // dependency file: refused before anything reads it.
  ToolRun piped = Run("pelmoran", {"--batch", "--deps", "S.D", "PIPE.TXT"}, {"LANG=en_US.UTF-8"});
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.console,
            "pelmoran: --deps reads the script again after the run, but PIPE.TXT is not a regular file; save it to a "
            "file first\n");
  EXPECT_FALSE(fs::exists(dir_ + "/S.D"));
  // A script that writes over itself leaves another script to read after
  // the run; one that cannot be read before it could hide a clash.
  Spit(dir_ + "/SELF.TXT", Crlf({"./SELF.TXT = %x%"}));
  // The script is named SELF.TXT on the command line and ./SELF.TXT inside, so this clash too must
  // be found by where the names lead. The bytes checked below show that the refusal came before
  // the script was overwritten.
  ToolRun self = Run("pelmoran", {"--batch", "--deps", "S.D", "SELF.TXT"}, {"LANG=C"});
  EXPECT_EQ(self.status, 2);
  EXPECT_EQ(self.console,
            "pelmoran: --deps reads the script again after the run, but SELF.TXT writes over itself as the target "
            "./SELF.TXT\n");
  EXPECT_EQ(Slurp(dir_ + "/SELF.TXT"), Crlf({"./SELF.TXT = %x%"}));
  ToolRun none = Run("pelmoran", {"--batch", "--deps", "S.D", "NONE.TXT"}, {"LANG=C"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.console, "pelmoran: --deps reads the script before the run too, but NONE.TXT cannot be read\n");
  // One check covers the runs with SELF.TXT and NONE.TXT, which both named S.D; the run with the
  // pipe was checked above.
  EXPECT_FALSE(fs::exists(dir_ + "/S.D"));
  // A name that reaches no file the run knows is written, through a
  // dangling link too.
  ToolRun fine = Run("pelmoran", {"--batch", "--deps", "DANGLING", "S.TXT"});
  EXPECT_EQ(fine.status, 0) << fine.console;
  // The target's rule lists the script first and then the sources. The source also gets a rule
  // with nothing after the colon, which keeps make from stopping when SRC.TXT is later deleted;
  // the script gets no such rule. The text arrives in NEW.TXT because the link DANGLING points
  // there.
  EXPECT_EQ(Slurp(dir_ + "/NEW.TXT"), "OUT.TXT: S.TXT SRC.TXT\nSRC.TXT:\n");
}

// Options take none of the script name's room: the longest name runs with
// every option beside it.
TEST_F(Options, OptionsLeaveTheScriptNameItsRoom) {
  // 251 letters and ".TXT" make 255 bytes, the longest file name that Linux file systems commonly
  // allow.
  const std::string name = std::string(251, 's') + ".TXT";
  Spit(dir_ + "/" + name, Crlf({"OUT.TXT = %ran%"}));
  // 202 bytes, so the two names together are far longer than either alone: a buffer shared between
  // the options and the script's name would show here.
  const std::string deps = std::string(200, 'd') + ".D";
  ToolRun run = Run("pelmoran", {"--batch", "--keep-unchanged", "--deps", deps, "--", name});
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  // The long name must come back whole. The script has no sources, only a literal, so no second
  // rule follows.
  EXPECT_EQ(Slurp(dir_ + "/" + deps), "OUT.TXT: " + name + "\n");
}

// After "--" every word is a name: the script's, then words that are ignored.
TEST_F(Options, TwoDashesEndTheOptions) {
  Spit(dir_ + "/-S.TXT", Crlf({"OUT.TXT = %ran%"}));
  // "shown" is the name as the progress line prints it, with "./" kept where it was given. In
  // "--batch -- -S.TXT --check" the last word comes after "--" and is ignored, so the script runs
  // and writes its target.
  const struct {
    std::vector<std::string> args;
    std::string shown;
    int status;
  } rows[] = {
      {{"--", "-S.TXT"}, "-S.TXT", 0},
      {{"--", "-S.TXT", "--batch"}, "-S.TXT", 0},
      {{"./-S.TXT"}, "./-S.TXT", 0},
      {{"--batch", "--", "-S.TXT", "--check"}, "-S.TXT", 0},
      {{"--strict", "--", "-S.TXT"}, "-S.TXT", 0},
  };
  for (const auto& row : rows) {
    // Each row has to write the target itself; a file left by the row before would hide a run that
    // did nothing.
    fs::remove(dir_ + "/OUT.TXT");
    ToolRun run = Run("pelmoran-nolfn", row.args);
    EXPECT_EQ(run.status, row.status) << row.args[0];
    // A run ends its console lines with CR LF, while the refusals compared above end with a bare
    // LF.
    EXPECT_NE(run.console.find("Zpracovavam skript " + row.shown + ".\r\nHotovo, vse v poradku."), std::string::npos)
        << run.console;
    EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
  }
  // The counterpart of the row that has --check after the dashes: here it stands before them and
  // is an option, so a script without findings gives status 0 and no output at all.
  ToolRun check = Run("pelmoran-nolfn", {"--check", "--", "-S.TXT"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.console, "");
  // A word after the script's name that is no option is ignored, as always.
  fs::remove(dir_ + "/OUT.TXT");
  // Only words the program knows as options are refused after the script's name: "S.TXT --batch"
  // was refused above, while "-x" here is passed over and the script runs.
  ToolRun other = Run("pelmoran-nolfn", {"./-S.TXT", "-x"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(Slurp(dir_ + "/OUT.TXT"), "ran");
}

}  // namespace
