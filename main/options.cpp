#include "main/options.h"

#include "check/checker.h"
#include "run/driver.h"
#include "support/console.h"
#include "support/process.h"

namespace {

constexpr char kVersion[] = "pelmoran " PELMORAN_VERSION;
constexpr const char* kHelp[] = {
    "pelmoran " PELMORAN_VERSION " - skladani souboru podle ridiciho skriptu",
    "",
    "Pouziti: pelmoran SKRIPT",
    "         pelmoran --batch SKRIPT",
    "         pelmoran --strict SKRIPT",
    "         pelmoran --check SKRIPT",
    "         pelmoran --help | --version",
    "",
    "Program cte ridici skript SKRIPT a podle jeho prikazu sklada vystupni",
    "soubory z textu, kopii souboru a sablon. Co udelal, zapisuje do protokolu",
    "TROB.LOG v aktualnim adresari; po behu bez chyb protokol smaze.",
    "",
    "  --batch      beh bez cekani na Enter; navratovy kod je verdikt: 0 bez",
    "               chyb, 1 s chybami, 2 kdyz skript nejde otevrit ani docist",
    "  --strict     nejdriv kontrola jako --check; s nalezy nezapise nic a",
    "               skonci s kodem 1, bez nalezu probehne jako --batch",
    "  --check      projde skript jako beh, nic nezapise a vypise kazde misto,",
    "               kde by beh udelal neco jineho, nez radek rika",
    "  -h, --help   vypise tento navod a skonci",
    "  --version    vypise verzi a skonci",
    "",
    "Skript, jehoz jmeno zacina pomlckou, se zada jako ./-jmeno.",
};
constexpr char kDocBefore[] = "Podrobny navod je v souboru TROB.TXT v ";
constexpr char kDocAfter[] = ".";

void Line(const char* text, const char* lineEnd) {
  ConWrite(text);
  ConWrite(lineEnd);
}

}  // namespace

int AnswerOption(const char* lineEnd, const char* docFolder) {
  const PathStr word = ParamStr(1);
  if (SameText(word, "--batch")) RunMain(2, RunEnd::kBatch);
  if (SameText(word, "--strict")) {
    const int status = CheckScript("--strict", lineEnd);
    if (status != 0) return status;
    RunMain(2, RunEnd::kBatch);
  }
  if (SameText(word, "--check")) return CheckScript("--check", lineEnd);
  if (SameText(word, "--version")) {
    Line(kVersion, lineEnd);
    return 0;
  }
  if (!SameText(word, "--help") && !SameText(word, "-h")) return -1;
  for (const char* text : kHelp) Line(text, lineEnd);
  ConWrite(kDocBefore);
  ConWrite(docFolder);
  Line(kDocAfter, lineEnd);
  return 0;
}
