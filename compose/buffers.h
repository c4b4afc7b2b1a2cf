// The two static buffers of a template: the source is read in blocks and
// handed out byte by byte, the output collected and written in blocks.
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

// Read by ReadSourceByte; the expander empties it at every start.
extern SourceBuffer InBuffer;
// Filled by the expander and flushed here; also the block buffer of the raw copy.
extern OutputBuffer OutBuffer;

// Set by ReadSourceByte when a block read of the source failed, as opposed to
// the source's end; cleared by the expander at its start.
extern bool SourceReadFailed;

// Refills InBuffer with the next block of the source; false when the source
// is exhausted or the block read failed.
bool RefillSource(ByteFile& source);

// The next byte of the source; false when the source is exhausted or the
// block read failed.
inline bool ReadSourceByte(ByteFile& source, uint8_t& c) {
  if (InBuffer.count == 0 && !RefillSource(source)) return false;
  c = InBuffer.bytes[InBuffer.pos++];
  --InBuffer.count;
  return true;
}

// Writes the collected bytes to the output and empties the buffer. A failed
// write is shown on the console, inside the progress line, under the
// output's name, and not retried; the output is marked as not whole.
void FlushOutput(ByteFile& output, const PathStr& outputName);
