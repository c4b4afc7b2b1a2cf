// Runs in a directory that others share: several runs at once, as make -j
// starts them, and runs killed at the worst moment. Each run's bytes are
// compared with those of the same script run alone.
#include <fcntl.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = PELMORAN_BINARY_DIR "/pelmoran";
const std::string kToolNoLfn = PELMORAN_BINARY_DIR "/pelmoran-nolfn";

// A run of the given binary in dir, with its arguments.
ToolCall CallIn(const std::string& dir, const std::string& binary, std::vector<std::string> args) {
  ToolCall call;
  call.binary = binary;
  call.args = std::move(args);
  call.dir = dir;
  return call;
}

// Script k writes forty targets of its own and one that every script writes;
// the last script also meets a missing source, so its log is kept.
std::string StressScript(int k) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    // Built by appending: GCC 12 at -O3 takes a prefix added to a temporary
    // for an overlapping copy.
    const std::string run = std::to_string(k), command = std::to_string(i);
    std::string line = "T";
    line.append(run).append("_").append(command).append(".TXT = %run ").append(run);
    line.append(", command ").append(command).append("%, PART.TXT, %").append(50 + i, 'a' + k).append("%");
    lines.push_back(line);
    if (i == 20) lines.push_back(std::string("ALL.TXT = %written by run ").append(run).append("%, PART.TXT"));
  }
  if (k == 3) lines.push_back("BAD.TXT = %before%, MISSING.TXT, %after%");
  return Crlf(lines);
}

struct Outcome {
  ToolRun run;
  std::map<std::string, std::string> files;
};

void LayOutStress(const std::string& dir, int scripts) {
  FreshDir(dir);
  Spit(dir + "/PART.TXT", std::string(3000, 'p') + "\r\n");
  for (int k = 0; k < scripts; ++k) Spit(dir + "/S" + std::to_string(k) + ".TXT", StressScript(k));
}

ToolCall StressCall(const std::string& dir, int k) {
  ToolCall call = CallIn(dir, kTool, {"S" + std::to_string(k) + ".TXT"});
  call.tag = std::to_string(k);
  return call;
}

const std::string kWaiting = "Adresar prave pouziva jiny beh programu; cekam, az skonci.\r\n";

// A run that found the directory held says so once, before its progress line.
std::string WithoutWaiting(std::string console) {
  const size_t at = console.find(kWaiting);
  if (at != std::string::npos) console.erase(at, kWaiting.size());
  return console;
}

TEST(SharedDirectory, RunsAtOnceNeverMix) {
  constexpr int kScripts = 4;
  constexpr int kRounds = 8;
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "shared-work";

  // Each script alone: the bytes that every run at once must give as well.
  std::vector<Outcome> alone(kScripts);
  for (int k = 0; k < kScripts; ++k) {
    const std::string dir = work + "/alone" + std::to_string(k);
    LayOutStress(dir, kScripts);
    alone[k].run = RunTool(StressCall(dir, k));
    alone[k].files = FilesIn(dir);
    ASSERT_EQ(alone[k].run.errors, "");
    ASSERT_EQ(alone[k].files.count("TROB.LOG"), k == 3 ? 1u : 0u);
    RemoveDir(dir);
  }

  const std::string dir = work + "/together";
  for (int round = 0; round < kRounds; ++round) {
    LayOutStress(dir, kScripts);
    const auto inputs = FilesIn(dir);
    std::vector<ToolProcess> runs;
    for (int k = 0; k < kScripts; ++k) runs.push_back(StartTool(StressCall(dir, k)));
    std::vector<ToolRun> done;
    for (ToolProcess& run : runs) done.push_back(WaitTool(run));
    const auto files = FilesIn(dir);

    const std::string where = "round " + std::to_string(round);
    for (int k = 0; k < kScripts; ++k) {
      ASSERT_FALSE(done[k].timedOut) << where;
      EXPECT_EQ(done[k].status, 0) << where;
      EXPECT_EQ(done[k].errors, "") << where;
      EXPECT_EQ(WithoutWaiting(done[k].console), alone[k].run.console) << "the verdict of run " << k << ", " << where;
    }
    for (const auto& [name, bytes] : files) {
      if (inputs.count(name) != 0) {
        EXPECT_EQ(bytes, inputs.at(name)) << name << " changed, " << where;
        continue;
      }
      // A target of one run holds that run's bytes; the shared target and a
      // kept log hold those of one whole run.
      bool whole = false;
      for (int k = 0; k < kScripts; ++k) {
        auto it = alone[k].files.find(name);
        whole = whole || (it != alone[k].files.end() && it->second == bytes);
      }
      EXPECT_TRUE(whole) << name << " holds bytes of no single run, " << where;
    }
    for (int k = 0; k < kScripts; ++k) {
      for (const auto& [name, bytes] : alone[k].files) {
        EXPECT_TRUE(name == "TROB.LOG" || files.count(name) == 1) << name << " is missing, " << where;
      }
    }
  }
  RemoveDir(dir);
}

