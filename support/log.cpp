#include "support/log.h"

#include "support/io_status.h"

void LogLine(RunLog& log, const PathStr& text) {
  TextWrite(log.file, text);
  TextWriteLn(log.file);
  IoResult();
}

void LogLine(RunLog& log, const char* text) { LogLine(log, Str(text)); }

void MarkError(RunLog& log) { ++log.errors; }

void LogError(RunLog& log, const PathStr& text) {
  LogLine(log, text);
  MarkError(log);
}

void LogError(RunLog& log, const char* text) { LogError(log, Str(text)); }
