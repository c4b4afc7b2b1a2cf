// The run driver: banner, long-name probe, argument check, script and run
// log, the command loop, and the verdict.
#include "run/driver.h"

#include "compose/command.h"
#include "host/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/console.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/process.h"
#include "support/write_guard.h"

namespace {

// The program's own run, made new at its start.
RunState ProgramRun;

constexpr char kTitleLine[] = "---------------- Pelmoran ----------------";
constexpr char kCreditLine[] = "                     Skladani souboru podle ridiciho skriptu";
constexpr char kNoLongNames1[] = "Pozor, system nepodporuje dlouha jmena souboru.";
constexpr char kNoLongNames2[] = "Jestli ridici skript takova jmena obsahuje, budou spatne pochopena.";
constexpr char kNoLongNames3[] = "Jestli ne, vsechno je v poradku.";
constexpr char kUsage1[] = "Ridici prikazy se programu predavaji v textovem souboru, ktery se uvede";
constexpr char kUsage2[] = "jako parametr. Podrobny navod je v souboru TROB.TXT.";
constexpr char kCannotOpenScript[] = "** Nepovedlo se otevrit skript ";
constexpr char kScriptIsOwnBefore[] = "** Skript ";
constexpr char kScriptIsOwnMiddle[] = " je soubor ";
constexpr char kScriptIsOwnAfter[] = ", ktery beh sam zapisuje; prejmenujte ho.";
constexpr char kProcessing[] = "Zpracovavam skript ";
constexpr char kLogHeader[] = "Skript: ";
constexpr char kScriptCloseFailed[] = "Nepovedlo se zavrit skript, ale asi o nic nejde.";
constexpr char kDepsFailedBefore[] = "** Nepovedlo se zapsat soubor zavislosti ";
constexpr char kDepsFailedAfter[] = "; zustal, jak byl.";
constexpr char kDepsUnreadBefore[] = "** Skript se pro soubor zavislosti ";
constexpr char kDepsUnreadAfter[] = " nepodarilo precist znovu; soubor zustal, jak byl.";
constexpr char kOnlyUnwrittenBefore[] = "** Zadny prikaz skriptu nezapisuje soubor ";
constexpr char kOnlyUnwrittenAfter[] = ", ktery jmenuje --only.";
constexpr char kDoneWithErrors[] = "Dokonceno, ale s chybami.";
constexpr char kVerdictErrors1[] = "Chybicka se vloudila!";
constexpr char kVerdictErrors2[] =
    "Podrobny vypis je v souboru TROB.LOG, chybove hlasky najdete podle znacky **.";
constexpr char kVerdictNoLog[] = "Protokol TROB.LOG nevznikl, takze chybove hlasky nejsou nikde zapsane.";
constexpr char kVerdictClean[] = "Hotovo, vse v poradku.";
constexpr char kPrompt[] = "*** Zmackni Enter...";

// The status a run ends with: interactively always 0.
int Status(RunEnd end, int verdict) { return end == RunEnd::kInteractive ? 0 : verdict; }

// Long-name mode is on when the volume of the current drive reports that it
// supports the long-file-name functions.
void ProbeLongNames(RunState& run) {
  run.longNameMode = LongNamesOffered(*run.io.host);
  if (!run.longNameMode && !run.io.quiet) {
    ConWriteLn(run.io, kNoLongNames1);
    ConWriteLn(run.io, kNoLongNames2);
    ConWriteLn(run.io, kNoLongNames3);
    ConWriteLn(run.io);
  }
}

// An argument longer than a name can be is refused whole: cut, it would name
// another file.
void OpenScript(RunState& run, int scriptWord, const PathStr& script) {
  if (ParamFits(*run.io.host, scriptWord))
    TextOpenRead(run.io, run.script.file, script);
  else
    NoteIo(run.io, kIoNameRefused);
}

void CreateRunLog(RunState& run, const PathStr& script) {
  TextCreate(run.io, run.log.file, Str(kRunLogName));
  if (IoResult(run.io) != 0) return;  // the run goes on; its log lines are lost
  TextWrite(run.io, run.log.file, Message(kLogHeader, script, ""));
  TextWriteLn(run.io, run.log.file);
  TextWriteLn(run.io, run.log.file);
  IoResult(run.io);
}

// The one prompt of the program: waits for Enter, or not at all when standard
// input is at its end.
void WaitForEnter(IoState& io) {
  ConWriteLn(io);
  ConWrite(io, kPrompt);
  ConReadLine(io);
}

// The run's verdict, as a batch run reports it in its exit status.
int EndOfRun(RunState& run, RunEnd end) {
  const int verdict = run.script.file.failed ? kStatusScriptUnread : ErrorFlag(run.log) ? kStatusErrors : kStatusClean;
  // A run without its log points to no TROB.LOG: the one there, if any, is
  // another's, or an earlier run's.
  const bool logged = run.log.file.open;
  TextClose(run.io, run.script.file);
  if (IoResult(run.io) != 0) LogLine(run.io, run.log, kScriptCloseFailed);
  if (ErrorFlag(run.log)) {
    LogLine(run.io, run.log, "");
    LogLine(run.io, run.log, kDoneWithErrors);
  }
  TextClose(run.io, run.log.file);
  IoResult(run.io);
  // A quiet run says where its errors are, and nothing else.
  const bool quiet = run.io.quiet;
  if (!quiet) ConWriteLn(run.io);
  if (ErrorFlag(run.log)) {
    if (!quiet) ConWriteLn(run.io, kVerdictErrors1);
    ConWriteLn(run.io, logged ? kVerdictErrors2 : kVerdictNoLog);
    ReleaseCurrentDir(*run.io.host);  // a run waiting for Enter holds up no other
    if (end == RunEnd::kInteractive) WaitForEnter(run.io);
  } else {
    if (!quiet) ConWriteLn(run.io, kVerdictClean);
    EraseOwnFile(run.io, Str(kRunLogName));
    IoResult(run.io);
    ReleaseCurrentDir(*run.io.host);
  }
  if (!quiet) ConWriteLn(run.io);
  return verdict;
}

// The dependency file, after the commands, through the writer the program
// has; what went wrong is an error of the run.
void WriteDependencyFile(RunState& run, int scriptWord, const RunOptions& options) {
  const DependencyWrite written = options.writeDependencies == nullptr
                                      ? DependencyWrite::kNotWritten
                                      : options.writeDependencies(*run.io.host, scriptWord, options.depsWord,
                                                                  options.lineEnd);
  const PathStr file = ParamStr(*run.io.host, options.depsWord);
  if (written == DependencyWrite::kScriptUnread)
    LogError(run.io, run.log, Message(kDepsUnreadBefore, file, kDepsUnreadAfter));
  else if (written == DependencyWrite::kNotWritten)
    LogError(run.io, run.log, Message(kDepsFailedBefore, file, kDepsFailedAfter));
}

}  // namespace

