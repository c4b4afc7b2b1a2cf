// Fuzz target: arbitrary bytes as a script, through the reader, the parser
// and item execution, and through the checker and then the same run, as
// --strict makes them, in both modes, against a few fixed sources held in
// memory; and in long-name mode a run with --keep-unchanged against a plain
// one over the targets an earlier run laid, and a run with --deps, whose
// dependency file is held to what the run did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "check/checker.h"
#include "check/findings.h"
#include "compose/buffers.h"
#include "fuzz/dependency_model.h"
#include "host/in_memory/host.h"
#include "run/driver.h"
#include "support/log.h"

namespace {

using Files = std::map<std::string, std::string>;

RunState State;  // the state of each run, as the driver keeps it

// A fresh host with the script and a few fixed sources.
Files LayOut(const std::string& script, bool longNames) {
  MemoryHostReset();
  auto& files = MemoryFiles();
  files["S.TXT"] = script;
  files["A.TXT"] = "plain text\r\n";
  files["T.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%) (%";
  files["C.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%)";
  files["BIG.BIN"] = std::string(5000, '\x1A');
  MemoryLongNames(longNames);
  return files;
}

// The run as the program makes it, from the banner to the verdict, with the
// command line given, whose last word is the script; every file is closed
// at its end.
int RunAs(const std::string& words, RunEnd end, bool keepUnchanged = false) {
  MemoryCommandTail(words);
  RunOptions options;
  options.end = end;
  options.keepUnchanged = keepUnchanged;
  const int status = RunScript(State, InMemoryHost, keepUnchanged ? 3 : 2, options);
  if (MemoryOpenFiles() != 0) abort();
  return status;
}

// The checker changes no file, finds the same in either language, and a
// script it finds nothing in runs without an error while the disk has room.
// --strict writes nothing after a finding and otherwise leaves what a batch
// run leaves: nothing the check keeps changes the run after it.
void CheckAndRun(const std::string& script, bool longNames) {
  LayOut(script, longNames);
  RunAs("--batch S.TXT", RunEnd::kBatch);
  const Files plain = MemoryFiles();

  const Files before = LayOut(script, longNames);
  MemoryCommandTail("--strict S.TXT");
  const CheckResult czech = CheckScript(InMemoryHost, 2, "\n", HostLanguage::kCzech);
  const int status = czech.status;
  if (MemoryFiles() != before || MemoryOpenFiles() != 0) abort();
  if (status != 0 && status != 1) abort();
  // The user's language changes the words of the findings, never what is found.
  const CheckResult english = CheckScript(InMemoryHost, 2, "\n", HostLanguage::kEnglish);
  if (english.status != status || english.findings != czech.findings) abort();
  if (MemoryFiles() != before || MemoryOpenFiles() != 0) abort();
  if (status != 0) return;
  // A full disk fails a command, whose old target --strict then keeps.
  if (RunAs("--strict S.TXT", RunEnd::kStrict) != kStatusClean) {
    if (MemoryWriteFailures() == 0) abort();
    return;
  }
  if (MemoryFiles() != plain) abort();
}

// --keep-unchanged leaves what a plain run leaves, file for file and byte
// for byte, with the same status: over the targets a first run laid, after
// one source changed a byte, so that the compare meets targets it must keep
// and targets of the same size it must replace.
void KeepUnchanged(const std::string& script) {
  LayOut(script, true);
  RunAs("--batch S.TXT", RunEnd::kBatch);
  if (auto source = MemoryFiles().find("A.TXT"); source != MemoryFiles().end() && !source->second.empty())
    source->second[0] ^= 1;
  const Files laid = MemoryFiles();
  const int plainStatus = RunAs("--batch S.TXT", RunEnd::kBatch);
  const Files plain = MemoryFiles();

  MemoryHostReset();
  MemoryFiles() = laid;
  MemoryLongNames(true);
  const int keptStatus = RunAs("--batch --keep-unchanged S.TXT", RunEnd::kBatch, true);
  if (keptStatus != plainStatus || MemoryFiles() != plain) abort();
}

// The words of a run with --deps: the dependency file is the third, the
// script the fourth.
constexpr char kDepsWords[] = "--batch --deps S.D S.TXT";
constexpr int kDepsFileWord = 3;
constexpr int kDepsScriptWord = 4;
constexpr char kOldDeps[] = "OLD.TXT: S.TXT\n";
constexpr char kDepsFailed[] = "** Nepovedlo se zapsat soubor zavislosti S.D; zustal, jak byl.";

int RunWithDeps() {
  MemoryCommandTail(kDepsWords);
  RunOptions options;
  options.end = RunEnd::kBatch;
  options.depsWord = kDepsFileWord;
  options.writeDependencies = WriteDependencyFile;
  const int status = RunScript(State, InMemoryHost, kDepsScriptWord, options);
  if (MemoryOpenFiles() != 0 || MemoryFiles().count(std::string(kMemoryDraftName)) != 0) abort();
  return status;
}

// --deps, in long-name mode, over an old dependency file, as the program
// runs it: where the script names S.D the place is refused before the run,
// and nothing is written. Else the run leaves what a run without the option
// leaves, and a dependency file that fits what the run did; and where the
// draft has no room for the file, the old one stays and the log says so.
void WithDependencyFile(const std::string& script) {
  LayOut(script, true);
  const int plainStatus = RunAs("--batch S.TXT", RunEnd::kBatch);
  const Files plain = MemoryFiles();

  LayOut(script, true);
  MemoryFiles()["S.D"] = kOldDeps;
  const Files laid = MemoryFiles();
  MemoryCommandTail(kDepsWords);
  const DependencyPlace place = CheckDependencyPlace(InMemoryHost, kDepsScriptWord, kDepsFileWord);
  if (MemoryFiles() != laid || MemoryOpenFiles() != 0) abort();
  if (place.clash != DependencyClash::kNone) {
    // Without names' identities the host tells files apart by their names
    // alone: the refusal names the dependency file, or the script a target
    // would write over.
    const bool named = (place.clash == DependencyClash::kTarget || place.clash == DependencyClash::kSource) &&
                       SameText(place.with, "S.D");
    const bool self = place.clash == DependencyClash::kScriptWritten && SameText(place.with, "S.TXT");
    if (!named && !self) abort();
    return;
  }
  MemoryRecord(true);
  const int status = RunWithDeps();
  MemoryRecord(false);
  Files files = MemoryFiles();
  const auto deps = files.find("S.D");
  if (deps == files.end()) abort();
  const std::string written = deps->second;
  // A script that names itself as a target is refused above.
  if (const char* mismatch = DependencyMismatch(written, MemoryEvents(), MemoryStandardError(), "S.TXT", "S.D")) {
    fprintf(stderr, "the dependency file does not fit the run: %s\n%s", mismatch, written.c_str());
    abort();
  }
  files.erase(deps);
  if (status != plainStatus || files != plain) abort();
  if (written.empty()) return;

  // Room for half of it: a file longer than the text buffer meets the
  // refusal while the script is read, a shorter one at its last write.
  LayOut(script, true);
  MemoryFiles()["S.D"] = kOldDeps;
  MemoryDraftLimit(written.size() / 2);
  if (RunWithDeps() != kStatusErrors || MemoryWriteFailures() == 0) abort();
  const auto log = MemoryFiles().find(kRunLogName);
  if (MemoryFiles().at("S.D") != kOldDeps || log == MemoryFiles().end() ||
      log->second.find(kDepsFailed) == std::string::npos)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  CheckAndRun(script, false);
  CheckAndRun(script, true);
  KeepUnchanged(script);
  WithDependencyFile(script);
  return 0;
}
