// The parser over the script line buffer: what each item leaves in the
// parameter tables and in the buffer.
#include "script/parser.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "script/reader.h"
#include "tests/text_helpers.h"

namespace {

// The item the parser fills and the script whose line it reads, as the
// command has them.
SourceItem Item;
// The same reader serves the parser and SkipSeparator, so an item is taken and its separator
// dropped from one buffer. Its file is never opened, so no test may let a trailing comma ask for a
// continuation line.
ScriptReader Script;
PathStr& Line = Script.line;
RunLog Log;  // never opened
IoState Io;

// Through a vector: GCC 12 at -O3 takes a temporary string's inline buffer
// for the whole source of the copy and reports a bound that does not exist.
void SetLine(const std::string& s) {
  const std::vector<uint8_t> bytes(s.begin(), s.end());
  AssignBytes(Line, bytes.data(), static_cast<int>(bytes.size()));
}

using Values = std::vector<std::pair<std::string, std::string>>;

// One line and all that parsing its first item must leave: the tables in written order, duplicates
// included, and in rest the bytes not consumed. The separator stays in rest, since SkipSeparator
// removes it and not the parser.
struct Row {
  std::string line;
  std::string name;
  bool isTemplate;
  std::vector<std::string> flags;
  Values values;
  std::string rest;
};

TEST(ParseSourceItem, FillsTheTables) {
  const std::string n40(40, 'n');
  const std::string v300(300, 'v');
  // The less obvious rows: in "T(a b)" the b stands where a comma belongs and is dropped, so only
  // flag a remains. In "T(x=abc), B.TXT" no percent sign closes the value, so it swallows the
  // parenthesis and the next item. A blank cuts even a quoted name, and parameter names keep 30 of
  // their 40 bytes.
  const Row rows[] = {
      {"T.TPL", "T.TPL", false, {}, {}, ""},
      {"T.TPL, B", "T.TPL", false, {}, {}, ", B"},
      {"T.TPL(a)", "T.TPL", true, {"a"}, {}, ""},
      {"T.TPL (a) , B", "T.TPL", true, {"a"}, {}, ", B"},
      {"T.TPL()", "T.TPL", true, {}, {}, ""},
      {"H.TPL(brief, who=Eva%)", "H.TPL", true, {"brief"}, {{"who", "Eva"}}, ""},
      {"T(who = Eva %)", "T", true, {}, {{"who", "Eva "}}, ""},
      {"T(x=1%, x=2%)", "T", true, {}, {{"x", "1"}, {"x", "2"}}, ""},
      {"T.TPL(x=1%a)", "T.TPL", true, {}, {{"x", "1"}}, ""},
      {"T(a b)", "T", true, {"a"}, {}, ""},
      {"T(x=abc), B.TXT", "T", true, {}, {{"x", "abc), B.TXT"}}, ""},
      {"T(a, x=1%, a)", "T", true, {"a", "a"}, {{"x", "1"}}, ""},
      {"T(a, ", "T", true, {"a"}, {}, ""},
      {"T(,,a)", "T", true, {"a"}, {}, ""},
      {"(a)", "", true, {"a"}, {}, ""},
      {"", "", false, {}, {}, ""},
      {"\"A B.TXT\", C", "A", false, {}, {}, "B.TXT\", C"},
      {"\"Q.TXT\"(f), C", "Q.TXT", true, {"f"}, {}, ", C"},
      {"\"OPEN", "OPEN", false, {}, {}, ""},
      {"T(" + n40 + ")", "T", true, {n40.substr(0, 30)}, {}, ""},
      {"T(" + n40 + "=x%)", "T", true, {}, {{n40.substr(0, 30), "x"}}, ""},
  };
  // Item is not cleared between rows, so a row that expects empty tables, such as "T.TPL()" after
  // "T.TPL(a) , B" with its flag, also proves that the parser starts each item anew.
  for (const Row& r : rows) {
    SetLine(r.line);
    PathStr name;
    bool isTemplate = ParseSourceItem(Line, name, Item);
    EXPECT_EQ(S(name), r.name) << r.line;
    EXPECT_EQ(isTemplate, r.isTemplate) << r.line;
    std::vector<std::string> flags;
    for (int i = 0; i < Item.flags.count; ++i) flags.push_back(S(Item.flags.names[i]));
    EXPECT_EQ(flags, r.flags) << r.line;
    Values values;
    for (int i = 0; i < Item.values.count; ++i)
      values.emplace_back(S(Item.values.entries[i].name), S(Item.values.entries[i].value));
    EXPECT_EQ(values, r.values) << r.line;
    EXPECT_EQ(S(Line), r.rest) << r.line;
  }
}

TEST(ParseSourceItem, LongValuesAreCutAndTheirBytesRemoved) {
  // The line takes 4 + 240 + 8 = 252 bytes, so it fits the buffer whole and the second value must
  // still be found after the long one.
  SetLine("T(x=" + std::string(240, 'v') + "%, y=z%)");
  PathStr name;
  ASSERT_TRUE(ParseSourceItem(Line, name, Item));
  ASSERT_EQ(Item.values.count, 2);
  EXPECT_EQ(S(Item.values.entries[0].value), std::string(240, 'v'));
  EXPECT_EQ(S(Item.values.entries[1].value), "z");
  // A value fills the rest of a 255-byte line, and only 251 bytes are kept.
  SetLine("T(x=" + std::string(251, 'w'));
  // The 4 bytes before the value and its 251 bytes make 255, which leaves no room for a closing
  // percent sign; the value ends with the line.
  ASSERT_TRUE(ParseSourceItem(Line, name, Item));
  EXPECT_EQ(Item.values.entries[0].value.len, 251);
}

// The checker's note of a cut value: 251 bytes fit, 252 do not.
TEST(ParseParameterList, AValueIsNotedAsCutOnlyBeyond251Bytes) {
  for (int n : {250, 251, 252}) {
    // ParseParameterList adds to the item and, unlike ParseSourceItem, does not empty it. Without
    // this reset entry 0 would still be the value of the previous length.
    Item.notes = ItemNotes{};
    Item.values.count = 0;
    // With 251 bytes the line is 3 + 251 + 1 = 255, exactly full. At 252 the percent sign no
    // longer fits, so it is left out.
    SetLine("(x=" + std::string(static_cast<size_t>(n), 'v') + (n < 252 ? "%" : ""));
    ParseParameterList(Line, Item);
    EXPECT_EQ(Item.notes.valueCut, n > 251) << n;
    EXPECT_EQ(Item.values.entries[0].value.len, n > 251 ? 251 : n) << n;
  }
}

TEST(ParseSourceItem, EntriesBeyondThirtyAreDropped) {
  // A line is 255 bytes, so fill the tables over the limit with one-byte names.
  std::string mixed = "T(";
  // Flags and values alternate, so both tables reach their limit in one list. Names repeat after
  // 26 letters, and each repetition still takes a slot.
  for (int i = 0; i < 31; ++i) {
    mixed += static_cast<char>('A' + i % 26);
    mixed += ',';
    mixed += static_cast<char>('a' + i % 26);
    mixed += "=1%,";
  }
  SetLine(mixed + ")");
  PathStr name;
  ASSERT_TRUE(ParseSourceItem(Line, name, Item));
  EXPECT_EQ(Item.flags.count, kParamSlots);
  EXPECT_EQ(Item.values.count, kParamSlots);
  // Slot 29 holds the thirtieth entry: 29 % 26 = 3 gives D. The thirty-first, E, is the one
  // dropped.
  EXPECT_EQ(S(Item.flags.names[29]), "D");
  EXPECT_EQ(S(Item.values.entries[29].name), "d");
  std::string many = "T(";
  for (int i = 0; i < 40; ++i) many += static_cast<char>('A' + i % 26), many += ',';
  SetLine(many + ")");
  ASSERT_TRUE(ParseSourceItem(Line, name, Item));
  EXPECT_EQ(Item.flags.count, kParamSlots);
  EXPECT_EQ(S(Item.flags.names[29]), "D");
  // Entries that find no slot are still consumed, or their bytes would be read as the next item.
  EXPECT_EQ(S(Line), "");
  std::string values = "T(";
  for (int i = 0; i < 40; ++i) values += static_cast<char>('a' + i % 26), values += "=1%,";
  SetLine(values + ")");
  ASSERT_TRUE(ParseSourceItem(Line, name, Item));
  EXPECT_EQ(Item.values.count, kParamSlots);
  // The previous parse left 30 flags, so zero shows that they were cleared, and that neither the
  // surplus values nor the comma before the parenthesis became a flag.
  EXPECT_EQ(Item.flags.count, 0);
}

TEST(ParseSourceItem, ALiteralLeavesTheTablesAndARawCopyEmptiesThem) {
  SetLine("T(a, x=1%), %lit%, RAW.TXT");
  PathStr name;
  ParseSourceItem(Line, name, Item);
  // Text remains after the comma, so this only shortens the buffer to "%lit%, RAW.TXT" and reads
  // nothing from the script file.
  SkipSeparator(Io, Script, Log);
  EXPECT_EQ(S(ParseLiteralItem(Line, Item.notes)), "lit");
  EXPECT_EQ(Item.flags.count, 1);
  EXPECT_EQ(Item.values.count, 1);
  SkipSeparator(Io, Script, Log);
  // RAW.TXT has no parameter list, so the result is false, yet the tables are emptied all the
  // same.
  EXPECT_FALSE(ParseSourceItem(Line, name, Item));
  EXPECT_EQ(Item.flags.count, 0);
  EXPECT_EQ(Item.values.count, 0);
}

// An equals sign inside quotes belongs to the name, text between the closing quote and the equals
// sign is dropped, and an empty target is a valid head. A quote left open hides the equals sign
// after it, so that line is refused.
TEST(ParseCommand, SplitsTheHead) {
  struct Head {
    std::string line;
    bool ok;
    std::string target, rest;
  } rows[] = {
      {"OUT.TXT = A, B", true, "OUT.TXT", "A, B"},
      {"A B.TXT   =   X", true, "A B.TXT", "X"},
      {"\"OUT FILE.TXT\" junk = A.TXT", true, "OUT FILE.TXT", "A.TXT"},
      {"\"A=B\" = X", true, "A=B", "X"},
      {"\"\" = X", true, "", "X"},
      {"= X", true, "", "X"},
      {"OUT.TXT =", true, "OUT.TXT", ""},
      {"OUT.TXT", false, "", ""},
      {"\"OPEN = X", false, "", ""},
      {"\"Q\" X", false, "", ""},
  };
  for (const Head& h : rows) {
    SetLine(h.line);
    PathStr target;
    EXPECT_EQ(ParseCommand(Io, Line, target, Log), h.ok) << h.line;
    // For a refused line only the result is checked; the target and the buffer are left
    // unspecified here.
    if (!h.ok) continue;
    EXPECT_EQ(S(target), h.target) << h.line;
    EXPECT_EQ(S(Line), h.rest) << h.line;
  }
}

}  // namespace
