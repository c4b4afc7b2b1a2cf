// Faults found by a red team against the rebuilt POSIX host, each a failing
// test until it is fixed; the suite does not build this file yet. From the
// worktree, after building the tool:
//   cmake --build build --target pelmoran-fault
//   g++ -std=c++20 -I. -DPELMORAN_BINARY_DIR="\"$PWD/build\""
//     -DPELMORAN_SOURCE_DIR="\"$PWD\"" -DPELMORAN_CMAKE="\"cmake\""
//     tests/red43_test.cpp tests/tool_run.cpp -lgtest -lgtest_main -pthread
//     -o build/red43_test && build/red43_test
// (one command line), as root for the test that gives a file to another user.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace {

const std::string kFault = PELMORAN_BINARY_DIR "/pelmoran-fault";

ToolCall FaultCall(const std::string& dir, std::vector<std::string> args, const std::string& plan) {
  ToolCall call;
  call.binary = kFault;
  call.args = std::move(args);
  call.dir = dir;
  call.env = {"PELMORAN_FAULT=" + plan};
  return call;
}

// In a shared folder, another user's file that comes to stand under a target's
// name just before the output's move is prepared is refused, as it is without
// --keep-unchanged: the compare's look at the target is no licence to replace
// what stands there by the time the move is prepared, whether the name was
// free or held the runner's old file. Without the option the same moment is
// refused (the rows that pass show it).
TEST(Red43, KeepUnchangedReplacesNoFileThatCameAfterTheCompare) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  constexpr uid_t kOther = 64123;
  const std::string work = PELMORAN_BINARY_DIR "/red43-work/after-compare";
  struct Row {
    const char* target;
    bool old;  // the runner's old file stood there at the compare
    bool keepUnchanged;
  };
  const Row rows[] = {
      {"NEWT.TXT", false, true}, {"NEWT.TXT", false, false},
      {"DIFF.TXT", true, true},  {"DIFF.TXT", true, false},
  };
  for (const Row& row : rows) {
    FreshDir(work);
    chmod(work.c_str(), 01777);
    const std::string target = row.target;
    Spit(work + "/S.TXT", Crlf({target + " = %new%"}));
    if (row.old) Spit(work + "/" + target, "old");
    Spit(work + "/THEIRS.TXT", "theirs");
    ASSERT_EQ(chown((work + "/THEIRS.TXT").c_str(), kOther, kOther), 0);
    std::vector<std::string> args = {"--batch", "S.TXT"};
    if (row.keepUnchanged) args.insert(args.begin(), "--keep-unchanged");
    const std::string plan = "lfnPrepareMove " + target + " 1 move:THEIRS.TXT:" + target;
    const ToolRun run = RunTool(FaultCall(work, args, plan));
    struct stat st = {};
    const std::string what = target + (row.keepUnchanged ? " with --keep-unchanged" : " without the option");
    EXPECT_EQ(run.status, 1) << what << "\n" << run.console;
    EXPECT_EQ(Slurp(work + "/" + target), "theirs") << what;
    EXPECT_TRUE(lstat((work + "/" + target).c_str(), &st) == 0 && st.st_uid == kOther) << what;
  }
  RemoveDir(work);
}

}  // namespace
