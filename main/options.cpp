#include "main/options.h"

#include "check/checker.h"
#include "run/driver.h"
#include "support/console.h"
#include "support/language.h"
#include "support/process.h"

namespace {

constexpr char kVersionLine[] = "pelmoran " PELMORAN_VERSION;
// Its lines end in LF here and in the host's line end on the console.
constexpr UserText kHelpText = {
    "Pouziti: pelmoran [VOLBA] SKRIPT\n"
    "Zapise soubory, ktere popisuji prikazy skriptu SKRIPT, z textu, kopii\n"
    "souboru a sablon.\n"
    "\n"
    "  --batch      provede SKRIPT bez cekani na Enter; skonci s kodem 0 po behu\n"
    "               bez chyb, 1 po chybach, 2 kdyz SKRIPT nejde precist\n"
    "  --strict     nejdriv SKRIPT zkontroluje; s nalezy je vypise, nic nezapise\n"
    "               a skonci s kodem 1; bez nalezu ho provede jako --batch\n"
    "  --check      vypise kazdy radek, kde by beh neudelal to, co radek rika,\n"
    "               a nic nezapise; skonci s kodem 0 bez nalezu, 1 s nalezy,\n"
    "               2 kdyz SKRIPT nejde precist\n"
    "  -h, --help   vypise tento navod a skonci\n"
    "  --version    vypise verzi a skonci\n"
    "  --           konec voleb, pro skript, jehoz jmeno zacina pomlckou\n"
    "\n"
    "Bez volby provede SKRIPT jako program pro DOS: prubeh a verdikt vypisuje\n"
    "cesky, protokol vede v souboru TROB.LOG v aktualnim adresari (po behu bez\n"
    "chyb ho smaze), po chybach ceka na Enter a vzdy skonci s kodem 0. Pro\n"
    "bezne pouziti je lepsi --strict.\n"
    "\n",
    "Usage: pelmoran [OPTION] SCRIPT\n"
    "Write the files that the commands in SCRIPT describe, from literal texts,\n"
    "copies of files and templates.\n"
    "\n"
    "  --batch      run SCRIPT without waiting for Enter; exit with status 0\n"
    "               after a clean run, 1 after errors, 2 if SCRIPT cannot be read\n"
    "  --strict     check SCRIPT first; if there are findings, print them, write\n"
    "               nothing and exit with 1; otherwise run it as --batch does\n"
    "  --check      print every line where the run would not do what the line\n"
    "               seems to say, and write nothing; exit with 0 if there are\n"
    "               no findings, 1 if there are, 2 if SCRIPT cannot be read\n"
    "  -h, --help   display this help and exit\n"
    "  --version    output version information and exit\n"
    "  --           end the options, for a script whose name begins with a dash\n"
    "\n"
    "Without an option, the tool runs SCRIPT as the DOS program did: it reports\n"
    "its progress and verdict in Czech, keeps a log in TROB.LOG in the current\n"
    "directory (deleted after a clean run), waits for Enter after errors and\n"
    "always exits with status 0. For everyday use, prefer --strict.\n"
    "\n"};
// Where the guides are: in a folder the host names, or in the program's own.
constexpr UserText kGuideBefore = {"Navod: ", "The guide: "};
constexpr UserText kGuideMiddle = {"/TROB.TXT (anglicky: ", "/docs/guide.md (in Czech: "};
constexpr UserText kGuideAfter = {"/docs/guide.md)", "/TROB.TXT)"};
constexpr UserText kGuideBesideProgram = {"Navod: TROB.TXT v adresari s programem (anglicky: docs\\guide.md)",
                                         "The guide: docs\\guide.md in the program's folder (in Czech: TROB.TXT)"};

// A command line the options refuse.
constexpr char kProgramPrefix[] = "pelmoran: ";
constexpr UserText kUnknownOption = {"neznama volba ", "unknown option "};
constexpr UserText kNoScriptBefore = {"za ", "no script name after "};
constexpr UserText kNoScriptAfter = {" chybi jmeno skriptu", ""};
constexpr UserText kOptionAfterScript = {" stoji za jmenem skriptu; volby patri pred nej",
                                        " comes after the script's name; options go before it"};

enum class Option : uint8_t { kNone, kBatch, kStrict, kCheck, kHelp, kVersion, kEndOfOptions, kUnknown };

Option OptionOf(const PathStr& word) {
  if (word.Empty() || word[0] != '-') return Option::kNone;
  if (SameText(word, "--batch")) return Option::kBatch;
  if (SameText(word, "--strict")) return Option::kStrict;
  if (SameText(word, "--check")) return Option::kCheck;
  if (SameText(word, "--help") || SameText(word, "-h")) return Option::kHelp;
  if (SameText(word, "--version")) return Option::kVersion;
  if (SameText(word, "--")) return Option::kEndOfOptions;
  return Option::kUnknown;
}

bool TakesScript(Option option) {
  return option == Option::kBatch || option == Option::kStrict || option == Option::kCheck;
}

// The text, each LF in it written as lineEnd.
void Write(IoState& io, const char* text, const char* lineEnd) {
  while (*text != 0) {
    const char* end = text;
    while (*end != 0 && *end != '\n') ++end;
    PathStr line;
    AssignBytes(line, reinterpret_cast<const uint8_t*>(text), static_cast<int>(end - text));
    ConWrite(io, line);
    if (*end == 0) return;
    ConWrite(io, lineEnd);
    text = end + 1;
  }
}

void Line(IoState& io, const char* text, const char* lineEnd) {
  ConWrite(io, text);
  ConWrite(io, lineEnd);
}

void Help(IoState& io, const char* lineEnd, const char* docFolder) {
  const HostLanguage language = UserLanguage();
  Write(io, kHelpText.In(language), lineEnd);
  if (docFolder == nullptr) {
    Line(io, kGuideBesideProgram.In(language), lineEnd);
    return;
  }
  ConWrite(io, kGuideBefore.In(language));
  ConWrite(io, docFolder);
  ConWrite(io, kGuideMiddle.In(language));
  ConWrite(io, docFolder);
  Line(io, kGuideAfter.In(language), lineEnd);
}

// A refused command line: one line, status 2; nothing is read.
int Refuse(IoState& io, const UserText& before, const PathStr& word, const UserText& after, const char* lineEnd) {
  const HostLanguage language = UserLanguage();
  ConWrite(io, kProgramPrefix);
  ConWrite(io, before.In(language));
  ConWrite(io, word);
  Line(io, after.In(language), lineEnd);
  return kStatusScriptUnread;
}

// A known option among the words after the script's name, or 0.
int OptionAfter(int scriptWord) {
  const int words = ParamCount();
  for (int n = scriptWord + 1; n <= words; ++n) {
    const Option option = OptionOf(ParamStr(n));
    if (option != Option::kNone && option != Option::kUnknown && option != Option::kEndOfOptions) return n;
  }
  return 0;
}

}  // namespace

