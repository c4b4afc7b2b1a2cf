#include "support/byte_file.h"

#include "support/console.h"
#include "support/file_names.h"

static void Attach(ByteFile& f, HostHandle handle, bool standard) {
  f.handle = handle;
  f.open = true;
  f.standard = standard;
  f.pos = 0;
  f.size = 0;
  f.hasSize = false;
  f.failed = false;
}

static constexpr char kTargetBusyBefore[] = "Soubor ";
static constexpr char kTargetBusyAfter[] = " prave drzi jiny program; cekam, az ho pusti.";

static uint16_t CreatePrivate(IoState& io, const char* name, HostHandle* handle) {
  return io.host->createOwn(name, true, handle);
}

// A target that another program holds is waited for, as the run's folder
// is, and the console says so first.
static uint16_t CreateTold(IoState& io, const char* name, HostHandle* handle) {
  const uint16_t code = io.host->create(name, false, handle);
  if (code != kHostLockViolation) return code;
  if (!io.quiet) ConWriteLn(io, Message(kTargetBusyBefore, FromCName(name), kTargetBusyAfter));
  return io.host->create(name, true, handle);
}

// Outputs are created; the empty name is standard output.
static void CreateWith(IoState& io, ByteFile& f, const PathStr& name, HostCall how) {
  f.open = false;
  HostHandle handle = -1;
  bool standard = false;
  if (OpenByName(io, name, how, io.host->standardOutput, handle, standard)) Attach(f, handle, standard);
}

void ByteCreate(IoState& io, ByteFile& f, const PathStr& name) { CreateWith(io, f, name, CreateTold); }

void ByteCreateOwn(IoState& io, ByteFile& f, const PathStr& name) { CreateWith(io, f, name, CreatePrivate); }

// The size of a file to read is taken once, at its open: a source that grows
// while it is read (the output itself, say) is read only as far as it
// reached then. Standard input, which no open gives, is asked for its size.
void ByteOpen(IoState& io, ByteFile& f, const PathStr& name) {
  f.open = false;
  if (name.Empty()) {
    Attach(f, io.host->standardInput, true);
    if (io.host->size(f.handle, &f.size, &f.hasSize) != 0) f.hasSize = false;
    return;
  }
  CName cName;
  if (!HostName(io, name, cName)) return;
  HostHandle handle = -1;
  uint64_t size = 0;
  bool hasSize = false;
  const uint16_t code = io.host->open(cName.text, &handle, &size, &hasSize);
  NoteIo(io, code);
  if (code != 0) return;
  Attach(f, handle, false);
  f.size = size;
  f.hasSize = hasSize;
}

uint16_t BlockRead(IoState& io, ByteFile& f, void* buffer, uint16_t n) {
  if (!f.open) {
    NoteIo(io, kIoNotOpen);
    return 0;
  }
  // Never past the size at the open, even by a part of a block.
  if (f.hasSize && f.size - f.pos < n) n = static_cast<uint16_t>(f.size - f.pos);
  uint16_t got = 0;
  uint16_t code = io.host->read(f.handle, buffer, n, &got);
  NoteIo(io, code);
  if (code != 0) return 0;
  f.pos += got;
  return got;
}

// One block write; its failure goes to the last I/O status and is returned.
static uint16_t Write(IoState& io, ByteFile& f, const void* buffer, uint16_t n, uint16_t* done) {
  *done = 0;
  if (f.standard) ConWriteHeld(io);  // the console's dots come first
  uint16_t code = f.open ? io.host->write(f.handle, buffer, n, done) : kIoNotOpen;
  NoteIo(io, code);
  if (code != 0 || *done != n) f.failed = true;
  return code;
}

uint16_t BlockWriteCount(IoState& io, ByteFile& f, const void* buffer, uint16_t n) {
  uint16_t done = 0;
  return Write(io, f, buffer, n, &done) == 0 ? done : 0;
}

void BlockWrite(IoState& io, ByteFile& f, const void* buffer, uint16_t n) {
  uint16_t done = 0;
  if (Write(io, f, buffer, n, &done) == 0 && done != n) NoteIo(io, kIoShortWrite);
}

uint8_t* GatherArea(const HostTable& host) { return host.gatherArea; }

uint32_t GatherSize(const HostTable& host) { return host.gatherArea == nullptr ? 0 : host.gatherSize; }

uint8_t* ReadArea(const HostTable& host) { return host.readArea; }

uint16_t ReadSize(const HostTable& host) { return host.readArea == nullptr ? 0 : host.readSize; }

uint32_t GatheredWrite(IoState& io, ByteFile& f, const void* buffer, uint32_t n) {
  // What arrived counts, with or without a failure: the rest is written again.
  uint32_t done = 0;
  if (f.standard) ConWriteHeld(io);
  if (f.open) io.host->writeGathered(f.handle, buffer, n, &done);
  return done;
}

bool HostCopies(const HostTable& host) { return host.copy != nullptr; }

uint64_t ByteCopy(IoState& io, ByteFile& from, ByteFile& to) {
  if (!from.open || !to.open) {
    NoteIo(io, kIoNotOpen);
    return 0;
  }
  const uint64_t n = from.hasSize ? from.size - from.pos : ~uint64_t{0};
  if (to.standard) ConWriteHeld(io);  // the console's dots come first, as before every write
  uint64_t copied = 0;
  const uint16_t code = io.host->copy(from.handle, to.handle, n, &copied);
  NoteIo(io, code);
  if (code == kHostWriteFault) to.failed = true;
  from.pos += copied;
  return copied;
}

bool ByteEof(const ByteFile& f) { return f.hasSize && f.pos >= f.size; }

void ByteClose(IoState& io, ByteFile& f) {
  if (!f.open) {
    NoteIo(io, kIoNotOpen);
    return;
  }
  f.open = false;
  const uint16_t code = f.standard ? 0 : io.host->close(f.handle);
  NoteIo(io, code);
  if (code != 0) f.failed = true;
}
