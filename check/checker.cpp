#include "check/checker.h"

#include "check/earlier_targets.h"
#include "check/findings.h"
#include "check/template_check.h"
#include "compose/output.h"
#include "compose/run_state.h"
#include "host/host.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/process.h"
#include "support/text_file.h"

namespace {

// The script as a whole.
constexpr UserText kCannotOpenScript = {"nepovedlo se otevrit skript", "cannot open the script"};
constexpr UserText kCannotReadScript = {"skript se nepovedlo docist", "cannot read the whole script"};
constexpr UserText kScriptNotAFile = {
    "skript neni obycejny soubor a kontrola ho cte dvakrat; ulozte ho nejdriv do souboru",
    "the script is not a regular file, and the check reads it twice; save it to a file first"};
constexpr UserText kLfLineEnd = {"radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek",
                                "the line ends with LF alone, not CR LF; the run will read the whole script as one line"};
constexpr UserText kByteOrderMark = {
    "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku",
    "the script begins with a UTF-8 byte-order mark; the run will read it as part of the first line"};
constexpr UserText kOpenBlock = {"blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije",
                                "the block that begins with { has no closing }; the run will ignore the rest of the script"};
constexpr UserText kOwnBlockedBefore = {"soubor ", "the existing file "};
constexpr UserText kLogBlockedAfter = {" program nemuze vzit za svuj; beh pojede bez protokolu",
                                      " is not one the tool may replace; the run will keep no log"};
constexpr UserText kTempBlockedAfter = {" program nemuze vzit za svuj; zadny prikaz nic nezapise",
                                       " is not one the tool may replace; no command will write its output"};
constexpr UserText kCurrentDirClosed = {
    "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG",
    "the current directory does not allow new files; the run will keep no log (TROB.LOG)"};
constexpr UserText kCurrentDirClosedLongNames = {
    "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG a nezapise zadny vystup, "
    "protoze kazdy vznika nejdriv tam jako VYSTUP.$$$",
    "the current directory does not allow new files; the run will keep no log (TROB.LOG) and write no output, "
    "since each output is made there first as VYSTUP.$$$"};

// Lines and commands.
constexpr UserText kLineCut = {"radek je delsi nez 255 bajtu; zbytek se zahodi",
                              "the line is longer than 255 bytes; the run will ignore the rest"};
constexpr UserText kInvalidCommand = {"neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci",
                                     "invalid command (no = sign, or no closing quote); the run will skip the line"};
constexpr UserText kHashComment = {
    "radek zacina znakem #, ale komentar zacina znakem ;, takze se radek cte jako prikaz",
    "the line begins with #, but comments begin with ; so the line is read as a command"};
constexpr UserText kTrailingComma = {"radek konci carkou, ale dalsi radek s polozkami uz neni",
                                    "the line ends with a comma, but no line with more items follows"};
constexpr UserText kMissingCommaBefore = {"mezi polozkami chybi carka; misto ni se zahodi",
                                         "a comma is missing between items; the run will drop"};
// After the dropped byte, as ShownByte shows it.
constexpr UserText kDroppedInPlace = {"", " in its place"};
constexpr UserText kPercentInLiteral = {
    "text mezi znaky % konci u % uvnitr; zbytek jsou dalsi polozky",
    "the literal text ends at the % inside it; the run will read the rest as more items"};
constexpr UserText kOpenLiteral = {"text mezi znaky % nema koncovy znak %; bere zbytek radku",
                                  "the literal text has no closing %; it runs to the end of the line"};
constexpr UserText kOpenValueBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kOpenValueAfter = {" nema koncovy znak %; bere zbytek radku",
                                     " has no closing %; it runs to the end of the line"};
constexpr UserText kOpenList = {"seznam parametru nema koncovou zavorku; konci s radkem",
                               "the parameter list has no closing parenthesis; it ends at the end of the line"};
constexpr UserText kLostParamCommaBefore = {"mezi parametry chybi carka; misto ni se zahodi",
                                           "a comma is missing between parameters; the run will drop"};
constexpr UserText kPercentInValueBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kPercentInValueAfter = {" konci u % uvnitr; zbytek jsou dalsi parametry",
                                          " ends at the % inside it; the run will read the rest as more parameters"};
constexpr UserText kNameCutBefore = {"jmeno parametru ", "the parameter name "};
constexpr UserText kNameCutAfter = {"... je delsi nez 30 bajtu; plati jen prvnich 30",
                                   "... is longer than 30 bytes; only the first 30 are used"};
constexpr UserText kValueCutBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kValueCutAfter = {" je delsi nez 251 bajtu; zbytek se zahodi",
                                    " is longer than 251 bytes; the run will drop the rest"};
constexpr UserText kExtraFlags = {"vic nez 30 priznaku; dalsi se nepouziji",
                                 "more than 30 flags; the run will ignore the rest"};
constexpr UserText kExtraValues = {"vic nez 30 hodnot; dalsi se nepouziji",
                                  "more than 30 values; the run will ignore the rest"};
constexpr UserText kBrokenQuoteBefore = {"jmeno ", "the quoted name "};
constexpr UserText kBrokenQuoteAfter = {" v uvozovkach nekonci uvozovkou", " has no closing quote"};
constexpr UserText kControlBefore = {"jmeno ", "the name "};
constexpr UserText kControlAfter = {" obsahuje ridici znak, treba tabulator",
                                   " contains a control character, such as a tab (shown as ^I)"};

// Targets.
constexpr UserText kEmptyTarget = {"prazdne jmeno ciloveho souboru; vystup zustane v souboru VYSTUP.$$$",
                                  "the target name is empty; the output will stay in the file VYSTUP.$$$"};
constexpr UserText kTargetBefore = {"cilovy soubor ", "the target "};
constexpr UserText kTargetIsScript = {" je sam skript; prepise se", " is the script itself; the run will overwrite the script"};
constexpr UserText kTargetIsLog = {" je protokol behu", " is the name of the run's log; choose another name"};
constexpr UserText kTargetIsTemp = {" je pomocny soubor behu", " is the name of the run's temporary file; choose another name"};
constexpr UserText kTargetIsDir = {" je adresar", " is a directory; the run cannot write it"};
constexpr UserText kTargetReadOnly = {" je jen pro cteni; prepsat nepujde", " is read-only; the run will not overwrite it"};
constexpr UserText kTargetSpecial = {" neni obycejny soubor; nahradit nepujde",
                                    " is not a regular file; the run will not replace it"};
constexpr UserText kTargetPipe = {" je roura nebo soket; beh na nem muze cekat",
                                 " is a pipe or a socket; the run may stop and wait there"};
constexpr UserText kTargetDevice = {" je zarizeni; vystup pujde do nej", " is a device; the output will go to the device, not to a file"};
constexpr UserText kTargetBlockDevice = {" je blokove zarizeni, treba disk",
                                        " is a block device, such as a disk; the run will not write to it"};
constexpr UserText kTargetOwnSource = {" je i zdrojem sveho prikazu; vnori se sam do sebe",
                                      " is also a source of its own command; the command will read its own output"};
constexpr UserText kTargetBackslash = {" ma zpetne lomitko; adresare se tu oddeluji znakem /",
                                      " contains a backslash; directories are separated by / on this system"};
constexpr UserText kTargetOthers = {" je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt",
                                   " is another user's file or link in a shared directory; the run will leave it alone"};
constexpr UserText kTargetFolderNamed = {" konci lomitkem, ktere oznacuje adresar; zapsat nepujde",
                                        " ends with /, which names a directory; the run cannot write it"};
constexpr UserText kNoDirBefore = {"adresar pro soubor ", "the directory of the file "};
constexpr UserText kNoDirAfter = {" neexistuje", " does not exist; the run cannot create the file"};
constexpr UserText kOtherCaseBefore = {"soubor ", "the file "};
constexpr UserText kTargetOtherCaseMiddle = {" neexistuje, je tu ale ", " does not exist, but there is "};
constexpr UserText kTargetOtherCaseAfter = {"; vznikne dalsi soubor", "; the run will create a second file"};

// Sources.
constexpr UserText kEmptySourceStdin = {"prazdne jmeno zdroje; cte se standardni vstup",
                                       "the source name is empty; the run will read standard input"};
constexpr UserText kEmptySource = {"prazdne jmeno zdroje; takovy soubor neni",
                                  "the source name is empty; the run will skip it"};
constexpr UserText kSourceBefore = {"zdroj ", "the source "};
constexpr UserText kSourceMissing = {" neexistuje", " does not exist"};
constexpr UserText kSourceBackslash = {" neexistuje; adresare se tu oddeluji znakem /",
                                      " does not exist; directories are separated by / on this system"};
constexpr UserText kSourceBesideScript = {" tu neni, je vedle skriptu; jmena plati v aktualnim adresari",
                                         " is not in the current directory but next to the script; names are read from the current directory"};
constexpr UserText kSourcePipe = {" je roura nebo soket; beh na nem muze cekat",
                                 " is a pipe or a socket; the run may stop and wait there"};
constexpr UserText kSourceBlockDevice = {" je blokove zarizeni, treba disk",
                                        " is a block device, such as a disk; the run will not read it"};
constexpr UserText kSourceOtherCaseMiddle = {" neexistuje, je tu ale ", " does not exist, but there is "};
constexpr UserText kSourceOtherCaseAfter = {"; na velikosti pismen zalezi", "; letter case matters"};
constexpr UserText kSourceIsDir = {" je adresar", " is a directory; the run will skip it"};
constexpr UserText kSourceReadOnly = {" je jen pro cteni; program ho neotevre",
                                     " is read-only; the run will not open it"};
constexpr UserText kSourceIsLog = {" je protokol behu", " is the name of the run's log; choose another name"};
constexpr UserText kSourceIsTemp = {" je pomocny soubor behu", " is the name of the run's temporary file; choose another name"};
constexpr UserText kSourceUnreadable = {" se nepovedlo precist", " cannot be read"};
constexpr UserText kSourceNoReadRight = {" nejde cist, chybi pravo ke cteni; beh ho preskoci",
                                        " cannot be read: permission denied; the run will skip it"};
constexpr UserText kSourceFolderClosed = {" je v adresari, ktery nejde prohledat; beh ho preskoci",
                                         " is in a directory that cannot be searched; the run will skip it"};
constexpr UserText kSourceHoldsMarkerMiddle = {" obsahuje znacku ", " contains the marker "};
constexpr UserText kSourceHoldsMarkerAfter = {
    ", ale nema seznam parametru, takze se zkopiruje beze zmeny; znacky vyplni az () za jmenem",
    " but has no parameter list, so it is copied unchanged; add () after its name to fill its markers"};

// A value that ends with a space: the space is part of it.
constexpr UserText kValueSpaceBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kValueSpaceAfter = {" konci mezerou; ta bude i ve vystupu",
                                      " ends with a space, which the output will contain"};

constexpr uint8_t kByteOrderMark0 = 0xEF, kByteOrderMark1 = 0xBB, kByteOrderMark2 = 0xBF;

TextFile RawScript;  // the script read a second time for its line ends
PathStr ScriptName;
uint32_t ItemLine = 0;  // the line the script line buffer came from
PathStr CommandTarget;  // the target of the command being checked
// The script read as a run reads it and the item as the parser read it; its
// log is never opened.
RunState Run;
bool TempBlocked = false;  // VYSTUP.$$$ cannot be made: told at the first command

bool HasControlByte(const PathStr& name) {
  for (int i = 0; i < name.len; ++i)
    if (name.text[i] < 32 || name.text[i] == 127) return true;
  return false;
}

bool HasByte(const PathStr& name, uint8_t b) { return RunBefore(name.text, name.len, b) < name.len; }

// A backslash is a byte of the name where the host separates directories by
// slashes alone.
bool ForeignSeparator(const PathStr& name) { return Host.directorySeparator == '/' && HasByte(name, '\\'); }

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
    if (HasByte(line, '\n')) {
      Finding(RawScript.lines, kLfLineEnd);
      MuteLine(RawScript.lines);
    }
  }
  const bool read = IoResult() == 0;
  TextClose(RawScript);
  IoResult();
  return read;
}

