#include "compose/buffers.h"

#include "compose/output.h"
#include "compose/source.h"
#include "support/byte_file.h"
#include "support/console.h"
#include "support/io_status.h"
#include "support/log.h"

SourceBuffer InBuffer;
OutputBuffer OutBuffer;
bool SourceReadFailed = false;

namespace {
constexpr char kCannotWriteBefore[] = "** Do souboru ";
constexpr char kCannotWriteAfter[] = " uz se neda zapisovat.";
}  // namespace

bool RefillSource() {
  InBuffer.count = BlockRead(SourceFile, InBuffer.bytes, kBufferSize);
  InBuffer.pos = 0;
  if (IoResult() != 0) {
    InBuffer.count = 0;  // a later call starts with a new refill
    SourceReadFailed = true;
    return false;
  }
  return InBuffer.count != 0;
}

void FlushOutput() {
  if (OutBuffer.count == 0) return;
  BlockWrite(OutputFile, OutBuffer.bytes, OutBuffer.count);
  if (IoResult() != 0) {
    ConWriteLn(Message(kCannotWriteBefore, OutputName, kCannotWriteAfter));
    ErrorFlag = true;
  }
  OutBuffer.count = 0;
}
