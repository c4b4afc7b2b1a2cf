#include "compose/source.h"

#include "compose/buffers.h"
#include "compose/output.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

ByteFile SourceFile;
PathStr SourceName;

namespace {

constexpr char kMissingBefore[] = "** Soubor ";
constexpr char kMissingAfter[] = " neexistuje, preskakuji ho.";
constexpr char kCannotOpenBefore[] = "** Nelze otevrit vstupni soubor ";
constexpr char kCannotOpenAfter[] = ", preskakuji ho.";
constexpr char kCopyIncompleteBefore[] = "** Soubor ";
constexpr char kCopyIncompleteAfter[] = " se nepodarilo zkopirovat cely.";

}  // namespace

bool OpenSource(RunLog& log) {
  if (LongNameMode) {
    // The short path replaces the name; a source without one does not exist.
    if (!LfnShortPath(SourceName, SourceName)) {
      LogError(log, Message(kMissingBefore, SourceName, kMissingAfter));
      return false;
    }
  }
  ByteOpen(SourceFile, SourceName);
  if (IoResult() != 0) {
    LogError(log, Message(kCannotOpenBefore, SourceName, kCannotOpenAfter));
    return false;
  }
  return true;
}

void CopySource(OutputBuffer& block, RunLog& log) {
  // Where the host copies from file to file, one call moves the whole source;
  // standard input, whose position others share, goes in the system's blocks,
  // so that a failed write costs the next reader no more than one block.
  if (HostCopies() && !SourceFile.standard) {
    ByteCopy(SourceFile, OutputFile);
    if (IoResult() != 0) ReportCopyIncomplete(log);
    return;
  }
  // Each block is written before the next is read, so nothing waits in the
  // buffer afterwards.
  while (!ByteEof(SourceFile)) {
    block.count = BlockRead(SourceFile, block.bytes, kBufferSize);
    if (IoResult() != 0) {
      ReportCopyIncomplete(log);
      return;
    }
    if (block.count == 0) return;
    uint16_t written = BlockWriteCount(OutputFile, block.bytes, block.count);
    if (IoResult() != 0 || written != block.count) {
      ReportCopyIncomplete(log);
      return;
    }
  }
}

void CloseSource(RunLog& log) {
  ByteClose(SourceFile);
  if (IoResult() != 0) NoteCloseFailure(SourceName, log);
}

void ReportCopyIncomplete(RunLog& log) {
  LogError(log, Message(kCopyIncompleteBefore, SourceName, kCopyIncompleteAfter));
}
