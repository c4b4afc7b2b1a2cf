// The script at the level of lines: the line format, comments, brace blocks,
// bracket lines with inverse mode, and continuation after a trailing comma.
#pragma once

#include "support/text.h"
#include "support/text_file.h"

// Opened by the run driver; read only here.
extern TextFile ScriptFile;

// The script line buffer: filled here, consumed from the front by the parser
// and the item execution.
extern PathStr ScriptLine;

// Toggled by each "[INV]" line that NextCommandLine judges; decides whether
// bracket lines or the other lines are active.
extern bool InverseMode;

// The line of the brace that opened a block in which the script ended; 0
// when the script did not end in one. Read by the script checker.
extern uint32_t OpenBlockLine;

// Reads one line into the buffer and trims blanks at both ends.
void ReadScriptLine();

// Selects the next active line, logs it and leaves it in the buffer; false at
// the end of the script.
bool NextCommandLine();

// Drops the separator after an item and, when the line ended with a comma,
// fetches and logs the continuation line.
void SkipSeparator();

// Reads the continuation line into the buffer, or leaves it empty.
void NextActiveLine();
