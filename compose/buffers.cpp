#include "compose/buffers.h"

#include "support/console.h"
#include "support/io_status.h"

SourceBuffer InBuffer;
OutputBuffer OutBuffer;
bool SourceReadFailed = false;

namespace {
constexpr char kCannotWriteBefore[] = "** Do souboru ";
constexpr char kCannotWriteAfter[] = " uz se neda zapisovat.";
}  // namespace

bool RefillSource(ByteFile& source) {
  InBuffer.count = BlockRead(source, InBuffer.bytes, kBufferSize);
  InBuffer.pos = 0;
  if (IoResult() != 0) {
    InBuffer.count = 0;  // a later call starts with a new refill
    SourceReadFailed = true;
    return false;
  }
  return InBuffer.count != 0;
}

void FlushOutput(ByteFile& output, const PathStr& outputName) {
  if (OutBuffer.count == 0) return;
  BlockWrite(output, OutBuffer.bytes, OutBuffer.count);
  if (IoResult() != 0) ConWriteLn(Message(kCannotWriteBefore, outputName, kCannotWriteAfter));
  OutBuffer.count = 0;
}
