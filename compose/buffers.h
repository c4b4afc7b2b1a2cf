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

// A file with a size is read in the host's larger blocks where it lends
// room for them; standard input, whose position others share, a pipe and a
// device in the system's own.
struct SourceBuffer {
  uint8_t own[kBufferSize];
  uint8_t* bytes = nullptr;  // the block, from StartSourceBuffer on
  uint16_t capacity = 0;     // the most bytes a refill reads
  uint16_t count = 0;        // bytes of the last refill not yet handed out
  uint16_t pos = 0;          // the next byte to hand out
};

// Makes the buffer empty, with room for the source's blocks.
void StartSourceBuffer(const HostTable& host, SourceBuffer& buffer, const ByteFile& source);

// The most blocks that gather before they are written.
constexpr int kGatheredBlocks = 64;

// The output's blocks: each is collected at bytes and ended at a flush point.
// Where the host offers a gather area, the blocks follow one another in it
// and go out together; elsewhere bytes is the buffer's own, and each ended
// block is written at once.
struct OutputBuffer {
  uint8_t own[kBufferSize];
  uint8_t* bytes = nullptr;            // where the current block collects, from StartOutputBuffer on
  uint16_t count = 0;                  // bytes of the current block
  uint32_t gathered = 0;               // bytes of the ended blocks before it, not yet written
  uint8_t blocks = 0;                  // how many those are
  uint32_t blockEnd[kGatheredBlocks];  // where each ends in the area
  uint64_t literalBlocks = 0;          // one bit a block: a literal's, not a template's
  uint8_t failedLiterals = 0;          // literal blocks whose write failed, not yet logged
};

// Makes the buffer empty, collecting in the host's gather area where it has one.
void StartOutputBuffer(const HostTable& host, OutputBuffer& buffer);

// Refills the buffer with the next block of the source; false when the
// source is exhausted or the block read failed, which sets readFailed.
bool RefillSource(IoState& io, SourceBuffer& buffer, ByteFile& source, bool& readFailed);

// The next byte of the source; false when the source is exhausted or the
// block read failed.
inline bool ReadSourceByte(IoState& io, SourceBuffer& buffer, ByteFile& source, bool& readFailed, uint8_t& c) {
  if (buffer.count == 0 && !RefillSource(io, buffer, source, readFailed)) return false;
  c = buffer.bytes[buffer.pos++];
  --buffer.count;
  return true;
}

// Ends the current block of a template's expansion, at a flush point. It is
// written now, or gathered, and written with the others once the area or its
// list is full. A failed write is shown on the console, inside the progress
// line, under the output's name, and not retried; the output is marked as not
// whole.
void FlushOutput(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName);

// Writes a literal's bytes as a block of their own, now or gathered; a
// failed write is counted in failedLiterals for the log.
void WriteLiteralBlock(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName, const PathStr& text);

// Writes the gathered blocks in one call, and where that does not take them
// all, the rest again block by block, so that each block that fails is told
// as its own write would have been: the one call is unseen. The current
// block stays, moved to the start of the area.
void WriteGatheredBlocks(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName);