// The run log is made at the start of every run, the temporary output for
// every command in long-name mode; what stands under their names and cannot
// become the run's own is left alone, and the run goes without it.
void CheckOwnNames() {
  if (RightDenied(Str("."), HostRight::kCreateIn))
    Finding(1, Run.longNameMode ? kCurrentDirClosedLongNames : kCurrentDirClosed);
  if (OwnNameBlocked(Str(kRunLogName))) Finding(1, kOwnBlockedBefore, Str(kRunLogName), kLogBlockedAfter);
  TempBlocked = Run.longNameMode && OwnNameBlocked(Str(kTempOutputName));
}

void CheckTarget(const PathStr& target) {
  if (TempBlocked) {
    TempBlocked = false;
    Finding(ItemLine, kOwnBlockedBefore, Str(kTempOutputName), kTempBlockedAfter);
  }
  if (target.Empty()) {
    if (Run.longNameMode) Finding(ItemLine, kEmptyTarget);
    return;
  }
  if (HasControlByte(target)) Finding(ItemLine, kControlBefore, target, kControlAfter);
  if (ForeignSeparator(target)) Finding(ItemLine, kTargetBefore, target, kTargetBackslash);
  if (SameText(target, ScriptName)) Finding(ItemLine, kTargetBefore, target, kTargetIsScript);
  if (SameText(target, kRunLogName)) Finding(ItemLine, kTargetBefore, target, kTargetIsLog);
  if (Run.longNameMode && SameText(target, kTempOutputName)) Finding(ItemLine, kTargetBefore, target, kTargetIsTemp);
  if (target[target.len - 1] == '/') {
    Finding(ItemLine, kTargetBefore, target, kTargetFolderNamed);
    return;
  }
  if (OthersTarget(target)) {
    Finding(ItemLine, kTargetBefore, target, kTargetOthers);
    return;
  }
  HostEntry entry = HostEntry::kFile;
  const uint16_t code = LookUpName(target, entry);
  if (code == kHostPathNotFound) {
    Finding(ItemLine, kNoDirBefore, target, kNoDirAfter);
  } else if (code == kHostFileNotFound) {
    PathStr other;
    if (!EarlierTarget(target) && OtherCaseName(target, other))
      Finding(ItemLine, kOtherCaseBefore, target, kTargetOtherCaseMiddle, other, kTargetOtherCaseAfter);
  } else if (code == 0) {
    // Long-name mode replaces a target by a rename, which only a file takes;
    // normal mode writes into whatever stands there.
    const UserText* what = nullptr;
    if (entry == HostEntry::kDirectory) what = &kTargetIsDir;
    if (entry == HostEntry::kReadOnlyFile) what = &kTargetReadOnly;
    if (entry == HostEntry::kBlockDevice) what = &kTargetBlockDevice;
    if (entry == HostEntry::kPipe) what = Run.longNameMode ? &kTargetSpecial : &kTargetPipe;
    if (entry == HostEntry::kDevice) what = Run.longNameMode ? &kTargetSpecial : &kTargetDevice;
    if (what != nullptr) Finding(ItemLine, kTargetBefore, target, *what);
  }
}

