// Places in a document's text: the checker counts lines by their own line
// ends (CR LF in a script, LF in a template) and columns in bytes from 1;
// the protocol counts lines at LF, CR LF and CR, and characters in UTF-16
// code units from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TextPosition {
  uint32_t line = 0;       // from 0
  uint32_t character = 0;  // UTF-16 code units from the line's start
};

// How the checker split the file the finding is about.
enum class LineEnds { kCrLf, kLf };

// Where a walk through the text from its start stands, in every count at once.
struct TextPlace {
  size_t at = 0;
  TextPosition position;
  uint32_t crLfLines = 0;  // the checker's line ends passed, either way
  uint32_t lfLines = 0;
};

// A text with a place noted every few KiB, so that each lookup walks from the
// nearest one: a check's thousands of findings and names cost one pass over
// the text, not one each, whatever the lengths of its lines. The text must
// outlive it, unchanged.
struct TextIndex {
  explicit TextIndex(const std::string& text);
  const std::string& text;
  std::vector<TextPlace> places;  // in the text's order, the first at its start
};

// The byte where the checker's line (from 1) and byte column (from 1; 0 for
// the whole line) stand, never past the text's end.
size_t CheckerOffset(const TextIndex& index, LineEnds ends, uint32_t line, uint32_t column);

// The protocol's position of a byte, and the byte of a position; a
// character past its line's end stands at that end, a line past the last at
// the text's end.
TextPosition PositionOf(const TextIndex& index, size_t offset);
size_t OffsetOf(const std::string& text, TextPosition position);

// The byte where the protocol's line ends, before its line end.
size_t LineEndOf(const TextIndex& index, size_t offset);
