// The text routines. Every byte value is a character; letters are told apart
// only in the ASCII range.
#include "support/text.h"

int TextLength(const char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Cuts at the capacity: with 250 bytes held and 10 offered, room is 5 and the last 5 are dropped.
void Append(PathStr& s, const uint8_t* bytes, int n) {
  int room = PathStr::kCapacity - s.len;
  if (n > room) n = room;
  CopyFromTo(bytes, s.text + s.len, static_cast<uint16_t>(n));
  s.len = static_cast<uint8_t>(s.len + n);
}

void Append(PathStr& s, const char* text) {
  Append(s, reinterpret_cast<const uint8_t*>(text), TextLength(text));
}

// A long name crowds out the text after it, since each Append keeps only what still fits.
PathStr Message(const char* before, const PathStr& name, const char* after) {
  PathStr line = Str(before);
  Append(line, name);
  Append(line, after);
  return line;
}

bool SameText(const PathStr& s, const char* text) {
  return SameText(s, Str(text));
}

void DeleteFront(PathStr& s, int n) {
  if (n <= 0) return;
  if (n >= s.len) {
    s.len = 0;
    return;
  }
  int rest = s.len - n;
  // The two ranges may overlap, which CopyFromTo does not allow; going upward reads each byte
  // before it is overwritten.
  for (int i = 0; i < rest; ++i) s.text[i] = s.text[i + n];
  s.len = static_cast<uint8_t>(rest);
}

// The parameter is a copy, so the caller's string keeps its case.
PathStr UpStr(PathStr s) {
  for (int i = 0; i < s.len; ++i) s.text[i] = FoldCase(s.text[i]);
  return s;
}

PathStr LeftStr(const PathStr& s, uint8_t n) {
  if (n >= s.len) return s;
  PathStr left;
  CopyFromTo(s.text, left.text, n);
  left.len = n;
  return left;
}
