#include "check/checker.h"

#include "check/earlier_targets.h"
#include "check/findings.h"
#include "check/template_check.h"
#include "compose/output.h"
#include "host/host.h"
#include "run/reset.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/process.h"
#include "support/text_file.h"

namespace {

// The script as a whole.
constexpr char kProgramName[] = "pelmoran";
constexpr char kNoScriptBefore[] = "za ";
constexpr char kNoScriptAfter[] = " chybi jmeno skriptu";
constexpr char kCannotOpenScript[] = "nepovedlo se otevrit skript";
constexpr char kCannotReadScript[] = "skript se nepovedlo docist";
constexpr char kLfLineEnd[] = "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek";
constexpr char kByteOrderMark[] = "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku";
constexpr char kOpenBlock[] = "blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije";

// Lines and commands.
constexpr char kLineCut[] = "radek je delsi nez 255 znaku; zbytek se zahodi";
constexpr char kInvalidCommand[] = "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci";
constexpr char kTrailingComma[] = "radek konci carkou, ale dalsi radek s polozkami uz neni";
constexpr char kMissingCommaBefore[] = "mezi polozkami chybi carka; misto ni se zahodi znak '";
constexpr char kQuoteAfter[] = "'";
constexpr char kOpenLiteral[] = "text mezi znaky % nema koncovy znak %; bere zbytek radku";
constexpr char kOpenValueBefore[] = "hodnota parametru ";
constexpr char kOpenValueAfter[] = " nema koncovy znak %; bere zbytek radku";
constexpr char kOpenList[] = "seznam parametru nema koncovou zavorku; konci s radkem";
constexpr char kLostParamCommaBefore[] = "mezi parametry chybi carka; misto ni se zahodi znak '";
constexpr char kNameCutBefore[] = "jmeno parametru ";
constexpr char kNameCutAfter[] = "... je delsi nez 30 znaku; plati jen prvnich 30";
constexpr char kValueCutBefore[] = "hodnota parametru ";
constexpr char kValueCutAfter[] = " je delsi nez 251 znaku; zbytek se zahodi";
constexpr char kExtraFlags[] = "vic nez 30 priznaku; dalsi se nepouziji";
constexpr char kExtraValues[] = "vic nez 30 hodnot; dalsi se nepouziji";
constexpr char kBrokenQuoteBefore[] = "jmeno ";
constexpr char kBrokenQuoteAfter[] = " v uvozovkach nekonci uvozovkou";
constexpr char kControlBefore[] = "jmeno ";
constexpr char kControlAfter[] = " obsahuje ridici znak, treba tabulator";

// Targets.
constexpr char kEmptyTarget[] = "prazdne jmeno ciloveho souboru; vystup zustane v souboru VYSTUP.$$$";
constexpr char kTargetBefore[] = "cilovy soubor ";
constexpr char kTargetIsScript[] = " je sam skript; prepise se";
constexpr char kTargetIsLog[] = " je protokol behu";
constexpr char kTargetIsTemp[] = " je pomocny soubor behu";
constexpr char kTargetIsDir[] = " je adresar";
constexpr char kTargetReadOnly[] = " je jen pro cteni; prepsat nepujde";
constexpr char kTargetSpecial[] = " neni obycejny soubor; nahradit nepujde";
constexpr char kNoDirBefore[] = "adresar pro soubor ";
constexpr char kNoDirAfter[] = " neexistuje";
constexpr char kOtherCaseBefore[] = "soubor ";
constexpr char kTargetOtherCaseMiddle[] = " neexistuje, je tu ale ";
constexpr char kTargetOtherCaseAfter[] = "; vznikne dalsi soubor";

// Sources.
constexpr char kEmptySourceStdin[] = "prazdne jmeno zdroje; cte se standardni vstup";
constexpr char kEmptySource[] = "prazdne jmeno zdroje; takovy soubor neni";
constexpr char kSourceBefore[] = "zdroj ";
constexpr char kSourceMissing[] = " neexistuje";
constexpr char kSourceOtherCaseMiddle[] = " neexistuje, je tu ale ";
constexpr char kSourceOtherCaseAfter[] = "; na velikosti pismen zalezi";
constexpr char kSourceIsDir[] = " je adresar";
constexpr char kSourceReadOnly[] = " je jen pro cteni; program ho neotevre";
constexpr char kSourceIsLog[] = " je protokol behu";
constexpr char kSourceIsTemp[] = " je pomocny soubor behu";
constexpr char kSourceUnreadable[] = " se nepovedlo precist";

constexpr uint8_t kByteOrderMark0 = 0xEF, kByteOrderMark1 = 0xBB, kByteOrderMark2 = 0xBF;

TextFile RawScript;  // the script read a second time for its line ends
PathStr ScriptName;
uint32_t ItemLine = 0;  // the line the script line buffer came from

bool HasControlByte(const PathStr& name) {
  for (int i = 0; i < name.len; ++i)
    if (name.text[i] < 32 || name.text[i] == 127) return true;
  return false;
}

PathStr OneByte(uint8_t b) {
  PathStr s;
  s.text[0] = b;
  s.len = 1;
  return s;
}

// Line ends and the byte-order mark, which the reader takes as text: a line
// that holds an LF is one finding, whatever else its text then seems to be.
bool CheckLineEnds(const PathStr& name) {
  TextOpenRead(RawScript, name);
  if (IoResult() != 0) return false;
  PathStr line;
  while (!TextEof(RawScript)) {
    TextReadLine(RawScript, line);
    if (RawScript.lines == 1 && line.len >= 3 && line.text[0] == kByteOrderMark0 && line.text[1] == kByteOrderMark1 &&
        line.text[2] == kByteOrderMark2) {
      Finding(1, kByteOrderMark);
      MuteLine(1);
    }
    if (RunBefore(line.text, line.len, '\n') < line.len) {
      Finding(RawScript.lines, kLfLineEnd);
      MuteLine(RawScript.lines);
    }
  }
  const bool read = IoResult() == 0;
  TextClose(RawScript);
  IoResult();
  return read;
}

void CheckTarget(const PathStr& target) {
  if (target.Empty()) {
    if (LongNameMode) Finding(ItemLine, kEmptyTarget);
    return;
  }
  if (HasControlByte(target)) Finding(ItemLine, kControlBefore, target, kControlAfter);
  if (SameText(target, ScriptName)) Finding(ItemLine, kTargetBefore, target, kTargetIsScript);
  if (SameText(target, kRunLogName)) Finding(ItemLine, kTargetBefore, target, kTargetIsLog);
  if (LongNameMode && SameText(target, kTempOutputName)) Finding(ItemLine, kTargetBefore, target, kTargetIsTemp);
  HostEntry entry = HostEntry::kFile;
  const uint16_t code = LookUpName(target, entry);
  if (code == kHostPathNotFound) {
    Finding(ItemLine, kNoDirBefore, target, kNoDirAfter);
  } else if (code == kHostFileNotFound) {
    PathStr other;
    if (!EarlierTarget(target) && OtherCaseName(target, other))
      Finding(ItemLine, kOtherCaseBefore, target, kTargetOtherCaseMiddle, other, kTargetOtherCaseAfter);
  } else if (code == 0) {
    if (entry == HostEntry::kDirectory) Finding(ItemLine, kTargetBefore, target, kTargetIsDir);
    if (entry == HostEntry::kReadOnlyFile) Finding(ItemLine, kTargetBefore, target, kTargetReadOnly);
    if (entry == HostEntry::kOther && LongNameMode) Finding(ItemLine, kTargetBefore, target, kTargetSpecial);
  }
}

void CheckItemNotes() {
  if (Notes.openLiteral) Finding(ItemLine, kOpenLiteral);
  if (Notes.openValue) Finding(ItemLine, kOpenValueBefore, AsPath(Notes.openValueName), kOpenValueAfter);
  if (Notes.openList) Finding(ItemLine, kOpenList);
  if (Notes.lostSeparator) Finding(ItemLine, kLostParamCommaBefore, OneByte(Notes.lost), kQuoteAfter);
  if (Notes.nameCut) Finding(ItemLine, kNameCutBefore, AsPath(Notes.cutName), kNameCutAfter);
  if (Notes.valueCut) Finding(ItemLine, kValueCutBefore, AsPath(Notes.cutValueName), kValueCutAfter);
  if (Notes.extraFlags) Finding(ItemLine, kExtraFlags);
  if (Notes.extraValues) Finding(ItemLine, kExtraValues);
}

void CheckSource(const PathStr& name, bool isTemplate) {
  if (Notes.brokenQuote) Finding(ItemLine, kBrokenQuoteBefore, name, kBrokenQuoteAfter);
  for (int i = 0; i < FlagParams.count; ++i)
    if (HasControlByte(AsPath(FlagParams.names[i])))
      Finding(ItemLine, kControlBefore, AsPath(FlagParams.names[i]), kControlAfter);
  for (int i = 0; i < ValueParams.count; ++i)
    if (HasControlByte(AsPath(ValueParams.entries[i].name)))
      Finding(ItemLine, kControlBefore, AsPath(ValueParams.entries[i].name), kControlAfter);
  if (name.Empty()) {
    Finding(ItemLine, LongNameMode ? kEmptySource : kEmptySourceStdin);
    return;
  }
  if (HasControlByte(name)) Finding(ItemLine, kControlBefore, name, kControlAfter);
  if (SameText(name, kRunLogName)) Finding(ItemLine, kSourceBefore, name, kSourceIsLog);
  if (LongNameMode && SameText(name, kTempOutputName)) Finding(ItemLine, kSourceBefore, name, kSourceIsTemp);
  // A source that an earlier command writes exists when its item runs.
  if (EarlierTarget(name)) return;
  PathStr openName = name;
  const bool missing = LongNameMode && !LfnShortPath(name, openName);
  HostEntry entry = HostEntry::kFile;
  const uint16_t code = missing ? kHostFileNotFound : LookUpName(openName, entry);
  if (code == kHostFileNotFound || code == kHostPathNotFound) {
    if (TooManyTargets()) return;
    PathStr other;
    if (OtherCaseName(name, other))
      Finding(ItemLine, kSourceBefore, name, kSourceOtherCaseMiddle, other, kSourceOtherCaseAfter);
    else
      Finding(ItemLine, kSourceBefore, name, kSourceMissing);
    return;
  }
  if (code != 0) {
    Finding(ItemLine, kSourceBefore, name, kSourceUnreadable);
    return;
  }
  if (entry == HostEntry::kDirectory) Finding(ItemLine, kSourceBefore, name, kSourceIsDir);
  if (entry == HostEntry::kReadOnlyFile) Finding(ItemLine, kSourceBefore, name, kSourceReadOnly);
  if (entry == HostEntry::kFile && isTemplate && !CheckTemplate(ItemLine, name, openName))
    Finding(ItemLine, kSourceBefore, name, kSourceUnreadable);
}

// The items as the item execution takes them, one at a time, with the same
// separator step between them.
void CheckItems() {
  while (!ScriptLine.Empty()) {
    if (ScriptLine[0] == '%') {
      ParseLiteralItem();
      CheckItemNotes();
    } else {
      PathStr source;
      const bool isTemplate = ParseSourceItem(source);
      CheckItemNotes();
      CheckSource(source, isTemplate);
    }
    if (!ScriptLine.Empty() && ScriptLine[0] != ',')
      Finding(ItemLine, kMissingCommaBefore, OneByte(ScriptLine[0]), kQuoteAfter);
    const bool lastComma = ScriptLine.len == 1 && ScriptLine[0] == ',';
    const uint32_t commaLine = ItemLine;
    const uint32_t before = ScriptFile.lines;
    SkipSeparator();
    if (ScriptFile.lines != before) {
      ItemLine = ScriptFile.lines;
      if (ScriptFile.cut) Finding(ItemLine, kLineCut);
    }
    if (lastComma && ScriptLine.Empty()) Finding(commaLine, kTrailingComma);
  }
}

void CheckCommands() {
  while (NextCommandLine()) {
    ItemLine = ScriptFile.lines;
    if (ScriptFile.cut) Finding(ItemLine, kLineCut);
    PathStr target;
    if (!ParseCommand(target)) {
      Finding(ItemLine, kInvalidCommand);
      continue;
    }
    CheckTarget(target);
    CheckItems();
    RememberTarget(target);
  }
  if (OpenBlockLine != 0) Finding(OpenBlockLine, kOpenBlock);
}

}  // namespace

int CheckScript(const char* option, const char* lineEnd) {
  ResetRun();
  ForgetTargets();
  LongNameMode = LongNamesOffered();
  ScriptName = ParamStr(2);
  if (ParamCount() < 2) {
    BeginFindings(Str(kProgramName), lineEnd);
    ScriptNote(kNoScriptBefore, Str(option), kNoScriptAfter);
    return 2;
  }
  BeginFindings(ScriptName, lineEnd);
  if (!ParamFits(2)) {
    ScriptNote(kCannotOpenScript);
    return 2;
  }
  TextOpenRead(ScriptFile, ScriptName);
  if (IoResult() != 0) {
    ScriptNote(kCannotOpenScript);
    return 2;
  }
  if (!CheckLineEnds(ScriptName)) {
    ScriptNote(kCannotReadScript);
    return 2;
  }
  CheckCommands();
  TextClose(ScriptFile);
  IoResult();
  return FindingCount() == 0 ? 0 : 1;
}
