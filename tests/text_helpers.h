// Conversions between the system's strings and std::string, for the tests.
#pragma once

#include <string>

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
