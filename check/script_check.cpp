#include "check/script_check.h"

#include "check/earlier_targets.h"
#include "check/finding_texts.h"
#include "check/findings.h"
#include "check/script_file.h"
#include "check/template_check.h"
#include "compose/output.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/file_names.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/write_guard.h"

namespace {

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

// The run log is made at the start of every run, the temporary output for
// every command in long-name mode; what stands under their names and cannot
// become the run's own is left alone, and the run goes without it.
void CheckOwnNames(CheckState& c) {
  const bool closed = RightDenied(*c.io.host, Str("."), HostRight::kCreateIn);
  if (closed) Finding(c.findings, 1, FindingCode::kCurrentDirClosed, c.longNameMode ? kCurrentDirClosedLongNames : kCurrentDirClosed);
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

// A new target beside a file whose name differs in letter case alone makes
// a second file; a directory that cannot be read leaves that open, and the
// check says so rather than pass.
void CheckTargetCase(CheckState& c, const PathStr& target) {
  PathStr other;
  const uint16_t code = OtherCaseName(*c.io.host, target, other);
  if (code == 0)
    Finding(c.findings, c.at, FindingCode::kTargetOtherCase, kOtherCaseBefore, target, kTargetOtherCaseMiddle, other, kTargetOtherCaseAfter);
  else if (code != kHostFileNotFound)
    Finding(c.findings, c.at, FindingCode::kTargetFolderUnreadable, kOtherCaseBefore, target, kTargetFolderUnreadable);
}

void CheckTarget(CheckState& c, const PathStr& target) {
  Named(c, NamedAs::kTarget, target);
  if (c.tempBlocked) {
    c.tempBlocked = false;
    Finding(c.findings, c.at.line, FindingCode::kTempBlocked, kOwnBlockedBefore, Str(kTempOutputName), kTempBlockedAfter);
  }
  if (target.Empty()) {
    if (c.longNameMode) Finding(c.findings, c.at, FindingCode::kEmptyTarget, kEmptyTarget);
    return;
  }
  if (HasControlByte(target)) Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, target, kControlAfter);
  if (ForeignSeparator(*c.io.host, target)) Finding(c.findings, c.at, FindingCode::kTargetBackslash, kTargetBefore, target, kTargetBackslash);
  const Reached reached = Reach(*c.io.host, target);
  if (SameFile(reached, c.scriptFile)) Finding(c.findings, c.at, FindingCode::kTargetIsScript, kTargetBefore, target, kTargetIsScript);
  if (SameFile(reached, c.runLog)) Finding(c.findings, c.at, FindingCode::kTargetIsLog, kTargetBefore, target, kTargetIsLog);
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
    if (const UserText* refused = WriteRefused(c, target, false))
      Finding(c.findings, c.at, TargetCode(refused), kTargetBefore, target, *refused);
    else if (!EarlierTarget(c.targets, target))
      CheckTargetCase(c, target);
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
  if (notes.openValue) Finding(c.findings, c.at, FindingCode::kOpenValue, kOpenValueBefore, AsPath(notes.openValueName), kOpenValueAfter);
  if (notes.openList) Finding(c.findings, c.at, FindingCode::kOpenList, kOpenList);
  if (notes.percentInValue)
    Finding(c.findings, c.at, FindingCode::kPercentInValue, kPercentInValueBefore, AsPath(notes.percentValueName), kPercentInValueAfter);
  else if (notes.lostSeparator)
    Finding(c.findings, c.at, FindingCode::kMissingParameterComma, kLostParamCommaBefore, ShownByte(c.findings, notes.lost), kDroppedInPlace);
  if (notes.nameCut) Finding(c.findings, c.at, FindingCode::kNameCut, kNameCutBefore, AsPath(notes.cutName), kNameCutAfter);
  if (notes.valueCut) Finding(c.findings, c.at, FindingCode::kValueCut, kValueCutBefore, AsPath(notes.cutValueName), kValueCutAfter);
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
  const uint16_t twin = OtherCaseName(*c.io.host, name, other);
  if (twin == 0)
    Finding(c.findings, c.at, FindingCode::kSourceOtherCase, kSourceBefore, name, kSourceOtherCaseMiddle, other, kSourceOtherCaseAfter);
  else if (twin != kHostFileNotFound)
    Finding(c.findings, c.at, FindingCode::kSourceFolderUnreadable, kSourceBefore, name, kSourceFolderUnreadable);
  else if (ForeignSeparator(*c.io.host, name))
    Finding(c.findings, c.at, FindingCode::kSourceBackslash, kSourceBefore, name, kSourceBackslash);
  else if (BesideScript(c, name))
    Finding(c.findings, c.at, FindingCode::kSourceBesideScript, kSourceBefore, name, kSourceBesideScript);
  else
    Finding(c.findings, c.at, FindingCode::kSourceMissing, kSourceBefore, name, kSourceMissing);
}

void CheckSource(CheckState& c, const PathStr& name, bool isTemplate) {
  Named(c, isTemplate ? NamedAs::kTemplate : NamedAs::kSource, name);
  if (c.item.notes.brokenQuote) Finding(c.findings, c.at, FindingCode::kOpenQuote, kBrokenQuoteBefore, name, kBrokenQuoteAfter);
  for (int i = 0; i < c.item.flags.count; ++i)
    if (HasControlByte(AsPath(c.item.flags.names[i])))
      Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, AsPath(c.item.flags.names[i]), kControlAfter);
  for (int i = 0; i < c.item.values.count; ++i)
    if (HasControlByte(AsPath(c.item.values.entries[i].name)))
      Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, AsPath(c.item.values.entries[i].name), kControlAfter);
  if (name.Empty()) {
    Finding(c.findings, c.at, FindingCode::kEmptySource, c.longNameMode ? kEmptySource : kEmptySourceStdin);
    return;
  }
  if (HasControlByte(name)) Finding(c.findings, c.at, FindingCode::kControlCharacter, kControlBefore, name, kControlAfter);
  if (SameText(name, kRunLogName)) Finding(c.findings, c.at, FindingCode::kSourceIsLog, kSourceBefore, name, kSourceIsLog);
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
  if (entry == HostEntry::kDirectory) Finding(c.findings, c.at, FindingCode::kSourceIsDirectory, kSourceBefore, name, kSourceIsDir);
  if (entry == HostEntry::kReadOnlyFile) Finding(c.findings, c.at, FindingCode::kSourceReadOnly, kSourceBefore, name, kSourceReadOnly);
  if (entry == HostEntry::kPipe) Finding(c.findings, c.at, FindingCode::kSourcePipe, kSourceBefore, name, kSourcePipe);
  if (entry == HostEntry::kBlockDevice) Finding(c.findings, c.at, FindingCode::kSourceBlockDevice, kSourceBefore, name, kSourceBlockDevice);
  if (entry == HostEntry::kFile && isTemplate &&
      !CheckTemplate(c.io, c.templates, c.findings, c.at, name, openName, c.item))
    Finding(c.findings, c.at, FindingCode::kSourceUnreadable, kSourceBefore, name, kSourceUnreadable);
  ShortName marker;
  if (entry == HostEntry::kFile && !isTemplate && RawSourceMarker(c.io, c.templates, openName, marker))
    Note(c.findings, c.at, FindingCode::kRawSourceHasMarker, kSourceBefore, name, kSourceHoldsMarkerMiddle, AsPath(marker),
         kSourceHoldsMarkerAfter);
}

// The run keeps every byte of a value, a space before its closing "%" too.
void CheckValueEnds(CheckState& c) {
  for (int i = 0; i < c.item.values.count; ++i) {
    const ParamValue& value = c.item.values.entries[i].value;
    if (value.len > 0 && value.text[value.len - 1] == ' ')
      Note(c.findings, c.at, FindingCode::kValueEndsWithSpace, kValueSpaceBefore, AsPath(c.item.values.entries[i].name), kNoText, PathStr{},
           kValueSpaceAfter);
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
        Finding(c.findings, dropped, FindingCode::kMissingItemComma, kMissingCommaBefore, ShownByte(c.findings, c.script.line[0]), kDroppedInPlace);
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

CheckResult CheckCommandsOf(CheckState& c, int scriptWord) {
  if (OpenScript(c, scriptWord, true) != kCheckClean) return {kCheckUnread, 0};
  CheckOwnNames(c);
  CheckCommands(c);
  TextClose(c.io, c.script.file);
  IoResult(c.io);
  return {c.findings.count == 0 ? kCheckClean : kCheckFindings, c.findings.count};
}
