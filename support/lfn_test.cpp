// The long-file-name wrappers over a scripted service: the registers they
// load and how they read the carry flag.
#include "support/lfn.h"

#include <string>

#include "gtest/gtest.h"
#include "support/host.h"

namespace {

LfnRegs Seen;      // the registers of the last call, as the service got them
LfnRegs Answer;    // what the service returns in them
bool ClearCarry;   // whether the service clears the carry flag

void Scripted(LfnRegs& regs) {
  Seen = regs;
  regs.ax = Answer.ax;
  regs.bx = Answer.bx;
  regs.cx = Answer.cx;
  regs.dx = Answer.dx;
  if (ClearCarry) regs.carry = false;
}

class Lfn : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Host.lfnCall;
    Host.lfnCall = Scripted;
    Answer = LfnRegs{};
    ClearCarry = false;
  }
  void TearDown() override { Host.lfnCall = saved_; }
  void (*saved_)(LfnRegs&);
};

TEST_F(Lfn, CarryLeftSetIsAFailureWithTheCodeInAx) {
  Answer.ax = 0x7100;
  EXPECT_EQ(LfnDelete("A.TXT"), 0x7100);
  EXPECT_TRUE(Seen.carry) << "carry is set before the call";
  Answer.ax = 0;
  EXPECT_NE(LfnRename("A", "B"), 0) << "a call that returns without clearing carry has failed";
}

TEST_F(Lfn, SuccessIsZeroWhateverAxHolds) {
  ClearCarry = true;
  Answer.ax = 0x1234;
  char result[256];
  EXPECT_EQ(LfnShortName("LONG NAME.TXT", result), 0);
  EXPECT_EQ(LfnRename("A", "B"), 0);
  EXPECT_EQ(LfnDelete("A"), 0);
}

TEST_F(Lfn, RegistersOfEachService) {
  char fsName[255];
  char result[256];
  uint16_t flags, maxName, maxPath;
  LfnVolumeInfo("C:\\", fsName, 255, flags, maxName, maxPath);
  EXPECT_EQ(Seen.ax, 0x71A0);
  EXPECT_STREQ(Seen.dsDx, "C:\\");
  EXPECT_EQ(Seen.esDi, fsName);
  EXPECT_EQ(Seen.cx, 255);
  LfnShortName("LONG.TXT", result);
  EXPECT_EQ(Seen.ax, 0x7160);
  EXPECT_EQ(Seen.cx, 0x0001);
  EXPECT_STREQ(Seen.dsSi, "LONG.TXT");
  EXPECT_EQ(Seen.esDi, result);
  LfnRename("OLD", "NEW");
  EXPECT_EQ(Seen.ax, 0x7156);
  EXPECT_STREQ(Seen.dsDx, "OLD");
  EXPECT_STREQ(Seen.esDi, "NEW");
  LfnDelete("GONE");
  EXPECT_EQ(Seen.ax, 0x7141);
  EXPECT_STREQ(Seen.dsDx, "GONE");
  EXPECT_EQ(Seen.si, 0);
}

TEST_F(Lfn, VolumeInfoStoresItsOutValuesAfterAFailureToo) {
  Answer.ax = 1;
  Answer.bx = 0x4003;
  Answer.cx = 255;
  Answer.dx = 260;
  char fsName[255] = {};
  uint16_t flags = 0, maxName = 0, maxPath = 0;
  EXPECT_EQ(LfnVolumeInfo("C:\\", fsName, 255, flags, maxName, maxPath), 1);
  EXPECT_EQ(flags, 0x4003);
  EXPECT_EQ(maxName, 255);
  EXPECT_EQ(maxPath, 260);
}

TEST(CName, A255ByteNameFillsItExactly) {
  PathStr name;
  Append(name, std::string(255, 'x').c_str());
  CName buffer;
  for (char& c : buffer.text) c = '?';
  EXPECT_TRUE(ToCName(name, buffer));
  EXPECT_EQ(buffer.text[254], 'x');
  EXPECT_EQ(buffer.text[255], 0);
  EXPECT_EQ(FromCName(buffer.text).len, 255);
  PathStr withNul = Str("A");
  Append(withNul, reinterpret_cast<const uint8_t*>("\0B"), 2);
  EXPECT_FALSE(ToCName(withNul, buffer)) << "the services would see only A";
}

}  // namespace
