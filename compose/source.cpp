#include "compose/source.h"

#include "compose/buffers.h"
#include "compose/output.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

namespace {

constexpr char kMissingBefore[] = "** Soubor ";
constexpr char kMissingAfter[] = " neexistuje, preskakuji ho.";
constexpr char kCannotOpenBefore[] = "** Nelze otevrit vstupni soubor ";
constexpr char kCannotOpenAfter[] = ", preskakuji ho.";
constexpr char kCopyIncompleteBefore[] = "** Soubor ";
constexpr char kCopyIncompleteAfter[] = " se nepodarilo zkopirovat cely.";

}  // namespace

bool OpenSource(CommandSource& source, bool longNameMode, RunLog& log) {
  if (longNameMode) {
    // The short path replaces the name; a source without one does not exist.
    if (!LfnShortPath(source.name, source.name)) {
      LogError(log, Message(kMissingBefore, source.name, kMissingAfter));
      return false;
    }
  }
  ByteOpen(source.file, source.name);
  if (IoResult() != 0) {
    LogError(log, Message(kCannotOpenBefore, source.name, kCannotOpenAfter));
    return false;
  }
  return true;
}

void CopySource(CommandSource& source, CommandOutput& output, RunLog& log) {
  OutputBuffer& block = output.buffer;
  // Where the host copies from file to file, one call moves the whole source;
  // standard input, whose position others share, goes in the system's blocks,
  // so that a failed write costs the next reader no more than one block.
  if (HostCopies() && !source.file.standard) {
    ByteCopy(source.file, output.file);
    if (IoResult() != 0) ReportCopyIncomplete(source, log);
    return;
  }
  // Each block is written before the next is read, so nothing waits in the
  // buffer afterwards.
  while (!ByteEof(source.file)) {
    const uint16_t got = BlockRead(source.file, block.bytes, kBufferSize);
    if (IoResult() != 0) {
      ReportCopyIncomplete(source, log);
      return;
    }
    if (got == 0) return;
    uint16_t written = BlockWriteCount(output.file, block.bytes, got);
    if (IoResult() != 0 || written != got) {
      ReportCopyIncomplete(source, log);
      return;
    }
  }
}

void CloseSource(CommandSource& source, RunLog& log) {
  ByteClose(source.file);
  if (IoResult() != 0) NoteCloseFailure(source.name, log);
}

void ReportCopyIncomplete(const CommandSource& source, RunLog& log) {
  LogError(log, Message(kCopyIncompleteBefore, source.name, kCopyIncompleteAfter));
}
