// Places in a document's text: the checker counts lines by their own line
// ends (CR LF in a script, LF in a template) and columns in bytes from 1;
// the protocol counts lines at LF, CR LF and CR, and characters in UTF-16
// code units from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TextPosition {
  uint32_t line = 0;       // from 0
  uint32_t character = 0;  // UTF-16 code units from the line's start
};

// How the checker split the file the finding is about.
enum class LineEnds { kCrLf, kLf };

// The byte where the checker's line (from 1) and byte column (from 1; 0 for
// the whole line) stand, never past the text's end.
size_t CheckerOffset(const std::string& text, LineEnds ends, uint32_t line, uint32_t column);

// The protocol's position of a byte, and the byte of a position; a
// character past its line's end stands at that end, a line past the last at
// the text's end.
TextPosition PositionOf(const std::string& text, size_t offset);
size_t OffsetOf(const std::string& text, TextPosition position);

// The byte where the protocol's line ends, before its line end.
size_t LineEndOf(const std::string& text, size_t offset);
