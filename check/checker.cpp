#include "check/checker.h"

#include "check/dependencies.h"
#include "check/earlier_targets.h"
#include "check/findings.h"
#include "check/name_table.h"
#include "check/script_walk.h"
#include "check/template_check.h"
#include "compose/output.h"
#include "host/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/console.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/process.h"
#include "support/text_file.h"
#include "support/write_guard.h"

namespace {

// The script as a whole.
constexpr UserText kCannotOpenScript = {"nepovedlo se otevrit skript", "cannot open the script"};
constexpr UserText kCannotReadScript = {"skript se nepovedlo docist", "cannot read the whole script"};
constexpr UserText kNameCutAtSpace = {
    "program deli prikazovy radek v mezerach, takze jmeno skriptu konci prvni mezerou; skript s mezerou ve jmene "
    "prejmenujte",
    "the tool splits its command line at spaces, so the script's name ends at the first space; rename a script "
    "whose name contains one"};
constexpr UserText kScriptNotAFile = {
    "skript neni obycejny soubor a kontrola ho cte dvakrat; ulozte ho nejdriv do souboru",
    "the script is not a regular file, and the check reads it twice; save it to a file first"};
constexpr UserText kLfLineEnd = {
    "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek",
    "the line ends with LF alone, not CR LF; the run will read the whole script as one line"};
constexpr UserText kByteOrderMark = {
    "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku",
    "the script begins with a UTF-8 byte-order mark; the run will read it as part of the first line"};
constexpr UserText kOpenBlock = {
    "blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije",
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
    "the literal ends at the % inside it; the run will read the rest as more items"};
constexpr UserText kOpenLiteral = {"text mezi znaky % nema koncovy znak %; bere zbytek radku",
                                  "the literal has no closing %; it runs to the end of the line"};
constexpr UserText kLiteralRanOn = {"text mezi znaky % asi nema koncovy znak %; pokracuje pres carku az k dalsimu %",
                                   "the literal seems to lack its closing %; it runs past the comma to the next %"};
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
constexpr UserText kTargetIsScript = {" je sam skript; prepise se",
                                      " is the script itself; the run will overwrite the script"};
constexpr UserText kTargetIsLog = {" je protokol behu", " is the name of the run's log; choose another name"};
constexpr UserText kTargetIsTemp = {" je pomocny soubor behu",
                                    " is the name of the run's temporary file; choose another name"};
constexpr UserText kTargetIsDir = {" je adresar", " is a directory; the run cannot write it"};
constexpr UserText kTargetReadOnly = {" je jen pro cteni; prepsat nepujde",
                                      " is read-only; the run will not overwrite it"};
constexpr UserText kTargetSpecial = {" neni obycejny soubor; nahradit nepujde",
                                    " is not a regular file; the run will not replace it"};
constexpr UserText kTargetPipe = {" je roura nebo soket; beh na nem muze cekat",
                                 " is a pipe or a socket; the run may stop and wait there"};
constexpr UserText kTargetDevice = {" je zarizeni; vystup pujde do nej",
                                    " is a device; the output will go to the device, not to a file"};
constexpr UserText kTargetBlockDevice = {" je blokove zarizeni, treba disk",
                                        " is a block device, such as a disk; the run will not write to it"};
constexpr UserText kTargetOwnSource = {" je i zdrojem sveho prikazu; vnori se sam do sebe",
                                      " is also a source of its own command; the command will read its own output"};
constexpr UserText kTargetBackslash = {" ma zpetne lomitko; adresare se tu oddeluji znakem /",
                                      " contains a backslash; directories are separated by / on this system"};
constexpr UserText kTargetOthers = {
    " je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt",
    " is another user's file or link in a shared directory; the run will leave it alone"};
constexpr UserText kTargetFolderNamed = {" konci lomitkem, ktere oznacuje adresar; zapsat nepujde",
                                        " ends with /, which names a directory; the run cannot write it"};
constexpr UserText kTargetReadOnlyVolume = {" je na souborovem systemu jen pro cteni; otevrit ho pro zapis nepujde",
                                            " is on a read-only file system; the run cannot open it for writing"};
constexpr UserText kTargetReadOnlyVolumeLongNames = {
    " je na souborovem systemu jen pro cteni; vystup VYSTUP.$$$ na nej prejmenovat nepujde",
    " is on a read-only file system; the run cannot rename its output VYSTUP.$$$ to it"};
constexpr UserText kTargetMarked = {" je nemenny nebo jen pro pripisovani; otevrit ho pro zapis nepujde",
                                    " is immutable or append-only; the run cannot open it for writing"};
constexpr UserText kTargetMarkedLongNames = {
    " je nemenny nebo jen pro pripisovani; vystup VYSTUP.$$$ na nej prejmenovat nepujde",
    " is immutable or append-only; the run cannot rename its output VYSTUP.$$$ to it"};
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
constexpr UserText kSourceBesideScript = {
    " tu neni, je vedle skriptu; jmena plati v aktualnim adresari",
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
constexpr UserText kSourceIsTemp = {" je pomocny soubor behu",
                                    " is the name of the run's temporary file; choose another name"};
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

// The state of one check, in static storage and handed down by reference:
// the findings so far, the mode, the script read as a run reads it with the
// item as the parser read it (its log is never opened), the script read a
// second time for its line ends, the command in hand, the targets written so
// far and what the template items met.
struct CheckState {
  IoState io;
  Findings findings;
  bool longNameMode = false;
  ScriptReader script;
  RunLog log;
  SourceItem item;
  TextFile rawScript;
  PathStr scriptName;
  // What the script's name and the run's fixed names reach, for the targets
  // that would write over them.
  Reached scriptFile, runLog, tempOutput;
  uint32_t itemLine = 0;     // the line the script line buffer came from
  Spot at = 0;               // where the target or the item in hand begins
  PathStr commandTarget;     // the target of the command being checked
  bool tempBlocked = false;  // VYSTUP.$$$ cannot be made: told at the first command
  bool noTempOutput = false;  // long-name mode makes no output at all: told at line 1 or the first command
  EarlierTargets targets;
  TemplateCheck templates;
  Dependencies deps;
};
CheckState Checked;

// Makes the state new where it stands, holding the host given, for the
// script of that name: it is too large to be made on the stack and copied.
// What the fixed names reach is asked anew each time, of this host.
void NewCheckState(CheckState& c, const HostTable& host, const PathStr& scriptName, const char* lineEnd,
                   HostLanguage language) {
  c.io = IoState{};
  c.io.host = &host;
  BeginFindings(c.findings, host, scriptName, lineEnd, language);
  c.longNameMode = LongNamesOffered(*c.io.host);
  NewScriptReader(c.script);
  NewRunLog(c.log);
  NewSourceItem(c.item);
  TextReset(c.rawScript);
  c.scriptName = scriptName;
  c.scriptFile = Reach(*c.io.host, scriptName);
  c.runLog = Reach(*c.io.host, Str(kRunLogName));
  c.tempOutput = Reach(*c.io.host, Str(kTempOutputName));
  c.itemLine = 0;
  c.at = 0;
  c.commandTarget.len = 0;
  c.tempBlocked = false;
  c.noTempOutput = false;
  ForgetTargets(c.targets);
  ForgetTemplates(c.templates);
}

bool HasControlByte(const PathStr& name) {
  for (int i = 0; i < name.len; ++i)
    if (name.text[i] < 32 || name.text[i] == 127) return true;
  return false;
}

// A backslash is a byte of the name where the host separates directories by
// slashes alone.
bool ForeignSeparator(const HostTable& host, const PathStr& name) {
  return host.directorySeparator == '/' && HasByte(name, '\\');
}

// Line ends and the byte-order mark, which the reader takes as text: a line
// that holds an LF is one finding, whatever else its text then seems to be.
bool CheckLineEnds(CheckState& c, const PathStr& name) {
  TextOpenRead(c.io, c.rawScript, name);
  if (IoResult(c.io) != 0) return false;
  PathStr line;
  while (!TextEof(c.io, c.rawScript)) {
    TextReadLine(c.io, c.rawScript, line);
    if (c.rawScript.lines == 1 && line.len >= 3 && line.text[0] == kByteOrderMark0 && line.text[1] == kByteOrderMark1 &&
        line.text[2] == kByteOrderMark2) {
      Finding(c.findings, 1, FindingCode::kByteOrderMark, kByteOrderMark);
      MuteLine(c.findings, 1);
    }
    if (HasByte(line, '\n')) {
      Finding(c.findings, c.rawScript.lines, FindingCode::kLfLineEnd, kLfLineEnd);
      MuteLine(c.findings, c.rawScript.lines);
    }
  }
  const bool read = IoResult(c.io) == 0;
  TextClose(c.io, c.rawScript);
  IoResult(c.io);
  return read;
}

// The run log is made at the start of every run, the temporary output for
// every command in long-name mode; what stands under their names and cannot
// become the run's own is left alone, and the run goes without it.
void CheckOwnNames(CheckState& c) {
  const bool closed = RightDenied(*c.io.host, Str("."), HostRight::kCreateIn);
  if (closed)
    Finding(c.findings, 1, FindingCode::kCurrentDirClosed,
            c.longNameMode ? kCurrentDirClosedLongNames : kCurrentDirClosed);
  if (OwnNameBlocked(*c.io.host, Str(kRunLogName)))
    Finding(c.findings, 1, FindingCode::kLogBlocked, kOwnBlockedBefore, Str(kRunLogName), kLogBlockedAfter);
  c.tempBlocked = c.longNameMode && OwnNameBlocked(*c.io.host, Str(kTempOutputName));
  c.noTempOutput = c.longNameMode && (closed || c.tempBlocked);
}

// What the system refuses whatever the user's rights, where the run gets as
// far as putting its output in the target's place (in long-name mode, only
// once VYSTUP.$$$ is made): a read-only file system, and a file marked never
// to change or only to grow, which neither an open that empties it nor a
// rename over it may touch.
const UserText* WriteRefused(const CheckState& c, const PathStr& target, bool exists) {
  if (c.noTempOutput) return nullptr;
  if (RightDenied(*c.io.host, target, HostRight::kWriteVolume))
    return c.longNameMode ? &kTargetReadOnlyVolumeLongNames : &kTargetReadOnlyVolume;
  if (exists && RightDenied(*c.io.host, target, HostRight::kReplace))
    return c.longNameMode ? &kTargetMarkedLongNames : &kTargetMarked;
  return nullptr;
}

// What stands under a target, as its walk already found it where it could.
uint16_t WhatStands(const HostTable& host, const Reached& target, HostEntry& entry) {
  if (!target.known) return LookUpName(host, target.name, entry);
  if (!target.identity.exists) return kHostFileNotFound;
  entry = target.identity.entry;
  return 0;
}

// A receiver hears of every name a command gives, for the editor's links.
void Named(const CheckState& c, NamedAs as, const PathStr& name) {
  if (c.findings.receiver != nullptr && !name.Empty())
    c.findings.receiver->named(c.findings.receiver->context, c.at, as, name);
}

// The code of a finding about what stands under a target, by its text.
FindingCode TargetCode(const UserText* what) {
  if (what == &kTargetIsDir) return FindingCode::kTargetIsDirectory;
  if (what == &kTargetReadOnly) return FindingCode::kTargetReadOnly;
  if (what == &kTargetBlockDevice) return FindingCode::kTargetBlockDevice;
  if (what == &kTargetSpecial) return FindingCode::kTargetSpecial;
  if (what == &kTargetPipe) return FindingCode::kTargetPipe;
  if (what == &kTargetDevice) return FindingCode::kTargetDevice;
  if (what == &kTargetReadOnlyVolume || what == &kTargetReadOnlyVolumeLongNames)
    return FindingCode::kTargetReadOnlyVolume;
  return FindingCode::kTargetMarked;
}

void CheckTarget(CheckState& c, const PathStr& target) {
  Named(c, NamedAs::kTarget, target);
  if (c.tempBlocked) {
    c.tempBlocked = false;
    Finding(c.findings, c.at.line, FindingCode::kTempBlocked, kOwnBlockedBefore, Str(kTempOutputName),
            kTempBlockedAfter);
  }
  if (target.Empty()) {
    if (c.longNameMode) Finding(c.findings, c.at, FindingCode::kEmptyTarget, kEmptyTarget);
    return;
  }
  if (HasControlByte(target))
    Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, target, kControlAfter);
  if (ForeignSeparator(*c.io.host, target))
    Finding(c.findings, c.at, FindingCode::kTargetBackslash, kTargetBefore, target, kTargetBackslash);
  const Reached reached = Reach(*c.io.host, target);
  if (SameFile(reached, c.scriptFile))
    Finding(c.findings, c.at, FindingCode::kTargetIsScript, kTargetBefore, target, kTargetIsScript);
  if (SameFile(reached, c.runLog))
    Finding(c.findings, c.at, FindingCode::kTargetIsLog, kTargetBefore, target, kTargetIsLog);
  if (c.longNameMode && SameFile(reached, c.tempOutput))
    Finding(c.findings, c.at, FindingCode::kTargetIsTemp, kTargetBefore, target, kTargetIsTemp);
  if (target[target.len - 1] == '/') {
    Finding(c.findings, c.at, FindingCode::kTargetEndsWithSlash, kTargetBefore, target, kTargetFolderNamed);
    return;
  }
  if (OthersTarget(*c.io.host, target)) {
    Finding(c.findings, c.at, FindingCode::kTargetOthers, kTargetBefore, target, kTargetOthers);
    return;
  }
  HostEntry entry = HostEntry::kFile;
  const uint16_t code = WhatStands(*c.io.host, reached, entry);
  if (code == kHostPathNotFound) {
    Finding(c.findings, c.at, FindingCode::kTargetNoDirectory, kNoDirBefore, target, kNoDirAfter);
  } else if (code == kHostFileNotFound) {
    PathStr other;
    if (const UserText* refused = WriteRefused(c, target, false))
      Finding(c.findings, c.at, TargetCode(refused), kTargetBefore, target, *refused);
    else if (!EarlierTarget(c.targets, target) && OtherCaseName(*c.io.host, target, other))
      Finding(c.findings, c.at, FindingCode::kTargetOtherCase, kOtherCaseBefore, target, kTargetOtherCaseMiddle, other,
              kTargetOtherCaseAfter);
  } else if (code == 0) {
    // Long-name mode replaces a target by a rename, which only a file takes;
    // normal mode writes into whatever stands there.
    const UserText* what = nullptr;
    if (entry == HostEntry::kDirectory) what = &kTargetIsDir;
    if (entry == HostEntry::kReadOnlyFile) what = &kTargetReadOnly;
    if (entry == HostEntry::kBlockDevice) what = &kTargetBlockDevice;
    if (entry == HostEntry::kPipe) what = c.longNameMode ? &kTargetSpecial : &kTargetPipe;
    if (entry == HostEntry::kDevice) what = c.longNameMode ? &kTargetSpecial : &kTargetDevice;
    if (entry == HostEntry::kFile) what = WriteRefused(c, target, true);
    if (what != nullptr) Finding(c.findings, c.at, TargetCode(what), kTargetBefore, target, *what);
  }
}

void CheckItemNotes(CheckState& c, const ItemNotes& notes) {
  if (notes.openLiteral) Finding(c.findings, c.at, FindingCode::kOpenLiteral, kOpenLiteral);
  if (notes.openValue)
    Finding(c.findings, c.at, FindingCode::kOpenValue, kOpenValueBefore, AsPath(notes.openValueName), kOpenValueAfter);
  if (notes.openList) Finding(c.findings, c.at, FindingCode::kOpenList, kOpenList);
  if (notes.percentInValue)
    Finding(c.findings, c.at, FindingCode::kPercentInValue, kPercentInValueBefore, AsPath(notes.percentValueName),
            kPercentInValueAfter);
  else if (notes.lostSeparator)
    Finding(c.findings, c.at, FindingCode::kMissingParameterComma, kLostParamCommaBefore,
            ShownByte(c.findings, notes.lost), kDroppedInPlace);
  if (notes.nameCut)
    Finding(c.findings, c.at, FindingCode::kNameCut, kNameCutBefore, AsPath(notes.cutName), kNameCutAfter);
  if (notes.valueCut)
    Finding(c.findings, c.at, FindingCode::kValueCut, kValueCutBefore, AsPath(notes.cutValueName), kValueCutAfter);
  if (notes.extraFlags) Finding(c.findings, c.at, FindingCode::kTooManyFlags, kExtraFlags);
  if (notes.extraValues) Finding(c.findings, c.at, FindingCode::kTooManyValues, kExtraValues);
}

// The same name in the script's own directory, where the script's folder is
// not the current one; the run reads names from the current directory.
bool BesideScript(CheckState& c, const PathStr& name) {
  const char separator = c.io.host->directorySeparator;
  int cut = c.scriptName.len;
  while (cut > 0 && c.scriptName.text[cut - 1] != '/' && c.scriptName.text[cut - 1] != separator) --cut;
  if (cut == 0 || name.text[0] == '/' || name.text[0] == separator || HasByte(name, ':')) return false;
  if (cut + name.len > PathStr::kCapacity) return false;
  PathStr beside;
  AssignBytes(beside, c.scriptName.text, cut);
  CopyFromTo(name.text, beside.text + cut, name.len);
  beside.len = static_cast<uint8_t>(cut + name.len);
  HostEntry entry = HostEntry::kFile;
  return LookUpName(*c.io.host, beside, entry) == 0;
}

void SourceMissing(CheckState& c, const PathStr& name) {
  PathStr other;
  if (OtherCaseName(*c.io.host, name, other))
    Finding(c.findings, c.at, FindingCode::kSourceOtherCase, kSourceBefore, name, kSourceOtherCaseMiddle, other,
            kSourceOtherCaseAfter);
  else if (ForeignSeparator(*c.io.host, name))
    Finding(c.findings, c.at, FindingCode::kSourceBackslash, kSourceBefore, name, kSourceBackslash);
  else if (BesideScript(c, name))
    Finding(c.findings, c.at, FindingCode::kSourceBesideScript, kSourceBefore, name, kSourceBesideScript);
  else
    Finding(c.findings, c.at, FindingCode::kSourceMissing, kSourceBefore, name, kSourceMissing);
}

void CheckSource(CheckState& c, const PathStr& name, bool isTemplate) {
  Named(c, isTemplate ? NamedAs::kTemplate : NamedAs::kSource, name);
  if (c.item.notes.brokenQuote)
    Finding(c.findings, c.at, FindingCode::kOpenQuote, kBrokenQuoteBefore, name, kBrokenQuoteAfter);
  for (int i = 0; i < c.item.flags.count; ++i)
    if (HasControlByte(AsPath(c.item.flags.names[i])))
      Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, AsPath(c.item.flags.names[i]),
              kControlAfter);
  for (int i = 0; i < c.item.values.count; ++i)
    if (HasControlByte(AsPath(c.item.values.entries[i].name)))
      Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, AsPath(c.item.values.entries[i].name),
              kControlAfter);
  if (name.Empty()) {
    Finding(c.findings, c.at, FindingCode::kEmptySource, c.longNameMode ? kEmptySource : kEmptySourceStdin);
    return;
  }
  if (HasControlByte(name))
    Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, name, kControlAfter);
  if (SameText(name, kRunLogName))
    Finding(c.findings, c.at, FindingCode::kSourceIsLog, kSourceBefore, name, kSourceIsLog);
  if (c.longNameMode && SameText(name, kTempOutputName))
    Finding(c.findings, c.at, FindingCode::kSourceIsTemp, kSourceBefore, name, kSourceIsTemp);
  // The command's own target: missing in long-name mode, in normal mode what
  // the command wrote so far, and after a run the old output.
  if (SameText(name, c.commandTarget)) {
    Finding(c.findings, c.at, FindingCode::kTargetOwnSource, kTargetBefore, name, kTargetOwnSource);
    return;
  }
  // A source that an earlier command writes exists when its item runs.
  if (EarlierTarget(c.targets, name)) return;
  PathStr openName = name;
  const bool missing = c.longNameMode && !LfnShortPath(*c.io.host, name, openName);
  HostEntry entry = HostEntry::kFile;
  uint16_t code = LookUpName(*c.io.host, openName, entry);
  if (missing && code == 0) code = kHostFileNotFound;
  if (code == kHostAccessDenied) {
    Finding(c.findings, c.at, FindingCode::kSourceFolderClosed, kSourceBefore, name, kSourceFolderClosed);
    return;
  }
  if (code == kHostFileNotFound || code == kHostPathNotFound) {
    if (!TooManyTargets(c.targets)) SourceMissing(c, name);
    return;
  }
  if (code != 0) {
    Finding(c.findings, c.at, FindingCode::kSourceUnreadable, kSourceBefore, name, kSourceUnreadable);
    return;
  }
  const bool file = entry == HostEntry::kFile || entry == HostEntry::kReadOnlyFile;
  if (file && RightDenied(*c.io.host, openName, HostRight::kRead)) {
    Finding(c.findings, c.at, FindingCode::kSourceNoReadRight, kSourceBefore, name, kSourceNoReadRight);
    return;
  }
  if (entry == HostEntry::kDirectory)
    Finding(c.findings, c.at, FindingCode::kSourceIsDirectory, kSourceBefore, name, kSourceIsDir);
  if (entry == HostEntry::kReadOnlyFile)
    Finding(c.findings, c.at, FindingCode::kSourceReadOnly, kSourceBefore, name, kSourceReadOnly);
  if (entry == HostEntry::kPipe) Finding(c.findings, c.at, FindingCode::kSourcePipe, kSourceBefore, name, kSourcePipe);
  if (entry == HostEntry::kBlockDevice)
    Finding(c.findings, c.at, FindingCode::kSourceBlockDevice, kSourceBefore, name, kSourceBlockDevice);
  if (entry == HostEntry::kFile && isTemplate &&
      !CheckTemplate(c.io, c.templates, c.findings, c.at, name, openName, c.item))
    Finding(c.findings, c.at, FindingCode::kSourceUnreadable, kSourceBefore, name, kSourceUnreadable);
  ShortName marker;
  if (entry == HostEntry::kFile && !isTemplate && RawSourceMarker(c.io, c.templates, openName, marker))
    Note(c.findings, c.at, FindingCode::kRawSourceHasMarker, kSourceBefore, name, kSourceHoldsMarkerMiddle,
         AsPath(marker), kSourceHoldsMarkerAfter);
}