int AnswerCommandLine(const char* lineEnd, const char* docFolder) {
  IoState io;  // the console's, for the answers written here
  const PathStr first = ParamStr(1);
  const Option option = OptionOf(first);
  if (option == Option::kVersion) {
    Line(io, kVersionLine, lineEnd);
    return 0;
  }
  if (option == Option::kHelp) {
    Help(io, lineEnd, docFolder);
    return 0;
  }
  if (option == Option::kUnknown) return Refuse(io, kUnknownOption, first, kNoText, lineEnd);

  // The script's name is the first word after the options; after "--" no
  // word is an option.
  int scriptWord = option == Option::kNone ? 1 : 2;
  bool optionsEnded = option == Option::kEndOfOptions;
  if (TakesScript(option) && OptionOf(ParamStr(2)) == Option::kEndOfOptions) {
    scriptWord = 3;
    optionsEnded = true;
  }
  if (TakesScript(option) && ParamCount() < scriptWord) return Refuse(io, kNoScriptBefore, first, kNoScriptAfter, lineEnd);
  if (!optionsEnded) {
    const int misplaced = OptionAfter(scriptWord);
    if (misplaced != 0) return Refuse(io, kNoText, ParamStr(misplaced), kOptionAfterScript, lineEnd);
  }

  if (option == Option::kCheck) return CheckScript(scriptWord, lineEnd, UserLanguage()).status;
  if (option == Option::kStrict) {
    const int status = CheckScript(scriptWord, lineEnd, UserLanguage()).status;
    if (status != 0) return status;
  }
  RunMain(scriptWord, option == Option::kStrict ? RunEnd::kStrict
                     : option == Option::kBatch ? RunEnd::kBatch
                                                : RunEnd::kInteractive);
}
