// The findings of the script checker: one line each, in the form compilers
// use, "SCRIPT:LINE: text", so that an editor can jump to the line.
#pragma once

#include <cstdint>

#include "support/text.h"

// Starts a new list for the script of that name; each line ends with lineEnd.
void BeginFindings(const PathStr& script, const char* lineEnd);

// Findings about a muted line are dropped: one finding already explains it.
void MuteLine(uint32_t line);

// A finding of fixed text, or of texts and names joined without anything
// between them; names are shown with their control bytes as ^I and the like.
void Finding(uint32_t line, const char* text);
void Finding(uint32_t line, const char* before, const PathStr& name, const char* after);
void Finding(uint32_t line, const char* before, const PathStr& name, const char* middle, const PathStr& other,
             const char* after);

// A finding about a line of another file the script names (a template).
void FileFinding(const PathStr& file, uint32_t line, const char* before, const PathStr& name, const char* middle,
                 const PathStr& other);

// A note beside a finding, which is no finding of its own.
void Note(uint32_t line, const char* before, const PathStr& name, const char* after);

// A byte the run drops, as a finding shows it: 'X', ^M for a control byte,
// or 0xC3 for a byte of a longer UTF-8 character, which it would split.
PathStr ShownByte(uint8_t b);

// A line about the script itself, without a line number.
void ScriptNote(const char* text);
void ScriptNote(const char* before, const PathStr& word, const char* after);

uint32_t FindingCount();

// A parameter or marker name as a name of a finding. A name that fills its
// 30 bytes may have been cut there; a UTF-8 character it cut is left out.
PathStr AsPath(const ShortName& name);
