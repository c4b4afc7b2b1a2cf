// Bad and big input, generated here: random bytes, huge scripts, names at
// their limit, huge templates. Each run must end with exit status 0, nothing
// on standard error, one verdict, and the results the system defines.
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kClean = "Hotovo, vse v poradku.";
const std::string kErrors = "Chybicka se vloudila!";

// Gives a case a folder named after it, which TearDown removes unless a case on disk failed, so
// that its files can be looked at. Run checks what holds for every case. Exit status 0 does not
// mean success here, since a run that reports errors must end with 0 too; the cases tell the two
// apart by the console text.
class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = (fs::path(PELMORAN_BINARY_DIR) / "bad-input-work" / name).string();
    FreshDir(dir_);
  }
  // A folder in memory, where one has room: a disk would write back every
  // file the run truncates.
  void InMemory() {
    struct statvfs fs;
    // Below 64 MiB free, or when the call fails, the disk folder stays in use. Otherwise it is
    // removed at once, since TearDown knows only the folder that dir_ names at the end. Files put
    // before this call would be lost, so a case calls it first.
    if (statvfs("/dev/shm", &fs) != 0 || fs.f_bavail * fs.f_frsize < (64u << 20)) return;
    RemoveDir(dir_);
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = "/dev/shm/pelmoran-bad-input-" + std::to_string(getpid());
    FreshDir(dir_);
  }
  void TearDown() override {
    // A folder in memory goes even after a failure, since it would go on taking up memory.
    if (!HasFailure() || dir_.rfind("/dev/shm/", 0) == 0) RemoveDir(dir_);
  }
  void Put(const std::string& name, const std::string& bytes) { Spit(dir_ + "/" + name, bytes); }
  std::string Get(const std::string& name) { return Slurp(dir_ + "/" + name); }
  bool Exists(const std::string& name) { return fs::exists(dir_ + "/" + name); }

  // Runs the script S.TXT and checks what every run must give.
  ToolRun Run(bool longNames, int timeout = 600) {
    ToolCall call;
    call.binary = std::string(PELMORAN_BINARY_DIR) + (longNames ? "/pelmoran" : "/pelmoran-nolfn");
    call.args = {"S.TXT"};
    call.dir = dir_;
    call.timeoutSeconds = timeout;
    ToolRun run = RunTool(call);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const bool clean = run.console.find(kClean) != std::string::npos;
    const bool errors = run.console.find(kErrors) != std::string::npos;
    // Both texts together fail this just as neither does.
    EXPECT_NE(clean, errors) << "one verdict";
    return run;
  }
  bool Clean(const ToolRun& run) { return run.console.find(kClean) != std::string::npos; }

  std::string dir_;
};

TEST_F(BadInput, RandomBytesAsScripts) {
  // The fixed seed gives the same scripts on every run, so a failing round can be repeated.
  std::mt19937 random(20261222);
  Put("A.TXT", "a");
  Put("T.TPL", "(%x%)(%f:1%%0%)");
  for (int round = 0; round < 12; ++round) {
    std::string script(4096 + round * 1000, '\0');
    for (char& c : script) c = static_cast<char>(random() % 256);
    // Half the rounds lean on the syntax bytes, so that commands happen.
    if (round % 2 == 1)
      for (char& c : script)
        if (random() % 3 == 0) c = "=,%()\"\r\n{}[; AT."[random() % 16];
    Put("S.TXT", script);
    // Of every four rounds the first two use one binary and the last two the other, so both plain
    // and syntax-heavy scripts reach both binaries.
    Run(round % 4 < 2);
    // Run only records failures; stopping here leaves the script of the failing round in S.TXT.
    ASSERT_FALSE(HasFailure()) << "round " << round;
  }
}

TEST_F(BadInput, AScriptOf100Megabytes) {
  std::string comments;
  const std::string line = "; " + std::string(250, 'c') + "\r\n";
  while (comments.size() < 50'000'000) comments += line;
  // A comment line has 252 characters before its line end, so none is cut. The command in the
  // middle and the one at the end show that reading got past each 50 million bytes of comments.
  Put("S.TXT", comments + "MID.TXT = %m%\r\n" + comments + "END.TXT = %e%\r\n");
  ToolRun run = Run(false);
  EXPECT_TRUE(Clean(run));
  EXPECT_EQ(Get("MID.TXT"), "m");
  EXPECT_EQ(Get("END.TXT"), "e");
}

