// The long-file-name wrappers over scripted services: what the services
// answer, and the volume's values after a failed query, reach the caller
// unchanged.
#include "support/lfn.h"

#include <string>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/posix_host.h"

namespace {

// The scripted lambdas capture nothing, so they record through this global instead of a fixture
// member.
std::string Seen;  // the names the services were called with

class Lfn : public ::testing::Test {
 protected:
  // The record outlives a test, so each one starts by emptying it.
  void SetUp() override { Seen.clear(); }
  // Being a copy, it keeps a replaced service within the one test that replaced it.
  HostTable host_ = PosixHost;  // the POSIX host's table with the services a test scripts
};

TEST_F(Lfn, TheServicesAnswerAndNamesPassThrough) {
  host_.lfnShortName = [](const char* name, char* result, uint16_t capacity) -> uint16_t {
    Seen += std::string(name) + "/" + std::to_string(capacity) + ";";
    result[0] = 0;
    return 2;
  };
  host_.lfnRename = [](const char* from, const char* to) -> uint16_t {
    Seen += std::string(from) + ">" + to + ";";
    return 0;
  };
  host_.lfnDelete = [](const char* name) -> uint16_t {
    Seen += std::string("-") + name + ";";
    return kLfnMissing;
  };
  char result[256];
  EXPECT_EQ(LfnShortName(host_, "LONG NAME.TXT", result, sizeof result), 2);
  EXPECT_EQ(LfnRename(host_, "VYSTUP.$$$", "A LONG.TXT"), 0);
  EXPECT_EQ(LfnDelete(host_, "GONE"), kLfnMissing);
  // One string checks the arguments and the call order together; 256 is sizeof result, so the
  // capacity came through unchanged.
  EXPECT_EQ(Seen, "LONG NAME.TXT/256;VYSTUP.$$$>A LONG.TXT;-GONE;");
}

TEST_F(Lfn, VolumeInfoGivesItsValuesAfterAFailureToo) {
  host_.lfnVolumeInfo = [](const char* root, char*, uint16_t size, uint16_t* flags, uint16_t* maxName,
                           uint16_t* maxPath) -> uint16_t {
    Seen = std::string(root) + "/" + std::to_string(size);
    *flags = 0x4003;
    *maxName = 255;
    *maxPath = 260;
    // The failure is returned after the three values are set, so a wrapper that dropped them on a
    // nonzero code would not pass.
    return 1;
  };
  char fsName[255] = {};
  uint16_t flags = 0, maxName = 0, maxPath = 0;
  EXPECT_EQ(LfnVolumeInfo(host_, "C:\\", fsName, 255, flags, maxName, maxPath), 1);
  EXPECT_EQ(Seen, "C:\\/255");
  EXPECT_EQ(flags, 0x4003);
  EXPECT_EQ(maxName, 255);
  EXPECT_EQ(maxPath, 260);
}

TEST(CName, A255ByteNameFillsItExactly) {
  PathStr name;
  Append(name, std::string(255, 'x').c_str());
  CName buffer;
  // The filler proves that the zero at index 255 is written by ToCName and was not there before.
  for (char& c : buffer.text) c = '?';
  EXPECT_TRUE(ToCName(name, buffer));
  EXPECT_EQ(buffer.text[254], 'x');
  EXPECT_EQ(buffer.text[255], 0);
  EXPECT_EQ(FromCName(buffer.text).len, 255);
  // The explicit length carries the NUL in, making a name of three bytes; the const char* overload
  // would stop at it and append nothing.
  PathStr withNul = Str("A");
  Append(withNul, reinterpret_cast<const uint8_t*>("\0B"), 2);
  EXPECT_FALSE(ToCName(withNul, buffer)) << "the services would see only A";
}

}  // namespace
