// The tool under the real GNU make and ninja, with --list, --deps and
// --keep-unchanged: a changed template reaches the targets that use it, and
// under ninja nothing that depends on the others is made again; a deleted
// source stops no build, and a target added to the script is built by the
// next call. Beside them, what
// --keep-unchanged keeps of a target: its bytes, time, inode, links, mode
// and attributes, with the console and the log of a run that replaces it.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

class BuildTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::path(PELMORAN_BINARY_DIR) / "build-tools-work" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name())
               .string();
    FreshDir(dir_);
    // A page that uses the template, one that does not, and a copy of each
    // that depends on it.
    Spit(dir_ + "/S.TXT", Crlf({"A.TXT = %a%, B.TXT", "C.TXT = T.TPL(x)"}));
    Spit(dir_ + "/B.TXT", "b");
    Spit(dir_ + "/T.TPL", "(%x:one%%none%)");
  }
  void TearDown() override {
    if (!HasFailure()) RemoveDir(dir_);
  }
  // The tool, then make or ninja, finds the tool in the build tree.
  ToolRun Tool(const std::string& binary, const std::vector<std::string>& args = {}) {
    ToolCall call;
    call.binary = binary;
    call.args = args;
    // A make that runs this suite hands its own flags down; these calls are
    // a user's own.
    call.env = {std::string("PATH=") + PELMORAN_BINARY_DIR + ":" + getenv("PATH"), "MAKEFLAGS=", "MFLAGS=",
                "MAKELEVEL="};
    call.dir = dir_;
    call.stackLimit = -1;
    call.tag = binary;
    return RunTool(call);
  }
  // A change of the file's bytes that its time shows, however coarse the
  // file system's clock.
  void Edit(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    const auto before = fs::last_write_time(path);
    Spit(path, bytes);
    if (fs::last_write_time(path) <= before) fs::last_write_time(path, before + std::chrono::milliseconds(1));
  }
  fs::file_time_type Time(const std::string& name) { return fs::last_write_time(dir_ + "/" + name); }
  std::string dir_;
};

// Every call of make in one case must end well; what it printed is returned.
std::string Ran(const ToolRun& run) {
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  return run.console;
}

// make takes every prerequisite of a group of targets for each of them, so
// the group is rebuilt whole; the dependency file still tells make, target
// by target, which ones a changed source reaches.
TEST_F(BuildTools, MakeRebuildsWhatAChangedSourceReaches) {
  if (!fs::exists("/usr/bin/make")) GTEST_SKIP() << "needs GNU make";
  Spit(dir_ + "/Makefile",
       "PAGES := $(shell pelmoran --list S.TXT)\n"
       "all: $(PAGES)\n"
       "$(PAGES) &: S.TXT\n"
       "\tpelmoran --strict --deps S.D S.TXT > /dev/null\n"
       "-include S.D\n");
  // Each target on its own, as make judges it from the dependency file.
  Spit(dir_ + "/judge.mk", "-include S.D\n%.TXT:\n\t@echo remake $@\n");
  Ran(Tool("make"));
  EXPECT_EQ(Slurp(dir_ + "/A.TXT"), "ab");
  EXPECT_EQ(Slurp(dir_ + "/C.TXT"), "one");
  EXPECT_EQ(Ran(Tool("make")).find("pelmoran --strict"), std::string::npos) << "nothing changed, yet make ran the script";

  // A changed template reaches the target that uses it alone; the run
  // rebuilds, and the next call has nothing to do.
  Edit("T.TPL", "(%x:two%%none%)");
  const std::string judged = Ran(Tool("make", {"-n", "-f", "judge.mk", "A.TXT", "C.TXT"}));
  EXPECT_NE(judged.find("remake C.TXT"), std::string::npos) << judged;
  EXPECT_EQ(judged.find("remake A.TXT"), std::string::npos) << judged;
  EXPECT_NE(Ran(Tool("make")).find("pelmoran --strict"), std::string::npos);
  EXPECT_EQ(Slurp(dir_ + "/C.TXT"), "two");
  EXPECT_EQ(Ran(Tool("make")).find("pelmoran --strict"), std::string::npos);

  // A source deleted along with its item stops nothing, and a new target is
  // built by the next call.
  fs::remove(dir_ + "/B.TXT");
  Edit("S.TXT", Crlf({"A.TXT = %a%", "C.TXT = T.TPL(x)", "N.TXT = %new%"}));
  Ran(Tool("make"));
  EXPECT_EQ(Slurp(dir_ + "/A.TXT"), "a");
  EXPECT_EQ(Slurp(dir_ + "/N.TXT"), "new");
  EXPECT_EQ(Slurp(dir_ + "/S.D"), "A.TXT: S.TXT\nC.TXT: S.TXT T.TPL\nN.TXT: S.TXT\nT.TPL:\n");
  EXPECT_EQ(Ran(Tool("make")).find("pelmoran --strict"), std::string::npos);
}

