// Length-prefixed byte strings of fixed capacity and the four text routines
// that the script reader, the parser and the template expander share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/letter_case.h"

// A string of at most Cap bytes with value semantics. Assigning a longer text
// keeps the first bytes that fit; no byte is ever stored beyond the capacity.
template <int Cap>
struct BoundedStr {
  static constexpr int kCapacity = Cap;
  uint8_t len = 0;
  uint8_t text[Cap];

  uint8_t operator[](int i) const { return text[i]; }
  bool Empty() const { return len == 0; }
};

using PathStr = BoundedStr<255>;     // script lines, file names, messages
using ShortName = BoundedStr<30>;    // parameter and marker names
using ParamValue = BoundedStr<251>;  // parameter values

// Forward block copy of n bytes between areas that do not overlap, by the
// compiler's own block move for the platform. As the name says, the source
// comes first, as in the system's block move: the reverse of memcpy's order.
inline void CopyFromTo(const void* source, void* destination, uint16_t n) {
  if (n != 0) __builtin_memcpy(destination, source, n);
}

// The number of bytes before the first c among the first n, or n.
inline int RunBefore(const uint8_t* bytes, int n, uint8_t c) {
  const void* hit = __builtin_memchr(bytes, c, static_cast<size_t>(n));
  return hit == nullptr ? n : static_cast<int>(static_cast<const uint8_t*>(hit) - bytes);
}

// Copies bytes into a string, cut to its capacity.
template <int Cap>
void AssignBytes(BoundedStr<Cap>& s, const uint8_t* bytes, int n) {
  if (n > Cap) n = Cap;
  if (n < 0) n = 0;
  CopyFromTo(bytes, s.text, static_cast<uint16_t>(n));
  s.len = static_cast<uint8_t>(n);
}

int TextLength(const char* text);

// A string from a zero-terminated constant, for fixed texts.
template <int Cap = 255>
BoundedStr<Cap> Str(const char* text) {
  BoundedStr<Cap> s;
  AssignBytes(s, reinterpret_cast<const uint8_t*>(text), TextLength(text));
  return s;
}

// Appends to a string; what does not fit in 255 bytes is dropped.
void Append(PathStr& s, const uint8_t* bytes, int n);
void Append(PathStr& s, const char* text);
template <int From>
void Append(PathStr& s, const BoundedStr<From>& more) {
  Append(s, more.text, more.len);
}

// A message: fixed text, a name, fixed text, cut to 255 bytes.
PathStr Message(const char* before, const PathStr& name, const char* after);

template <int A, int B>
bool SameText(const BoundedStr<A>& a, const BoundedStr<B>& b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; ++i)
    if (a.text[i] != b.text[i]) return false;
  return true;
}

bool SameText(const PathStr& s, const char* text);

// Removes the first n characters (all of them when n exceeds the length).
void DeleteFront(PathStr& s, int n);

PathStr UpStr(PathStr s);
PathStr LeftStr(const PathStr& s, uint8_t n);

inline bool BeginsWith(const PathStr& s, uint8_t c) { return s.len > 0 && s.text[0] == c; }

inline bool HasByte(const PathStr& s, uint8_t c) { return RunBefore(s.text, s.len, c) < s.len; }

// Removes c from the ends that the mode letter chooses: B, O both; L, Z the
// front; P, R, T the back; any other letter neither. The back goes first, so
// a string made only of c is emptied there.
template <int Cap>
BoundedStr<Cap> TrimStr(BoundedStr<Cap> s, char mode, char c) {
  const uint8_t m = FoldCase(static_cast<uint8_t>(mode));
  const uint8_t ch = static_cast<uint8_t>(c);
  const bool back = m == 'B' || m == 'O' || m == 'P' || m == 'R' || m == 'T';
  const bool front = m == 'B' || m == 'L' || m == 'O' || m == 'Z';
  if (back)
    while (s.len > 0 && s.text[s.len - 1] == ch) --s.len;
  if (front) {
    int count = 0;
    while (count < s.len && s.text[count] == ch) ++count;
    if (count > 0) {
      for (int i = count; i < s.len; ++i) s.text[i - count] = s.text[i];
      s.len = static_cast<uint8_t>(s.len - count);
    }
  }
  return s;
}