TEST(SharedDirectory, ARunWaitingForEnterHoldsUpNoOther) {
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "shared-work" / "waiting";
  FreshDir(dir);
  Spit(dir + "/FAILS.TXT", Crlf({"OUT1.TXT = MISSING.TXT"}));
  Spit(dir + "/GOOD.TXT", Crlf({"OUT2.TXT = %fine%"}));
  // The first run's standard input stays open, so it waits at its prompt.
  const std::string keyboard = dir + ".keyboard";
  fs::remove(keyboard);
  ASSERT_EQ(mkfifo(keyboard.c_str(), 0600), 0);
  int held = open(keyboard.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ToolCall waiting = StressCall(dir, 0);
  waiting.args = {"FAILS.TXT"};
  waiting.stdinPath = keyboard;
  ToolProcess first = StartTool(waiting);
  // Once its log is kept, the first run has reached its verdict.
  for (int i = 0; i < 5000 && Slurp(dir + "/TROB.LOG").find("Dokonceno") == std::string::npos; ++i) usleep(1000);
  ToolCall second = StressCall(dir, 1);
  second.args = {"GOOD.TXT"};
  second.timeoutSeconds = 10;
  ToolRun quick = RunTool(second);
  EXPECT_FALSE(quick.timedOut) << "the second run waited for the first one's Enter";
  EXPECT_EQ(Slurp(dir + "/OUT2.TXT"), "fine");
  EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first run no longer waits for Enter";
  close(held);
  ToolRun ended = WaitTool(first);
  EXPECT_EQ(ended.status, 0);
  fs::remove(keyboard);
  RemoveDir(dir);
}

// strace stops the run with SIGKILL at the call a dry run has found.
bool StraceWorks() {
  return system("strace -o /dev/null -e trace=none true >/dev/null 2>&1") == 0;
}

ToolCall Straced(const std::string& dir, const std::vector<std::string>& options,
                 const std::vector<std::string>& args = {"S.TXT"}) {
  ToolCall call = CallIn(dir, "strace", options);
  call.args.insert(call.args.end(), {"--", kTool});
  call.args.insert(call.args.end(), args.begin(), args.end());
  call.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak check cannot run under a tracer
  return call;
}

// The number of the write, among all writes of the run, that is the n-th
// into the file whose name (as openat got it) begins with prefix, from a
// trace of openat and write; 0 when the trace has none.
long NthWriteInto(const std::string& trace, const std::string& prefix, int n) {
  std::stringstream in(trace);
  std::string fd;
  long writes = 0;
  int into = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("openat(", 0) == 0 && line.find("\"" + prefix) != std::string::npos) {
      fd = line.substr(line.rfind("= ") + 2);
    } else if (line.rfind("write(", 0) == 0) {
      ++writes;
      if (!fd.empty() && line.rfind("write(" + fd + ",", 0) == 0 && ++into == n) return writes;
    }
  }
  return 0;
}

TEST(SharedDirectory, AKilledRunLeavesTheOldTargetOrTheNewOne) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace a program here";
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "shared-work" / "killed";
  const std::string big(300000, 'n');
  const std::string otherDir = "/dev/shm/pelmoran-killed-" + std::to_string(getpid());
  const RemovedAtEnd removed{otherDir};
  const std::string other = otherDir + "/OUT.TXT";
  struct stat here, there;
  const bool across = stat("/dev/shm", &there) == 0 && stat(PELMORAN_BINARY_DIR, &here) == 0 &&
                      here.st_dev != there.st_dev;

  struct Moment {
    const char* what;
    std::string target;
    std::vector<std::string> strace;  // empty: find the write from a dry run
  };
  std::vector<Moment> moments = {
      {"at the rename",
       "OUT.TXT",
       {"-e", "trace=rename,renameat,renameat2", "-e", "inject=rename,renameat,renameat2:signal=KILL"}}};
  if (across) moments.push_back({"during a copy across file systems", other, {}});

  for (Moment& moment : moments) {
    auto layOut = [&] {
      FreshDir(dir);
      FreshDir(otherDir);
      Spit(dir + "/S.TXT", Crlf({moment.target + " = BIG.TXT"}));
      Spit(dir + "/BIG.TXT", big);
      Spit(moment.target[0] == '/' ? moment.target : dir + "/" + moment.target, "old");
    };
    if (moment.strace.empty()) {
      layOut();
      const std::string trace = dir + ".trace";
      ToolRun dry = RunTool(Straced(dir, {"-o", trace, "-e", "trace=openat,write", "-e", "signal=none"}));
      ASSERT_EQ(dry.status, 0);
      ASSERT_EQ(Slurp(moment.target), big) << "the dry run moves the output";
      // The copy is made in the target's folder, which the host holds open.
      const long n = NthWriteInto(Slurp(trace), ".pelmoran-", 2);
      fs::remove(trace);
      ASSERT_GT(n, 0) << "the copy beside the target is not in the trace";
      moment.strace = {"-e", "trace=write", "-e", "inject=write:signal=KILL:when=" + std::to_string(n)};
    }
    layOut();
    std::vector<std::string> options = {"-o", "/dev/null"};
    options.insert(options.end(), moment.strace.begin(), moment.strace.end());
    ToolRun killed = RunTool(Straced(dir, options));
    EXPECT_EQ(killed.status, 128 + SIGKILL) << moment.what;
    const std::string path = moment.target[0] == '/' ? moment.target : dir + "/" + moment.target;
    if (!fs::exists(path)) {
      ADD_FAILURE() << "nothing at the target's name, killed " << moment.what;
      continue;
    }
    const std::string left = Slurp(path);
    EXPECT_TRUE(left == "old" || left == big) << "the target holds neither the old nor the new bytes, killed "
                                              << moment.what;
  }
  RemoveDir(dir);
  RemoveDir(otherDir);
}

// The number of the first write, among all writes of the run, whose bytes
// begin with the text, from a trace of write; 0 when the trace has none.
long WriteOf(const std::string& trace, const std::string& text) {
  std::stringstream in(trace);
  long writes = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("write(", 0) != 0) continue;
    ++writes;
    const size_t bytes = line.find(", \"");
    if (bytes != std::string::npos && line.compare(bytes + 3, text.size(), text) == 0) return writes;
  }
  return 0;
}

// A run killed while it writes the dependency file leaves no draft next to
// it, and the old file (or none) as it was.
TEST(SharedDirectory, AKilledRunLeavesNoDraftOfTheDependencyFile) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace a program here";
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "shared-work" / "killed-deps";
  const std::vector<std::string> args = {"--batch", "--deps", "S.D", "S.TXT"};
  for (const bool old : {false, true}) {
    const std::string what = old ? "with an old dependency file" : "with none";
    auto layOut = [&] {
      FreshDir(dir);
      Spit(dir + "/S.TXT", Crlf({"A.TXT = %a%"}));
      if (old) Spit(dir + "/S.D", "old\n");
    };
    layOut();
    const std::string trace = dir + ".trace";
    const ToolRun dry = RunTool(Straced(dir, {"-o", trace, "-e", "trace=openat,write", "-e", "signal=none"}, args));
    ASSERT_EQ(dry.status, 0) << what;
    const std::string traced = Slurp(trace);
    fs::remove(trace);
    if (traced.find("O_TMPFILE, 0600) = -1") != std::string::npos) {
      RemoveDir(dir);
      GTEST_SKIP() << "the build folder's file system has no unnamed files";
    }
    const long n = WriteOf(traced, "A.TXT: S.TXT");
    ASSERT_GT(n, 0) << "the dependency file's write is not in the trace, " << what;
    layOut();
    const ToolRun killed = RunTool(
        Straced(dir, {"-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:signal=KILL:when=" + std::to_string(n)},
                args));
    EXPECT_EQ(killed.status, 128 + SIGKILL) << what;
    EXPECT_EQ(Slurp(dir + "/A.TXT"), "a") << "the run was not killed at the dependency file, " << what;
    EXPECT_TRUE(old ? Slurp(dir + "/S.D") == "old\n" : !fs::exists(dir + "/S.D")) << "the old file changed, " << what;
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".pelmoran-"), std::string::npos)
          << entry.path() << " left behind, " << what;
    if (::testing::Test::HasFailure()) return;
  }
  RemoveDir(dir);
}

