// The console: standard output for every text, standard input for the one
// prompt. Console writes are never queried, so a console that cannot take a
// write loses that text and leaves no failure waiting.
#pragma once

#include "support/text.h"

void ConWrite(const PathStr& text);    // no line end; visible at once
void ConWrite(const char* text);
void ConWriteLn(const PathStr& text);  // the text and CR LF
void ConWriteLn(const char* text);
void ConWriteLn();

// A progress dot. Where the host has a clock, a dot that comes soon after
// the console's last write is held, and the held dots go out together: with
// the first dot that comes later, before any other text or byte that goes to
// standard output, and at the latest with the verdict. The bytes are the same.
void ConWriteDot();

// Writes the held dots; before anything else goes to standard output.
void ConWriteHeld();

// Forgets held dots and the last write's time: a new run's console starts
// afresh.
void ResetConsole();

// Reads one line from standard input and drops it; returns at once when
// standard input is at its end.
void ConReadLine();
