#include "script/reader.h"

#include "support/io_status.h"
#include "support/log.h"

TextFile ScriptFile;
PathStr ScriptLine;
bool InverseMode = false;
uint32_t OpenBlockLine = 0;

namespace {

constexpr char kUnexpectedScriptEnd[] = "** Necekany konec skriptu.";

// A failed script read is not the end of the script: the unread rest of it
// would be lost without a word, and a line cut short by the failure could
// overwrite a target with a part of its items. So it is reported, and what
// was read of the failing line is dropped.
bool ScriptReadFailed() {
  if (IoStatus == 0) return false;
  IoResult();
  ScriptFile.failed = true;
  LogError(kUnexpectedScriptEnd);
  return true;
}

// The end of the script, or a failed read, which also ends it.
bool ScriptEnded() {
  if (!TextEof(ScriptFile)) return false;
  ScriptReadFailed();
  return true;
}

bool BeginsWith(const PathStr& line, uint8_t c) { return line.len > 0 && line.text[0] == c; }

// Removes the first character and the blanks after it.
void DropLead(PathStr& line) {
  DeleteFront(line, 1);
  line = TrimStr(line, 'l', ' ');
}

// The script ended inside a brace block when this is false.
bool SkipBraceBlock() {
  if (ScriptEnded()) return false;
  do {
    ReadScriptLine();
    if (ScriptReadFailed()) return false;
  } while (!BeginsWith(ScriptLine, '}') && !ScriptEnded());
  return BeginsWith(ScriptLine, '}');
}

}  // namespace

void ReadScriptLine() {
  TextReadLine(ScriptFile, ScriptLine);
  ScriptLine = TrimStr(ScriptLine, 'o', ' ');
}

bool NextCommandLine() {
  for (;;) {
    if (ScriptEnded()) return false;
    ReadScriptLine();
    if (ScriptReadFailed()) return false;
    if (SameText(UpStr(ScriptLine), "[INV]")) {
      InverseMode = !InverseMode;
      continue;
    }
    // Stage one, the mode filter: bracket lines count only in inverse mode,
    // and there only they count.
    if (BeginsWith(ScriptLine, '[')) {
      if (!InverseMode) continue;
      DropLead(ScriptLine);
    } else if (InverseMode) {
      continue;
    }
    // Stage two, the kind of line.
    if (ScriptLine.Empty() || BeginsWith(ScriptLine, ';')) continue;
    if (BeginsWith(ScriptLine, '{')) {
      const uint32_t opened = ScriptFile.lines;
      if (!SkipBraceBlock()) {
        OpenBlockLine = opened;
        return false;
      }
      if (ScriptLine.len == 1) continue;
      // The text after the closing brace is active as it stands, in either mode.
      DropLead(ScriptLine);
    }
    LogLine(ScriptLine);
    return true;
  }
}

void SkipSeparator() {
  // The separator is dropped blindly, so a blank between items costs the next
  // item its first character.
  bool continuation = BeginsWith(ScriptLine, ',');
  DropLead(ScriptLine);
  if (!ScriptLine.Empty() || !continuation) return;
  NextActiveLine();
  LogLine(ScriptLine);
}

void NextActiveLine() {
  // Inverse mode plays no part here: bracket lines are passed over in both
  // modes, and braces mean nothing.
  for (;;) {
    bool ended = TextEof(ScriptFile);
    if (ended && IoStatus == 0) break;
    if (!ended) TextReadLine(ScriptFile, ScriptLine);
    if (IoResult() != 0) {
      ScriptLine.len = 0;
      ScriptFile.failed = true;
      LogError(kUnexpectedScriptEnd);
      return;
    }
    ScriptLine = TrimStr(ScriptLine, 'o', ' ');
    if (!ScriptLine.Empty() && !BeginsWith(ScriptLine, ';') && !BeginsWith(ScriptLine, '['))
      return;
  }
  ScriptLine.len = 0;
}
