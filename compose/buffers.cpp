#include "compose/buffers.h"

#include "support/console.h"
#include "support/io_status.h"

namespace {
constexpr char kCannotWriteBefore[] = "** Do souboru ";
constexpr char kCannotWriteAfter[] = " uz se neda zapisovat.";
}  // namespace

bool RefillSource(SourceBuffer& buffer, ByteFile& source, bool& readFailed) {
  buffer.count = BlockRead(source, buffer.bytes, kBufferSize);
  buffer.pos = 0;
  if (IoResult() != 0) {
    buffer.count = 0;  // a later call starts with a new refill
    readFailed = true;
    return false;
  }
  return buffer.count != 0;
}

void FlushOutput(OutputBuffer& buffer, ByteFile& output, const PathStr& outputName) {
  if (buffer.count == 0) return;
  BlockWrite(output, buffer.bytes, buffer.count);
  if (IoResult() != 0) ConWriteLn(Message(kCannotWriteBefore, outputName, kCannotWriteAfter));
  buffer.count = 0;
}
