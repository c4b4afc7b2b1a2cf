/*
 * Moves a template's bytes in blocks: refills the source's block, and ends the output's blocks at
 * flush points, either writing each at once or, where the host lends a gather area, lining them up
 * there until WriteGatheredBlocks sends them together. With an area, bytes steps forward behind
 * each ended block and goes back to the area's start after a write. The start functions come
 * first, since they set bytes.
 */
#include "compose/buffers.h"

#include "support/console.h"
#include "support/io_status.h"

namespace {

constexpr char kTemplateWriteFailedBefore[] = "** Do souboru ";
constexpr char kTemplateWriteFailedAfter[] = " uz se neda zapisovat.";

// Holds for blocks 0 to 63, the width of the mask: with literalBlocks at 5, blocks 0 and 2 are
// literals.
bool IsLiteralBlock(const OutputBuffer& buffer, int block) { return (buffer.literalBlocks >> block & 1) != 0; }

// Takes the status of a block's write. A failed template's block is told on
// the console at once, a literal's in the log by the output's owner.
void TellFailedWrite(IoState& io, OutputBuffer& buffer, bool literal, const PathStr& outputName) {
  if (IoResult(io) == 0) return;
  if (literal)
    ++buffer.failedLiterals;
  else
    ConWriteLn(io, Message(kTemplateWriteFailedBefore, outputName, kTemplateWriteFailedAfter));
}

// Ends the current block behind the gathered ones; they go out together once
// the area could not take another whole block, or the list another entry.
void Gather(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName, bool literal) {
  buffer.gathered += buffer.count;
  buffer.blockEnd[buffer.blocks] = buffer.gathered;
  // The bit is set before blocks grows, so the shift stays below 64; the one must be 64 bits wide
  // for blocks past 31.
  if (literal) buffer.literalBlocks |= uint64_t{1} << buffer.blocks;
  ++buffer.blocks;
  buffer.bytes += buffer.count;
  buffer.count = 0;
  // Tested after each ended block, so that the next one, which is filled without a look at the
  // area's end, cannot run past it.
  if (buffer.blocks == kGatheredBlocks || GatherSize(*io.host) - buffer.gathered < kBufferSize)
    WriteGatheredBlocks(io, buffer, output, outputName);
}

}  // namespace

void StartOutputBuffer(const HostTable& host, OutputBuffer& buffer) {
  buffer.bytes = GatherArea(host) != nullptr ? GatherArea(host) : buffer.own;
  buffer.count = 0;
  buffer.gathered = 0;
  buffer.blocks = 0;
  buffer.literalBlocks = 0;
  buffer.failedLiterals = 0;
}

void StartSourceBuffer(const HostTable& host, SourceBuffer& buffer, const ByteFile& source) {
  const bool larger = ReadArea(host) != nullptr && source.hasSize && !source.standard;
  buffer.bytes = larger ? ReadArea(host) : buffer.own;
  buffer.capacity = larger ? ReadSize(host) : kBufferSize;
  buffer.count = 0;
  buffer.pos = 0;
}

// The end of the source and a failed read both give false; only readFailed tells them apart.
bool RefillSource(IoState& io, SourceBuffer& buffer, ByteFile& source, bool& readFailed) {
  buffer.count = BlockRead(io, source, buffer.bytes, buffer.capacity);
  buffer.pos = 0;
  if (IoResult(io) != 0) {
    buffer.count = 0;  // a later call starts with a new refill
    readFailed = true;
    return false;
  }
  return buffer.count != 0;
}

void FlushOutput(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName) {
  if (buffer.count == 0) return;
  if (GatherArea(*io.host) != nullptr) {
    Gather(io, buffer, output, outputName, false);
    return;
  }
  BlockWrite(io, output, buffer.bytes, buffer.count);
  TellFailedWrite(io, buffer, false, outputName);
  buffer.count = 0;
}

void WriteLiteralBlock(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName, const PathStr& text) {
  if (GatherArea(*io.host) == nullptr) {
    if (!text.Empty()) BlockWrite(io, output, text.text, text.len);
    TellFailedWrite(io, buffer, true, outputName);
    return;
  }
  if (text.Empty()) return;
  // The literal is laid where the current block collects, so count must be 0 on entry, or bytes
  // already there are overwritten.
  CopyFromTo(text.text, buffer.bytes, text.len);
  buffer.count = text.len;
  Gather(io, buffer, output, outputName, true);
}

void WriteGatheredBlocks(IoState& io, OutputBuffer& buffer, ByteFile& output, const PathStr& outputName) {
  // Without a gather area no block is ever counted, so a null area never gets past this line.
  if (buffer.blocks == 0) return;
  uint8_t* area = GatherArea(*io.host);
  const uint32_t arrived = GatheredWrite(io, output, area, buffer.gathered);
  uint32_t start = 0;
  for (int i = 0; i < buffer.blocks; ++i) {
    const uint32_t end = buffer.blockEnd[i];
    if (end > arrived) {
      // With blocks ending at 100, 250 and 400 and 180 bytes arrived, the first is skipped, the
      // second writes its last 70 bytes and the third all 150.
      const uint32_t from = start > arrived ? start : arrived;
      BlockWrite(io, output, area + from, static_cast<uint16_t>(end - from));
      TellFailedWrite(io, buffer, IsLiteralBlock(buffer, i), outputName);
    }
    start = end;
  }
  // The current block may overlap its new place, hence memmove, and it must move before bytes is
  // reset.
  if (buffer.count != 0) __builtin_memmove(area, buffer.bytes, buffer.count);
  buffer.bytes = area;
  buffer.gathered = 0;
  buffer.blocks = 0;
  buffer.literalBlocks = 0;
}
