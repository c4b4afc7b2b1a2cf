#include "lsp/positions.h"

namespace {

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

}  // namespace

size_t CheckerOffset(const std::string& text, LineEnds ends, uint32_t line, uint32_t column) {
  size_t at = 0;
  for (uint32_t l = 1; l < line; ++l) {
    const size_t next = ends == LineEnds::kCrLf ? text.find("\r\n", at) : text.find('\n', at);
    if (next == std::string::npos) return text.size();
    at = next + (ends == LineEnds::kCrLf ? 2 : 1);
  }
  const size_t offset = at + (column > 0 ? column - 1 : 0);
  return offset < text.size() ? offset : text.size();
}

TextPosition PositionOf(const std::string& text, size_t offset) {
  TextPosition p;
  size_t at = 0;
  while (at < offset && at < text.size()) {
    if (IsBreak(text[at])) {
      const size_t next = AfterBreak(text, at);
      // An offset between CR and LF is at the line's end.
      if (next > offset) break;
      at = next;
      ++p.line;
      p.character = 0;
      continue;
    }
    size_t bytes;
    uint32_t units;
    CharacterAt(text, at, bytes, units);
    at += bytes;
    p.character += units;
  }
  return p;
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

size_t LineEndOf(const std::string& text, size_t offset) {
  while (offset < text.size() && !IsBreak(text[offset])) ++offset;
  return offset;
}
