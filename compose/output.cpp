#include "compose/output.h"

#include "support/console.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

namespace {

constexpr char kCannotCreateBefore[] = "** Nelze otevrit vystupni soubor ";
constexpr char kCannotCreateAfter[] = ", preskakuji prikaz.";
constexpr char kLiteralWriteFailedBefore[] = "** Do souboru ";
constexpr char kLiteralWriteFailedAfter[] = " uz nejde zapisovat.";
constexpr char kCloseFailedBefore[] = " Chyba pri zavirani souboru ";
constexpr char kCloseFailedAfter[] = ", ale asi nic vazneho.";
constexpr char kOutputCloseFailedBefore[] = "** Chyba pri zavirani souboru ";
constexpr char kOutputCloseFailedAfter[] = "; obsah nemusi byt cely.";
constexpr char kDiscardedBefore[] = "** Vystup se nepodarilo zapsat cely; soubor ";
constexpr char kDiscardedAfter[] = " zustal, jak byl.";
constexpr char kRenameFailedBefore[] = "** Nepodarilo se prejmenovat pomocny soubor ";
constexpr char kRenameFailedMiddle[] = " na ";
constexpr char kRenameFailedAfter[] = ".";
constexpr char kKeptBefore[] = " Prikaz mel chybu; soubor ";
constexpr char kKeptAfter[] = " zustal, jak byl.";
constexpr char kFinishedBefore[] = " Soubor ";
constexpr char kFinishedAfter[] = " je hotovy.";

// The temporary output goes to its target. Where the rename replaces the
// target in one step, the old target stays until the new output is in place;
// elsewhere it is deleted first, and is gone even when the rename then fails.
void MoveToTarget(IoState& io, CommandOutput& output, RunLog& log) {
  if (output.target.whole && !LfnRenameReplaces(*io.host)) LfnDelete(*io.host, output.target.hostName.text);
  if (!output.target.whole || LfnRename(*io.host, kTempOutputName, output.target.hostName.text) != 0) {
    PathStr line = Message(kRenameFailedBefore, output.name, kRenameFailedMiddle);
    Append(line, output.target.name);
    Append(line, kRenameFailedAfter);
    LogError(io, log, line);
  }
  output.name = output.target.name;
}

}  // namespace

const char* RunsOwnNameReached(const HostTable& host, const Reached& reached, bool longNameMode) {
  if (SameFile(reached, Reach(host, Str(kRunLogName)))) return kRunLogName;
  if (longNameMode && SameFile(reached, Reach(host, Str(kTempOutputName)))) return kTempOutputName;
  return nullptr;
}

bool OpenOutput(IoState& io, CommandOutput& output, const PathStr& target, bool longNameMode, RunLog& log) {
  StartOutputBuffer(*io.host, output.buffer);
  if (longNameMode) {
    output.target.whole = ToCName(target, output.target.hostName);
    output.target.name = target;
    output.name = Str(kTempOutputName);
    ByteCreateOwn(io, output.file, output.name);
  } else {
    output.target = OutputTarget{};
    output.name = target;
    ByteCreate(io, output.file, output.name);
  }
  if (IoResult(io) != 0) {
    LogError(io, log, Message(kCannotCreateBefore, output.name, kCannotCreateAfter));
    return false;
  }
  return true;
}

void NoteCloseFailure(IoState& io, const PathStr& name, RunLog& log) {
  LogLine(io, log, Message(kCloseFailedBefore, name, kCloseFailedAfter));
}

// Each literal whose write failed is its own line, in the order of the writes.
static void LogFailedLiterals(IoState& io, CommandOutput& output, RunLog& log) {
  for (; output.buffer.failedLiterals > 0; --output.buffer.failedLiterals)
    LogError(io, log, Message(kLiteralWriteFailedBefore, output.name, kLiteralWriteFailedAfter));
}

void WriteLiteral(IoState& io, CommandOutput& output, const PathStr& text, RunLog& log) {
  WriteLiteralBlock(io, output.buffer, output.file, output.name, text);
  LogFailedLiterals(io, output, log);
}

void FlushGathered(IoState& io, CommandOutput& output, RunLog& log) {
  WriteGatheredBlocks(io, output.buffer, output.file, output.name);
  LogFailedLiterals(io, output, log);
  // A failed write of a template's block was said on the console alone.
  if (output.file.failed) MarkError(log);
}

// An output that a write or its close left incomplete never replaces its
// target: the old target stays whole, and the output is removed.
void FinishOutput(IoState& io, CommandOutput& output, bool drop, bool keepUnchanged, RunLog& log) {
  FlushGathered(io, output, log);
  const bool moves = !output.target.name.Empty() && output.target.whole && !output.file.failed && !drop;
  // The output's buffer, all written, lends its room to the compare.
  const bool unchanged = moves && keepUnchanged &&
                         ByteSameAs(*io.host, output.file, output.target.hostName.text, output.buffer.own, kBufferSize);
  if (moves && !unchanged) LfnPrepareMove(*io.host, output.file, output.target.hostName.text);
  ByteClose(io, output.file);
  // Some file systems report a delayed write error only when the file is
  // closed, so this close, unlike a source's, can lose data.
  if (IoResult(io) != 0) LogError(io, log, Message(kOutputCloseFailedBefore, output.name, kOutputCloseFailedAfter));
  if (!output.target.name.Empty() && (output.file.failed || drop || unchanged)) {
    EraseOwnFile(io, output.name);
    IoResult(io);
    if (output.file.failed)
      LogError(io, log, Message(kDiscardedBefore, output.target.name, kDiscardedAfter));
    else if (drop)
      LogLine(io, log, Message(kKeptBefore, output.target.name, kKeptAfter));
    else
      LogLine(io, log, Message(kFinishedBefore, output.target.name, kFinishedAfter));
    output.name = output.target.name;
  } else {
    if (!output.target.name.Empty()) MoveToTarget(io, output, log);
    LogLine(io, log, Message(kFinishedBefore, output.name, kFinishedAfter));
  }
  LogLine(io, log, "");
  ConWriteDot(io);
}
