// Conversions between the system's strings and std::string, for the tests.
#pragma once

#include <string>
#include <vector>

#include "support/text.h"

template <int Cap = 255>
BoundedStr<Cap> B(const std::string& s) {
  BoundedStr<Cap> b;
  AssignBytes(b, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
  return b;
}

template <int Cap>
std::string S(const BoundedStr<Cap>& b) {
  return std::string(reinterpret_cast<const char*>(b.text), b.len);
}

// The lines of a DOS text file, each ended by CR LF.
inline std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}
