#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units.
const std::string kScript = "A.TXT=%é%, B😀.TXT\r\nC.TXT=X\r\n";

TEST(Positions, TheCheckersBytesBecomeTheProtocolsUnits) {
  struct Row {
    uint32_t line, column;
    TextPosition expected;
  } rows[] = {
      {1, 1, {0, 0}},  {1, 7, {0, 6}}, {1, 11, {0, 9}},  // the comma after "%é%"
      {1, 13, {0, 11}}, {1, 18, {0, 14}},                 // after the emoji: two units for four bytes
      {2, 0, {1, 0}},   {2, 7, {1, 6}},  {3, 1, {2, 0}},  {9, 1, {2, 0}},
  };
  const TextIndex script(kScript);
  for (const Row& row : rows) {
    const TextPosition p = PositionOf(script, CheckerOffset(script, LineEnds::kCrLf, row.line, row.column));
    EXPECT_EQ(p.line, row.expected.line) << row.line << ":" << row.column;
    EXPECT_EQ(p.character, row.expected.character) << row.line << ":" << row.column;
  }
}

TEST(Positions, ACheckersLineEndsOnlyWhereItsFileSaysSo) {
  // A script's lines end at CR LF alone: an LF inside is part of line 1.
  const std::string text = "A=%x%\nB=%y%\r\nC";
  const TextIndex index(text);
  EXPECT_EQ(CheckerOffset(index, LineEnds::kCrLf, 2, 1), text.find('C'));
  EXPECT_EQ(CheckerOffset(index, LineEnds::kLf, 2, 1), text.find('B'));
  EXPECT_EQ(PositionOf(index, text.find('C')).line, 2u);
}

TEST(Positions, TheProtocolsPositionsLeadBackToTheirBytes) {
  const std::string text = "ab\r\nc😀d\re\nf";
  const TextIndex index(text);
  struct Row {
    TextPosition p;
    size_t offset;
  } rows[] = {
      {{0, 0}, 0}, {{0, 2}, 2}, {{0, 9}, 2},  // past the line's end: at its end
      {{1, 1}, 5}, {{1, 3}, 9}, {{1, 4}, 10}, {{2, 0}, 11}, {{3, 1}, 14}, {{7, 0}, 14},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(OffsetOf(text, row.p), row.offset) << row.p.line << ":" << row.p.character;
    if (row.p.character < 5 && row.p.line < 4 && row.offset != 2) {
      const TextPosition back = PositionOf(index, row.offset);
      EXPECT_EQ(back.line, row.p.line);
      EXPECT_EQ(back.character, row.p.character);
    }
  }
}

// Lines that each end their own way and hold characters of every width, over
// many KiB: each place is where its line's number and contents put it,
// wherever it stands from the places the index notes, asked in any order.
TEST(Positions, EveryPlaceOfALongTextIsFoundFromTheIndex) {
  const std::string ends[] = {"\r\n", "\n", "\r", "\r\n"};
  const std::string line = "a\xC3\xA9\xF0\x9F\x98\x80,b";  // 1, 2, 4 and 2 bytes: 1, 1, 2 and 2 units
  std::string text;
  for (int i = 0; i < 2000; ++i) text += line + ends[i % 4];
  text += std::string(3000, 'x');  // a last line longer than the index's steps
  const TextIndex index(text);
  std::vector<uint32_t> lines;  // from the end back, each after a later one
  for (uint32_t l = 1999; l >= 37; l -= 37) lines.push_back(l);
  lines.push_back(0);
  for (const uint32_t l : lines) {
    // The line starts after l lines of 9 bytes and their ends.
    size_t at = 0;
    for (uint32_t k = 0; k < l; ++k) at += line.size() + ends[k % 4].size();
    const struct {
      size_t byte;
      uint32_t character;
    } columns[] = {{0, 0}, {1, 1}, {3, 2}, {4, 4}, {7, 4}, {8, 5}, {9, 6}};  // 4: inside the emoji
    for (const auto& c : columns) {
      const TextPosition p = PositionOf(index, at + c.byte);
      EXPECT_EQ(p.line, l) << l << ":" << c.byte;
      EXPECT_EQ(p.character, c.character) << l << ":" << c.byte;
    }
    EXPECT_EQ(LineEndOf(index, at + 1), at + line.size()) << l;
  }
  // The checker counts only CR LF in a script, and LF alone or after CR in a
  // template.
  for (uint32_t n = 1; n < 500; n += 7) {
    size_t crLf = 0, lf = 0, at = 0;
    uint32_t seenCrLf = 0, seenLf = 0;
    for (uint32_t k = 0; k < 2000; ++k) {
      at += line.size() + ends[k % 4].size();
      if (ends[k % 4] == "\r\n" && ++seenCrLf == n) crLf = at;
      if (ends[k % 4].back() == '\n' && ++seenLf == n) lf = at;
    }
    EXPECT_EQ(CheckerOffset(index, LineEnds::kCrLf, n + 1, 2), crLf + 1) << n;
    EXPECT_EQ(CheckerOffset(index, LineEnds::kLf, n + 1, 2), lf + 1) << n;
  }
  const size_t last = text.size() - 3000;
  EXPECT_EQ(PositionOf(index, text.size() - 1).character, 2999u);
  EXPECT_EQ(LineEndOf(index, last + 10), text.size());
  EXPECT_EQ(CheckerOffset(index, LineEnds::kCrLf, 5000, 1), text.size());
}

}  // namespace