void CheckItemNotes(const ItemNotes& notes) {
  if (notes.openLiteral) Finding(ItemLine, kOpenLiteral);
  if (notes.openValue) Finding(ItemLine, kOpenValueBefore, AsPath(notes.openValueName), kOpenValueAfter);
  if (notes.openList) Finding(ItemLine, kOpenList);
  if (notes.percentInValue)
    Finding(ItemLine, kPercentInValueBefore, AsPath(notes.percentValueName), kPercentInValueAfter);
  else if (notes.lostSeparator)
    Finding(ItemLine, kLostParamCommaBefore, ShownByte(notes.lost), kDroppedInPlace);
  if (notes.nameCut) Finding(ItemLine, kNameCutBefore, AsPath(notes.cutName), kNameCutAfter);
  if (notes.valueCut) Finding(ItemLine, kValueCutBefore, AsPath(notes.cutValueName), kValueCutAfter);
  if (notes.extraFlags) Finding(ItemLine, kExtraFlags);
  if (notes.extraValues) Finding(ItemLine, kExtraValues);
}

// The same name in the script's own directory, where the script's folder is
// not the current one; the run reads names from the current directory.
bool BesideScript(const PathStr& name) {
  int cut = ScriptName.len;
  while (cut > 0 && ScriptName.text[cut - 1] != '/' && ScriptName.text[cut - 1] != Host.directorySeparator) --cut;
  if (cut == 0 || name.text[0] == '/' || name.text[0] == Host.directorySeparator || HasByte(name, ':')) return false;
  if (cut + name.len > PathStr::kCapacity) return false;
  PathStr beside;
  AssignBytes(beside, ScriptName.text, cut);
  Move32(name.text, beside.text + cut, name.len);
  beside.len = static_cast<uint8_t>(cut + name.len);
  HostEntry entry = HostEntry::kFile;
  return LookUpName(beside, entry) == 0;
}

