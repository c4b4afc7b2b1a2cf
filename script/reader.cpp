#include "script/reader.h"

#include "support/io_status.h"
#include "support/log.h"


namespace {

constexpr char kUnexpectedScriptEnd[] = "** Necekany konec skriptu.";

// A failed script read is not the end of the script: the unread rest of it
// would be lost without a word, and a line cut short by the failure could
// overwrite a target with a part of its items. So it is reported, and what
// was read of the failing line is dropped.
bool ScriptReadFailed(ScriptReader& script, RunLog& log) {
  if (!IoPending()) return false;
  IoResult();
  script.file.failed = true;
  LogError(log, kUnexpectedScriptEnd);
  return true;
}

// The end of the script, or a failed read, which also ends it.
bool ScriptEnded(ScriptReader& script, RunLog& log) {
  if (!TextEof(script.file)) return false;
  ScriptReadFailed(script, log);
  return true;
}

bool BeginsWith(const PathStr& line, uint8_t c) { return line.len > 0 && line.text[0] == c; }

// Removes the first character and the blanks after it.
void DropLead(PathStr& line) {
  DeleteFront(line, 1);
  line = TrimStr(line, 'l', ' ');
}

// The script ended inside a brace block when this is false.
bool SkipBraceBlock(ScriptReader& script, RunLog& log) {
  if (ScriptEnded(script, log)) return false;
  do {
    ReadScriptLine(script);
    if (ScriptReadFailed(script, log)) return false;
  } while (!BeginsWith(script.line, '}') && !ScriptEnded(script, log));
  return BeginsWith(script.line, '}');
}

}  // namespace

void ReadScriptLine(ScriptReader& script) {
  TextReadLine(script.file, script.line);
  script.line = TrimStr(script.line, 'o', ' ');
}

bool NextCommandLine(ScriptReader& script, RunLog& log) {
  for (;;) {
    if (ScriptEnded(script, log)) return false;
    ReadScriptLine(script);
    if (ScriptReadFailed(script, log)) return false;
    if (SameText(UpStr(script.line), "[INV]")) {
      script.inverseMode = !script.inverseMode;
      continue;
    }
    // Stage one, the mode filter: bracket lines count only in inverse mode,
    // and there only they count.
    if (BeginsWith(script.line, '[')) {
      if (!script.inverseMode) continue;
      DropLead(script.line);
    } else if (script.inverseMode) {
      continue;
    }
    // Stage two, the kind of line.
    if (script.line.Empty() || BeginsWith(script.line, ';')) continue;
    if (BeginsWith(script.line, '{')) {
      const uint32_t opened = script.file.lines;
      if (!SkipBraceBlock(script, log)) {
        script.openBlockLine = opened;
        return false;
      }
      if (script.line.len == 1) continue;
      // The text after the closing brace is active as it stands, in either mode.
      DropLead(script.line);
    }
    LogLine(log, script.line);
    return true;
  }
}

bool SeparatorEndsLine(const ScriptReader& script) { return script.line.len == 1 && script.line[0] == ','; }

void SkipSeparator(ScriptReader& script, RunLog& log) {
  // The separator is dropped blindly, so a blank between items costs the next
  // item its first character.
  bool continuation = BeginsWith(script.line, ',');
  DropLead(script.line);
  if (!script.line.Empty() || !continuation) return;
  NextActiveLine(script, log);
  LogLine(log, script.line);
}

void NextActiveLine(ScriptReader& script, RunLog& log) {
  // Inverse mode plays no part here: bracket lines are passed over in both
  // modes, and braces mean nothing.
  for (;;) {
    bool ended = TextEof(script.file);
    if (ended && !IoPending()) break;
    if (!ended) TextReadLine(script.file, script.line);
    if (IoResult() != 0) {
      script.line.len = 0;
      script.file.failed = true;
      LogError(log, kUnexpectedScriptEnd);
      return;
    }
    script.line = TrimStr(script.line, 'o', ' ');
    if (!script.line.Empty() && !BeginsWith(script.line, ';') && !BeginsWith(script.line, '['))
      return;
  }
  script.line.len = 0;
}
