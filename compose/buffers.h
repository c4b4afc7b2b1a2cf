// The two buffers of a template's expansion: the source is read in blocks
// and handed out byte by byte, the output collected and written in blocks.
// The source's and the output's own, each in its owner's static storage.
#pragma once

#include <cstdint>

#include "support/byte_file.h"
#include "support/text.h"

constexpr int kBufferSize = 4096;
// The largest append step is one parameter value of 251 bytes, so the 300
// bytes of headroom spare every append a test against the buffer's end.
constexpr int kFlushThreshold = kBufferSize - 300;

struct SourceBuffer {
  uint8_t bytes[kBufferSize];
  uint16_t count = 0;  // bytes of the last refill not yet handed out
  uint16_t pos = 0;    // the next byte to hand out
};

struct OutputBuffer {
  uint8_t bytes[kBufferSize];
  uint16_t count = 0;  // bytes collected and not yet written
};

// Refills the buffer with the next block of the source; false when the
// source is exhausted or the block read failed, which sets readFailed.
bool RefillSource(SourceBuffer& buffer, ByteFile& source, bool& readFailed);

// The next byte of the source; false when the source is exhausted or the
// block read failed.
inline bool ReadSourceByte(SourceBuffer& buffer, ByteFile& source, bool& readFailed, uint8_t& c) {
  if (buffer.count == 0 && !RefillSource(buffer, source, readFailed)) return false;
  c = buffer.bytes[buffer.pos++];
  --buffer.count;
  return true;
}

// Writes the collected bytes to the output and empties the buffer. A failed
// write is shown on the console, inside the progress line, under the
// output's name, and not retried; the output is marked as not whole.
void FlushOutput(OutputBuffer& buffer, ByteFile& output, const PathStr& outputName);