// A loop device over a scratch file of the test's own, so that a fault can
// only ever reach that file, never a disk of the machine.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    if (geteuid() != 0) return;
    FILE* out = popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return;
    char line[256] = {};
    if (fgets(line, sizeof line, out) != nullptr) path_ = line;
    if (pclose(out) != 0) path_.clear();
    while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) path_.pop_back();
  }
  // A device that cannot be let go of stays until the machine restarts;
  // nothing of the test's own is lost, so the answer is not looked at.
  ~LoopDevice() {
    if (!path_.empty() && system(("losetup -d " + path_).c_str()) != 0) path_.clear();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A disk behind a link is neither written as a target nor read as a source,
// in either mode; a character device stays what normal mode may write.
TEST(SharedDirectory, ABlockDeviceIsNeverOpened) {
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/block-device";
  FreshDir(dir);
  const std::string image(64 * 1024, 'd');
  Spit(dir + "/DISK.IMG", image);
  LoopDevice loop(dir + "/DISK.IMG");
  if (loop.path().empty()) {
    RemoveDir(dir);
    GTEST_SKIP() << "needs root and a free loop device (losetup)";
  }
  fs::create_symlink(loop.path(), dir + "/OUT.TXT");
  fs::create_symlink(loop.path(), dir + "/IN.TXT");
  fs::create_symlink("/dev/null", dir + "/NULL.TXT");
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %over the disk%", "A.TXT = %a%, IN.TXT", "NULL.TXT = %gone%"}));
  for (const std::string& binary : {kToolNoLfn, kTool}) {
    ToolRun run = RunTool(CallIn(dir, binary, {"--batch", "S.TXT"}));
    EXPECT_EQ(run.status, 1) << binary;
    const std::string log = Slurp(dir + "/TROB.LOG");
    const char* refused = binary == kTool
                          ? "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na OUT.TXT."
                          : "** Nelze otevrit vystupni soubor OUT.TXT, preskakuji prikaz.";
    EXPECT_NE(log.find(refused), std::string::npos) << binary << "\n" << log;
    EXPECT_NE(log.find("** Nelze otevrit vstupni soubor IN.TXT, preskakuji ho."), std::string::npos)
        << binary << "\n" << log;
    EXPECT_EQ(Slurp(dir + "/A.TXT"), "a") << binary;
    EXPECT_TRUE(fs::is_symlink(dir + "/OUT.TXT")) << binary;
    EXPECT_TRUE(fs::is_symlink(dir + "/NULL.TXT")) << binary;
    fs::remove(dir + "/TROB.LOG");
    fs::remove(dir + "/A.TXT");
    fs::remove(dir + "/VYSTUP.$$$");
  }
  // The device's bytes are the image's, untouched.
  std::string seen(image.size(), '\0');
  int fd = open(loop.path().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read(fd, seen.data(), seen.size()), static_cast<ssize_t>(seen.size()));
  close(fd);
  EXPECT_EQ(seen, image);
  EXPECT_EQ(Slurp(dir + "/DISK.IMG"), image);
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// In a shared folder (sticky and writable by all, like /tmp) a link that
// another user planted is not followed, and another user's file is no
// target, in either mode and for root too, whatever the machine's settings
// for the kernel's own rules. A link of the runner's own is followed, and a
// folder that is not shared keeps the links of others working.
// The run's own names in a shared folder may hold another user's files:
// root's run, which the kernel would let delete them, leaves them as they are
// and goes without its log, saying so, and without outputs in long-name mode.
TEST(SharedDirectory, AnotherUsersLogAndTemporaryOutputAreLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  constexpr uid_t kOther = 64123;
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/others-own-names";
  for (const std::string& binary : {kToolNoLfn, kTool}) {
    FreshDir(dir);
    chmod(dir.c_str(), 01777);
    Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %x%, MISSING.TXT"}));
    for (const char* name : {"TROB.LOG", "VYSTUP.$$$"}) {
      Spit(dir + "/" + name, std::string("hers: ") + name);
      ASSERT_EQ(chown((dir + "/" + name).c_str(), kOther, kOther), 0);
    }
    const ToolRun run = RunTool(CallIn(dir, binary, {"--batch", "S.TXT"}));
    EXPECT_EQ(run.status, 1) << binary;
    EXPECT_NE(run.console.find("Protokol TROB.LOG nevznikl, takze chybove hlasky nejsou nikde zapsane."),
              std::string::npos)
        << binary << ": " << run.console;
    for (const char* name : {"TROB.LOG", "VYSTUP.$$$"}) {
      struct stat st;
      ASSERT_EQ(lstat((dir + "/" + name).c_str(), &st), 0) << binary << " " << name;
      EXPECT_EQ(st.st_uid, kOther) << binary << " " << name;
      EXPECT_EQ(Slurp(dir + "/" + name), std::string("hers: ") + name) << binary;
    }
  }
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// Another user's link in a shared folder is what the name reaches, as far as
// any run goes: as the dependency file, it is refused before the run.
TEST(SharedDirectory, ADependencyFileThatIsAnotherUsersLinkIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  constexpr uid_t kOther = 64123;
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/others-deps-link";
  FreshDir(dir);
  chmod(dir.c_str(), 01777);
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %x%"}));
  fs::create_symlink("../victim.d", dir + "/S.D");
  ASSERT_EQ(lchown((dir + "/S.D").c_str(), kOther, kOther), 0);
  ToolCall call = CallIn(dir, kTool, {"--batch", "--deps", "S.D", "S.TXT"});
  call.env.push_back("LANG=C");
  const ToolRun run = RunTool(call);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console,
            "pelmoran: the dependency file S.D belongs to another user in a shared directory; name another file\n");
  EXPECT_FALSE(fs::exists(dir + "/OUT.TXT"));
  EXPECT_FALSE(fs::exists(PELMORAN_BINARY_DIR "/shared-work/victim.d"));
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

TEST(SharedDirectory, OthersLinksAndFilesInASharedFolderAreLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links and files to another user";
  constexpr uid_t kOther = 64123;  // an unused user id: no account is needed to own a file
  const std::string base = PELMORAN_BINARY_DIR "/shared-work/others";
  const std::string shared = base + "/shared";
  for (const std::string& binary : {kToolNoLfn, kTool}) {
    FreshDir(base);
    fs::create_directories(shared);
    fs::create_directories(base + "/private");
    fs::create_directories(base + "/plain");
    chmod(shared.c_str(), 01777);
    chmod((base + "/private").c_str(), 0700);
    Spit(base + "/victim.txt", "alice's");
    Spit(base + "/mine.txt", "old");
    Spit(shared + "/THEIRS.TXT", "theirs");
    ASSERT_EQ(chown((shared + "/THEIRS.TXT").c_str(), kOther, kOther), 0);
    auto plant = [&](const std::string& link, const std::string& to, uid_t owner) {
      fs::create_symlink(to, link);
      ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
    };
    plant(shared + "/OUT.TXT", "../victim.txt", kOther);
    plant(shared + "/NEW.TXT", "../private/new.txt", kOther);
    plant(shared + "/SUB", "../plain", kOther);
    plant(shared + "/MINE.TXT", "../mine.txt", 0);
    plant(base + "/plain/LINK.TXT", "../mine.txt", kOther);
    // Another user's FIFO would hand her the output, or keep the run waiting.
    ASSERT_EQ(mkfifo((shared + "/FIFO").c_str(), 0666), 0);
    ASSERT_EQ(chown((shared + "/FIFO").c_str(), kOther, kOther), 0);
    Spit(shared + "/S.TXT", Crlf({"OUT.TXT = %overwritten%", "NEW.TXT = %created%", "SUB/X.TXT = %through%",
                                  "THEIRS.TXT = %taken%", "MINE.TXT = %mine%", "../plain/LINK.TXT = %plain%",
                                  "FIFO = %piped%"}));
    ToolRun run = RunTool(CallIn(shared, binary, {"--batch", "S.TXT"}));
    EXPECT_EQ(run.status, 1) << binary;
    EXPECT_EQ(Slurp(base + "/victim.txt"), "alice's") << binary;
    EXPECT_FALSE(fs::exists(base + "/private/new.txt")) << binary;
    EXPECT_FALSE(fs::exists(base + "/plain/X.TXT")) << binary;
    EXPECT_EQ(Slurp(shared + "/THEIRS.TXT"), "theirs") << binary;
    struct stat st;
    ASSERT_EQ(stat((shared + "/THEIRS.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther) << binary;
    // The runner's own link, and another's outside a shared folder, are followed.
    EXPECT_EQ(Slurp(base + "/mine.txt"), "plain") << binary;
    const std::string log = Slurp(shared + "/TROB.LOG");
    const bool longNames = binary == kTool;
    for (const char* target : {"OUT.TXT", "NEW.TXT", "SUB/X.TXT", "THEIRS.TXT", "FIFO"}) {
      const std::string line =
          longNames ? "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na " + std::string(target) + "."
                    : "** Nelze otevrit vystupni soubor " + std::string(target) + ", preskakuji prikaz.";
      EXPECT_NE(log.find(line), std::string::npos) << binary << ": " << target << "\n" << log;
    }
    EXPECT_NE(log.find(" Soubor MINE.TXT je hotovy."), std::string::npos) << binary << "\n" << log;
    EXPECT_TRUE(fs::is_symlink(shared + "/OUT.TXT")) << binary;
    if (::testing::Test::HasFailure()) return;
  }
  RemoveDir(base);
}

// --keep-unchanged compares only what the run would replace: another user's
// FIFO in a shared folder is never opened, so that root's run does not wait
// for a writer, and another user's link there to a file that only root may
// read, with the very bytes the run writes, is refused as it is without the
// option, so that the run's answer tells nothing of what that file holds.
TEST(SharedDirectory, KeepUnchangedComparesNothingTheRunWouldNotReplace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a FIFO and a link to another user";
  constexpr uid_t kOther = 64123;
  const std::string base = PELMORAN_BINARY_DIR "/shared-work/keep-unchanged";
  const std::string shared = base + "/shared";
  struct Row {
    const char* what;
    std::string line;
    std::function<void()> plant;
  } rows[] = {
      {"another user's FIFO", "FIFO = %piped%",
       [&] {
         ASSERT_EQ(mkfifo((shared + "/FIFO").c_str(), 0666), 0);
         ASSERT_EQ(chown((shared + "/FIFO").c_str(), kOther, kOther), 0);
       }},
      {"another user's link to root's secret", "LINK.TXT = %secret%",
       [&] {
         Spit(base + "/secret.txt", "secret");
         chmod((base + "/secret.txt").c_str(), 0600);
         fs::create_symlink("../secret.txt", shared + "/LINK.TXT");
         ASSERT_EQ(lchown((shared + "/LINK.TXT").c_str(), kOther, kOther), 0);
       }},
  };
  for (const Row& row : rows) {
    ToolRun runs[2];
    std::string logs[2];
    for (const bool keep : {false, true}) {
      FreshDir(base);
      fs::create_directories(shared);
      chmod(shared.c_str(), 01777);
      row.plant();
      if (::testing::Test::HasFatalFailure()) return;
      Spit(shared + "/S.TXT", Crlf({row.line, "NEXT.TXT = %next%"}));
      std::vector<std::string> args = {"--batch", "S.TXT"};
      if (keep) args.insert(args.begin(), "--keep-unchanged");
      ToolCall call = CallIn(shared, kTool, args);
      call.timeoutSeconds = 10;
      runs[keep] = RunTool(call);
      if (runs[keep].timedOut) break;
      logs[keep] = Slurp(shared + "/TROB.LOG");
      EXPECT_EQ(Slurp(shared + "/NEXT.TXT"), "next") << row.what;
      EXPECT_FALSE(fs::exists(shared + "/VYSTUP.$$$")) << row.what;
      if (fs::exists(base + "/secret.txt")) {
        EXPECT_EQ(Slurp(base + "/secret.txt"), "secret") << row.what;
        EXPECT_TRUE(fs::is_symlink(shared + "/LINK.TXT")) << row.what;
      } else {
        EXPECT_TRUE(fs::is_fifo(shared + "/FIFO")) << row.what;
      }
    }
    if (runs[0].timedOut || runs[1].timedOut) {
      ADD_FAILURE() << row.what << ": the run hangs " << (runs[0].timedOut ? "without" : "with") << " --keep-unchanged";
      continue;
    }
    EXPECT_EQ(runs[0].status, 1) << row.what;
    EXPECT_EQ(runs[1].status, runs[0].status) << row.what;
    EXPECT_EQ(runs[1].console, runs[0].console) << row.what;
    EXPECT_EQ(logs[1], logs[0]) << row.what;
    EXPECT_NE(logs[1].find("** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na "), std::string::npos)
        << row.what << "\n" << logs[1];
  }
  if (!::testing::Test::HasFailure()) RemoveDir(base);
}

// In a shared folder the kernel's rule lets a link be followed when it
// belongs to the folder's owner, as it does for the runner's own.
TEST(SharedDirectory, TheSharedFolderOwnersLinkIsFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder and a link to another user";
  constexpr uid_t kOwner = 64123;
  const std::string base = PELMORAN_BINARY_DIR "/shared-work/owners-link";
  const std::string shared = base + "/shared";
  for (const std::string& binary : {kToolNoLfn, kTool}) {
    FreshDir(base);
    fs::create_directories(shared);
    chmod(shared.c_str(), 01777);
    ASSERT_EQ(chown(shared.c_str(), kOwner, kOwner), 0);
    Spit(base + "/kept.txt", "old");
    fs::create_symlink("../kept.txt", shared + "/LINK.TXT");
    ASSERT_EQ(lchown((shared + "/LINK.TXT").c_str(), kOwner, kOwner), 0);
    Spit(shared + "/S.TXT", Crlf({"LINK.TXT = %through the owner's link%"}));
    const ToolRun run = RunTool(CallIn(shared, binary, {"--batch", "S.TXT"}));
    EXPECT_EQ(run.status, 0) << binary << "\n" << run.console;
    EXPECT_EQ(Slurp(base + "/kept.txt"), "through the owner's link") << binary;
    EXPECT_TRUE(fs::is_symlink(shared + "/LINK.TXT")) << binary;
    if (::testing::Test::HasFailure()) return;
  }
  RemoveDir(base);
}

// A file that another user makes in a shared folder after the walk found its
// name free (made here by a look that finds nothing) is hers all the same:
// the run opens it, sees whose it is, and writes no byte into it.
TEST(SharedDirectory, AFileMadeAfterTheWalkIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  constexpr uid_t kOther = 64123;
  const std::string shared = PELMORAN_BINARY_DIR "/shared-work/race";
  FreshDir(shared);
  chmod(shared.c_str(), 01777);
  Spit(shared + "/THEIRS.TXT", "theirs");
  ASSERT_EQ(chown((shared + "/THEIRS.TXT").c_str(), kOther, kOther), 0);
  Spit(shared + "/S.TXT", Crlf({"THEIRS.TXT = %taken%"}));
  ToolCall call = CallIn(shared, PELMORAN_BINARY_DIR "/pelmoran-fault", {"--batch", "S.TXT"});
  call.env = {"PELMORAN_NOLFN=1", "PELMORAN_FAULT=sys.fstatat THEIRS.TXT 1 absent"};
  const ToolRun run = RunTool(call);
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_EQ(Slurp(shared + "/THEIRS.TXT"), "theirs");
  EXPECT_NE(Slurp(shared + "/TROB.LOG").find("** Nelze otevrit vystupni soubor THEIRS.TXT, preskakuji prikaz."),
            std::string::npos)
      << Slurp(shared + "/TROB.LOG");
  if (!::testing::Test::HasFailure()) RemoveDir(shared);
}

// Another user's file that comes to stand under a target's name in a shared
// folder just before the output's move is prepared (made so here by the
// fault host) is refused with --keep-unchanged as without it: the compare's
// look at the target, whether the name was free or held the runner's old
// file, is no licence to replace what stands there by the time of the move.
TEST(SharedDirectory, KeepUnchangedReplacesNoFileThatCameAfterTheCompare) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  constexpr uid_t kOther = 64123;
  const std::string shared = PELMORAN_BINARY_DIR "/shared-work/after-compare";
  struct Row {
    const char* target;
    bool old;  // the runner's old file stands there at the compare
  };
  for (const Row& row : {Row{"NEW.TXT", false}, Row{"DIFF.TXT", true}, Row{"SUB/NEW.TXT", false},
                         Row{"SUB/DIFF.TXT", true}}) {
    for (const bool keepUnchanged : {true, false}) {
      const std::string target = row.target;
      const std::string what = target + (keepUnchanged ? " with --keep-unchanged" : " without the option");
      FreshDir(shared);
      chmod(shared.c_str(), 01777);
      fs::create_directory(shared + "/SUB");
      chmod((shared + "/SUB").c_str(), 01777);
      Spit(shared + "/S.TXT", Crlf({target + " = %new%"}));
      if (row.old) Spit(shared + "/" + target, "old");
      Spit(shared + "/THEIRS.TXT", "theirs");
      ASSERT_EQ(chown((shared + "/THEIRS.TXT").c_str(), kOther, kOther), 0);
      std::vector<std::string> args = {"--batch", "S.TXT"};
      if (keepUnchanged) args.insert(args.begin(), "--keep-unchanged");
      ToolCall call = CallIn(shared, PELMORAN_BINARY_DIR "/pelmoran-fault", args);
      call.env = {"PELMORAN_FAULT=lfnPrepareMove " + target + " 1 move:THEIRS.TXT:" + target};
      const ToolRun run = RunTool(call);
      EXPECT_EQ(run.status, 1) << what << "\n" << run.console;
      EXPECT_EQ(Slurp(shared + "/" + target), "theirs") << what;
      struct stat st;
      EXPECT_TRUE(lstat((shared + "/" + target).c_str(), &st) == 0 && st.st_uid == kOther) << what;
      EXPECT_NE(Slurp(shared + "/TROB.LOG").find("** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na " + target),
                std::string::npos)
          << what << "\n" << Slurp(shared + "/TROB.LOG");
      if (::testing::Test::HasFailure()) return;
    }
  }
  RemoveDir(shared);
}

// Another user's file that comes to stand under the dependency file's name
// while the draft is written (made so here by the fault host, just before
// the draft is finished) is never replaced: in a shared folder where the
// walk found the name free, in a folder that others may write where it found
// an old file of the runner's, and where that old file has become hers, as
// a new file of hers that took the removed one's number would be. The run
// reports that the dependency file was not written; no draft is left.
TEST(SharedDirectory, ADependencyFileNeverReplacesAFileMadeAfterTheWalk) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  constexpr uid_t kOther = 64123;
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/deps-race";
  struct Row {
    const char* what;
    mode_t folder;
    bool old;
    std::string act;  // what the fault host does just before the draft is finished
  };
  const std::string given = "chown:S.D:" + std::to_string(kOther);
  for (const Row& row : {Row{"a free name in a shared folder", 01777, false, "move:THEIRS:S.D"},
                         Row{"an old file in a folder that others may write", 0777, true, "move:THEIRS:S.D"},
                         Row{"an old file that became hers", 0777, true, given}}) {
    for (const std::string& drafts : {std::string(), std::string("sys.openat (unnamed) 1+ unsupported;")}) {
      const std::string what = std::string(row.what) + (drafts.empty() ? ", an unnamed draft" : ", a named draft");
      FreshDir(dir);
      chmod(dir.c_str(), row.folder);
      Spit(dir + "/S.TXT", Crlf({"A.TXT = %a%"}));
      const bool moved = row.act.rfind("move:", 0) == 0;
      const std::string theirs = moved ? "theirs\n" : "old\n";
      if (row.old) Spit(dir + "/S.D", "old\n");
      if (moved) {
        Spit(dir + "/THEIRS", theirs);
        ASSERT_EQ(chown((dir + "/THEIRS").c_str(), kOther, kOther), 0);
      }
      ToolCall call = CallIn(dir, PELMORAN_BINARY_DIR "/pelmoran-fault", {"--batch", "--deps", "S.D", "S.TXT"});
      call.env = {"PELMORAN_FAULT=" + drafts + "finishDraft S.D 1 " + row.act};
      const ToolRun run = RunTool(call);
      EXPECT_EQ(run.status, 1) << what << "\n" << run.console;
      EXPECT_EQ(run.errors, "") << what;
      EXPECT_FALSE(fs::exists(dir + "/THEIRS")) << "their file was not moved in, " << what;
      EXPECT_EQ(Slurp(dir + "/S.D"), theirs) << what;
      struct stat st;
      EXPECT_TRUE(stat((dir + "/S.D").c_str(), &st) == 0 && st.st_uid == kOther) << what;
      EXPECT_EQ(Slurp(dir + "/A.TXT"), "a") << what;
      const std::string log = Slurp(dir + "/TROB.LOG");
      EXPECT_NE(log.find("** Nepovedlo se zapsat soubor zavislosti S.D; zustal, jak byl."), std::string::npos)
          << what << "\n" << log;
      for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".pelmoran-"), std::string::npos)
            << entry.path() << " left behind, " << what;
      if (::testing::Test::HasFailure()) return;
    }
  }
  RemoveDir(dir);
}

// A target that another program holds (a reader's shared lock) is waited
// for, as the run's folder is, and the console says so at once.
TEST(SharedDirectory, AHeldTargetIsWaitedForAndSaid) {
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/held-target";
  FreshDir(dir);
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %written%"}));
  Spit(dir + "/OUT.TXT", "old");
  const int reader = open((dir + "/OUT.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(flock(reader, LOCK_SH), 0);
  const std::string said = "Soubor OUT.TXT prave drzi jiny program; cekam, az ho pusti.";
  // The reader lets go once the run has said that it waits.
  std::thread release([&] {
    for (int i = 0; i < 2000 && Slurp(dir + ".console").find(said) == std::string::npos; ++i) usleep(5000);
    close(reader);
  });
  const ToolRun run = RunTool(CallIn(dir, kToolNoLfn, {"--batch", "S.TXT"}));
  release.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.console.find("Zpracovavam skript S.TXT" + said + "\r\n.\r\nHotovo"), std::string::npos) << run.console;
  EXPECT_EQ(Slurp(dir + "/OUT.TXT"), "written");
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// Normal mode holds a target while it writes it: runs started in other
// folders that write one file take turns, and the file is always the whole
// output of one of them.
TEST(SharedDirectory, RunsInOtherFoldersTakeTurnsAtOneTarget) {
  const std::string base = PELMORAN_BINARY_DIR "/shared-work/one-target";
  constexpr int kRounds = 10;
  auto script = [](char who) {
    std::vector<std::string> lines = {"../T.TXT = %" + std::string(1, who) + "%,"};
    for (int i = 0; i < 150; ++i) lines.push_back("  PART.TXT, %" + std::string(40, who) + "%,");
    lines.push_back("  %end%");
    return Crlf(lines);
  };
  auto layOut = [&] {
    FreshDir(base);
    for (const char* folder : {"/A", "/B"}) {
      fs::create_directories(base + folder);
      Spit(base + folder + "/PART.TXT", std::string(2000, folder[1] + 32) + "\r\n");
      Spit(base + folder + "/S.TXT", script(folder[1]));
    }
  };
  std::map<std::string, std::string> alone;
  for (const char* folder : {"/A", "/B"}) {
    layOut();
    ASSERT_EQ(RunTool(CallIn(base + folder, kToolNoLfn, {"S.TXT"})).status, 0);
    alone[folder] = Slurp(base + "/T.TXT");
  }
  ASSERT_NE(alone["/A"], alone["/B"]);
  for (int round = 0; round < kRounds; ++round) {
    layOut();
    std::vector<ToolProcess> runs;
    for (const char* folder : {"/A", "/B"}) {
      runs.push_back(StartTool(CallIn(base + folder, kToolNoLfn, {"S.TXT"})));
    }
    for (ToolProcess& run : runs) EXPECT_EQ(WaitTool(run).status, 0);
    const std::string left = Slurp(base + "/T.TXT");
    EXPECT_TRUE(left == alone["/A"] || left == alone["/B"]) << "round " << round << ": the target mixes two runs";
    if (::testing::Test::HasFailure()) return;
  }
  RemoveDir(base);
}

// A run that finds its directory held says so at once and waits, rather
// than hanging without a word; it goes on when the holder lets go.
TEST(SharedDirectory, AWaitingRunSaysSoAtOnce) {
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/held";
  FreshDir(dir);
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %done%"}));
  const ToolCall call = CallIn(dir, kToolNoLfn, {"S.TXT"});
  const ToolRun alone = RunTool(call);
  fs::remove(dir + "/OUT.TXT");
  const int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ToolProcess waiting = StartTool(call);
  for (int i = 0; i < 5000 && Slurp(waiting.consoleFile).find(kWaiting) == std::string::npos; ++i) usleep(1000);
  EXPECT_NE(Slurp(waiting.consoleFile).find(kWaiting), std::string::npos) << "no word of the wait";
  EXPECT_FALSE(fs::exists(dir + "/OUT.TXT")) << "the run did not wait";
  close(held);
  const ToolRun run = WaitTool(waiting);
  EXPECT_EQ(run.status, 0);
  const size_t banner = alone.console.find("Zpracovavam");
  ASSERT_NE(banner, std::string::npos);
  EXPECT_EQ(run.console, alone.console.substr(0, banner) + kWaiting + alone.console.substr(banner));
  EXPECT_EQ(Slurp(dir + "/OUT.TXT"), "done");
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// A directory its runner may write but not read cannot be locked: the run
// says so and goes on, instead of running unguarded in silence.
TEST(SharedDirectory, ADirectoryThatCannotBeLockedIsSaid) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv, to run as another user";
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/unreadable";
  FreshDir(dir);
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %done%"}));
  chmod(dir.c_str(), 0733);
  ToolCall call =
      CallIn(dir, "/usr/bin/setpriv", {"--reuid=64123", "--regid=64123", "--clear-groups", kToolNoLfn, "S.TXT"});
  call.stackLimit = -1;
  const ToolRun run = RunTool(call);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.console.find("Adresar nejde zamknout; jiny beh v nem muze pracovat zaroven.\r\nZpracovavam skript"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(Slurp(dir + "/OUT.TXT"), "done");
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// Long-name mode leaves what a write in place leaves: a replaced target
// keeps its extended attributes, its access ACL among them, and a new target
// in a folder with the set-group-ID bit gets the folder's group.
TEST(SharedDirectory, AReplacedTargetKeepsItsAttributesAndANewOneItsFoldersGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder another group";
  constexpr gid_t kGroup = 64123;
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/attributes";
  FreshDir(dir);
  Spit(dir + "/OUT.TXT", "old");
  if (setxattr((dir + "/OUT.TXT").c_str(), "user.pelmoran", "kept", 4, 0) != 0) {
    RemoveDir(dir);
    GTEST_SKIP() << "the build folder's file system keeps no extended attributes";
  }
  const bool acl = system(("setfacl -m u:64124:rw " + dir + "/OUT.TXT 2>/dev/null").c_str()) == 0;
  char before[256] = {};
  const ssize_t aclSize =
      acl ? getxattr((dir + "/OUT.TXT").c_str(), "system.posix_acl_access", before, sizeof before) : 0;
  fs::create_directories(dir + "/G");
  ASSERT_EQ(chown((dir + "/G").c_str(), 0, kGroup), 0);
  chmod((dir + "/G").c_str(), 02775);
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %new%", "G/NEW.TXT = %made%"}));
  const ToolRun run = RunTool(CallIn(dir, kTool, {"--batch", "S.TXT"}));
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(Slurp(dir + "/OUT.TXT"), "new");
  char value[16] = {};
  EXPECT_EQ(getxattr((dir + "/OUT.TXT").c_str(), "user.pelmoran", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  if (acl) {
    char after[256] = {};
    EXPECT_EQ(getxattr((dir + "/OUT.TXT").c_str(), "system.posix_acl_access", after, sizeof after), aclSize);
    EXPECT_EQ(memcmp(before, after, sizeof before), 0) << "the access ACL changed";
  }
  struct stat st;
  ASSERT_EQ(stat((dir + "/G/NEW.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kGroup);
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// The access ACL of a file, as the kernel keeps it, or "none".
std::string AccessAcl(const std::string& path) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
  return n < 0 ? std::string("none") : std::string(value, static_cast<size_t>(n));
}

// A new target gets what a file made in its own folder gets: that folder's
// default ACL, or none, and nothing of the run's folder's, whose default ACL
// the output was made under.
TEST(SharedDirectory, ANewTargetTakesItsOwnFoldersDefaultAcl) {
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/default-acl";
  FreshDir(dir);
  fs::create_directories(dir + "/B");
  fs::create_directories(dir + "/C");
  if (system(("setfacl -d -m u:64124:rwx " + dir + " 2>/dev/null").c_str()) != 0 ||
      system(("setfacl -d -m u:64125:r-x " + dir + "/B 2>/dev/null").c_str()) != 0) {
    RemoveDir(dir);
    GTEST_SKIP() << "needs setfacl and ACLs in the build folder's file system";
  }
  const mode_t mask = umask(022);
  for (const char* folder : {"", "B/", "C/"}) {
    const int fd = open((dir + "/" + folder + "MADE.TXT").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  umask(mask);
  Spit(dir + "/S.TXT", Crlf({"HERE.TXT = %h%", "B/NEW.TXT = %b%", "C/NEW.TXT = %c%"}));
  const ToolRun run = RunTool(CallIn(dir, kTool, {"--batch", "S.TXT"}));
  EXPECT_EQ(run.status, 0) << run.console;
  for (const auto& [made, written] : {std::pair<std::string, std::string>{"MADE.TXT", "HERE.TXT"},
                                      {"B/MADE.TXT", "B/NEW.TXT"},
                                      {"C/MADE.TXT", "C/NEW.TXT"}}) {
    struct stat a, b;
    ASSERT_EQ(stat((dir + "/" + made).c_str(), &a), 0);
    ASSERT_EQ(stat((dir + "/" + written).c_str(), &b), 0);
    EXPECT_EQ(b.st_mode & 07777, a.st_mode & 07777) << written;
    EXPECT_EQ(AccessAcl(dir + "/" + written), AccessAcl(dir + "/" + made)) << written;
  }
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// A new dependency file gets what a file the user makes in its folder gets:
// 0666 under the umask, or that folder's default ACL, and nothing of the run
// folder's; an old one keeps its mode, its owner and its ACL. Each with the
// unnamed draft and with a named one, where the file system has no unnamed
// files.
TEST(SharedDirectory, ADependencyFileGetsTheModeOfANewFileOrKeepsItsOwn) {
  const std::string dir = PELMORAN_BINARY_DIR "/shared-work/deps-mode";
  for (const std::string& drafts : {std::string(), std::string("sys.openat (unnamed) 1+ unsupported")}) {
    const std::string kind = drafts.empty() ? "an unnamed draft" : "a named draft";
    FreshDir(dir);
    fs::create_directories(dir + "/B");
    fs::create_directories(dir + "/C");
    const bool acls = system(("setfacl -d -m u:64124:rwx " + dir + " 2>/dev/null").c_str()) == 0 &&
                      system(("setfacl -d -m u:64125:r-x " + dir + "/B 2>/dev/null").c_str()) == 0;
    Spit(dir + "/S.TXT", Crlf({"A.TXT = %a%"}));
    auto run = [&](const std::string& deps, mode_t mask) {
      ToolCall call = CallIn(dir, PELMORAN_BINARY_DIR "/pelmoran-fault", {"--batch", "--deps", deps, "S.TXT"});
      call.fileMask = mask;
      if (!drafts.empty()) call.env = {"PELMORAN_FAULT=" + drafts};
      const ToolRun done = RunTool(call);
      EXPECT_EQ(done.status, 0) << deps << ", " << kind << "\n" << done.console;
      EXPECT_EQ(Slurp(dir + "/" + deps), "A.TXT: S.TXT\n") << deps << ", " << kind;
    };
    for (const mode_t mask : {022, 077}) {
      for (const std::string folder : {"", "B/", "C/"}) {
        const std::string what = "umask 0" + std::to_string(mask >> 3) + std::to_string(mask & 7) + " in '" + folder +
                                 "', " + kind;
        const mode_t before = umask(mask);
        const int fd = open((dir + "/" + folder + "MADE").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        umask(before);
        ASSERT_GE(fd, 0) << what;
        run(folder + "NEW.D", mask);
        close(fd);
        struct stat made, written;
        ASSERT_EQ(stat((dir + "/" + folder + "MADE").c_str(), &made), 0) << what;
        ASSERT_EQ(stat((dir + "/" + folder + "NEW.D").c_str(), &written), 0) << what;
        EXPECT_EQ(written.st_mode & 07777, made.st_mode & 07777) << what;
        EXPECT_EQ(AccessAcl(dir + "/" + folder + "NEW.D"), AccessAcl(dir + "/" + folder + "MADE")) << what;
        fs::remove(dir + "/" + folder + "MADE");
        fs::remove(dir + "/" + folder + "NEW.D");
      }
    }
    const std::string old = dir + "/C/OLD.D";
    Spit(old, "old\n");
    chmod(old.c_str(), 0604);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(old.c_str(), 64123, 64123), 0);
    }
    if (acls) {
      ASSERT_EQ(system(("setfacl -m u:64124:rw " + old).c_str()), 0);
    }
    struct stat before, after;
    ASSERT_EQ(stat(old.c_str(), &before), 0);
    const std::string aclBefore = AccessAcl(old);
    run("C/OLD.D", 077);
    ASSERT_EQ(stat(old.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << kind;
    EXPECT_EQ(after.st_uid, before.st_uid) << kind;
    EXPECT_EQ(after.st_gid, before.st_gid) << kind;
    EXPECT_EQ(AccessAcl(old), aclBefore) << kind;
    if (::testing::Test::HasFailure()) return;
  }
  RemoveDir(dir);
}

// On a file system that keeps long lists of attributes (tmpfs), every one of
// them is carried over, however long the list of their names; a file
// capability is not, since new content drops it as a write does.
TEST(SharedDirectory, EveryAttributeOfALongListIsCarriedButNoCapability) {
  const std::string dir = "/dev/shm/pelmoran-attributes-" + std::to_string(getpid());
  const RemovedAtEnd removed{dir};
  FreshDir(dir);
  const std::string out = dir + "/OUT.TXT";
  Spit(out, "old");
  constexpr int kAttributes = 300;  // some 9 KiB of names
  for (int i = 0; i < kAttributes; ++i) {
    const std::string name = "user.pelmoran_attribute_number_" + std::to_string(i);
    if (setxattr(out.c_str(), name.c_str(), name.c_str(), name.size(), 0) != 0)
      GTEST_SKIP() << "/dev/shm keeps no long list of extended attributes here";
  }
  const std::string capable = dir + "/CAP.TXT";
  Spit(capable, "old");
  const bool capability =
      geteuid() == 0 && system(("setcap cap_net_raw+ep " + capable + " 2>/dev/null").c_str()) == 0;
  Spit(dir + "/S.TXT", Crlf({"OUT.TXT = %new%", "CAP.TXT = %new%"}));
  const ToolRun run = RunTool(CallIn(dir, kTool, {"--batch", "S.TXT"}));
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(Slurp(out), "new");
  int carried = 0;
  for (int i = 0; i < kAttributes; ++i) {
    const std::string name = "user.pelmoran_attribute_number_" + std::to_string(i);
    char value[64] = {};
    if (getxattr(out.c_str(), name.c_str(), value, sizeof value) == static_cast<ssize_t>(name.size()) &&
        name == value)
      ++carried;
  }
  EXPECT_EQ(carried, kAttributes);
  if (capability) {
    char value[64];
    EXPECT_EQ(Slurp(capable), "new");
    EXPECT_LT(getxattr(capable.c_str(), "security.capability", value, sizeof value), 0) << "the capability stayed";
  }
}

}  // namespace