TEST_F(BadInput, AScriptOf200000Commands) {
  InMemory();
  std::string script;
  for (int i = 0; i < 200'000; ++i) script += "OUT.TXT = %" + std::to_string(i) + "%\r\n";
  Put("S.TXT", script);
  ToolRun run = Run(false);
  EXPECT_TRUE(Clean(run));
  EXPECT_EQ(Get("OUT.TXT"), "199999");
  // One dot for each command, in a single row that no other output breaks.
  EXPECT_NE(run.console.find("S.TXT" + std::string(200'000, '.') + "\r\n"), std::string::npos);
}

TEST_F(BadInput, NamesOf255Bytes) {
  const std::string target = std::string(250, 'T') + ".TXT";  // 254, and the equals sign makes 255
  const std::string source = std::string(251, 'S') + ".TXT";  // 255
  Put(source, "from the longest name");
  // The longest name stands on a line of its own after the comma, because its 255 bytes already
  // fill a script line.
  Put("S.TXT", target + "=\r\n" + "\"" + target.substr(0, 10) + "\" = %<%,\r\n" + source + "\r\n");
  for (bool longNames : {false, true}) {
    // The second pass runs in the same folder, over the outputs that the first one left.
    ToolRun run = Run(longNames);
    EXPECT_TRUE(Clean(run)) << run.console;
    EXPECT_EQ(Get(target), "");
    EXPECT_EQ(Get(target.substr(0, 10)), "<from the longest name");
    EXPECT_FALSE(Exists("VYSTUP.$$$"));
  }
}

TEST_F(BadInput, ATemplateOf50MegabytesWithoutMarkers) {
  std::string tpl;
  std::mt19937 random(7);
  while (tpl.size() < 50'000'000) {
    char c = static_cast<char>(random() % 256);
    // Without an opening parenthesis no marker can begin, while every other byte value may occur,
    // so both outputs must equal the template byte for byte.
    tpl += c == '(' ? ')' : c;
  }
  Put("BIG.TPL", tpl);
  Put("S.TXT", "OUT.TXT = BIG.TPL()\r\nRAW.TXT = BIG.TPL\r\n");
  ToolRun run = Run(false);
  EXPECT_TRUE(Clean(run));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of 50 million bytes.
  EXPECT_TRUE(Get("OUT.TXT") == tpl);
  EXPECT_TRUE(Get("RAW.TXT") == tpl);
}

TEST_F(BadInput, ATemplateOfOpeningPairsOnly) {
  std::string pairs;
  for (int i = 0; i < 100'000; ++i) pairs += "(%";
  Put("PAIRS.TPL", pairs);
  Put("ODD.TPL", pairs + "(");
  Put("S.TXT", "OUT.TXT = PAIRS.TPL(x=1%)\r\nODD.TXT = ODD.TPL(x=1%), %!%\r\n");
  ToolRun run = Run(false);
  // Every three pairs are a marker named "(" whose closing byte is the next
  // "(", which yields nothing, and a text "%". The last pair is cut off right
  // after "(%", and the odd "(" inside the name: both are reported.
  const std::string percents(33'333, '%');
  // 100,000 pairs make 33,333 groups of three with one pair over, hence 33,333 percent signs.
  EXPECT_EQ(Get("OUT.TXT"), percents);
  // The "!" comes from the item after the template, so the output goes on after the cut-off
  // marker.
  EXPECT_EQ(Get("ODD.TXT"), percents + "!");
  EXPECT_FALSE(Clean(run));
  const std::string log = Get("TROB.LOG");
  EXPECT_NE(log.find("** Neocekavany konec souboru PAIRS.TPL."), std::string::npos) << log;
  EXPECT_NE(log.find("** Neocekavany konec souboru ODD.TPL."), std::string::npos) << log;
}

TEST_F(BadInput, MoreThanThirtyParametersOfEachKind) {
  std::string flags, values, tpl, want;
  for (int i = 0; i < 40; ++i) {
    // The names run from a to z, then from A to N, so a and A have to count as different
    // parameters.
    std::string n(1, static_cast<char>(i < 26 ? 'a' + i : 'A' + i - 26));
    flags += n + ",";
    values += n + "=" + std::to_string(i % 10) + "%,";
    tpl += "(%" + n + ":F%%-%)";
    // The first 30 names, a to D, are known to the template and give F; the last 10 take the other
    // branch and give a dash. The run still has to end without errors.
    want += i < 30 ? "F" : "-";
  }
  std::string valueTpl, valueWant;
  for (int i = 0; i < 40; ++i) {
    std::string n(1, static_cast<char>(i < 26 ? 'a' + i : 'A' + i - 26));
    valueTpl += "(%" + n + "%)";
    valueWant += i < 30 ? std::to_string(i % 10) : "";
  }
  Put("F.TPL", tpl);
  Put("V.TPL", valueTpl);
  Put("S.TXT", "FLAGS.TXT = F.TPL(" + flags + ")\r\nVALUES.TXT = V.TPL(" + values + ")\r\n");
  ToolRun run = Run(false);
  EXPECT_TRUE(Clean(run));
  EXPECT_EQ(Get("FLAGS.TXT"), want);
  EXPECT_EQ(Get("VALUES.TXT"), valueWant);
}

TEST_F(BadInput, TenThousandOutputsInLongNameMode) {
  std::string script;
  for (int i = 0; i < 10'000; ++i) script += "out file " + std::to_string(i) + ".txt = %" + std::to_string(i) + "%\r\n";
  Put("S.TXT", script);
  ToolRun run = Run(true);
  EXPECT_TRUE(Clean(run));
  EXPECT_FALSE(Exists("VYSTUP.$$$"));
  for (int i = 0; i < 10'000; ++i) {
    ASSERT_EQ(Get("out file " + std::to_string(i) + ".txt"), std::to_string(i)) << i;
  }
}

}  // namespace