// A pattern rule that runs the script for one target at a time, with
// --only, rebuilds exactly the pages a change reaches, under make -j too,
// where the runs in one folder take turns.
TEST_F(BuildTools, MakeRebuildsOnePageAtATime) {
  if (!fs::exists("/usr/bin/make")) GTEST_SKIP() << "needs GNU make";
  Spit(dir_ + "/S.TXT", Crlf({"P1.HTM = H.TPL(t=One%), P1.BODY", "P2.HTM = H.TPL(t=Two%), P2.BODY",
                              "P3.HTM = H.TPL(t=Three%), P3.BODY", "P4.HTM = H.TPL(t=Four%), P4.BODY"}));
  Spit(dir_ + "/H.TPL", "<h1>(%t%)</h1>\n");
  for (int page = 1; page <= 4; ++page) Spit(dir_ + "/P" + std::to_string(page) + ".BODY", "body\n");
  Spit(dir_ + "/Makefile",
       "PAGES := $(shell pelmoran --list S.TXT)\n"
       "all: $(PAGES)\n"
       "$(PAGES): S.TXT\n"
       "\tpelmoran --strict --quiet --only $@ --deps S.D S.TXT\n"
       "-include S.D\n");
  const std::string built = Ran(Tool("make", {"-j", "4"}));
  for (int page = 1; page <= 4; ++page)
    EXPECT_NE(built.find("--only P" + std::to_string(page) + ".HTM"), std::string::npos) << built;
  EXPECT_EQ(Slurp(dir_ + "/P3.HTM"), "<h1>Three</h1>\nbody\n");
  EXPECT_EQ(Ran(Tool("make", {"-j", "4"})).find("pelmoran"), std::string::npos) << "nothing changed, yet make ran";

  std::map<std::string, fs::file_time_type> before;
  for (const char* page : {"P1.HTM", "P3.HTM", "P4.HTM"}) before[page] = Time(page);
  Edit("P2.BODY", "new body\n");
  const std::string rebuilt = Ran(Tool("make", {"-j", "4"}));
  EXPECT_EQ(rebuilt, "pelmoran --strict --quiet --only P2.HTM --deps S.D S.TXT\n");
  EXPECT_EQ(Slurp(dir_ + "/P2.HTM"), "<h1>Two</h1>\nnew body\n");
  for (const auto& [page, time] : before) EXPECT_EQ(Time(page), time) << page << " was written again";
  EXPECT_EQ(Ran(Tool("make", {"-j", "4"})).find("pelmoran"), std::string::npos) << "a second make ran the script";
  EXPECT_FALSE(fs::exists(dir_ + "/TROB.LOG"));
}

// Without the empty rules, make would stop at a source that the script no
// longer names and that is gone: "No rule to make target".
TEST_F(BuildTools, MakeWithoutTheEmptyRulesWouldStopAtADeletedSource) {
  if (!fs::exists("/usr/bin/make")) GTEST_SKIP() << "needs GNU make";
  Spit(dir_ + "/Makefile",
       "A.TXT C.TXT &: S.TXT\n"
       "\tpelmoran --strict --deps S.D S.TXT > /dev/null\n"
       "-include S.D\n");
  Ran(Tool("make"));
  fs::remove(dir_ + "/B.TXT");
  Edit("S.TXT", Crlf({"A.TXT = %a%", "C.TXT = T.TPL(x)"}));
  const std::string kept = Slurp(dir_ + "/S.D");
  Spit(dir_ + "/S.D", kept.substr(0, kept.find("B.TXT:\n")));  // the rules alone
  EXPECT_NE(Tool("make").status, 0);
  Spit(dir_ + "/S.D", kept);
  Ran(Tool("make"));
  EXPECT_EQ(Slurp(dir_ + "/A.TXT"), "a");
}

