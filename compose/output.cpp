#include "compose/output.h"

#include "support/console.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

ByteFile OutputFile;
PathStr OutputName;

namespace {

constexpr char kCannotCreateBefore[] = "** Nelze otevrit vystupni soubor ";
constexpr char kCannotCreateAfter[] = ", preskakuji prikaz.";
constexpr char kCannotWriteBefore[] = "** Do souboru ";
constexpr char kCannotWriteAfter[] = " uz nejde zapisovat.";
constexpr char kCloseFailedBefore[] = " Chyba pri zavirani souboru ";
constexpr char kCloseFailedAfter[] = ", ale asi nic vazneho.";
constexpr char kOutputCloseFailedBefore[] = "** Chyba pri zavirani souboru ";
constexpr char kOutputCloseFailedAfter[] = "; obsah nemusi byt cely.";
constexpr char kDiscardedBefore[] = "** Vystup se nepodarilo zapsat cely; soubor ";
constexpr char kDiscardedAfter[] = " zustal, jak byl.";
constexpr char kRenameFailedBefore[] = "** Nepodarilo se prejmenovat pomocny soubor ";
constexpr char kRenameFailedMiddle[] = " na ";
constexpr char kRenameFailedAfter[] = ".";
constexpr char kFinishedBefore[] = " Soubor ";
constexpr char kFinishedAfter[] = " je hotovy.";

// The command's target in long-name mode: its name as the script gave it,
// and as the long-name services take it. A name that holds a NUL byte cannot
// be handed to the services whole, so its rename fails.
struct OutputTarget {
  PathStr name;  // empty in normal mode, where the output is the target
  CName hostName;
  bool whole = true;
};
OutputTarget Target;

// The temporary output goes to its target. Where the rename replaces the
// target in one step, the old target stays until the new output is in place;
// elsewhere it is deleted first, and is gone even when the rename then fails.
void MoveToTarget(RunLog& log) {
  if (Target.whole && !LfnRenameReplaces()) LfnDelete(Target.hostName.text);
  if (!Target.whole || LfnRename(kTempOutputName, Target.hostName.text) != 0) {
    PathStr line = Message(kRenameFailedBefore, OutputName, kRenameFailedMiddle);
    Append(line, Target.name);
    Append(line, kRenameFailedAfter);
    LogError(log, line);
  }
  OutputName = Target.name;
}

}  // namespace

void ResetOutput() {
  OutputFile = ByteFile{};
  OutputName.len = 0;
  Target = OutputTarget{};
}

bool OpenOutput(const PathStr& target, RunLog& log) {
  if (LongNameMode) {
    Target.whole = ToCName(target, Target.hostName);
    Target.name = target;
    OutputName = Str(kTempOutputName);
    ByteCreateOwn(OutputFile, OutputName);
  } else {
    Target = OutputTarget{};
    OutputName = target;
    ByteCreate(OutputFile, OutputName);
  }
  if (IoResult() != 0) {
    LogError(log, Message(kCannotCreateBefore, OutputName, kCannotCreateAfter));
    return false;
  }
  return true;
}

void NoteCloseFailure(const PathStr& name, RunLog& log) {
  LogLine(log, Message(kCloseFailedBefore, name, kCloseFailedAfter));
}

void WriteLiteral(const PathStr& text, RunLog& log) {
  if (!text.Empty()) BlockWrite(OutputFile, text.text, text.len);
  if (IoResult() != 0) LogError(log, Message(kCannotWriteBefore, OutputName, kCannotWriteAfter));
}

// An output that a write or its close left incomplete never replaces its
// target: the old target stays whole, and the output is removed.
void FinishOutput(RunLog& log) {
  ByteClose(OutputFile);
  // Some file systems report a delayed write error only when the file is
  // closed, so this close, unlike a source's, can lose data.
  if (IoResult() != 0) LogError(log, Message(kOutputCloseFailedBefore, OutputName, kOutputCloseFailedAfter));
  if (!Target.name.Empty() && OutputFile.failed) {
    EraseOwnFile(OutputName);
    IoResult();
    LogError(log, Message(kDiscardedBefore, Target.name, kDiscardedAfter));
    OutputName = Target.name;
  } else {
    if (!Target.name.Empty()) MoveToTarget(log);
    LogLine(log, Message(kFinishedBefore, OutputName, kFinishedAfter));
  }
  LogLine(log, "");
  ConWrite(".");
}
