// The process entry on POSIX. Before a run it answers three options, as the
// first word of the command line: --help (or -h), --version and --check,
// which checks a script instead of running it. Every other word is a
// script's name, so a script whose name begins with "-" is named as ./-name.
// The texts end in LF, as the host's own tools print theirs.
#include <string.h>
#include <unistd.h>

#include "check/checker.h"
#include "host/posix/host.h"
#include "run/driver.h"

namespace {

constexpr char kVersion[] = "pelmoran " PELMORAN_VERSION "\n";
constexpr char kHelp[] =
    "pelmoran " PELMORAN_VERSION " - skladani souboru podle ridiciho skriptu\n"
    "\n"
    "Pouziti: pelmoran SKRIPT\n"
    "         pelmoran --check SKRIPT\n"
    "         pelmoran --help | --version\n"
    "\n"
    "Program cte ridici skript SKRIPT a podle jeho prikazu sklada vystupni\n"
    "soubory z textu, kopii souboru a sablon. Co udelal, zapisuje do protokolu\n"
    "TROB.LOG v aktualnim adresari; po behu bez chyb protokol smaze.\n"
    "\n"
    "  --check      projde skript jako beh, nic nezapise a vypise kazde misto,\n"
    "               kde by beh udelal neco jineho, nez radek rika\n"
    "  -h, --help   vypise tento navod a skonci\n"
    "  --version    vypise verzi a skonci\n"
    "\n"
    "Skript, jehoz jmeno zacina pomlckou, se zada jako ./-jmeno.\n"
    "Podrobny navod je v souboru TROB.TXT v " PELMORAN_DOCDIR ".\n";

// Answers an option with its text; false for a word that is none.
bool AnswerOption(const char* word) {
  const char* text = nullptr;
  if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) text = kHelp;
  if (strcmp(word, "--version") == 0) text = kVersion;
  if (text == nullptr) return false;
  PosixWriteAll(STDOUT_FILENO, text, strlen(text));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  if (argc > 1 && strcmp(argv[1], "--check") == 0) return CheckScript("\n");
  if (argc > 1 && AnswerOption(argv[1])) return 0;
  RunMain();
}