// The run keeps every byte of a value, a space before its closing "%" too.
void CheckValueEnds(CheckState& c) {
  for (int i = 0; i < c.item.values.count; ++i) {
    const ParamValue& value = c.item.values.entries[i].value;
    if (value.len > 0 && value.text[value.len - 1] == ' ')
      Note(c.findings, c.at, FindingCode::kValueEndsWithSpace, kValueSpaceBefore, AsPath(c.item.values.entries[i].name),
           kNoText, PathStr{}, kValueSpaceAfter);
  }
}

// The items as the item execution takes them, one at a time, with the same
// separator step between them.
void CheckItems(CheckState& c) {
  while (!c.script.line.Empty()) {
    c.at = {c.itemLine, BufferColumn(c.script)};
    const bool literal = c.script.line[0] == '%';
    if (literal) {
      Named(c, NamedAs::kLiteral, ParseLiteralItem(c.script.line, c.item.notes));
      CheckItemNotes(c, c.item.notes);
    } else {
      PathStr source;
      const bool isTemplate = ParseSourceItem(c.script.line, source, c.item);
      CheckItemNotes(c, c.item.notes);
      CheckValueEnds(c);
      CheckSource(c, source, isTemplate);
    }
    if (!c.script.line.Empty() && c.script.line[0] != ',') {
      // At the byte the separator step drops; a literal that ran on, at
      // the literal, where its closing % is missing.
      const Spot dropped = {c.itemLine, BufferColumn(c.script)};
      if (literal && c.item.notes.literalRanOn)
        Finding(c.findings, c.at, FindingCode::kLiteralRanOn, kLiteralRanOn);
      else if (literal && c.item.notes.percentInLiteral)
        Finding(c.findings, dropped, FindingCode::kPercentInLiteral, kPercentInLiteral);
      else
        Finding(c.findings, dropped, FindingCode::kMissingItemComma, kMissingCommaBefore,
                ShownByte(c.findings, c.script.line[0]), kDroppedInPlace);
    }
    const bool lastComma = SeparatorEndsLine(c.script);
    const uint32_t commaLine = c.itemLine;
    const uint32_t before = c.script.file.lines;
    SkipSeparator(c.io, c.script, c.log);
    if (c.script.file.lines != before) {
      c.itemLine = c.script.file.lines;
      if (c.script.file.cut) Finding(c.findings, c.itemLine, FindingCode::kLineTooLong, kLineCut);
    }
    if (lastComma && c.script.line.Empty()) Finding(c.findings, commaLine, FindingCode::kTrailingComma, kTrailingComma);
  }
}

