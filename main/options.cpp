#include "main/options.h"

#include "check/checker.h"
#include "host/host.h"
#include "run/driver.h"
#include "support/console.h"
#include "support/language.h"
#include "support/lfn.h"
#include "support/process.h"

namespace {

constexpr char kVersionLine[] = "pelmoran " PELMORAN_VERSION;
// Its lines end in LF here and in the host's line end on the console.
constexpr UserText kHelpText = {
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
    "                     po chybach jen chybove radky a odkaz na TROB.LOG\n",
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
    "                     after errors\n"};
// The option of a program that has a language server.
constexpr UserText kHelpServer = {
    "  --lsp              nabidne nalezy editoru jako jazykovy server (Language\n"
    "                     Server Protocol) na standardnim vstupu a vystupu\n",
    "  --lsp              serve the findings to an editor as a language server\n"
    "                     (Language Server Protocol) on standard input and output\n"};
constexpr UserText kHelpEnd = {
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
    "\n",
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
    "\n"};
// Where the guides are: in a folder the host names, or in the program's own.
constexpr UserText kGuideBefore = {"Navod: ", "The guide: "};
constexpr UserText kGuideMiddle = {"/TROB.TXT (anglicky: ", "/docs/guide.md (in Czech: "};
constexpr UserText kGuideAfter = {"/docs/guide.md)", "/TROB.TXT)"};
constexpr UserText kGuideBesideProgram = {"Navod: TROB.TXT v adresari s programem (anglicky: docs\\guide.md)",
                                         "The guide: docs\\guide.md in the program's directory (in Czech: TROB.TXT)"};

// A command line the options refuse.
constexpr char kProgramPrefix[] = "pelmoran: ";
constexpr UserText kUnknownOption = {"neznama volba ", "unknown option "};
constexpr UserText kNoScriptBefore = {"za ", "no script name after "};
constexpr UserText kNoScriptAfter = {" chybi jmeno skriptu", ""};
constexpr UserText kOptionAfterScript = {" stoji za jmenem skriptu; volby patri pred nej",
                                        " comes after the script's name; options go before it"};
constexpr UserText kNoFileBefore = {"za ", "no file name after "};
constexpr UserText kNoFileAfter = {" chybi jmeno souboru", ""};
constexpr UserText kNoTargetBefore = {"za ", "no target after "};
constexpr UserText kNoTargetAfter = {" chybi cil", ""};
constexpr UserText kOptionBefore = {"volba ", "the option "};
constexpr UserText kTwiceAfter = {" je zadana dvakrat", " is given twice"};
constexpr UserText kTogetherBefore = {"volby ", "the options "};
constexpr UserText kTogetherMiddle = {" a ", " and "};
constexpr UserText kTogetherAfter = {" nejdou spolu", " cannot be given together"};
constexpr UserText kNoRunMiddle = {" patri k behu skriptu; s ", " goes with a run of the script, not with "};
constexpr UserText kNoRunAfter = {" nema smysl", ""};
constexpr UserText kBlankBefore = {"slovo \"", "the word \""};
constexpr UserText kBlankAfter = {"\" obsahuje mezeru nebo jiny oddelovac, ktery tu slovo ukonci; zadejte ho bez nej",
                                  "\" holds a space or another blank, which ends a word here; give it without one"};
constexpr UserText kQuietAloneAfter = {" patri k --batch nebo --strict", " goes with --batch or --strict"};
constexpr UserText kTooManyAfter = {" je zadana vic nez 256krat", " is given more than 256 times"};
// After a refusal of the options, the next step.
constexpr UserText kTryHelp = {"Podrobnosti vypise 'pelmoran --help'.", "Try 'pelmoran --help' for more information."};
// --keep-unchanged in the program without long-name services, and where the
// current directory's volume takes no long names.
constexpr UserText kKeepInPlace = {
    " patri k programu pelmoran; pelmoran-nolfn zapisuje kazdy cil primo na jeho misto, takze zadny stary cil "
    "nemuze nechat, jak byl",
    " goes with pelmoran; pelmoran-nolfn writes each target in its place, so it has no old target to keep"};
constexpr UserText kKeepNoLongNames = {
    " potrebuje dlouha jmena souboru a souborovy system aktualniho adresare je nenabizi",
    " needs long file names, and the file system of the current directory does not offer them"};

// A dependency file the run may not write where its name leads.
constexpr UserText kDepsFileBefore = {"soubor zavislosti ", "the dependency file "};
constexpr UserText kDepsIsScript = {" je sam skript; zvolte jiny soubor", " is the script itself; name another file"};
constexpr UserText kDepsIsLog = {" je protokol behu TROB.LOG; zvolte jiny soubor",
                                 " is the run's log, TROB.LOG; name another file"};
constexpr UserText kDepsIsTemp = {" je pomocny soubor behu VYSTUP.$$$; zvolte jiny soubor",
                                  " is the run's temporary file, VYSTUP.$$$; name another file"};
constexpr UserText kDepsIsTarget = {" je cil ", " is the target "};
constexpr UserText kDepsIsSource = {" je zdroj ", " is the source "};
constexpr UserText kDepsNamedAfter = {" ve skriptu; zvolte jiny soubor", " of the script; name another file"};
constexpr UserText kDepsReadOnly = {" je jen pro cteni; zvolte jiny soubor", " is read-only; name another file"};
constexpr UserText kDepsNotAFile = {" neni obycejny soubor; zvolte jiny soubor",
                                    " is not a regular file; name another file"};
constexpr UserText kDepsOthers = {" patri jinemu uzivateli ve sdilenem adresari; zvolte jiny soubor",
                                  " belongs to another user in a shared directory; name another file"};
constexpr UserText kDepsKernels = {" je odkaz jadra (jako /dev/stdout); zvolte obycejny soubor",
                                   " is one of the kernel's own links (as /dev/stdout); name a regular file"};
constexpr UserText kDepsScriptWrittenMiddle = {" se sam prepise jako cil ", " writes over itself as the target "};
constexpr UserText kDepsUnreadBefore = {"--deps cte skript uz pred behem, ale ", "--deps reads the script before the run too, but "};
constexpr UserText kDepsUnreadAfter = {" nejde precist", " cannot be read"};
constexpr UserText kDepsScriptBefore = {"--deps cte skript po behu znovu, ale ",
                                        "--deps reads the script again after the run, but "};
constexpr UserText kDepsScriptAfter = {" neni obycejny soubor; ulozte ho nejdriv do souboru",
                                       " is not a regular file; save it to a file first"};

enum class Option : uint8_t {
  kNone,
  kBatch,
  kStrict,
  kCheck,
  kList,
  kDeps,
  kKeepUnchanged,
  kQuiet,
  kOnly,
  kHelp,
  kVersion,
  kServer,
  kEndOfOptions,
  kUnknown
};

Option OptionOf(const PathStr& word) {
  if (word.Empty() || word[0] != '-') return Option::kNone;
  if (SameText(word, "--batch")) return Option::kBatch;
  if (SameText(word, "--strict")) return Option::kStrict;
  if (SameText(word, "--check")) return Option::kCheck;
  if (SameText(word, "--list")) return Option::kList;
  if (SameText(word, "--deps")) return Option::kDeps;
  if (SameText(word, "--keep-unchanged")) return Option::kKeepUnchanged;
  if (SameText(word, "--quiet") || SameText(word, "-q")) return Option::kQuiet;
  if (SameText(word, "--only")) return Option::kOnly;
  if (SameText(word, "--help") || SameText(word, "-h")) return Option::kHelp;
  if (SameText(word, "--version")) return Option::kVersion;
  if (SameText(word, "--lsp")) return Option::kServer;
  if (SameText(word, "--")) return Option::kEndOfOptions;
  return Option::kUnknown;
}

// The options that shut each other out; ReadCommandLine lets only one of them into line.mode.
bool IsMode(Option option) {
  return option == Option::kBatch || option == Option::kStrict || option == Option::kCheck || option == Option::kList;
}

// What is wrong with a command line the options refuse.
enum class Refusal : uint8_t {
  kNone,
  kUnknown,
  kNoScript,
  kNoFile,
  kNoTarget,
  kTwice,
  kTogether,
  kNoRun,
  kAfterScript,
  kQuietAlone,
  kTooMany
};

// The most targets --only names on one command line.

// The command line as the options read it: the one mode of at most one of
// --batch, --strict, --check and --list, the options that go with a run, and
// the word of the script's name, each by its number; or the refusal, with
// the word refused and the word it clashes with.
struct CommandLine {
  Option answer = Option::kNone;  // --help or --version, answered at once
  Option mode = Option::kNone;
  int modeWord = 0;
  int depsWord = 0;  // the word that names the dependency file
  int keepWord = 0;
  int quietWord = 0;
  int onlyCount = 0;
  int onlyWords[kMostOnlyTargets];  // the words that name the targets --only asks for
  // May be one past the last word when no script is named. Without a refusal that happens only
  // when no option but "--" was given.
  int scriptWord = 0;
  Refusal refusal = Refusal::kNone;
  int refusedWord = 0;
  int otherWord = 0;  // the word it clashes with
};

bool Refuse(CommandLine& line, Refusal why, int word, int other = 0) {
  line.refusal = why;
  line.refusedWord = word;
  line.otherWord = other;
  return false;
}

// Takes the option of word n and, for --deps and --only, the word after it,
// to which n then moves on; false once the option is refused.
bool TakeOption(const HostTable& host, CommandLine& line, Option option, int& n, int words) {
  if (IsMode(option)) {
    if (line.mode != Option::kNone)
      return Refuse(line, line.mode == option ? Refusal::kTwice : Refusal::kTogether, n, line.modeWord);
    line.mode = option;
    line.modeWord = n;
    return true;
  }
  if (option == Option::kDeps || option == Option::kOnly) {
    if (option == Option::kDeps && line.depsWord != 0) return Refuse(line, Refusal::kTwice, n);
    if (option == Option::kOnly && line.onlyCount == kMostOnlyTargets) return Refuse(line, Refusal::kTooMany, n);
    // A word that is an option is no file's name: "--deps --strict S.TXT"
    // would write a file called --strict and run without the check.
    if (n == words || OptionOf(ParamStr(host, n + 1)) != Option::kNone)
      return Refuse(line, option == Option::kDeps ? Refusal::kNoFile : Refusal::kNoTarget, n);
    ++n;
    if (option == Option::kDeps)
      line.depsWord = n;
    else
      line.onlyWords[line.onlyCount++] = n;
    return true;
  }
  int& word = option == Option::kQuiet ? line.quietWord : line.keepWord;
  if (word != 0) return Refuse(line, Refusal::kTwice, n);
  word = n;
  return true;
}

// The options that go with a run alone, refused with --check and --list;
// --quiet goes with a run that never waits.
bool TakesTheRun(CommandLine& line) {
  const int first = line.depsWord != 0   ? line.depsWord - 1
                    : line.keepWord != 0 ? line.keepWord
                    : line.onlyCount != 0 ? line.onlyWords[0] - 1
                                          : line.quietWord;
  if ((line.mode == Option::kCheck || line.mode == Option::kList) && first != 0)
    return Refuse(line, Refusal::kNoRun, first, line.modeWord);
  if (line.quietWord != 0 && line.mode != Option::kBatch && line.mode != Option::kStrict)
    return Refuse(line, Refusal::kQuietAlone, line.quietWord);
  return true;
}

// Reads the options from the first word on, in any order, up to the
// script's name: the first word that is no option, or the word after "--",
// so that a script whose name begins with a dash can be named. False when an
// option is answered at once or refused.
bool ReadOptions(const HostTable& host, CommandLine& line, int words, bool hasServer, bool& ended, int& lastOption) {
  int n = 1;
  for (; n <= words; ++n) {
    const Option option = OptionOf(ParamStr(host, n));
    if (option == Option::kNone) break;
    if (option == Option::kEndOfOptions) {
      ended = true;
      ++n;
      break;
    }
    if (option == Option::kServer && !hasServer) return Refuse(line, Refusal::kUnknown, n);
    if (option == Option::kHelp || option == Option::kVersion || option == Option::kServer) {
      line.answer = option;
      return false;
    }
    if (option == Option::kUnknown) return Refuse(line, Refusal::kUnknown, n);
    lastOption = n;
    if (!TakeOption(host, line, option, n, words)) return false;
  }
  line.scriptWord = n;
  return true;
}

// After the script's name, an option is refused, any other word ignored.
void RefuseOptionsAfterScript(const HostTable& host, CommandLine& line, int words) {
  for (int after = line.scriptWord + 1; after <= words; ++after) {
    const Option option = OptionOf(ParamStr(host, after));
    if (option != Option::kNone && option != Option::kUnknown && option != Option::kEndOfOptions) {
      Refuse(line, Refusal::kAfterScript, after);
      return;
    }
  }
}

CommandLine ReadCommandLine(const HostTable& host, bool hasServer) {
  CommandLine line;
  const int words = ParamCount(host);
  bool ended = false;  // by "--", after which no word is an option
  int lastOption = 0;  // the last option's word, for a script name missing after it
  if (!ReadOptions(host, line, words, hasServer, ended, lastOption) || !TakesTheRun(line)) return line;
  if (line.scriptWord > words) {
    // Without an option, a run without a script tells how to name one.
    if (lastOption != 0) Refuse(line, Refusal::kNoScript, lastOption);
    return line;
  }
  if (!ended) RefuseOptionsAfterScript(host, line, words);
  return line;
}

// The text, each LF in it written as lineEnd.
void Write(IoState& io, const char* text, const char* lineEnd) {
  while (*text != 0) {
    const char* end = text;
    while (*end != 0 && *end != '\n') ++end;
    // The piece between two LFs has no zero at its end, so it is copied into a string with a
    // length before it is written.
    PathStr line;
    AssignBytes(line, reinterpret_cast<const uint8_t*>(text), static_cast<int>(end - text));
    ConWrite(io, line);
    // A last line without LF gets no line end; the help texts end in LF, so they leave the loop at
    // its condition instead.
    if (*end == 0) return;
    ConWrite(io, lineEnd);
    text = end + 1;
  }
}

void Line(IoState& io, const char* text, const char* lineEnd) {
  ConWrite(io, text);
  ConWrite(io, lineEnd);
}

void Help(IoState& io, const char* lineEnd, const char* docFolder, bool hasServer) {
  const HostLanguage language = UserLanguage(*io.host);
  Write(io, kHelpText.In(language), lineEnd);
  if (hasServer) Write(io, kHelpServer.In(language), lineEnd);
  Write(io, kHelpEnd.In(language), lineEnd);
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

// A refused command line: one line, status 2; nothing is read. The line is
// before, the word and after, and for a refusal of two words the other word
// and last behind them.
int Refused(IoState& io, const char* lineEnd, const UserText& before, const PathStr& word, const UserText& after,
            const PathStr& other = PathStr{}, const UserText& last = kNoText) {
  const HostLanguage language = UserLanguage(*io.host);
  ConWrite(io, kProgramPrefix);
  ConWrite(io, before.In(language));
  ConWrite(io, word);
  ConWrite(io, after.In(language));
  ConWrite(io, other);
  Line(io, last.In(language), lineEnd);
  return kStatusScriptUnread;
}

// A refused command line ends with where the options are told.
int TryHelp(IoState& io, int status, const char* lineEnd) {
  Line(io, kTryHelp.In(UserLanguage(*io.host)), lineEnd);
  return status;
}

int RefusedCommandLine(IoState& io, const CommandLine& line, const char* lineEnd) {
  const PathStr word = ParamStr(*io.host, line.refusedWord);
  const PathStr other = ParamStr(*io.host, line.otherWord);
  switch (line.refusal) {
    case Refusal::kUnknown:
      return Refused(io, lineEnd, kUnknownOption, word, kNoText);
    case Refusal::kNoScript:
      return Refused(io, lineEnd, kNoScriptBefore, word, kNoScriptAfter);
    case Refusal::kNoFile:
      return Refused(io, lineEnd, kNoFileBefore, word, kNoFileAfter);
    case Refusal::kNoTarget:
      return Refused(io, lineEnd, kNoTargetBefore, word, kNoTargetAfter);
    case Refusal::kTwice:
      return Refused(io, lineEnd, kOptionBefore, word, kTwiceAfter);
    case Refusal::kTogether:
      return Refused(io, lineEnd, kTogetherBefore, other, kTogetherMiddle, word, kTogetherAfter);
    case Refusal::kNoRun:
      return Refused(io, lineEnd, kOptionBefore, word, kNoRunMiddle, other, kNoRunAfter);
    case Refusal::kAfterScript:
      return Refused(io, lineEnd, kNoText, word, kOptionAfterScript);
    case Refusal::kQuietAlone:
      return Refused(io, lineEnd, kOptionBefore, word, kQuietAloneAfter);
    case Refusal::kTooMany:
      return Refused(io, lineEnd, kOptionBefore, word, kTooManyAfter);
    case Refusal::kNone:
      break;
  }
  return kStatusScriptUnread;
}

// The program's --only set, made new from the command line for each run.
OnlyTargets Only;

void TakeOnlyTargets(const HostTable& host, const CommandLine& line, OnlyTargets& only) {
  only.count = line.onlyCount;
  for (int i = 0; i < line.onlyCount; ++i) {
    only.names[i] = ParamStr(host, line.onlyWords[i]);
    only.written[i] = false;
  }
}

// A dependency file that would stand where the run may not write it is
// refused before anything is written: one line, status 2.
int RefusedDependencies(IoState& io, const CommandLine& line, const char* lineEnd) {
  const DependencyPlace place = CheckDependencyPlace(*io.host, line.scriptWord, line.depsWord);
  const PathStr file = ParamStr(*io.host, line.depsWord);
  const UserText* after = nullptr;
  switch (place.clash) {
    case DependencyClash::kNone: return 0;
    case DependencyClash::kScriptNotAFile:
      return Refused(io, lineEnd, kDepsScriptBefore, ParamStr(*io.host, line.scriptWord), kDepsScriptAfter);
    case DependencyClash::kTarget:
      return Refused(io, lineEnd, kDepsFileBefore, file, kDepsIsTarget, place.with, kDepsNamedAfter);
    case DependencyClash::kSource:
      return Refused(io, lineEnd, kDepsFileBefore, file, kDepsIsSource, place.with, kDepsNamedAfter);
    case DependencyClash::kScript: after = &kDepsIsScript; break;
    case DependencyClash::kRunLog: after = &kDepsIsLog; break;
    case DependencyClash::kTempOutput: after = &kDepsIsTemp; break;
    case DependencyClash::kReadOnly: after = &kDepsReadOnly; break;
    case DependencyClash::kNotAFile: after = &kDepsNotAFile; break;
    case DependencyClash::kOthers: after = &kDepsOthers; break;
    case DependencyClash::kKernels: after = &kDepsKernels; break;
    case DependencyClash::kScriptWritten:
      return Refused(io, lineEnd, kDepsScriptBefore, ParamStr(*io.host, line.scriptWord), kDepsScriptWrittenMiddle,
                     place.with);
    case DependencyClash::kScriptUnread:
      return Refused(io, lineEnd, kDepsUnreadBefore, ParamStr(*io.host, line.scriptWord), kDepsUnreadAfter);
  }
  return Refused(io, lineEnd, kDepsFileBefore, file, *after);
}

}  // namespace

int AnswerCommandLine(const HostTable& host, const char* lineEnd, const char* docFolder,
                      int (*server)(const HostTable& host)) {
  IoState io;  // the console's, for the answers written here
  io.host = &host;
  const CommandLine line = ReadCommandLine(host, server != nullptr);
  // The words after it are the editor's to give, as --stdio is.
  if (line.answer == Option::kServer) return server(host);
  if (line.answer == Option::kVersion) {
    Line(io, kVersionLine, lineEnd);
    return 0;
  }
  if (line.answer == Option::kHelp) {
    Help(io, lineEnd, docFolder, server != nullptr);
    return 0;
  }
  // A name the shell handed over whole would be read as two words, the
  // second one perhaps as the script: refused before it is read at all.
  if (const char* word = host.wordWithBlank != nullptr ? host.wordWithBlank() : nullptr) {
    const HostLanguage language = UserLanguage(host);
    ConWrite(io, kProgramPrefix);
    ConWrite(io, kBlankBefore.In(language));
    PathStr shown;
    AssignBytes(shown, reinterpret_cast<const uint8_t*>(word), TextLength(word));
    ConWriteName(io, shown);
    Line(io, kBlankAfter.In(language), lineEnd);
    return TryHelp(io, kStatusScriptUnread, lineEnd);
  }
  if (line.refusal != Refusal::kNone) return TryHelp(io, RefusedCommandLine(io, line, lineEnd), lineEnd);
  if (line.keepWord != 0 && !LongNamesOffered(host)) {
    const UserText& why = LongNameServicesMissing(host) ? kKeepInPlace : kKeepNoLongNames;
    return TryHelp(io, Refused(io, lineEnd, kOptionBefore, ParamStr(host, line.keepWord), why), lineEnd);
  }

  // A --deps without a script's name was refused above, as any option is.
  if (line.depsWord != 0)
    if (const int status = RefusedDependencies(io, line, lineEnd)) return status;

  if (line.mode == Option::kCheck) return CheckScript(host, line.scriptWord, lineEnd, UserLanguage(host)).status;
  if (line.mode == Option::kList) return ListTargets(host, line.scriptWord, lineEnd, UserLanguage(host));
  if (line.mode == Option::kStrict) {
    // The check looks at the folder as the run will find it: not while
    // another run works there and has its own files in it, as under make -j.
    io.quiet = line.quietWord != 0;
    HoldCurrentDir(io);
    const int status = CheckScript(host, line.scriptWord, lineEnd, UserLanguage(host)).status;
    if (status != 0) {
      ReleaseCurrentDir(host);
      return status;
    }
  }
  RunOptions options;
  options.end = line.mode == Option::kStrict ? RunEnd::kStrict
                : line.mode == Option::kBatch ? RunEnd::kBatch
                                              : RunEnd::kInteractive;
  options.keepUnchanged = line.keepWord != 0;
  options.depsWord = line.depsWord;
  options.writeDependencies = WriteDependencyFile;
  options.lineEnd = lineEnd;
  options.quiet = line.quietWord != 0;
  if (line.onlyCount != 0) {
    TakeOnlyTargets(host, line, Only);
    options.only = &Only;
  }
  return RunProgram(host, line.scriptWord, options);
}
