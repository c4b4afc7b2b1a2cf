// Length-prefixed byte strings of fixed capacity and the four text routines
// that the script reader, the parser and the template expander share.
#pragma once

#include <cstddef>
#include <cstdint>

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

void Move32(const void* source, void* destination, uint16_t n);

// Copies bytes into a string, cut to its capacity.
template <int Cap>
void AssignBytes(BoundedStr<Cap>& s, const uint8_t* bytes, int n) {
  if (n > Cap) n = Cap;
  if (n < 0) n = 0;
  Move32(bytes, s.text, static_cast<uint16_t>(n));
  s.len = static_cast<uint8_t>(n);
}

template <int Cap, int From>
void Assign(BoundedStr<Cap>& s, const BoundedStr<From>& from) {
  AssignBytes(s, from.text, from.len);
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
PathStr TrimStr(PathStr s, char mode, char c);
