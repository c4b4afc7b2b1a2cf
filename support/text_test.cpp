/*
 * Checks the text routines against literal expected results, several of them through tables whose
 * failing row is printed with the mismatch. The cases gather at the edges: prefix lengths at and
 * beyond the end of the text, mode letters that choose no side, and texts longer than the string
 * that takes them. The tests share no state, so they can run in any order.
 */
#include "support/text.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"

namespace {

TEST(UpStr, FoldsOnlyAsciiLowerCase) {
  // The backquote and the brace are the direct neighbours of a and z, so a range that is off by
  // one would show here; the byte E1 must stay as it is.
  EXPECT_EQ(S(UpStr(B("az`{09AZ\xE1 x"))), "AZ`{09AZ\xE1 X");
  EXPECT_EQ(S(UpStr(B(""))), "");
}

TEST(LeftStr, CutsToAPrefix) {
  struct Row {
    std::string s;
    int n;
    std::string want;
  } rows[] = {
      {"abc", 0, ""}, {"abc", 2, "ab"}, {"abc", 3, "abc"}, {"abc", 4, "abc"},
      {"abc", 255, "abc"}, {"", 0, ""}, {"", 7, ""}, {"", 255, ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(S(LeftStr(B(r.s), static_cast<uint8_t>(r.n))), r.want) << r.s << " " << r.n;
}

TEST(TrimStr, ModesChooseTheSides) {
  struct Row {
    std::string s;
    char mode;
    char c;
    std::string want;
  } rows[] = {
      {"  a b  ", 'O', ' ', "a b"}, {"  a b  ", 'o', ' ', "a b"}, {"  a b  ", 'B', ' ', "a b"},
      {"  a b  ", 'L', ' ', "a b  "}, {"  a b  ", 'l', ' ', "a b  "}, {"  a b  ", 'Z', ' ', "a b  "},
      {"  a b  ", 'P', ' ', "  a b"}, {"  a b  ", 'p', ' ', "  a b"}, {"  a b  ", 'R', ' ', "  a b"},
      {"  a b  ", 'T', ' ', "  a b"}, {"  a b  ", 'Q', ' ', "  a b  "}, {"  a b  ", ' ', ' ', "  a b  "},
      {"XaX", 'O', 'x', "XaX"},       {"xax", 'O', 'x', "a"},           {"\ta\t", 'O', ' ', "\ta\t"},
  };
  for (const Row& r : rows) EXPECT_EQ(S(TrimStr(B(r.s), r.mode, r.c)), r.want) << r.s << " " << r.mode;
}

TEST(TrimStr, OnlyBlanksEmptiesInEveryModeOfTheTable) {
  for (char mode : std::string("BOLZPRTbolzprt")) EXPECT_EQ(S(TrimStr(B("    "), mode, ' ')), "") << mode;
  for (char mode : std::string("QaX?")) EXPECT_EQ(S(TrimStr(B("    "), mode, ' ')), "    ") << mode;
}

TEST(CopyFromTo, CopiesExactlyNBytes) {
  for (uint16_t n : {0, 1, 3, 4, 5, 251}) {
    uint8_t from[260], to[260];
    for (int i = 0; i < 260; ++i) from[i] = static_cast<uint8_t>(i + 1), to[i] = 0xEE;
    // The source bytes at the tested lengths differ from the filler EE (at 251 the source holds
    // 252), so one byte copied too many would be seen.
    CopyFromTo(from, to, n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(to[i], from[i]) << n;
    EXPECT_EQ(to[n], 0xEE) << "the byte after the area, n = " << n;
  }
}

TEST(BoundedStr, AssignmentKeepsTheBytesThatFit) {
  PathStr long300;
  Append(long300, std::string(300, 'x').c_str());
  EXPECT_EQ(long300.len, 255);
  ShortName name;
  AssignBytes(name, B(std::string(40, 'n')).text, 40);
  EXPECT_EQ(name.len, 30);
  ParamValue value;
  AssignBytes(value, long300.text, long300.len);
  EXPECT_EQ(value.len, 251);
  // The first 2 bytes and the 250 of the name leave room for 3 of the last text, so the line ends
  // in " je".
  PathStr message = Message("a ", B(std::string(250, 'n')), " je hotovy.");
  EXPECT_EQ(message.len, 255);
  EXPECT_EQ(S(message).substr(250), "nn je");
}

}  // namespace
