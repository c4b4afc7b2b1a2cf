// The fault sweep: each script runs once to count the host operations it
// asks for, then once for every N with the N-th operation failing, in each
// way it can fail. After every run the tool must have kept its promises: exit
// status 0, nothing on standard error, its verdict, the error verdict exactly
// when the failure is one it reports, outputs that hold what the items that
// worked produced, untouched sources, and a kept log that ends properly.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

enum class Reaction { kNone, kSilent, kError, kNoScript };

// What the tool does when an operation fails, by operation and by the file it
// works on. A failure that matches no row fails the sweep, so that a new path
// through the host is looked at before it is trusted.
struct Rule {
  const char* op;
  const char* on;  // script, log, console, stdin, source, output, directory, or a long-name service
  Reaction error;
  Reaction shortTransfer;
};

constexpr Rule kRules[] = {
    {"openRead", "script", Reaction::kNoScript, Reaction::kNone},
    {"read", "script", Reaction::kError, Reaction::kSilent},
    {"read", "stdin", Reaction::kSilent, Reaction::kSilent},
    {"read", "source", Reaction::kError, Reaction::kSilent},
    {"write", "console", Reaction::kSilent, Reaction::kSilent},
    {"write", "log", Reaction::kSilent, Reaction::kSilent},
    {"write", "output", Reaction::kError, Reaction::kError},
    // The blocks of a gathered write that failed are written again one by one.
    {"writeGathered", "output", Reaction::kSilent, Reaction::kSilent},
    {"copy", "source", Reaction::kError, Reaction::kNone},
    {"createOwn", "log", Reaction::kSilent, Reaction::kNone},
    {"create", "output", Reaction::kError, Reaction::kNone},
    {"createOwn", "output", Reaction::kError, Reaction::kNone},
    {"open", "source", Reaction::kError, Reaction::kNone},
    {"size", "source", Reaction::kSilent, Reaction::kNone},
    {"close", "script", Reaction::kSilent, Reaction::kNone},
    {"close", "log", Reaction::kSilent, Reaction::kNone},
    {"close", "source", Reaction::kSilent, Reaction::kNone},
    {"close", "output", Reaction::kError, Reaction::kNone},
    {"removeOwn", "log", Reaction::kSilent, Reaction::kNone},
    {"holdDirectory", "directory", Reaction::kSilent, Reaction::kNone},
    {"releaseDirectory", "directory", Reaction::kSilent, Reaction::kNone},
    {"lfnVolumeInfo", "service", Reaction::kSilent, Reaction::kNone},
    {"lfnShortName", "service", Reaction::kError, Reaction::kNone},
    {"lfnDelete", "service", Reaction::kSilent, Reaction::kNone},
    {"lfnRename", "service", Reaction::kError, Reaction::kNone},
    // A failed preparation of the move leaves its work to the rename.
    {"lfnPrepareMove", "service", Reaction::kSilent, Reaction::kNone},
};

// The bytes each item of an output gives, in order; kExpansion stands for a
// template's expansion, taken from the run without a fault.
using Items = std::vector<std::string>;  // a failed rename's output stays as VYSTUP.$$$
const std::string kExpansion = "\x01expansion";

struct Script {
  std::string name;
  bool longNames;
  std::vector<std::pair<std::string, std::string>> files;
  bool clean;  // the run without a fault ends with the clean verdict
  std::map<std::string, Items> outputs;  // each target the script writes, with its items
};

std::string Template() {
  std::string t;
  for (int i = 0; i < 120; ++i)
    t += "line " + std::to_string(i) + ": (%who%) (%brief:short%%long%) ((%x%) 100%)\r\n";
  return t;
}

std::string Raw() {
  std::string r;
  for (int i = 0; r.size() < 5000; ++i) r += static_cast<char>(i * 7 % 256);
  return r;
}

const std::vector<std::string> kEveryItem = {
    "; every item kind",
    "{ a brace block",
    "IGNORED.TXT = %x%",
    "}",
    "OUT1.TXT = %head|%, RAW.BIN, %|%, PAGE.TPL(brief, who=Eva%),",
    "      %|tail%",
    "[INV]",
    "[OUT2.TXT = PAGE.TPL(who=Ada%), %!%",
    "[INV]",
    "OUT3.TXT =",
};

std::vector<Script> Scripts() {
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"RAW.BIN", Raw()}, {"PAGE.TPL", Template()}};
  auto with = [&](const std::vector<std::string>& lines) {
    auto files = sources;
    files.emplace_back("S.TXT", Crlf(lines));
    return files;
  };
  const std::map<std::string, Items> everyItem = {
      {"OUT1.TXT", {"head|", Raw(), "|", kExpansion, "|tail"}},
      {"OUT2.TXT", {kExpansion, "!"}},
      {"OUT3.TXT", {}},
  };
  return {
      {"normal", false, with(kEveryItem), true, everyItem},
      {"long_names", true, with(kEveryItem), true, everyItem},
      {"failing_rename", true, with({"GOOD.TXT = RAW.BIN, %!%", "NODIR/BAD.TXT = PAGE.TPL(brief)"}), false,
       {{"GOOD.TXT", {Raw(), "!"}}, {"VYSTUP.$$$", {kExpansion}}}},
  };
}

// Where each item of each output begins and ends in the output of the run
// without a fault; the one expansion of an item list is what the others
// leave of that output.
using Spans = std::vector<std::pair<size_t, size_t>>;

