// The script at the level of lines: the line format, comments, brace blocks,
// bracket lines with inverse mode, and continuation after a trailing comma.
#pragma once

#include "support/log.h"
#include "support/text.h"
#include "support/text_file.h"

// The script as the run reads it: the file, the line buffer the parser and
// the item execution consume from the front, the mode that "[INV]" lines
// toggle, and where a brace block the script ended in began. Its owner (the
// run driver, the checker) keeps it in static storage and makes it new for
// every run.
struct ScriptReader {
  TextFile file;
  PathStr line;
  bool inverseMode = false;     // bracket lines count, and only they
  uint32_t openBlockLine = 0;   // 0 when the script did not end in a brace block
  // Where the line buffer ends in the line as it was read, after its blanks
  // at the end went: the buffer is eaten from the front alone, so the
  // column of its first byte follows from its length.
  uint16_t lineEnd = 0;
};

// The column (from 1) in the line as read of the buffer's first byte.
inline uint16_t BufferColumn(const ScriptReader& script) {
  return static_cast<uint16_t>(script.lineEnd - script.line.len + 1);
}

// Makes the reader new where it stands: no file, no line, normal mode.
inline void NewScriptReader(ScriptReader& script) {
  TextReset(script.file);
  script.line.len = 0;
  script.inverseMode = false;
  script.openBlockLine = 0;
  script.lineEnd = 0;
}

// Reads one line into the buffer and trims blanks at both ends.
void ReadScriptLine(IoState& io, ScriptReader& script);

// Selects the next active line, logs it and leaves it in the buffer; false at
// the end of the script.
bool NextCommandLine(IoState& io, ScriptReader& script, RunLog& log);

// True when the separator after an item is the line's last byte, a comma,
// so that skipping it reads the next line.
bool SeparatorEndsLine(const ScriptReader& script);

// Drops the separator after an item and, when the line ended with a comma,
// fetches and logs the continuation line.
void SkipSeparator(IoState& io, ScriptReader& script, RunLog& log);

// Reads the continuation line into the buffer, or leaves it empty.
void NextActiveLine(IoState& io, ScriptReader& script, RunLog& log);
