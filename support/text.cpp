// The text routines. Every byte value is a character; letters are told apart
// only in the ASCII range.
#include "support/text.h"

void Move32(const void* source, void* destination, uint16_t n) {
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  // Four bytes a step, then the last one to three singly, always forward.
  for (uint16_t units = n / 4; units > 0; --units) {
    uint32_t word;
    __builtin_memcpy(&word, from, 4);
    __builtin_memcpy(to, &word, 4);
    from += 4;
    to += 4;
  }
  for (uint16_t rest = n % 4; rest > 0; --rest) *to++ = *from++;
}

int TextLength(const char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void Append(PathStr& s, const uint8_t* bytes, int n) {
  int room = PathStr::kCapacity - s.len;
  if (n > room) n = room;
  Move32(bytes, s.text + s.len, static_cast<uint16_t>(n));
  s.len = static_cast<uint8_t>(s.len + n);
}

void Append(PathStr& s, const char* text) {
  Append(s, reinterpret_cast<const uint8_t*>(text), TextLength(text));
}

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
  for (int i = 0; i < rest; ++i) s.text[i] = s.text[i + n];
  s.len = static_cast<uint8_t>(rest);
}

static uint8_t UpChar(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

PathStr UpStr(PathStr s) {
  for (int i = 0; i < s.len; ++i) s.text[i] = UpChar(s.text[i]);
  return s;
}

PathStr LeftStr(const PathStr& s, uint8_t n) {
  if (n >= s.len) return s;
  PathStr left;
  Move32(s.text, left.text, n);
  left.len = n;
  return left;
}

PathStr TrimStr(PathStr s, char mode, char c) {
  const uint8_t m = UpChar(static_cast<uint8_t>(mode));
  const uint8_t ch = static_cast<uint8_t>(c);
  const bool right = m == 'B' || m == 'O' || m == 'P' || m == 'R' || m == 'T';
  const bool left = m == 'B' || m == 'L' || m == 'O' || m == 'Z';
  // The right side goes first, so a string made only of c is emptied there.
  if (right)
    while (s.len > 0 && s.text[s.len - 1] == ch) --s.len;
  if (left) {
    int count = 0;
    while (count < s.len && s.text[count] == ch) ++count;
    DeleteFront(s, count);
  }
  return s;
}
