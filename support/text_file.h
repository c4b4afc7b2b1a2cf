// Text files: the script, read by lines, and the run log, written by lines.
// While the last I/O status holds a failure, every transfer does nothing and
// the end-of-text test answers true.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "support/io_status.h"
#include "support/text.h"

constexpr int kTextBufferSize = 2048;
constexpr uint8_t kCtrlZ = 26;

struct TextFile {
  HostHandle handle = 0;  // used only while open: zero, so that static state of closed files is all zeros
  bool open = false;
  bool standard = false;  // a standard handle, which closing leaves open
  bool writing = false;
  uint16_t pos = 0;    // reading: the next byte of the buffer
  uint16_t count = 0;  // reading: bytes in the buffer; writing: bytes collected
  uint32_t lines = 0;  // reading: lines read so far, the last one's number
  bool cut = false;    // reading: the last line had more than 255 characters
  bool failed = false;  // a read failed, so the rest of the text was lost, or a write did
  uint8_t buffer[kTextBufferSize];
};

// Not open, nothing in the buffer, no line read; the buffer's bytes stay.
void TextReset(TextFile& f);

void TextOpenRead(IoState& io, TextFile& f, const PathStr& name);
// A file of the tool's own under a fixed name (the run log).
void TextCreate(IoState& io, TextFile& f, const PathStr& name);

// Reads up to the next CR, Ctrl-Z or the end of the text, keeps the first 255
// characters, and skips the line end: the CR and one LF directly after it.
// Counts the line and tells whether it was cut.
void TextReadLine(IoState& io, TextFile& f, PathStr& line);

// True when no character is left or the next one is Ctrl-Z.
bool TextEof(IoState& io, TextFile& f);

void TextWrite(IoState& io, TextFile& f, const PathStr& text);
void TextWriteLn(IoState& io, TextFile& f);  // CR LF
void TextClose(IoState& io, TextFile& f);

// A file to be written whole or not at all: it is made under a name of its
// own beside the named file, and when it is finished with keep set, and
// every write of it arrived, it takes the named file's place in one step;
// otherwise it is removed and the named file stays as it was.
void TextCreateDraft(IoState& io, TextFile& f, const PathStr& name);
void TextFinishDraft(IoState& io, TextFile& f, const PathStr& name, bool keep);
