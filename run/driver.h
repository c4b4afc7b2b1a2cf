// The entry routine: the console dialogue and the order of a run.
#pragma once

#include <cstdint>

#include "check/dependencies.h"
#include "compose/run_state.h"
#include "run/only_targets.h"

// How a run ends. Interactively, as the system always has: status 0 and the
// Enter prompt after errors, which stored batch files rely on. In batch mode,
// for make, CI and other callers: never a prompt, and the status is the
// verdict. Strict is batch mode after a clean check, in which a command with
// an error also keeps its old target in long-name mode.
enum class RunEnd : uint8_t { kInteractive, kBatch, kStrict };

// What the command line asks of a run beside its end: to leave a target as
// it is when its new output is the same (long-name mode); to write a
// dependency file named by a word of the command line (0 for none), through
// the writer the program has, with lines that end in lineEnd; to say nothing
// on the console but errors; and to carry out only the commands whose
// target --only names (null: every command), marking in that set what it
// writes, so that the run can name afterwards each target it asked for that
// no command wrote. The writer is handed the run's host.
struct RunOptions {
  RunEnd end = RunEnd::kInteractive;
  bool keepUnchanged = false;
  int depsWord = 0;
  DependencyWrite (*writeDependencies)(const HostTable& host, int scriptWord, int fileWord,
                                       const char* lineEnd) = nullptr;
  const char* lineEnd = "\n";
  bool quiet = false;
  OnlyTargets* only = nullptr;
};

// The verdicts of a batch run.
constexpr int kStatusClean = 0;
constexpr int kStatusErrors = 1;         // TROB.LOG is kept
constexpr int kStatusScriptUnread = 2;  // the script could not be opened or read whole

// Runs the script named by the word scriptWord of the command line (from 1)
// in the state given, which it makes new first holding the host given, from
// the banner to the verdict; returns the status the process ends with.
int RunScript(RunState& run, const HostTable& host, int scriptWord, const RunOptions& options);

// The program's run: RunScript in the program's own state; returns its status.
int RunProgram(const HostTable& host, int scriptWord, const RunOptions& options);

// The program's run, then the end of the process with its status.
[[noreturn]] void RunMain(const HostTable& host, int scriptWord = 1, const RunOptions& options = RunOptions{});

// The command loop: every active line of the open script, parsed and carried
// out (or, where the options' filter leaves it out, read), until the script
// ends.
void RunCommands(RunState& run, const RunOptions& options);
