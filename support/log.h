// The run log "TROB.LOG" and the error flag: every problem of a run is a line
// of the log that begins with "**" and sets the flag.
#pragma once

#include "support/text.h"
#include "support/text_file.h"

// The run log's name, in the current directory.
constexpr char kRunLogName[] = "TROB.LOG";

// Created by the run driver after the script is open; written by LogLine.
extern TextFile RunLog;

// Set by every error message; read by the run driver at the end of the run.
extern bool ErrorFlag;

// Appends the text and a line end; a failed write is lost silently, and any
// failure waiting in the last I/O status is taken with it.
void LogLine(const PathStr& text);
void LogLine(const char* text);

// Logs an error message and sets the error flag.
void LogError(const PathStr& text);
void LogError(const char* text);
