/*
 * Runs a template's text byte by byte through the marker state machine, lists the markers that
 * reach their end with span and name, then splits the names into values and flags without repeats.
 */
#include "lsp/markers.h"

#include <algorithm>

#include "compose/marker.h"

std::vector<MarkerAt> MarkersOf(const std::string& text) {
  std::vector<MarkerAt> markers;
  MarkerState state = MarkerState::kText;
  MarkerAt m = {0, 0, "", false};
  for (size_t at = 0; at < text.size(); ++at) {
    const auto b = static_cast<uint8_t>(text[at]);
    switch (StepMarker(state, b)) {
      case MarkerStep::kOpen:
        // Starting afresh drops whatever a marker that never reached its end had gathered.
        m = {at, at, "", false};
        break;
      case MarkerStep::kNameByte:
        m.name += static_cast<char>(b);
        break;
      case MarkerStep::kFlagName:
        m.conditional = true;
        break;
      case MarkerStep::kValueEnd:
      case MarkerStep::kElseEnd:
        // One past the end byte, so that to - from is the marker's length.
        m.to = at + 1;
        markers.push_back(m);
        break;
      default:
        break;
    }
  }
  return markers;
}

void MarkerNames(const std::vector<MarkerAt>& markers, std::vector<std::string>& values,
                 std::vector<std::string>& flags) {
  for (const MarkerAt& m : markers) {
    std::vector<std::string>& names = m.conditional ? flags : values;
    if (std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
  }
}