void SourceMissing(const PathStr& name) {
  PathStr other;
  if (OtherCaseName(name, other))
    Finding(ItemLine, kSourceBefore, name, kSourceOtherCaseMiddle, other, kSourceOtherCaseAfter);
  else if (ForeignSeparator(name))
    Finding(ItemLine, kSourceBefore, name, kSourceBackslash);
  else if (BesideScript(name))
    Finding(ItemLine, kSourceBefore, name, kSourceBesideScript);
  else
    Finding(ItemLine, kSourceBefore, name, kSourceMissing);
}

void CheckSource(const PathStr& name, bool isTemplate) {
  if (Run.item.notes.brokenQuote) Finding(ItemLine, kBrokenQuoteBefore, name, kBrokenQuoteAfter);
  for (int i = 0; i < Run.item.flags.count; ++i)
    if (HasControlByte(AsPath(Run.item.flags.names[i])))
      Finding(ItemLine, kControlBefore, AsPath(Run.item.flags.names[i]), kControlAfter);
  for (int i = 0; i < Run.item.values.count; ++i)
    if (HasControlByte(AsPath(Run.item.values.entries[i].name)))
      Finding(ItemLine, kControlBefore, AsPath(Run.item.values.entries[i].name), kControlAfter);
  if (name.Empty()) {
    Finding(ItemLine, Run.longNameMode ? kEmptySource : kEmptySourceStdin);
    return;
  }
  if (HasControlByte(name)) Finding(ItemLine, kControlBefore, name, kControlAfter);
  if (SameText(name, kRunLogName)) Finding(ItemLine, kSourceBefore, name, kSourceIsLog);
  if (Run.longNameMode && SameText(name, kTempOutputName)) Finding(ItemLine, kSourceBefore, name, kSourceIsTemp);
  // The command's own target: missing in long-name mode, in normal mode what
  // the command wrote so far, and after a run the old output.
  if (SameText(name, CommandTarget)) {
    Finding(ItemLine, kTargetBefore, name, kTargetOwnSource);
    return;
  }
  // A source that an earlier command writes exists when its item runs.
  if (EarlierTarget(name)) return;
  PathStr openName = name;
  const bool missing = Run.longNameMode && !LfnShortPath(name, openName);
  HostEntry entry = HostEntry::kFile;
  uint16_t code = LookUpName(openName, entry);
  if (missing && code == 0) code = kHostFileNotFound;
  if (code == kHostAccessDenied) {
    Finding(ItemLine, kSourceBefore, name, kSourceFolderClosed);
    return;
  }
  if (code == kHostFileNotFound || code == kHostPathNotFound) {
    if (!TooManyTargets()) SourceMissing(name);
    return;
  }
  if (code != 0) {
    Finding(ItemLine, kSourceBefore, name, kSourceUnreadable);
    return;
  }
  const bool file = entry == HostEntry::kFile || entry == HostEntry::kReadOnlyFile;
  if (file && RightDenied(openName, HostRight::kRead)) {
    Finding(ItemLine, kSourceBefore, name, kSourceNoReadRight);
    return;
  }
  if (entry == HostEntry::kDirectory) Finding(ItemLine, kSourceBefore, name, kSourceIsDir);
  if (entry == HostEntry::kReadOnlyFile) Finding(ItemLine, kSourceBefore, name, kSourceReadOnly);
  if (entry == HostEntry::kPipe) Finding(ItemLine, kSourceBefore, name, kSourcePipe);
  if (entry == HostEntry::kBlockDevice) Finding(ItemLine, kSourceBefore, name, kSourceBlockDevice);
  if (entry == HostEntry::kFile && isTemplate && !CheckTemplate(ItemLine, name, openName, Run.item))
    Finding(ItemLine, kSourceBefore, name, kSourceUnreadable);
  ShortName marker;
  if (entry == HostEntry::kFile && !isTemplate && RawSourceMarker(openName, marker))
    Note(ItemLine, kSourceBefore, name, kSourceHoldsMarkerMiddle, AsPath(marker), kSourceHoldsMarkerAfter);
}

