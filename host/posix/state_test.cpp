// The POSIX host's state made new, as a process that checks one script
// after another does between the checks: what the checker learned of the
// folders before is gone, and the tree is looked at as it is now.
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/look_up.h"
#include "host/posix/state.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace {

TEST(PosixHostState, ANewStateLooksAtTheFoldersAgain) {
  const std::string dir = PELMORAN_BINARY_DIR "/state-work-" + std::to_string(getpid());
  const RemovedAtEnd removed{dir};
  FreshDir(dir);
  FreshDir(dir + "/SUB");
  FreshDir(dir + "/OLD");
  Spit(dir + "/SUB/X.TXT", "x");
  const std::string lower = dir + "/SUB/x.txt", other = dir + "/SUB/y.txt", inner = dir + "/OLD/a.txt";
  NewPosixHostState(PosixState);
  char found[256];
  ASSERT_EQ(PosixOtherCase(lower.c_str(), found, sizeof found), 0);
  EXPECT_EQ(std::string(found), dir + "/SUB/X.TXT");
  EXPECT_EQ(PosixOtherCase(other.c_str(), found, sizeof found), kHostFileNotFound);
  HostEntry entry;
  EXPECT_EQ(PosixLookUp(inner.c_str(), &entry), kHostFileNotFound);

  // The tree changes between two checks.
  Spit(dir + "/SUB/Y.TXT", "y");
  RemoveDir(dir + "/OLD");
  NewPosixHostState(PosixState);
  ASSERT_EQ(PosixOtherCase(other.c_str(), found, sizeof found), 0) << "the names of the folder were kept";
  EXPECT_EQ(std::string(found), dir + "/SUB/Y.TXT");
  EXPECT_EQ(PosixLookUp(inner.c_str(), &entry), kHostPathNotFound) << "the folders were kept";
}

}  // namespace