TEST_F(BuildTools, NinjaSkipsWhatDependsOnAKeptTarget) {
  if (!fs::exists("/usr/bin/ninja")) GTEST_SKIP() << "needs ninja";
  Spit(dir_ + "/build.ninja",
       "rule pelmoran\n"
       "  command = pelmoran --strict --keep-unchanged --deps S.D S.TXT > /dev/null\n"
       "  depfile = S.D\n"
       "  deps = gcc\n"
       "  restat = 1\n"
       "rule copy\n"
       "  command = cp $in $out\n"
       "build A.TXT C.TXT: pelmoran S.TXT\n"
       "build A.OUT: copy A.TXT\n"
       "build C.OUT: copy C.TXT\n");
  Ran(Tool("ninja"));
  EXPECT_EQ(Slurp(dir_ + "/C.OUT"), "one");
  EXPECT_NE(Ran(Tool("ninja")).find("no work to do"), std::string::npos);

  // A changed template runs the script; ninja then copies the page that
  // changed alone.
  Edit("T.TPL", "(%x:two%%none%)");
  const std::string changed = Ran(Tool("ninja", {"-v"}));
  EXPECT_NE(changed.find("pelmoran --strict"), std::string::npos) << changed;
  EXPECT_NE(changed.find("cp C.TXT C.OUT"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("cp A.TXT A.OUT"), std::string::npos) << changed;
  EXPECT_EQ(Slurp(dir_ + "/C.OUT"), "two");

  // Touched without a change: the script runs once, copies nothing, and the
  // next call has nothing to do.
  Edit("T.TPL", "(%x:two%%none%)");
  EXPECT_EQ(Ran(Tool("ninja", {"-v"})).find("cp "), std::string::npos);
  EXPECT_NE(Ran(Tool("ninja")).find("no work to do"), std::string::npos);

  // A source deleted along with its item stops nothing.
  fs::remove(dir_ + "/B.TXT");
  Edit("S.TXT", Crlf({"A.TXT = %a%", "C.TXT = T.TPL(x)"}));
  Ran(Tool("ninja"));
  EXPECT_EQ(Slurp(dir_ + "/A.OUT"), "a");
}

// The bundled site's Makefile and build.ninja build the pages a plain run
// writes, and then have nothing to do.
TEST_F(BuildTools, TheBundledBuildFilesBuildTheSite) {
  const fs::path site = fs::path(PELMORAN_SOURCE_DIR) / "examples" / "en";
  for (const char* tool : {"make", "ninja"}) {
    if (!fs::exists(std::string("/usr/bin/") + tool)) continue;
    FreshDir(dir_);
    for (const auto& entry : fs::directory_iterator(site)) fs::copy(entry.path(), dir_ + "/" + entry.path().filename().string());
    Ran(Tool(tool));
    for (const char* page : {"INDEX.HTM", "PRICES.HTM", "CONTACT.HTM"})
      EXPECT_TRUE(fs::exists(dir_ + "/" + page)) << page << ", " << tool;
    const std::string again = Ran(Tool(tool));
    EXPECT_EQ(again.find("pelmoran --strict"), std::string::npos) << tool << " ran the script again:\n" << again;
  }
}

// A kept target is the old file itself; the console and the log are those of
// the run that replaces it, the log of a run with an error too.
TEST_F(BuildTools, KeepUnchangedLeavesTheTargetItself) {
  Spit(dir_ + "/S.TXT", Crlf({"SAME.TXT = %same%", "NEW.TXT = %new%, MISSING.TXT"}));
  auto layOut = [&] {
    Spit(dir_ + "/SAME.TXT", "same");
    chmod((dir_ + "/SAME.TXT").c_str(), 0640);
    fs::remove(dir_ + "/SECOND.TXT");
    fs::create_hard_link(dir_ + "/SAME.TXT", dir_ + "/SECOND.TXT");
    setxattr((dir_ + "/SAME.TXT").c_str(), "user.note", "kept", 4, 0);
    fs::last_write_time(dir_ + "/SAME.TXT", fs::last_write_time(dir_ + "/SAME.TXT") - std::chrono::hours(48));
  };
  layOut();
  struct stat before;
  ASSERT_EQ(stat((dir_ + "/SAME.TXT").c_str(), &before), 0);
  ToolRun kept = Tool(PELMORAN_BINARY_DIR "/pelmoran", {"--batch", "--keep-unchanged", "S.TXT"});
  const std::string keptLog = Slurp(dir_ + "/TROB.LOG");
  struct stat after;
  ASSERT_EQ(stat((dir_ + "/SAME.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  char note[8] = {};
  EXPECT_EQ(getxattr((dir_ + "/SAME.TXT").c_str(), "user.note", note, sizeof note), 4);
  EXPECT_EQ(Slurp(dir_ + "/NEW.TXT"), "new");
  EXPECT_FALSE(fs::exists(dir_ + "/VYSTUP.$$$"));

  layOut();
  fs::remove(dir_ + "/NEW.TXT");
  ToolRun replaced = Tool(PELMORAN_BINARY_DIR "/pelmoran", {"--batch", "S.TXT"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(replaced.status, 1);
  EXPECT_EQ(kept.console, replaced.console);
  EXPECT_EQ(keptLog, Slurp(dir_ + "/TROB.LOG"));
  ASSERT_EQ(stat((dir_ + "/SAME.TXT").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "without the option the target is replaced";
}

}  // namespace
