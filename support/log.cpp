/*
 * Writes a line to the run log and then clears the I/O status; LogError also counts the error,
 * even when its line could not be written.
 */
#include "support/log.h"

void LogLine(IoState& io, RunLog& log, const PathStr& text) {
  TextWrite(io, log.file, text);
  TextWriteLn(io, log.file);
  IoResult(io);
}

void LogLine(IoState& io, RunLog& log, const char* text) { LogLine(io, log, Str(text)); }

void MarkError(RunLog& log) { ++log.errors; }

void LogError(IoState& io, RunLog& log, const PathStr& text) {
  LogLine(io, log, text);
  MarkError(log);
}

void LogError(IoState& io, RunLog& log, const char* text) { LogError(io, log, Str(text)); }
