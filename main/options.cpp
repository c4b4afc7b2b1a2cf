#include "main/options.h"

#include "check/checker.h"
#include "run/driver.h"
#include "support/console.h"
#include "support/language.h"
#include "support/process.h"

namespace {

constexpr char kVersion[] = "pelmoran " PELMORAN_VERSION;
// Its lines end in LF here and in the host's line end on the console.
constexpr UserText kHelp = {
    "pelmoran " PELMORAN_VERSION " - skladani souboru podle ridiciho skriptu\n"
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
    "Skript, jehoz jmeno zacina pomlckou, se zada jako ./-jmeno.\n",
    "pelmoran " PELMORAN_VERSION " - composing files under a control script\n"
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
    "A script whose name begins with a dash is given as ./-name.\n"};
constexpr UserText kDocBefore = {"Podrobny navod je v souboru TROB.TXT v ",
                                "The detailed guide, in Czech, is the file TROB.TXT in "};
constexpr UserText kDocAfter = {".", "."};
constexpr UserText kProgramFolder = {"adresari s programem", "the program's folder"};

// The text, each LF in it written as lineEnd.
void Write(const char* text, const char* lineEnd) {
  while (*text != 0) {
    const char* end = text;
    while (*end != 0 && *end != '\n') ++end;
    PathStr line;
    AssignBytes(line, reinterpret_cast<const uint8_t*>(text), static_cast<int>(end - text));
    ConWrite(line);
    if (*end == 0) return;
    ConWrite(lineEnd);
    text = end + 1;
  }
}

void Line(const char* text, const char* lineEnd) {
  ConWrite(text);
  ConWrite(lineEnd);
}

}  // namespace

int AnswerOption(const char* lineEnd, const char* docFolder) {
  const PathStr word = ParamStr(1);
  if (SameText(word, "--batch")) RunMain(2, RunEnd::kBatch);
  if (SameText(word, "--strict")) {
    const int status = CheckScript("--strict", lineEnd, UserLanguage());
    if (status != 0) return status;
    RunMain(2, RunEnd::kBatch);
  }
  if (SameText(word, "--check")) return CheckScript("--check", lineEnd, UserLanguage());
  if (SameText(word, "--version")) {
    Line(kVersion, lineEnd);
    return 0;
  }
  if (!SameText(word, "--help") && !SameText(word, "-h")) return -1;
  const HostLanguage language = UserLanguage();
  Write(kHelp.In(language), lineEnd);
  ConWrite(kDocBefore.In(language));
  ConWrite(docFolder != nullptr ? docFolder : kProgramFolder.In(language));
  Line(kDocAfter.In(language), lineEnd);
  return 0;
}