// The run keeps every byte of a value, a space before its closing "%" too.
void CheckValueEnds() {
  for (int i = 0; i < Run.item.values.count; ++i) {
    const ParamValue& value = Run.item.values.entries[i].value;
    if (value.len > 0 && value.text[value.len - 1] == ' ')
      Note(ItemLine, kValueSpaceBefore, AsPath(Run.item.values.entries[i].name), kNoText, PathStr{}, kValueSpaceAfter);
  }
}

// After a literal, a byte other than a comma: a literal that ended at a "%"
// inside it leaves the rest of its text, with its own closing "%", before
// the next comma; a missing comma leaves the next item, which is no such text.
bool PercentInLiteral() {
  const int end = RunBefore(Run.script.line.text, Run.script.line.len, ',');
  int i = 0;
  while (i < end && Run.script.line.text[i] == ' ') ++i;
  return i < end && Run.script.line.text[i] != '%' && RunBefore(Run.script.line.text + i, end - i, '%') < end - i;
}

// The items as the item execution takes them, one at a time, with the same
// separator step between them.
void CheckItems() {
  while (!Run.script.line.Empty()) {
    const bool literal = Run.script.line[0] == '%';
    if (literal) {
      ParseLiteralItem(Run.script.line, Run.item.notes);
      CheckItemNotes(Run.item.notes);
    } else {
      PathStr source;
      const bool isTemplate = ParseSourceItem(Run.script.line, source, Run.item);
      CheckItemNotes(Run.item.notes);
      CheckValueEnds();
      CheckSource(source, isTemplate);
    }
    if (!Run.script.line.Empty() && Run.script.line[0] != ',') {
      if (literal && PercentInLiteral())
        Finding(ItemLine, kPercentInLiteral);
      else
        Finding(ItemLine, kMissingCommaBefore, ShownByte(Run.script.line[0]), kDroppedInPlace);
    }
    const bool lastComma = Run.script.line.len == 1 && Run.script.line[0] == ',';
    const uint32_t commaLine = ItemLine;
    const uint32_t before = Run.script.file.lines;
    SkipSeparator(Run.script, Run.log);
    if (Run.script.file.lines != before) {
      ItemLine = Run.script.file.lines;
      if (Run.script.file.cut) Finding(ItemLine, kLineCut);
    }
    if (lastComma && Run.script.line.Empty()) Finding(commaLine, kTrailingComma);
  }
}

