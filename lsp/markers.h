// A template's markers where they stand in its text, read with the marker
// grammar the expander and the checker take, for hover and completion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct MarkerAt {
  size_t from, to;  // the bytes from its "(" to after its end
  std::string name;
  bool conditional;  // a flag's marker, else a value's
};

std::vector<MarkerAt> MarkersOf(const std::string& text);

// Each name once, in the order of its first marker: the values' and the flags'.
void MarkerNames(const std::vector<MarkerAt>& markers, std::vector<std::string>& values,
                 std::vector<std::string>& flags);
