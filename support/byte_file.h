// Byte files: sources and outputs, record size one, no translation of any
// byte. Block transfers run whatever the last I/O status holds.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "support/io_status.h"
#include "support/text.h"

struct ByteFile {
  HostHandle handle = 0;  // used only while open: zero, so that static state of closed files is all zeros
  bool open = false;
  bool standard = false;  // a standard handle, which closing leaves open
  bool hasSize = false;   // false for a pipe, a terminal or a device
  uint64_t pos = 0;       // bytes read so far
  uint64_t size = 0;      // the size when the file was opened
  bool failed = false;    // a write to it, or its close, failed: it is not whole
};

// Normal attributes; an existing file is truncated. The empty name is
// standard output.
void ByteCreate(IoState& io, ByteFile& f, const PathStr& name);

// A file of the tool's own under a fixed name (the temporary output), made
// anew and readable by its owner alone.
void ByteCreateOwn(IoState& io, ByteFile& f, const PathStr& name);

// An existing file to read; a read-only file cannot be opened, as on the
// system that asks for reading and writing. The empty name is standard input.
void ByteOpen(IoState& io, ByteFile& f, const PathStr& name);

// Returns the number of bytes read; fewer at the end of the file, down to 0.
// A file with a size is never read beyond the size it had at its open.
uint16_t BlockRead(IoState& io, ByteFile& f, void* buffer, uint16_t n);

// A write of fewer bytes than given counts as a failure.
void BlockWrite(IoState& io, ByteFile& f, const void* buffer, uint16_t n);

// Returns the number of bytes written; a short write alone is no failure.
uint16_t BlockWriteCount(IoState& io, ByteFile& f, const void* buffer, uint16_t n);

// The room in which the host lets an output's blocks gather for one large
// write, and its size; null and 0 where each block goes out on its own.
uint8_t* GatherArea(const HostTable& host);
uint32_t GatherSize(const HostTable& host);

// The room in which a template's source may be read in larger blocks, and
// their size; null and 0 where it is read in the system's blocks.
uint8_t* ReadArea(const HostTable& host);
uint16_t ReadSize(const HostTable& host);

// Writes n gathered bytes in one call; returns the bytes that arrived. It
// leaves no failure waiting and the file unmarked: what did not arrive is
// written again, block by block, by the caller.
uint32_t GatheredWrite(IoState& io, ByteFile& f, const void* buffer, uint32_t n);

// True when the host copies from file to file in one call.
bool HostCopies(const HostTable& host);

// Copies the rest of one file, as far as the size it had at its open, to
// the other; returns the bytes that arrived. A failure goes to the last I/O
// status; a file that ends early ends the copy without one.
uint64_t ByteCopy(IoState& io, ByteFile& from, ByteFile& to);

// True when the read position has reached the size the file had when it was
// opened; a file without a size never reaches it.
bool ByteEof(const ByteFile& f);

// True when the open file of the tool's own holds, byte for byte, what the
// file its rename to the name would replace holds; false when it does not,
// when there is no such file, or when a read fails. Both are read in blocks
// through the host's gather area, which nothing else holds once the file is
// written, or where the host lends none through own, of ownSize bytes.
bool ByteSameAs(const HostTable& host, const ByteFile& f, const char* name, uint8_t* own, uint32_t ownSize);

// A failed close marks the file as not whole, as a failed write does: some
// systems report a delayed write error only there.
void ByteClose(IoState& io, ByteFile& f);