void CheckCommands(CheckState& c) {
  while (NextCommandLine(c.io, c.script, c.log)) {
    c.itemLine = c.script.file.lines;
    if (c.script.line[0] == '#') {
      Finding(c.findings, c.itemLine, FindingCode::kHashComment, kHashComment);
      MuteLine(c.findings, c.itemLine);
    }
    if (c.script.file.cut) Finding(c.findings, c.itemLine, FindingCode::kLineTooLong, kLineCut);
    // The target begins after its opening quote.
    c.at = {c.itemLine, BufferColumn(c.script) + (c.script.line[0] == '"' ? 1u : 0u)};
    PathStr target;
    if (!ParseCommand(c.io, c.script.line, target, c.log)) {
      Finding(c.findings, c.itemLine, FindingCode::kInvalidCommand, kInvalidCommand);
      continue;
    }
    CheckTarget(c, target);
    c.commandTarget = target;
    CheckItems(c);
    RememberTarget(c.targets, target);
  }
  if (c.script.openBlockLine != 0) Finding(c.findings, c.script.openBlockLine, FindingCode::kOpenBlock, kOpenBlock);
}

}  // namespace

namespace {

// The script's word for a script named by its caller, not by the command line.
constexpr int kScriptNamed = 0;

// The script opened; for the check (forCheck) also read once for its line
// ends, whose findings it tells. kCheckClean, or kCheckUnread after the line
// that says why.
int OpenScript(CheckState& c, int scriptWord, bool forCheck) {
  if (scriptWord != kScriptNamed && !ParamFits(*c.io.host, scriptWord)) {
    ScriptNote(c.findings, FindingCode::kCannotOpenScript, kCannotOpenScript);
    return kCheckUnread;
  }
  // A pipe gives its bytes once, to the first reader: the line ends' reading
  // would take them from the check's own, and --strict's run would find
  // nothing left.
  HostEntry entry = HostEntry::kFile;
  if (forCheck && LookUpName(*c.io.host, c.scriptName, entry) == 0 && entry != HostEntry::kFile &&
      entry != HostEntry::kReadOnlyFile && entry != HostEntry::kDirectory) {
    ScriptNote(c.findings, FindingCode::kScriptNotAFile, kScriptNotAFile);
    return kCheckUnread;
  }
  TextOpenRead(c.io, c.script.file, c.scriptName);
  if (IoResult(c.io) != 0) {
    ScriptNote(c.findings, FindingCode::kCannotOpenScript, kCannotOpenScript);
    // The words of the command line end at spaces, as the DOS program's
    // did, so a name with a space arrives cut there, its rest after it.
    if (scriptWord != kScriptNamed && scriptWord < ParamCount(*c.io.host) &&
        !BeginsWith(ParamStr(*c.io.host, scriptWord + 1), '-'))
      ScriptHint(c.findings, FindingCode::kScriptNameHasSpace, kNameCutAtSpace);
    return kCheckUnread;
  }
  if (forCheck && !CheckLineEnds(c, c.scriptName)) {
    ScriptNote(c.findings, FindingCode::kCannotReadScript, kCannotReadScript);
    return kCheckUnread;
  }
  return kCheckClean;
}

struct Listing {
  CheckState& c;
  const char* lineEnd;
};

void ListTarget(void* context, const PathStr& target) {
  Listing& l = *static_cast<Listing*>(context);
  if (!TrackedFile(*l.c.io.host, target) || !l.c.targets.Add(target)) return;
  ConWrite(l.c.findings.console, target);
  ConWrite(l.c.findings.console, l.lineEnd);
}

void NoSource(void*, const PathStr&) {}

CheckResult CheckOpenScript(CheckState& c, int scriptWord) {
  if (OpenScript(c, scriptWord, true) != kCheckClean) return {kCheckUnread, 0};
  CheckOwnNames(c);
  CheckCommands(c);
  TextClose(c.io, c.script.file);
  IoResult(c.io);
  return {c.findings.count == 0 ? kCheckClean : kCheckFindings, c.findings.count};
}

}  // namespace

