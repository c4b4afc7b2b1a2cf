#include "support/log.h"

#include "support/io_status.h"

TextFile RunLog;
bool ErrorFlag = false;

void LogLine(const PathStr& text) {
  TextWrite(RunLog, text);
  TextWriteLn(RunLog);
  IoResult();
}

void LogLine(const char* text) { LogLine(Str(text)); }

void LogError(const PathStr& text) {
  LogLine(text);
  ErrorFlag = true;
}

void LogError(const char* text) { LogError(Str(text)); }
