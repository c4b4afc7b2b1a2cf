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

bool OpenSource(IoState& io, CommandSource& source, bool longNameMode, RunLog& log) {
  if (longNameMode) {
    // The short path replaces the name; a source without one does not exist.
    if (!LfnShortPath(*io.host, source.name, source.name)) {
      LogError(io, log, Message(kMissingBefore, source.name, kMissingAfter));
      return false;
    }
  }
  ByteOpen(io, source.file, source.name);
  if (IoResult(io) != 0) {
    LogError(io, log, Message(kCannotOpenBefore, source.name, kCannotOpenAfter));
    return false;
  }
  return true;
}

void CopySource(IoState& io, CommandSource& source, CommandOutput& output, RunLog& log) {
  OutputBuffer& block = output.buffer;
  // Where the host copies from file to file, one call moves the whole source;
  // standard input, whose position others share, goes in the system's blocks,
  // so that a failed write costs the next reader no more than one block.
  if (HostCopies(*io.host) && !source.file.standard) {
    ByteCopy(io, source.file, output.file);
    if (IoResult(io) != 0) ReportCopyIncomplete(io, source, log);
    return;
  }
  // Each block is written before the next is read, so nothing waits in the
  // buffer afterwards.
  while (!ByteEof(source.file)) {
    const uint16_t got = BlockRead(io, source.file, block.bytes, kBufferSize);
    if (IoResult(io) != 0) {
      ReportCopyIncomplete(io, source, log);
      return;
    }
    if (got == 0) return;
    uint16_t written = BlockWriteCount(io, output.file, block.bytes, got);
    if (IoResult(io) != 0 || written != got) {
      ReportCopyIncomplete(io, source, log);
      return;
    }
  }
}

void CloseSource(IoState& io, CommandSource& source, RunLog& log) {
  ByteClose(io, source.file);
  if (IoResult(io) != 0) NoteCloseFailure(io, source.name, log);
}

void ReportCopyIncomplete(IoState& io, const CommandSource& source, RunLog& log) {
  LogError(io, log, Message(kCopyIncompleteBefore, source.name, kCopyIncompleteAfter));
}
