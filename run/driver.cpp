// The run driver: banner, long-name probe, argument check, script and run
// log, the command loop, and the verdict.
#include "run/driver.h"

#include "compose/command.h"
#include "host/host.h"
#include "run/reset.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/console.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"
#include "support/process.h"

namespace {

// The state of the run, made new at its start.
RunState Run;

constexpr char kTitleLine[] = "---------------- Pelmoran ----------------";
constexpr char kCreditLine[] = "                     Skladani souboru podle ridiciho skriptu";
constexpr char kNoLongNames1[] = "Pozor, system nepodporuje dlouha jmena souboru.";
constexpr char kNoLongNames2[] = "Jestli ridici skript takova jmena obsahuje, budou spatne pochopena.";
constexpr char kNoLongNames3[] = "Jestli ne, vsechno je v poradku.";
constexpr char kUsage1[] = "Ridici prikazy se programu predavaji v textovem souboru, ktery se uvede";
constexpr char kUsage2[] = "jako parametr. Podrobny navod je v souboru TROB.TXT.";
constexpr char kCannotOpenScript[] = "** Nepovedlo se otevrit skript ";
constexpr char kProcessing[] = "Zpracovavam skript ";
constexpr char kLogHeader[] = "Skript: ";
constexpr char kScriptCloseFailed[] = "Nepovedlo se zavrit skript, ale asi o nic nejde.";
constexpr char kDoneWithErrors[] = "Dokonceno, ale s chybami.";
constexpr char kVerdictErrors1[] = "Chybicka se vloudila!";
constexpr char kVerdictErrors2[] =
    "Podrobny vypis je v souboru TROB.LOG, chybove hlasky najdete podle znacky **.";
constexpr char kVerdictClean[] = "Hotovo, vse v poradku.";
constexpr char kPrompt[] = "*** Zmackni Enter...";

[[noreturn]] void Finish(RunEnd end, int verdict) {
  Host.exit(end == RunEnd::kInteractive ? 0 : verdict);
  __builtin_unreachable();
}

// Long-name mode is on when the volume of the current drive reports that it
// supports the long-file-name functions.
void ProbeLongNames(RunState& run) {
  run.longNameMode = LongNamesOffered();
  if (!run.longNameMode) {
    ConWriteLn(kNoLongNames1);
    ConWriteLn(kNoLongNames2);
    ConWriteLn(kNoLongNames3);
    ConWriteLn();
  }
}

// An argument longer than a name can be is refused whole: cut, it would name
// another file.
void OpenScript(RunState& run, int scriptWord, const PathStr& script) {
  if (ParamFits(scriptWord))
    TextOpenRead(run.script.file, script);
  else
    NoteIo(kIoNameRefused);
}

void CreateRunLog(RunState& run, const PathStr& script) {
  TextCreate(run.log.file, Str(kRunLogName));
  if (IoResult() != 0) return;  // the run goes on; its log lines are lost
  TextWrite(run.log.file, Message(kLogHeader, script, ""));
  TextWriteLn(run.log.file);
  TextWriteLn(run.log.file);
  IoResult();
}

// The run's verdict, as a batch run reports it in its exit status.
int EndOfRun(RunState& run, RunEnd end) {
  const int verdict = run.script.file.failed ? kStatusScriptUnread : ErrorFlag(run.log) ? kStatusErrors : kStatusClean;
  TextClose(run.script.file);
  if (IoResult() != 0) LogLine(run.log, kScriptCloseFailed);
  if (ErrorFlag(run.log)) {
    LogLine(run.log, "");
    LogLine(run.log, kDoneWithErrors);
  }
  TextClose(run.log.file);
  IoResult();
  ConWriteLn();
  if (ErrorFlag(run.log)) {
    ConWriteLn(kVerdictErrors1);
    ConWriteLn(kVerdictErrors2);
    ReleaseCurrentDir();  // a run waiting for Enter holds up no other
    if (end == RunEnd::kInteractive) WaitForEnter();
  } else {
    ConWriteLn(kVerdictClean);
    EraseOwnFile(Str(kRunLogName));
    IoResult();
    ReleaseCurrentDir();
  }
  ConWriteLn();
  return verdict;
}

}  // namespace

void RunCommands(RunState& run) {
  while (NextCommandLine(run.script, run.log)) {
    PathStr target;
    if (ParseCommand(run.script.line, target, run.log)) ExecuteCommand(run, target);
  }
}

void WaitForEnter() {
  ConWriteLn();
  ConWrite(kPrompt);
  ConReadLine();
}

void RunMain(int scriptWord, RunEnd end) {
  ConWriteLn();
  ConWriteLn(kTitleLine);
  ConWriteLn(kCreditLine);
  ConWriteLn();
  ResetRun();
  NewRunState(Run);
  Run.keepTargetOnError = end == RunEnd::kStrict;
  ProbeLongNames(Run);

  if (ParamCount() < scriptWord) {
    ConWriteLn(kUsage1);
    ConWriteLn(kUsage2);
    if (end == RunEnd::kInteractive) WaitForEnter();
    Finish(end, kStatusScriptUnread);
  }

  const PathStr script = ParamStr(scriptWord);
  OpenScript(Run, scriptWord, script);
  if (IoResult() != 0) {
    ConWriteLn(Message(kCannotOpenScript, script, "."));
    if (end == RunEnd::kInteractive) WaitForEnter();
    Finish(end, kStatusScriptUnread);
  }
  HoldCurrentDir();  // before the progress line, so that a note of waiting has its own line
  ConWrite(Message(kProcessing, script, ""));
  CreateRunLog(Run, script);

  RunCommands(Run);
  Finish(end, EndOfRun(Run, end));
}
