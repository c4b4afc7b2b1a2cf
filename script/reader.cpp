#include "script/reader.h"

#include "support/io_status.h"
#include "support/log.h"


namespace {

constexpr char kUnexpectedScriptEnd[] = "** Necekany konec skriptu.";

// A failed script read is not the end of the script: the unread rest of it
// would be lost without a word, and a line cut short by the failure could
// overwrite a target with a part of its items. So it is reported, and what
// was read of the failing line is dropped.
bool ScriptReadFailed(IoState& io, ScriptReader& script, RunLog& log) {
  if (!IoPending(io)) return false;
  IoResult(io);
  script.file.failed = true;
  LogError(io, log, kUnexpectedScriptEnd);
  return true;
}

// The end of the script, or a failed read, which also ends it.
bool ScriptEnded(IoState& io, ScriptReader& script, RunLog& log) {
  if (!TextEof(io, script.file)) return false;
  ScriptReadFailed(io, script, log);
  return true;
}

// Removes the first character and the blanks after it.
void DropLead(PathStr& line) {
  DeleteFront(line, 1);
  line = TrimStr(line, 'l', ' ');
}

// The script ended inside a brace block when this is false.
bool SkipBraceBlock(IoState& io, ScriptReader& script, RunLog& log) {
  if (ScriptEnded(io, script, log)) return false;
  do {
    ReadScriptLine(io, script);
    if (ScriptReadFailed(io, script, log)) return false;
  } while (!BeginsWith(script.line, '}') && !ScriptEnded(io, script, log));
  return BeginsWith(script.line, '}');
}

// Trims the line read into the buffer at both ends and notes where it ends.
void TakeLine(ScriptReader& script) {
  script.line = TrimStr(script.line, 'r', ' ');
  script.lineEnd = script.line.len;
  script.line = TrimStr(script.line, 'l', ' ');
}

}  // namespace

void ReadScriptLine(IoState& io, ScriptReader& script) {
  TextReadLine(io, script.file, script.line);
  TakeLine(script);
}

bool NextCommandLine(IoState& io, ScriptReader& script, RunLog& log) {
  for (;;) {
    if (ScriptEnded(io, script, log)) return false;
    ReadScriptLine(io, script);
    if (ScriptReadFailed(io, script, log)) return false;
    if (SameText(UpStr(script.line), "[INV]")) {
      script.inverseMode = !script.inverseMode;
      continue;
    }
    // A line that begins with a bracket is read in inverse mode alone, and
    // in inverse mode no other line is; the bracket is dropped.
    if (BeginsWith(script.line, '[')) {
      if (!script.inverseMode) continue;
      DropLead(script.line);
    } else if (script.inverseMode) {
      continue;
    }
    // Of the lines read, an empty one and a comment are passed over, and a
    // brace block up to its closing brace.
    if (script.line.Empty() || BeginsWith(script.line, ';')) continue;
    if (BeginsWith(script.line, '{')) {
      const uint32_t opened = script.file.lines;
      if (!SkipBraceBlock(io, script, log)) {
        script.openBlockLine = opened;
        return false;
      }
      if (script.line.len == 1) continue;
      // The text after the closing brace is active as it stands, in either mode.
      DropLead(script.line);
    }
    LogLine(io, log, script.line);
    return true;
  }
}

bool SeparatorEndsLine(const ScriptReader& script) { return script.line.len == 1 && script.line[0] == ','; }

void SkipSeparator(IoState& io, ScriptReader& script, RunLog& log) {
  // The separator is dropped blindly, so a blank between items costs the next
  // item its first character.
  bool continuation = BeginsWith(script.line, ',');
  DropLead(script.line);
  if (!script.line.Empty() || !continuation) return;
  NextActiveLine(io, script, log);
  LogLine(io, log, script.line);
}

void NextActiveLine(IoState& io, ScriptReader& script, RunLog& log) {
  // Inverse mode plays no part here: bracket lines are passed over in both
  // modes, and braces mean nothing.
  for (;;) {
    bool ended = TextEof(io, script.file);
    if (ended && !IoPending(io)) break;
    if (!ended) TextReadLine(io, script.file, script.line);
    if (IoResult(io) != 0) {
      script.line.len = 0;
      script.file.failed = true;
      LogError(io, log, kUnexpectedScriptEnd);
      return;
    }
    TakeLine(script);
    if (!script.line.Empty() && !BeginsWith(script.line, ';') && !BeginsWith(script.line, '['))
      return;
  }
  script.line.len = 0;
}
