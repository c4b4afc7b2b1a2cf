// The run log "TROB.LOG" and the error flag: every problem of a run is a line
// of the log that begins with "**" and sets the flag.
#pragma once

#include "support/text.h"
#include "support/text_file.h"

// The run log's name, in the current directory.
constexpr char kRunLogName[] = "TROB.LOG";

// The log of one run: created by the run driver after the script is open (a
// log that is not open takes its lines without a word, as the checker's),
// and the errors of the run so far, which the driver reads at the end; a
// command tells its own by the count before it.
struct RunLog {
  TextFile file;
  uint32_t errors = 0;
};

// A log not yet open, without errors.
inline void NewRunLog(RunLog& log) {
  TextReset(log.file);
  log.errors = 0;
}

// The error flag: set once the run has had an error.
inline bool ErrorFlag(const RunLog& log) { return log.errors != 0; }

// Appends the text and a line end; a failed write is lost silently, and any
// failure waiting in the last I/O status is taken with it.
void LogLine(IoState& io, RunLog& log, const PathStr& text);
void LogLine(IoState& io, RunLog& log, const char* text);

// Sets the error flag for an error told elsewhere (on the console).
void MarkError(RunLog& log);

// Logs an error message and sets the error flag; a quiet console shows it
// too.
void LogError(IoState& io, RunLog& log, const PathStr& text);
void LogError(IoState& io, RunLog& log, const char* text);