void CheckCommands() {
  while (NextCommandLine(Run.script, Run.log)) {
    ItemLine = Run.script.file.lines;
    if (Run.script.line[0] == '#') {
      Finding(ItemLine, kHashComment);
      MuteLine(ItemLine);
    }
    if (Run.script.file.cut) Finding(ItemLine, kLineCut);
    PathStr target;
    if (!ParseCommand(Run.script.line, target, Run.log)) {
      Finding(ItemLine, kInvalidCommand);
      continue;
    }
    CheckTarget(target);
    CommandTarget = target;
    CheckItems();
    RememberTarget(target);
  }
  if (Run.script.openBlockLine != 0) Finding(Run.script.openBlockLine, kOpenBlock);
}

}  // namespace

int CheckScript(int scriptWord, const char* lineEnd, HostLanguage language) {
  // The checker's state is its own, made new here; of the run's it shares
  // only the last I/O status.
  IoStatus = 0;
  NewRunState(Run);
  ForgetTargets();
  ForgetTemplates();
  Run.longNameMode = LongNamesOffered();
  ScriptName = ParamStr(scriptWord);
  BeginFindings(ScriptName, lineEnd, language);
  if (!ParamFits(scriptWord)) {
    ScriptNote(kCannotOpenScript);
    return 2;
  }
  // A pipe gives its bytes once, to the first reader: the line ends' reading
  // would take them from the check's own, and --strict's run would find
  // nothing left.
  HostEntry entry = HostEntry::kFile;
  if (LookUpName(ScriptName, entry) == 0 && entry != HostEntry::kFile && entry != HostEntry::kReadOnlyFile &&
      entry != HostEntry::kDirectory) {
    ScriptNote(kScriptNotAFile);
    return 2;
  }
  TextOpenRead(Run.script.file, ScriptName);
  if (IoResult() != 0) {
    ScriptNote(kCannotOpenScript);
    return 2;
  }
  if (!CheckLineEnds(ScriptName)) {
    ScriptNote(kCannotReadScript);
    return 2;
  }
  CheckOwnNames();
  CheckCommands();
  TextClose(Run.script.file);
  IoResult();
  return FindingCount() == 0 ? 0 : 1;
}
