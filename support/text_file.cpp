#include "support/text_file.h"

#include "support/console.h"
#include "support/file_names.h"

static void Attach(TextFile& f, HostHandle handle, bool standard, bool writing) {
  f.handle = handle;
  f.open = true;
  f.standard = standard;
  f.writing = writing;
  f.pos = 0;
  f.count = 0;
  f.lines = 0;
  f.cut = false;
  f.failed = false;
}

void TextReset(TextFile& f) {
  Attach(f, -1, false, false);
  f.open = false;
}

// The one text file written is the run log, a file of the tool's own.
static uint16_t CreateLog(IoState& io, const char* name, HostHandle* handle) {
  return io.host->createOwn(name, false, handle);
}

static uint16_t OpenToRead(IoState& io, const char* name, HostHandle* handle) {
  return io.host->openRead(name, handle);
}

// The empty name stands for standard input on an open and standard output
// on a create.
static void OpenText(IoState& io, TextFile& f, const PathStr& name, bool writing) {
  f.open = false;
  HostHandle handle = -1;
  bool standard = false;
  if (OpenByName(io, name, writing ? CreateLog : OpenToRead, writing ? io.host->standardOutput : io.host->standardInput,
                 handle, standard))
    Attach(f, handle, standard, writing);
}

void TextOpenRead(IoState& io, TextFile& f, const PathStr& name) { OpenText(io, f, name, false); }

void TextCreate(IoState& io, TextFile& f, const PathStr& name) { OpenText(io, f, name, true); }

// Makes the next byte available; false at the end of the text or on a failure.
static bool Fill(IoState& io, TextFile& f) {
  if (f.pos < f.count) return true;
  if (!f.open || f.writing) {
    NoteIo(io, kIoNotOpen);
    return false;
  }
  uint16_t got = 0;
  uint16_t code = io.host->read(f.handle, f.buffer, kTextBufferSize, &got);
  NoteIo(io, code);
  f.pos = 0;
  f.count = code == 0 ? got : 0;
  return f.count > 0;
}

bool TextEof(IoState& io, TextFile& f) {
  if (IoPending(io)) return true;
  if (!Fill(io, f)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

void TextReadLine(IoState& io, TextFile& f, PathStr& line) {
  line.len = 0;
  f.cut = false;
  if (IoPending(io)) return;
  ++f.lines;
  while (Fill(io, f)) {
    uint8_t c = f.buffer[f.pos];
    if (c == '\r' || c == kCtrlZ) break;
    if (line.len < PathStr::kCapacity)
      line.text[line.len++] = c;
    else
      f.cut = true;
    ++f.pos;
  }
  if (IoPending(io) || !Fill(io, f) || f.buffer[f.pos] != '\r') return;
  ++f.pos;
  if (Fill(io, f) && f.buffer[f.pos] == '\n') ++f.pos;
}

static void Drain(IoState& io, TextFile& f) {
  if (f.count == 0) return;
  if (f.standard) ConWriteHeld(io);  // the console's dots come first
  uint16_t done = 0;
  uint16_t code = io.host->write(f.handle, f.buffer, f.count, &done);
  if (code == 0 && done != f.count) code = kIoShortWrite;
  NoteIo(io, code);
  if (code != 0) f.failed = true;
  f.count = 0;
}

static void Put(IoState& io, TextFile& f, const uint8_t* bytes, int n) {
  if (IoPending(io)) return;
  if (!f.open || !f.writing) {
    NoteIo(io, kIoNotOpen);
    return;
  }
  // The bytes go in as runs that fit, the buffer drained whenever it is full.
  while (n > 0) {
    if (f.count == kTextBufferSize) {
      Drain(io, f);
      if (IoPending(io)) return;
    }
    const int room = kTextBufferSize - f.count;
    const int take = n < room ? n : room;
    CopyFromTo(bytes, f.buffer + f.count, static_cast<uint16_t>(take));
    f.count = static_cast<uint16_t>(f.count + take);
    bytes += take;
    n -= take;
  }
}

void TextWrite(IoState& io, TextFile& f, const PathStr& text) { Put(io, f, text.text, text.len); }

void TextWriteLn(IoState& io, TextFile& f) {
  static constexpr uint8_t kLineEnd[2] = {'\r', '\n'};
  Put(io, f, kLineEnd, 2);
}

void TextClose(IoState& io, TextFile& f) {
  if (!f.open) {
    NoteIo(io, kIoNotOpen);
    return;
  }
  // Collected text is written out first, unless a failure is waiting.
  if (f.writing && !IoPending(io)) Drain(io, f);
  f.open = false;
  f.count = 0;
  if (!f.standard) NoteIo(io, io.host->close(f.handle));
}

static uint16_t CreateDraft(IoState& io, const char* name, HostHandle* handle) {
  return io.host->createDraft == nullptr ? kHostAccessDenied : io.host->createDraft(name, handle);
}

void TextCreateDraft(IoState& io, TextFile& f, const PathStr& name) {
  f.open = false;
  HostHandle handle = -1;
  bool standard = false;
  // The empty name stands for no file here: a draft replaces one.
  if (name.Empty()) {
    NoteIo(io, kHostFileNotFound);
    return;
  }
  if (OpenByName(io, name, CreateDraft, io.host->standardOutput, handle, standard)) Attach(f, handle, false, true);
}

void TextFinishDraft(IoState& io, TextFile& f, const PathStr& name, bool keep) {
  if (!f.open) {
    NoteIo(io, kIoNotOpen);
    return;
  }
  if (keep && !IoPending(io)) Drain(io, f);
  keep = keep && !f.failed && !IoPending(io);
  f.open = false;
  f.count = 0;
  CName cName;
  if (!ToCName(name, cName)) keep = false;
  NoteIo(io, io.host->finishDraft(f.handle, cName.text, keep));
}
