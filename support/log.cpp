#include "support/log.h"

#include "support/io_status.h"

void LogLine(RunLog& log, const PathStr& text) {
  TextWrite(log.file, text);
  TextWriteLn(log.file);
  IoResult();
}

void LogLine(RunLog& log, const char* text) { LogLine(log, Str(text)); }

void LogError(RunLog& log, const PathStr& text) {
  LogLine(log, text);
  log.errorFlag = true;
}

void LogError(RunLog& log, const char* text) { LogError(log, Str(text)); }
