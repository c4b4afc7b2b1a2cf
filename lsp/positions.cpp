#include "lsp/positions.h"

#include <algorithm>

namespace {

// The bytes between the places an index notes: a lookup walks at most about
// as far, and the index costs a tenth of the text.
constexpr size_t kPlaceEvery = 256;

// The bytes of the UTF-8 character that begins with b, and the UTF-16 code
// units it takes; a stray byte counts as one of each, as editors show it.
void CharacterAt(const std::string& text, size_t at, size_t& bytes, uint32_t& units) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 1;
  for (size_t k = 1; k < n; ++k)
    if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) n = 1;
  bytes = n;
  units = n == 4 ? 2 : 1;
}

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// The byte after the line break that begins at, which is one.
size_t AfterBreak(const std::string& text, size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// One step of the walk, before the text's end: a line break, or a character.
void Step(const std::string& text, TextPlace& p) {
  if (!IsBreak(text[p.at])) {
    size_t bytes;
    uint32_t units;
    CharacterAt(text, p.at, bytes, units);
    p.at += bytes;
    p.position.character += units;
    return;
  }
  const size_t next = AfterBreak(text, p.at);
  if (next == p.at + 2) ++p.crLfLines;
  if (text[next - 1] == '\n') ++p.lfLines;
  p.at = next;
  ++p.position.line;
  p.position.character = 0;
}

uint32_t LinesPassed(const TextPlace& p, LineEnds ends) { return ends == LineEnds::kCrLf ? p.crLfLines : p.lfLines; }

// The last place noted at or before the byte.
TextPlace PlaceBefore(const TextIndex& index, size_t offset) {
  const auto after = std::upper_bound(index.places.begin(), index.places.end(), offset,
                                      [](size_t o, const TextPlace& p) { return o < p.at; });
  return *std::prev(after);
}

}  // namespace

TextIndex::TextIndex(const std::string& t) : text(t) {
  places.reserve(text.size() / kPlaceEvery + 1);
  TextPlace p;
  places.push_back(p);
  while (p.at < text.size()) {
    Step(text, p);
    if (p.at - places.back().at >= kPlaceEvery) places.push_back(p);
  }
}

size_t CheckerOffset(const TextIndex& index, LineEnds ends, uint32_t line, uint32_t column) {
  const std::string& text = index.text;
  size_t at = 0;
  if (line > 1) {
    // From the last place before the line end that the line follows.
    const uint32_t passed = line - 1;
    const auto reached = std::lower_bound(index.places.begin(), index.places.end(), passed,
                                          [ends](const TextPlace& p, uint32_t n) { return LinesPassed(p, ends) < n; });
    TextPlace p = *std::prev(reached);
    while (LinesPassed(p, ends) < passed && p.at < text.size()) Step(text, p);
    if (LinesPassed(p, ends) < passed) return text.size();
    at = p.at;
  }
  const size_t offset = at + (column > 0 ? column - 1 : 0);
  return offset < text.size() ? offset : text.size();
}

TextPosition PositionOf(const TextIndex& index, size_t offset) {
  const std::string& text = index.text;
  TextPlace p = PlaceBefore(index, offset);
  while (p.at < offset && p.at < text.size()) {
    // An offset between CR and LF is at the line's end.
    if (IsBreak(text[p.at]) && AfterBreak(text, p.at) > offset) break;
    Step(text, p);
  }
  return p.position;
}

size_t OffsetOf(const std::string& text, TextPosition position) {
  size_t at = 0;
  for (uint32_t l = 0; l < position.line; ++l) {
    while (at < text.size() && !IsBreak(text[at])) ++at;
    if (at == text.size()) return at;
    at = AfterBreak(text, at);
  }
  uint32_t units = 0;
  while (at < text.size() && !IsBreak(text[at]) && units < position.character) {
    size_t bytes;
    uint32_t n;
    CharacterAt(text, at, bytes, n);
    at += bytes;
    units += n;
  }
  return at;
}

size_t LineEndOf(const TextIndex& index, size_t offset) {
  const std::string& text = index.text;
  if (offset >= text.size() || IsBreak(text[offset])) return offset;
  // The line ends before the first place on a later line, and after the
  // place before that one, where that is further on than the byte.
  const uint32_t line = PositionOf(index, offset).line;
  const auto later = std::upper_bound(index.places.begin(), index.places.end(), line,
                                      [](uint32_t l, const TextPlace& p) { return l < p.position.line; });
  size_t at = std::max(offset, std::prev(later)->at);
  while (at < text.size() && !IsBreak(text[at])) ++at;
  return at;
}