CheckResult CheckScript(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language) {
  CheckState& c = Checked;
  NewCheckState(c, host, ParamStr(host, scriptWord), lineEnd, language);
  return CheckOpenScript(c, scriptWord);
}

CheckResult CheckScriptFor(const HostTable& host, const PathStr& script, HostLanguage language,
                           const FindingReceiver& receiver) {
  CheckState& c = Checked;
  NewCheckState(c, host, script, "\n", language);
  c.findings.receiver = &receiver;
  return CheckOpenScript(c, kScriptNamed);
}

int ListTargets(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language) {
  CheckState& c = Checked;
  NewCheckState(c, host, ParamStr(host, scriptWord), lineEnd, language);
  // The list is the targets alone. What makes it other than the script
  // means (LF line ends, a byte-order mark) goes to standard error, and the
  // status says so; a pipe, which gives its bytes once, is read once.
  c.findings.toStandardError = true;
  if (OpenScript(c, scriptWord, false) != kCheckClean) return kCheckUnread;
  HostEntry entry = HostEntry::kFile;
  const bool file = LookUpName(*c.io.host, c.scriptName, entry) == 0 &&
                    (entry == HostEntry::kFile || entry == HostEntry::kReadOnlyFile);
  if (file && !CheckLineEnds(c, c.scriptName)) {
    TextClose(c.io, c.script.file);
    IoResult(c.io);
    ScriptNote(c.findings, FindingCode::kCannotReadScript, kCannotReadScript);
    return kCheckUnread;
  }
  Listing listing = {c, lineEnd};
  WalkScript(c.io, c.script, c.log, c.item, {&listing, ListTarget, NoSource});
  const bool whole = !c.script.file.failed;
  TextClose(c.io, c.script.file);
  IoResult(c.io);
  if (!whole) {
    ScriptNote(c.findings, FindingCode::kCannotReadScript, kCannotReadScript);
    return kCheckUnread;
  }
  return c.findings.count == 0 ? kCheckClean : kCheckFindings;
}

DependencyWrite WriteDependencyFile(const HostTable& host, int scriptWord, int fileWord, const char* lineEnd) {
  CheckState& c = Checked;
  NewCheckState(c, host, ParamStr(host, scriptWord), lineEnd, HostLanguage::kCzech);
  if (!ParamFits(host, fileWord)) return DependencyWrite::kNotWritten;
  return WriteDependencies(c.io, c.script, c.log, c.item, c.deps, c.scriptName, ParamStr(host, fileWord), lineEnd,
                           UserLanguage(host));
}

DependencyPlace CheckDependencyPlace(const HostTable& host, int scriptWord, int fileWord) {
  CheckState& c = Checked;
  const PathStr script = ParamStr(host, scriptWord);
  NewCheckState(c, host, script, "\n", HostLanguage::kCzech);
  return PlaceDependencies(c.io, c.script, c.log, c.item, script, ParamStr(host, fileWord), c.longNameMode);
}