std::map<std::string, Spans> ItemSpans(const Script& script, const std::map<std::string, std::string>& baseFiles) {
  std::map<std::string, Spans> spans;
  for (const auto& [name, items] : script.outputs) {
    const std::string& whole = baseFiles.at(name);
    size_t given = 0;
    for (const std::string& item : items) given += item == kExpansion ? 0 : item.size();
    Spans& list = spans[name];
    size_t at = 0;
    for (const std::string& item : items) {
      const size_t n = item == kExpansion ? whole.size() - given : item.size();
      EXPECT_TRUE(item == kExpansion || whole.compare(at, n, item) == 0) << name << " does not hold its items";
      list.emplace_back(at, at + n);
      at += n;
    }
    EXPECT_EQ(at, whole.size()) << name << " holds more than its items";
  }
  return spans;
}

// The output is the one without a fault, less one contiguous run of bytes
// that lies within a single item: a failed item, read or write costs that
// item's bytes alone, never another's, and adds none.
bool LessAPartOfOneItem(const std::string& out, const std::string& ref, const Spans& items) {
  if (out.size() > ref.size()) return false;
  const size_t lost = ref.size() - out.size();
  size_t prefix = 0;
  while (prefix < out.size() && out[prefix] == ref[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < out.size() && out[out.size() - 1 - suffix] == ref[ref.size() - 1 - suffix]) ++suffix;
  if (lost == 0) return prefix == out.size();
  // The lost run may begin at any i with out = ref[0, i) + ref[i + lost, end).
  const size_t lowest = ref.size() - lost > suffix ? ref.size() - lost - suffix : 0;
  for (const auto& [begin, end] : items) {
    if (end - begin < lost) continue;
    const size_t from = std::max(begin, lowest), to = std::min(prefix, end - lost);
    if (from <= to) return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> ReadTrace(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> ops;
  std::stringstream in(Slurp(path));
  for (std::string line; std::getline(in, line);) {
    size_t blank = line.find(' ');
    ops.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  return ops;
}

std::string Subject(const std::string& op, const std::string& name, const std::set<std::string>& inputs) {
  if (op.rfind("lfn", 0) == 0) return "service";
  if (name == "S.TXT") return "script";
  if (name == "TROB.LOG") return "log";
  if (name == "<stdout>") return "console";
  if (name == "<stdin>") return "stdin";
  if (name == ".") return "directory";
  if (op == "open" || op == "read" || op == "size" || op == "copy" || inputs.count(name) != 0) return "source";
  return "output";
}

Reaction ReactionOf(const std::string& op, const std::string& on, bool shortTransfer) {
  for (const Rule& rule : kRules)
    if (op == rule.op && on == rule.on) return shortTransfer ? rule.shortTransfer : rule.error;
  return Reaction::kNone;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A fresh folder with the script's files.
void LayOut(const Script& script, const std::string& work) {
  FreshDir(work);
  for (const auto& [name, bytes] : script.files) Spit(work + "/" + name, bytes);
}

struct Tally {
  int runs = 0;
  int faults = 0;
};

void Sweep(const Script& script, Tally& tally) {
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / script.name;
  const std::string trace = work + ".trace";
  ToolCall call;
  call.binary = PELMORAN_BINARY_DIR "/pelmoran-fault";
  call.args = {"S.TXT"};
  call.dir = work;
  if (!script.longNames) call.env.push_back("PELMORAN_NOLFN=1");

  auto layOut = [&] { LayOut(script, work); };

  layOut();
  std::remove(trace.c_str());
  ToolCall counted = call;
  counted.env.push_back("PELMORAN_TRACE=" + trace);
  ToolRun base = RunTool(counted);
  ++tally.runs;
  ASSERT_EQ(base.status, 0);
  ASSERT_EQ(base.errors, "");
  const auto ops = ReadTrace(trace);
  const auto baseFiles = FilesIn(work);
  ASSERT_EQ(base.console.find("Chybicka se vloudila!") == std::string::npos, script.clean) << base.console;
  std::set<std::string> inputs;
  for (const auto& file : script.files) inputs.insert(file.first);
  const auto spans = ItemSpans(script, baseFiles);

  for (size_t n = 1; n <= ops.size(); ++n) {
    const auto& [op, name] = ops[n - 1];
    for (bool shortTransfer : {false, true}) {
      if (shortTransfer && op != "read" && op != "write" && op != "writeGathered") continue;
      const Reaction reaction = ReactionOf(op, Subject(op, name, inputs), shortTransfer);
      const std::string what = "fault " + std::to_string(n) + " (" + op + " " + name +
                               (shortTransfer ? ", short" : ", error") + ") in " + script.name;
      ASSERT_NE(reaction, Reaction::kNone) << "no rule for " << what;

      layOut();
      ToolCall faulted = call;
      faulted.env.push_back("PELMORAN_FAULT=any * " + std::to_string(n) + (shortTransfer ? " short" : " error"));
      ToolRun run = RunTool(faulted);
      ++tally.runs;
      ++tally.faults;
      ASSERT_FALSE(run.timedOut) << what;
      EXPECT_EQ(run.status, 0) << what;
      EXPECT_EQ(run.errors, "") << what;
      const auto files = FilesIn(work);

      for (const std::string& input : inputs) {
        auto it = files.find(input);
        EXPECT_TRUE(it != files.end() && it->second == baseFiles.at(input)) << input << " changed, " << what;
      }

      const bool consoleLost = op == "write" && name == "<stdout>";
      const bool logKept = files.count("TROB.LOG") != 0;
      if (reaction == Reaction::kNoScript) {
        EXPECT_NE(run.console.find("** Nepovedlo se otevrit skript S.TXT."), std::string::npos) << what;
        EXPECT_EQ(files.size(), inputs.size()) << what;
        continue;
      }
      bool errorVerdict = run.console.find("Chybicka se vloudila!") != std::string::npos;
      bool cleanVerdict = run.console.find("Hotovo, vse v poradku.") != std::string::npos;
      if (consoleLost) {
        errorVerdict = logKept;
        cleanVerdict = !logKept;
      }
      EXPECT_NE(errorVerdict, cleanVerdict) << "one verdict, " << what << "\n" << run.console;
      const bool wantError = reaction == Reaction::kError || !script.clean;
      EXPECT_EQ(errorVerdict, wantError) << what << "\n" << run.console;

      const bool logLinesLost = (op == "write" || op == "createOwn") && name == "TROB.LOG";
      if (logKept && !logLinesLost && !(op == "removeOwn" && name == "TROB.LOG")) {
        EXPECT_TRUE(EndsWith(files.at("TROB.LOG"), "\r\n\r\nDokonceno, ale s chybami.\r\n")) << what;
      }

      // A silent failure changes nothing that a clean run writes; a script that
      // fails anyway may take another way to its failure.
      const bool exact = reaction == Reaction::kSilent && script.clean;
      for (const auto& [file, bytes] : files) {
        if (inputs.count(file) != 0 || file == "TROB.LOG") continue;
        auto ref = baseFiles.find(file);
        if (exact) {
          EXPECT_TRUE(ref != baseFiles.end() && ref->second == bytes) << file << " differs, " << what;
          continue;
        }
        if (ref != baseFiles.end()) {
          EXPECT_TRUE(spans.count(file) != 0 && LessAPartOfOneItem(bytes, ref->second, spans.at(file)))
              << file << " lost more than a part of one item, or holds foreign bytes, " << what;
          continue;
        }
        // A temporary output left behind holds what one of the outputs would.
        bool fits = false;
        if (file == "VYSTUP.$$$")
          for (const auto& [other, items] : spans)
            if (LessAPartOfOneItem(bytes, baseFiles.at(other), items)) fits = true;
        EXPECT_TRUE(fits) << "unexpected file " << file << ", " << what;
      }
      if (exact) {
        for (const auto& [file, bytes] : baseFiles)
          EXPECT_TRUE(file == "TROB.LOG" || files.count(file) == 1) << file << " missing, " << what;
      }
    }
  }
  RemoveDir(work);
  std::remove(trace.c_str());
}

// The k-th call of the same op, for the trace entry at index i.
long Occurrence(const std::vector<std::pair<std::string, std::string>>& ops, size_t i) {
  long k = 0;
  for (size_t j = 0; j <= i; ++j) k += ops[j].first == ops[i].first ? 1 : 0;
  return k;
}

ToolCall SysCall(const std::string& work, bool longNames) {
  ToolCall call;
  call.binary = PELMORAN_BINARY_DIR "/pelmoran-fault";
  call.args = {"S.TXT"};
  call.dir = work;
  if (!longNames) call.env.push_back("PELMORAN_NOLFN=1");
  return call;
}

// A run with one fault planned; it must end as every run does, or as a
// check that the fault leaves with a finding.
ToolRun RunPlanned(ToolCall call, const std::string& plan, const std::string& what, int status = 0) {
  call.env.push_back("PELMORAN_FAULT=" + plan);
  ToolRun run = RunTool(call);
  EXPECT_FALSE(run.timedOut) << what;
  EXPECT_EQ(run.status, status) << what;
  EXPECT_EQ(run.errors, "") << what;
  return run;
}

std::vector<std::pair<std::string, std::string>> TraceSys(ToolCall call, const std::string& trace, ToolRun& run) {
  std::remove(trace.c_str());
  call.env.insert(call.env.end(), {"PELMORAN_TRACE=" + trace, "PELMORAN_TRACE_SYS=1", "PELMORAN_TRACE_OPS=sys."});
  run = RunTool(call);
  auto ops = ReadTrace(trace);
  std::remove(trace.c_str());
  return ops;
}

// Beneath the host table, what the POSIX host does when a signal breaks off
// one of its system calls (EINTR) or a write takes only a part of its bytes.
// Each of them leaves the run exactly as it is without the fault.
struct SysRule {
  const char* op;
  const char* reaction;
};

constexpr SysRule kInterrupted[] = {
    {"sys.open", "opened again"},
    {"sys.read", "read again"},
    {"sys.write", "written again; after a partial write the rest goes on"},
    {"sys.close", "taken as closed, since the descriptor is gone all the same"},
    {"sys.flock", "the lock is asked for again"},
    {"sys.copy_file_range", "the copy goes on from where it stood, after a partial copy too"},
};

const char* Interrupted(const std::string& op) {
  for (const SysRule& rule : kInterrupted)
    if (op == rule.op) return rule.reaction;
  return nullptr;
}

TEST(FaultSweep, TheHostRetriesWhatASignalOrAPartialWriteBrokeOff) {
  int runs = 0;
  for (const Script& script : Scripts()) {
    if (!script.clean) continue;
    const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / ("sys-" + script.name);
    auto layOut = [&] { LayOut(script, work); };
    layOut();
    ToolRun base;
    const auto ops = TraceSys(SysCall(work, script.longNames), work + ".trace", base);
    const auto baseFiles = FilesIn(work);
    ASSERT_FALSE(ops.empty());
    for (size_t i = 0; i < ops.size(); ++i) {
      const char* reaction = Interrupted(ops[i].first);
      if (reaction == nullptr) continue;
      for (const char* how : {"eintr", "partial"}) {
        if (std::string(how) == "partial" && ops[i].first != "sys.write" && ops[i].first != "sys.copy_file_range")
          continue;
        const std::string plan = ops[i].first + " * " + std::to_string(Occurrence(ops, i)) + " " + how;
        const std::string what = plan + " (" + ops[i].second + ") in " + script.name + ": " + reaction;
        layOut();
        ToolRun run = RunPlanned(SysCall(work, script.longNames), plan, what);
        ++runs;
        EXPECT_EQ(run.console, base.console) << what;
        EXPECT_TRUE(FilesIn(work) == baseFiles) << "the files differ, " << what;
        if (HasFailure()) return;
      }
    }
    RemoveDir(work);
  }
  printf("system-call sweep: %d runs, each as clean as the run without a fault\n", runs);
}

// What stands at a target before a run of the system-call sweep, made from
// the target's new output: an old target longer than it, the same bytes,
// which --keep-unchanged keeps, or as many bytes with the last one changed,
// which the compare reads to the end before it tells them apart.
enum class Before { kLonger, kSame, kLastByteDiffers };

std::string Made(Before before, const std::string& fresh) {
  if (before == Before::kLonger) return std::string(fresh.size() + 20000, 'o');
  std::string old = fresh;
  if (before == Before::kLastByteDiffers) old.back() = static_cast<char>(old.back() ^ 1);
  return old;
}

struct EioSweep {
  const char* script;
  bool keepUnchanged;
  bool deps;  // --deps S.D, over an old dependency file
  std::map<std::string, Before> targets;
};

const EioSweep kEioSweeps[] = {
    {"normal", false, false, {{"OUT1.TXT", Before::kLonger}}},
    {"long_names", false, false, {{"OUT1.TXT", Before::kLonger}}},
    {"long_names", true, false,
     {{"OUT1.TXT", Before::kLastByteDiffers}, {"OUT2.TXT", Before::kSame}, {"OUT3.TXT", Before::kLonger}}},
    {"normal", false, true, {{"OUT1.TXT", Before::kLonger}}},
    {"long_names", true, true,
     {{"OUT1.TXT", Before::kLastByteDiffers}, {"OUT2.TXT", Before::kSame}, {"OUT3.TXT", Before::kLonger}}},
};

// The dependency file of a --deps row, and what stands there before the run.
const std::string kDepsFile = "S.D";
const std::string kOldDeps = "OLD.TXT: S.TXT\n";

// A run that could not write its dependency file leaves the old one and
// says so in its log, or, where the run could not even begin, on the console.
bool DepsFailureTold(const std::string& log, const std::string& console) {
  return log.find("** Nepovedlo se zapsat soubor zavislosti S.D; zustal, jak byl.") != std::string::npos ||
         log.find("** Skript se pro soubor zavislosti S.D nepodarilo precist znovu; soubor zustal, jak byl.") !=
             std::string::npos ||
         console.find("** Nepovedlo se otevrit skript S.TXT.") != std::string::npos;
}

ino_t Inode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Beneath the host table, every system call of a whole run fails in turn
// (EIO), the stats, opens, reads, writes, truncations, closes, renames,
// attribute calls and the compare of --keep-unchanged alike, with old
// targets in place. Nothing is lost: every target is either its new output,
// or, with the error told, as it was before the run or its new output less
// a part of one item; no file appears that the run would not leave. A run
// that says nothing of an error has written every output whole, and left
// a target it keeps the very file it was. With --deps, the look at the
// dependency file's place before the run and its writing after it fail in
// turn too: the file is then the new one whole, or, with the error told,
// the old one whole, and no draft of it is left.
TEST(FaultSweep, EverySystemCallOfARunFailsInTurn) {
  int runs = 0;
  for (const EioSweep& sweep : kEioSweeps) {
    const auto scripts = Scripts();
    const Script& script = *std::find_if(scripts.begin(), scripts.end(),
                                         [&](const Script& s) { return s.name == sweep.script; });
    const std::string name = script.name + (sweep.keepUnchanged ? "-keep" : "") + (sweep.deps ? "-deps" : "");
    const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / ("eio-" + name);
    ToolCall call = SysCall(work, script.longNames);
    if (sweep.keepUnchanged) call.args.insert(call.args.begin(), "--keep-unchanged");
    if (sweep.deps) call.args.insert(call.args.begin(), {"--deps", kDepsFile});
    LayOut(script, work);
    ASSERT_EQ(RunTool(call).status, 0);
    const auto fresh = FilesIn(work);
    ASSERT_EQ(fresh.count(kDepsFile), sweep.deps ? 1u : 0u) << name;
    std::map<std::string, std::string> old;
    for (const auto& [target, before] : sweep.targets) old[target] = Made(before, fresh.at(target));
    auto layOut = [&] {
      LayOut(script, work);
      for (const auto& [target, bytes] : old) Spit(work + "/" + target, bytes);
      if (sweep.deps) Spit(work + "/" + kDepsFile, kOldDeps);
    };
    std::set<std::string> kept;  // the targets a run without a fault keeps
    for (const auto& [target, before] : sweep.targets)
      if (sweep.keepUnchanged && before == Before::kSame) kept.insert(target);
    auto inodes = [&] {
      std::map<std::string, ino_t> files;
      for (const std::string& target : kept) files[target] = Inode(work + "/" + target);
      return files;
    };
    layOut();
    const auto keptBase = inodes();
    ToolRun base;
    const auto ops = TraceSys(call, work + ".trace", base);
    const auto baseFiles = FilesIn(work);
    ASSERT_NE(base.console.find("Hotovo, vse v poradku."), std::string::npos) << base.console;
    ASSERT_TRUE(baseFiles == fresh) << "the old targets change what a run writes, " << name;
    ASSERT_TRUE(inodes() == keptBase) << "a target of the same bytes was not kept, " << name;
    // The compare reads a target of the output's size to its end.
    if (sweep.keepUnchanged) {
      for (const auto& [target, before] : sweep.targets)
        EXPECT_EQ(std::count(ops.begin(), ops.end(), std::make_pair(std::string("sys.read"), target)),
                  before == Before::kLonger ? 0 : 1)
            << target << " is not compared as expected";
    }
    // The calls of the compare of each kept target, from the walk to it to
    // the close of the file it found, neither of them counted; the look at
    // the dependency file's place walks to the target earlier.
    std::map<std::string, std::pair<size_t, size_t>> compares;
    for (const std::string& target : kept) {
      const auto close = std::find(ops.begin(), ops.end(), std::make_pair(std::string("sys.close"), target));
      ASSERT_TRUE(close != ops.end()) << "the compare of " << target << " is not in the trace";
      auto walk = close;
      while (walk != ops.begin() && *walk != std::make_pair(std::string("sys.fstatat"), target)) --walk;
      ASSERT_TRUE(*walk == std::make_pair(std::string("sys.fstatat"), target))
          << "the walk to " << target << " is not in the trace";
      compares[target] = {walk - ops.begin(), close - ops.begin()};
    }
    const auto spans = ItemSpans(script, baseFiles);
    std::set<std::string> inputs;
    for (const auto& file : script.files) inputs.insert(file.first);
    for (size_t i = 0; i < ops.size(); ++i) {
      const std::string plan = ops[i].first + " * " + std::to_string(Occurrence(ops, i)) + " error";
      const std::string what = plan + " (" + ops[i].second + ") in " + name;
      layOut();
      const auto laid = FilesIn(work);
      const auto keptBefore = inodes();
      ToolCall faulted = call;
      faulted.env.push_back("PELMORAN_FAULT=" + plan);
      ToolRun run = RunTool(faulted);
      ++runs;
      ASSERT_FALSE(run.timedOut) << what;
      EXPECT_EQ(run.errors, "") << what;
      const auto files = FilesIn(work);
      // Where the volume cannot tell whether it takes long names, the option
      // is refused before the run, for want of them, not as the program
      // without long names refuses it; a look at the script that fails
      // refuses the dependency file, since a clash could slip past it. No
      // file is touched. The dependency file is the user's own regular file,
      // which the script names nowhere: no other refusal of it is true.
      if (run.status == 2) {
        EXPECT_TRUE((sweep.keepUnchanged &&
                     run.console == "pelmoran: volba --keep-unchanged potrebuje dlouha jmena souboru a souborovy "
                                    "system aktualniho adresare je nenabizi\nPodrobnosti vypise 'pelmoran --help'.\n") ||
                    run.console == "pelmoran: --deps cte skript uz pred behem, ale S.TXT nejde precist\n")
            << "a refusal that is not true, " << what << "\n" << run.console;
        EXPECT_TRUE(files == laid) << "a refused run changed the files, " << what;
        EXPECT_TRUE(inodes() == keptBefore) << "a refused run replaced a target, " << what;
        if (HasFailure()) return;
        continue;
      }
      EXPECT_EQ(run.status, 0) << what;
      // Told on the console, or in the kept log where the console lost it.
      const bool logTells = files.count("TROB.LOG") != 0 && files.at("TROB.LOG").find("**") != std::string::npos;
      const bool told = run.console.find("**") != std::string::npos || logTells;
      const bool clean = run.console.find("Hotovo, vse v poradku.") != std::string::npos;
      if (sweep.deps) {
        const auto it = files.find(kDepsFile);
        const bool whole = it != files.end() && it->second == fresh.at(kDepsFile);
        const bool asBefore = it != files.end() && it->second == kOldDeps;
        const std::string log = files.count("TROB.LOG") != 0 ? files.at("TROB.LOG") : "";
        EXPECT_TRUE(whole || (asBefore && DepsFailureTold(log, run.console)))
            << kDepsFile << " is neither the new file whole nor, with the failure told, the old one, " << what
            << "\n" << (it != files.end() ? it->second : "(none)") << "\n" << run.console;
        EXPECT_TRUE(whole || !clean) << kDepsFile << " is not the new file after a clean verdict, " << what;
      }
      for (const std::string& input : inputs)
        EXPECT_TRUE(files.count(input) != 0 && files.at(input) == baseFiles.at(input)) << input << " changed, " << what;
      for (const auto& [target, items] : spans) {
        const auto it = files.find(target);
        const std::string& want = baseFiles.at(target);
        if (it != files.end() && it->second == want) continue;
        EXPECT_TRUE(told) << target << " is not its new output, and the run tells no error, " << what;
        EXPECT_FALSE(clean) << target << " is not its new output after a clean verdict, " << what;
        const bool asBefore = old.count(target) != 0 ? it != files.end() && it->second == old.at(target)
                                                     : it == files.end();
        EXPECT_TRUE(asBefore || (it != files.end() && LessAPartOfOneItem(it->second, want, items)))
            << target << " lost more than a part of one item, or holds foreign bytes, " << what;
      }
      // A target the run keeps holds its bytes by the rule above, which are
      // its new output; where the run tells no error it is the same file too.
      // A compare that cannot look at both files leaves the target to the
      // move, as without the option: the same bytes, in a file of their own.
      for (const auto& [target, inode] : keptBefore) {
        const bool compareFailed = compares.at(target).first < i && i < compares.at(target).second;
        EXPECT_TRUE(told || compareFailed || Inode(work + "/" + target) == inode)
            << target << " is a new file, and the run tells no error, " << what;
      }
      for (const auto& [file, bytes] : files) {
        if (spans.count(file) != 0 || inputs.count(file) != 0 || file == "TROB.LOG") continue;
        if (sweep.deps && file == kDepsFile) continue;
        bool fits = false;
        if (file == "VYSTUP.$$$")
          for (const auto& [other, items] : spans)
            if (LessAPartOfOneItem(bytes, baseFiles.at(other), items)) fits = true;
        EXPECT_TRUE(fits) << "unexpected file " << file << ", " << what;
      }
      if (HasFailure()) return;
    }
    RemoveDir(work);
  }
  printf("EIO sweep: %d system calls failed in turn\n", runs);
}

// Every system call of a run from the walk to the dependency file on fails
// in turn (EIO), with an old dependency file in place and with none, written
// as an unnamed file and, where the file system has none, under a name of
// its own: the file is then the new one whole, or, with the error told, the
// old one whole (or still none); no draft is left beside it.
TEST(FaultSweep, ADependencyFileIsWrittenWholeOrNotAtAll) {
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / "deps";
  const std::string old = "OLD.TXT: S.TXT\n";
  const std::string named = "sys.openat (unnamed) 1+ unsupported";
  int runs = 0;
  for (const bool oldThere : {true, false}) {
    for (const std::string& drafts : {std::string(), named}) {
      const std::string row = std::string(oldThere ? "an old file" : "no old file") +
                              (drafts.empty() ? ", an unnamed draft" : ", a named draft");
      auto layOut = [&] {
        FreshDir(work);
        Spit(work + "/S.TXT", Crlf({"A.TXT = %a%, B.TXT", "C.TXT = B.TXT"}));
        Spit(work + "/B.TXT", "b");
        if (oldThere) Spit(work + "/S.D", old);
      };
      auto planned = [&](const std::string& plan) {
        ToolCall call = SysCall(work, false);
        call.args = {"--batch", "--deps", "S.D", "S.TXT"};
        const std::string plans = drafts.empty() || plan.empty() ? drafts + plan : drafts + ";" + plan;
        if (!plans.empty()) call.env.push_back("PELMORAN_FAULT=" + plans);
        return call;
      };
      layOut();
      ToolRun base;
      const auto ops = TraceSys(planned(""), work + ".trace", base);
      const std::string fresh = Slurp(work + "/S.D");
      ASSERT_EQ(fresh, "A.TXT: S.TXT B.TXT\nC.TXT: S.TXT B.TXT\nB.TXT:\n") << row;
      bool unnamed = false, beside = false;
      size_t first = ops.size();
      for (size_t i = 0; i < ops.size(); ++i) {
        if (first == ops.size() && ops[i].second == "S.D") first = i;
        unnamed = unnamed || (ops[i].first == "sys.openat" && ops[i].second == "(unnamed)");
        beside = beside || ops[i].second.find(".pelmoran-") != std::string::npos;
      }
      ASSERT_LT(first, ops.size()) << "the walk to the dependency file is not in the trace, " << row;
      ASSERT_TRUE(unnamed) << "no unnamed draft was asked for, " << row;
      ASSERT_EQ(beside, oldThere || !drafts.empty()) << "a name beside the dependency file, " << row;
      for (size_t i = first; i < ops.size(); ++i) {
        const std::string plan = ops[i].first + " * " + std::to_string(Occurrence(ops, i)) + " error";
        const std::string what = plan + " (" + ops[i].second + "), " + row;
        layOut();
        ToolRun run = RunTool(planned(plan));
        ++runs;
        EXPECT_FALSE(run.timedOut) << what;
        const bool there = fs::exists(work + "/S.D");
        const std::string now = there ? Slurp(work + "/S.D") : "";
        const bool asBefore = oldThere ? now == old : !there;
        EXPECT_TRUE((there && now == fresh) || asBefore) << "S.D is neither file whole, " << what << ":\n" << now;
        // Told in the log, or, where the script could not be read before
        // the run began, on the console.
        if (asBefore) {
          const std::string log = fs::exists(work + "/TROB.LOG") ? Slurp(work + "/TROB.LOG") : "";
          const bool logged =
              log.find("** Nepovedlo se zapsat soubor zavislosti S.D") != std::string::npos ||
              log.find("** Skript se pro soubor zavislosti S.D nepodarilo precist znovu") != std::string::npos;
          EXPECT_TRUE(logged || run.console.find("** Nepovedlo se otevrit skript S.TXT.") != std::string::npos ||
                      run.console == "pelmoran: --deps cte skript uz pred behem, ale S.TXT nejde precist\n")
              << what << ":\n" << run.console;
        }
        for (const auto& entry : fs::directory_iterator(work))
          EXPECT_EQ(entry.path().filename().string().find(".pelmoran-"), std::string::npos)
              << "a draft was left, " << what;
        if (HasFailure()) return;
      }
    }
  }
  RemoveDir(work);
  printf("dependency-file sweep: %d system calls failed in turn\n", runs);
}

// Each step of a rename across file systems fails in turn (EIO): the old
// target stays, the output stays as VYSTUP.$$$, the failed rename is
// reported, and the copy made beside the target is gone. What is carried
// over from the old target is best effort, and the last step, deleting
// VYSTUP.$$$ once the new target is in place, is let go: the run is clean
// and VYSTUP.$$$ stays until the next command replaces it.
TEST(FaultSweep, EveryStepOfARenameAcrossFileSystemsFailsInTurn) {
  const std::string other = "/dev/shm/pelmoran-sweep-" + std::to_string(getpid());
  const RemovedAtEnd removed{other};
  struct stat here, there;
  if (stat("/dev/shm", &there) != 0 || stat(PELMORAN_BINARY_DIR, &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / "across";
  const std::string target = other + "/X.TXT";
  const std::string raw = Raw() + Raw();
  auto layOut = [&] {
    FreshDir(work);
    FreshDir(other);
    Spit(work + "/S.TXT", Crlf({target + " = RAW.BIN"}));
    Spit(work + "/RAW.BIN", raw);
    Spit(target, "old");
  };
  layOut();
  ToolRun base;
  const auto ops = TraceSys(SysCall(work, true), work + ".trace", base);
  ASSERT_EQ(Slurp(target), raw);
  size_t first = 0, last = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (first == 0 && ops[i] == std::make_pair(std::string("sys.fstatat"), target)) first = i;
    if (ops[i] == std::make_pair(std::string("sys.unlink"), std::string("VYSTUP.$$$"))) last = i;
  }
  ASSERT_TRUE(first > 0 && last > first) << "the rename is not in the trace";
  // The output is made ready for its target before its close, as far as that
  // goes: each of those steps may fail, and the rename then does it all.
  size_t closed = first;
  while (closed < last && ops[closed] != std::make_pair(std::string("sys.close"), std::string("VYSTUP.$$$"))) ++closed;
  ASSERT_LT(closed, last) << "the output's close is not in the trace";
  const std::string failed = "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na " + target + ".";
  int runs = 0;
  for (size_t i = first; i <= last; ++i) {
    const std::string plan = ops[i].first + " * " + std::to_string(Occurrence(ops, i)) + " error";
    const std::string what = plan + " (" + ops[i].second + ")";
    layOut();
    ToolRun run = RunPlanned(SysCall(work, true), plan, what);
    ++runs;
    for (auto& entry : fs::directory_iterator(other))
      EXPECT_EQ(entry.path().filename(), "X.TXT") << entry.path() << " left behind, " << what;
    // What is carried over to the new target (its mode, owner, extended
    // attributes, read from the old one) is carried as far as it goes, and the
    // last step is deleting VYSTUP.$$$: failing them leaves the new output in
    // place and the run clean.
    const std::string& op = ops[i].first;
    const bool carried = op == "sys.fchmod" || op == "sys.fchown" || op == "sys.flistxattr" ||
                         op == "sys.listxattrat" || op == "sys.fgetxattr" || op == "sys.fsetxattr" ||
                         ((op == "sys.openat" || op == "sys.close") && ops[i].second == target);
    // Its own check that the name still holds the output, after the close,
    // leaves the work to the rename as well.
    const bool prepared = i < closed || (i == closed + 1 && op == "sys.lstat");
    // Letting go of a folder held on the way to the target loses nothing.
    const std::string& on = ops[i].second;
    const bool leftFolder = op == "sys.close" && (on == "/" || target.rfind(on + "/", 0) == 0);
    // A kernel copy that fails is taken over block by block, whose reads and
    // writes tell which file failed: here neither does.
    const bool replayed = op == "sys.copy_file_range";
    // A run folder that cannot be looked at is taken as shared, and the output
    // is moved by its descriptor; letting go of the output's second
    // descriptor, held past its close for the move, loses nothing.
    const bool shared = op == "sys.fstatat" && on == ".";
    const bool held = op == "sys.close" && on == "VYSTUP.$$$ (held)";
    // The look that VYSTUP.$$$ still names the output comes just before its
    // removal, the last step: failing it leaves that name, and nothing lost.
    const bool dropping = op == "sys.lstat" && i + 1 == last;
    // Who runs the tool cannot fail to be told, nor the process's number;
    // a clock that fails leaves the name beside the target drawn from the
    // process alone.
    const bool noFile = op == "sys.geteuid" || op == "sys.getpid" || op == "sys.time";
    if (i == closed) continue;  // a failed close of an output is a case of its own
    if (i == last || carried || prepared || leftFolder || replayed || shared || held || dropping || noFile) {
      EXPECT_TRUE(Slurp(target) == raw) << "the new output is not in place, " << what;
      EXPECT_EQ(run.console, base.console) << what;
      continue;
    }
    EXPECT_EQ(Slurp(target), "old") << what;
    EXPECT_TRUE(Slurp(work + "/VYSTUP.$$$") == raw) << "VYSTUP.$$$ lost the output, " << what;
    EXPECT_NE(Slurp(work + "/TROB.LOG").find(failed), std::string::npos) << what;
    if (HasFailure()) break;
  }
  RemoveDir(work);
  RemoveDir(other);
  printf("rename sweep: %d steps failed in turn\n", runs);
}

// Long-name mode keeps the output readable by its owner alone while it lies
// at VYSTUP.$$$ in the run's folder: it takes the old target's mode and
// attributes only once it is the target. In a folder that others may write,
// what moves is the file the run wrote, by its descriptor, not whatever
// stands under its name by then.
TEST(FaultSweep, TheOutputIsPrivateUntilItIsTheTarget) {
  for (const bool shared : {false, true}) {
    const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / (shared ? "private-shared" : "private");
    FreshDir(work);
    chmod(work.c_str(), shared ? 0777 : 0755);
    Spit(work + "/S.TXT", Crlf({"OUT.TXT = %new%"}));
    Spit(work + "/OUT.TXT", "old");
    chmod((work + "/OUT.TXT").c_str(), 0664);
    ToolRun run;
    const auto ops = TraceSys(SysCall(work, true), work + ".trace", run);
    EXPECT_EQ(Slurp(work + "/OUT.TXT"), "new");
    struct stat st;
    ASSERT_EQ(stat((work + "/OUT.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u) << shared;
    EXPECT_FALSE(fs::exists(work + "/VYSTUP.$$$")) << shared;
    size_t moved = ops.size(), modeGiven = ops.size();
    for (size_t i = 0; i < ops.size(); ++i) {
      const bool move = ops[i].first == (shared ? "sys.linkat" : "sys.renameat");
      if (move && moved == ops.size()) moved = i;
      if (ops[i].first == "sys.fchmod" && modeGiven == ops.size()) modeGiven = i;
    }
    ASSERT_LT(moved, ops.size()) << "the output was not moved as expected, shared " << shared;
    EXPECT_GT(modeGiven, moved) << "the output took the target's mode before it was the target, shared " << shared;
    if (!HasFailure()) RemoveDir(work);
  }
}

// The system calls that a run meets only off its usual way, each reached
// and each failed for good from its first call: a pause while another run
// holds a target for a moment, the checker's reading of a folder, the
// guide's folder found from the program's own. Each failure costs only what
// the call was asked for, and is never taken for an answer it did not give.
struct OffTheWay {
  const char* op;
  std::vector<std::string> args;
  std::string leadsThere;  // a plan that takes the run to the call, or none
  const char* cost;        // what the failure costs, as the run shows it
  int status = 0;          // the failing run's exit status
};

const OffTheWay kOffTheWay[] = {
    {"sys.nanosleep", {"S.TXT"}, "sys.flock OUT.TXT 1 busy", "nothing: the lock is asked for again at once"},
    {"sys.clock_gettime", {"S.TXT"}, "", "nothing: the dots wait for the next write to the console"},
    {"sys.getdents64", {"--check", "S.TXT"}, "",
     "the hint that out.txt differs in letter case alone, in place of which the check tells that it cannot tell", 1},
    {"sys.readlink", {"--help"}, "", "the guide in the source tree: the configured folder is named"},
    {"sys.realpath", {"--help"}, "", "the guide in the source tree: the configured folder is named"},
};

TEST(FaultSweep, ACallOffTheRunsUsualWayFailsAsWell) {
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / "off-the-way";
  const std::string here = "Navod: " PELMORAN_SOURCE_DIR "/TROB.TXT";
  const std::string configured = "Navod: ./TROB.TXT";
  for (const OffTheWay& row : kOffTheWay) {
    auto layOut = [&] {
      FreshDir(work);
      Spit(work + "/S.TXT", Crlf({"OUT.TXT = %new%"}));
      Spit(work + "/out.txt", "old");
    };
    ToolCall call = SysCall(work, false);
    call.args = row.args;
    call.env.push_back("PELMORAN_GUIDE_FROM_BIN=nowhere");
    if (!row.leadsThere.empty()) call.env.push_back("PELMORAN_FAULT=" + row.leadsThere);
    layOut();
    ToolRun base;
    const auto ops = TraceSys(call, work + ".trace", base);
    const std::string what = std::string(row.op) + " fails: " + row.cost;
    ASSERT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const auto& op) { return op.first == row.op; }))
        << row.op << " is not reached";
    const auto baseFiles = FilesIn(work);
    layOut();
    ToolCall failing = call;
    std::erase_if(failing.env, [](const std::string& e) { return e.rfind("PELMORAN_FAULT=", 0) == 0; });
    const std::string plan = std::string(row.op) + " * 1+ error";
    ToolRun run = RunPlanned(failing, row.leadsThere.empty() ? plan : row.leadsThere + ";" + plan, what, row.status);
    EXPECT_TRUE(FilesIn(work) == baseFiles) << what;
    const std::string op = row.op;
    if (op == "sys.getdents64") {
      EXPECT_EQ(base.console, "S.TXT:1:1: soubor OUT.TXT neexistuje, je tu ale out.txt; vznikne dalsi soubor\n");
      EXPECT_EQ(run.console,
                "S.TXT:1:1: soubor OUT.TXT neexistuje a jeho adresar nejde precist; je-li tu jmeno lisici se jen "
                "velikosti pismen, vznikne dalsi soubor\n")
          << what;
    } else if (op == "sys.readlink" || op == "sys.realpath") {
      EXPECT_NE(base.console.find(here), std::string::npos) << base.console;
      EXPECT_NE(run.console.find(configured), std::string::npos) << what << "\n" << run.console;
    } else {
      EXPECT_EQ(run.console, base.console) << what;
    }
  }
  RemoveDir(work);
}

// What a run asks of the system beside its files, each reached by the
// sweeps, which fail them in turn: who runs it, the clock of the progress
// dots, the umask that a new file's mode comes from, and the seed of the
// names beside a target.
TEST(FaultSweep, TheSweepsReachTheCallsOfNoFile) {
  const std::string work = fs::path(PELMORAN_BINARY_DIR) / "sweep-work" / "no-file";
  FreshDir(work);
  Spit(work + "/S.TXT", Crlf({"OUT.TXT = %new%"}));
  Spit(work + "/S.D", "OLD.TXT: S.TXT\n");
  ToolCall call = SysCall(work, true);
  call.args = {"--deps", "S.D", "S.TXT"};
  ToolRun run;
  const auto ops = TraceSys(call, work + ".trace", run);
  for (const char* op : {"sys.geteuid", "sys.clock_gettime", "sys.umask", "sys.getpid", "sys.time"})
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const auto& traced) { return traced.first == op; }))
        << op << " is not reached";
  RemoveDir(work);
}

TEST(FaultSweep, EveryOperationFailsInTurn) {
  Tally tally;
  for (const Script& script : Scripts()) {
    Sweep(script, tally);
    if (HasFatalFailure()) return;
  }
  printf("fault sweep: %zu scripts, %d runs, %d faults\n", Scripts().size(), tally.runs, tally.faults);
}

}  // namespace