void RunCommands(RunState& run, const RunOptions& options) {
  while (NextCommandLine(run.io, run.script, run.log)) {
    PathStr target;
    if (!ParseCommand(run.io, run.script.line, target, run.log)) continue;
    if (options.only == nullptr || RunsCommand(*options.only, target))
      ExecuteCommand(run, target);
    else
      PassCommand(run, target);
  }
  // A target asked for that no command writes would leave a build waiting
  // for it.
  PathStr asked;
  for (int n = 0; options.only != nullptr && Unwritten(*options.only, n, asked); ++n)
    LogError(run.io, run.log, Message(kOnlyUnwrittenBefore, asked, kOnlyUnwrittenAfter));
}

int RunScript(RunState& run, const HostTable& host, int scriptWord, const RunOptions& options) {
  const RunEnd end = options.end;
  NewRunState(run, host);
  run.keepTargetOnError = end == RunEnd::kStrict;
  run.keepUnchanged = options.keepUnchanged;
  run.io.quiet = options.quiet;
  if (!run.io.quiet) {
    ConWriteLn(run.io);
    ConWriteLn(run.io, kTitleLine);
    ConWriteLn(run.io, kCreditLine);
    ConWriteLn(run.io);
  }
  ProbeLongNames(run);

  if (ParamCount(host) < scriptWord) {
    ConWriteLn(run.io, kUsage1);
    ConWriteLn(run.io, kUsage2);
    if (end == RunEnd::kInteractive) WaitForEnter(run.io);
    return Status(end, kStatusScriptUnread);
  }

  const PathStr script = ParamStr(host, scriptWord);
  OpenScript(run, scriptWord, script);
  if (IoResult(run.io) != 0) {
    ConWriteLn(run.io, Message(kCannotOpenScript, script, "."));
    if (end == RunEnd::kInteractive) WaitForEnter(run.io);
    return Status(end, kStatusScriptUnread);
  }
  // A script that the run's log or temporary output reaches would be lost
  // to it.
  const char* own = script.Empty() ? nullptr : RunsOwnNameReached(host, Reach(host, script), run.longNameMode);
  if (own != nullptr) {
    TextClose(run.io, run.script.file);
    IoResult(run.io);
    PathStr line = Message(kScriptIsOwnBefore, script, kScriptIsOwnMiddle);
    Append(line, own);
    Append(line, kScriptIsOwnAfter);
    ConWriteLn(run.io, line);
    if (end == RunEnd::kInteractive) WaitForEnter(run.io);
    return Status(end, kStatusScriptUnread);
  }
  HoldCurrentDir(run.io);  // before the progress line, so that a note of waiting has its own line
  if (!run.io.quiet) ConWrite(run.io, Message(kProcessing, script, ""));
  CreateRunLog(run, script);

  RunCommands(run, options);
  // What each target is made from, as the script names it, once every
  // command has run: a failed command still has its sources.
  if (options.depsWord != 0) WriteDependencyFile(run, scriptWord, options);
  return Status(end, EndOfRun(run, end));
}

int RunProgram(const HostTable& host, int scriptWord, const RunOptions& options) {
  return RunScript(ProgramRun, host, scriptWord, options);
}

void RunMain(const HostTable& host, int scriptWord, const RunOptions& options) {
  host.exit(RunProgram(host, scriptWord, options));
  __builtin_unreachable();
}
