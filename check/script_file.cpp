#include "check/script_file.h"

#include "check/checker.h"
#include "check/finding_texts.h"
#include "support/file_names.h"
#include "support/process.h"

namespace {

constexpr uint8_t kByteOrderMark0 = 0xEF, kByteOrderMark1 = 0xBB, kByteOrderMark2 = 0xBF;

}  // namespace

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
