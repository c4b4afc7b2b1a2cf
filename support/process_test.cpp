// The words of the command tail: separated by blanks and every other byte up
// to 32, read where the host keeps the tail, and too long for a name when
// they fill more than 255 bytes or run to the end of a tail the host cut.
#include "support/process.h"

#include <string>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/posix_host.h"

namespace {

std::string Words;
bool WordsCut = false;

uint16_t FixedTail(const char** text, uint32_t* length, bool* cut) {
  *text = Words.data();
  *length = static_cast<uint32_t>(Words.size());
  *cut = WordsCut;
  return 0;
}

// The POSIX host with a tail of the test's own.
class Tail : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.commandTail = FixedTail;
    WordsCut = false;
  }
  std::string Word(int n) {
    const PathStr word = ParamStr(host_, n);
    return std::string(reinterpret_cast<const char*>(word.text), word.len);
  }
  int Count() { return ParamCount(host_); }
  bool Fits(int n) { return ParamFits(host_, n); }
  HostTable host_ = PosixHost;
};

TEST_F(Tail, WordsEndAtEveryByteUpToThirtyTwo) {
  Words = std::string("  S.TXT\x01REST\x7F" "X\t\r\nLAST ") + std::string(1, '\0') + "Z";
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Word(1), "S.TXT");
  EXPECT_EQ(Word(2), "REST\x7FX");  // DEL is no separator
  EXPECT_EQ(Word(3), "LAST");
  EXPECT_EQ(Word(4), "Z");
  EXPECT_EQ(Word(5), "");
  EXPECT_TRUE(Fits(1));
  EXPECT_FALSE(Fits(5));
}

TEST_F(Tail, AWordTooLongForANameDoesNotFit) {
  Words = "--batch " + std::string(255, 'n') + " " + std::string(256, 'm');
  EXPECT_TRUE(Fits(2));
  EXPECT_EQ(Word(2).size(), 255u);
  EXPECT_FALSE(Fits(3));
  EXPECT_EQ(Word(3).size(), 255u);  // cut here, so ParamFits tells
  // The last word of a tail the host could not keep whole may go on.
  Words = "--batch SHORT";
  WordsCut = true;
  EXPECT_TRUE(Fits(1));
  EXPECT_FALSE(Fits(2));
}

}  // namespace
