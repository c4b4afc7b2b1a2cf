// The console: standard output for every text, standard input for the one
// prompt, standard error for a note outside the run's own texts. Console
// writes are never queried, so a console that cannot take a write loses that
// text and leaves no failure waiting.
#pragma once

#include "support/io_status.h"
#include "support/text.h"

void ConWrite(IoState& io, const PathStr& text);    // no line end; visible at once
void ConWrite(IoState& io, const char* text);
void ConWriteLn(IoState& io, const PathStr& text);  // the text and CR LF
void ConWriteLn(IoState& io, const char* text);
void ConWriteLn(IoState& io);
// A name on one line: its control bytes shown as ^@ to ^_ and ^?.
void ConWriteName(IoState& io, const PathStr& name);
// One byte of a name as a name is shown, in one or two bytes; their number.
int ShowNameByte(uint8_t c, uint8_t shown[2]);

// The same on standard error; the held dots go out first, so that on a
// terminal the note stands where it was written.
void ErrWrite(IoState& io, const PathStr& text);
void ErrWrite(IoState& io, const char* text);
void ErrWriteName(IoState& io, const PathStr& name);

// A progress dot. Where the host has a clock, a dot that comes soon after
// the console's last write is held, and the held dots go out together: with
// the first dot that comes later, before any other text or byte that goes to
// standard output, and at the latest with the verdict. The bytes are the same.
// A quiet console writes none.
void ConWriteDot(IoState& io);

// Writes the held dots; before anything else goes to standard output.
void ConWriteHeld(IoState& io);


// Reads one line from standard input and drops it; returns at once when
// standard input is at its end.
void ConReadLine(IoState& io);
