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
  for (const Row& row : rows) {
    const TextPosition p = PositionOf(kScript, CheckerOffset(kScript, LineEnds::kCrLf, row.line, row.column));
    EXPECT_EQ(p.line, row.expected.line) << row.line << ":" << row.column;
    EXPECT_EQ(p.character, row.expected.character) << row.line << ":" << row.column;
  }
}

TEST(Positions, ACheckersLineEndsOnlyWhereItsFileSaysSo) {
  // A script's lines end at CR LF alone: an LF inside is part of line 1.
  const std::string text = "A=%x%\nB=%y%\r\nC";
  EXPECT_EQ(CheckerOffset(text, LineEnds::kCrLf, 2, 1), text.find('C'));
  EXPECT_EQ(CheckerOffset(text, LineEnds::kLf, 2, 1), text.find('B'));
  EXPECT_EQ(PositionOf(text, text.find('C')).line, 2u);
}

TEST(Positions, TheProtocolsPositionsLeadBackToTheirBytes) {
  const std::string text = "ab\r\nc😀d\re\nf";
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
      const TextPosition back = PositionOf(text, row.offset);
      EXPECT_EQ(back.line, row.p.line);
      EXPECT_EQ(back.character, row.p.character);
    }
  }
}

}  // namespace
