#include "support/log.h"

#include "support/console.h"

void LogLine(IoState& io, RunLog& log, const PathStr& text) {
  TextWrite(io, log.file, text);
  TextWriteLn(io, log.file);
  IoResult(io);
}

void LogLine(IoState& io, RunLog& log, const char* text) { LogLine(io, log, Str(text)); }

void MarkError(RunLog& log) { ++log.errors; }

// A quiet run shows its errors on the console too: the log they are in may
// be gone by the time a build's user reads it, replaced by the next run in
// the same directory.
void LogError(IoState& io, RunLog& log, const PathStr& text) {
  LogLine(io, log, text);
  if (io.quiet) ConWriteLn(io, text);
  MarkError(log);
}

void LogError(IoState& io, RunLog& log, const char* text) { LogError(io, log, Str(text)); }
