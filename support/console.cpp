#include "support/console.h"

#include "host/host.h"

namespace {

// A write to a terminal or a pipe costs some microseconds: dots written
// within this many milliseconds of the last write are held.
constexpr uint32_t kDotPace = 50;
constexpr uint16_t kMostHeldDots = 256;

// The text goes out in one write, so the console shows it before anything
// else reaches standard output.
void Emit(IoState& io, HostHandle to, const uint8_t* text, int n, bool lineEnd) {
  ConWriteHeld(io);
  if (IoPending(io)) return;  // a waiting failure stops every text transfer
  uint8_t line[PathStr::kCapacity + 2];
  CopyFromTo(text, line, static_cast<uint16_t>(n));
  if (lineEnd) {
    line[n++] = '\r';
    line[n++] = '\n';
  }
  uint16_t done = 0;
  if (n > 0) io.host->write(to, line, static_cast<uint16_t>(n), &done);
  if (io.host->milliseconds != nullptr) io.lastWrite = io.host->milliseconds();
}

void Emit(IoState& io, const uint8_t* text, int n, bool lineEnd) {
  Emit(io, io.host->standardOutput, text, n, lineEnd);
}

// Each control byte takes two places, so the shown form goes out in pieces.
void EmitName(IoState& io, HostHandle to, const PathStr& name) {
  PathStr shown;
  for (int i = 0; i < name.len; ++i) {
    const uint8_t c = name.text[i];
    if (shown.len >= PathStr::kCapacity - 1) {
      Emit(io, to, shown.text, shown.len, false);
      shown.len = 0;
    }
    shown.len = static_cast<uint8_t>(shown.len + ShowNameByte(c, shown.text + shown.len));
  }
  Emit(io, to, shown.text, shown.len, false);
}

}  // namespace

int ShowNameByte(uint8_t c, uint8_t shown[2]) {
  if (c >= 32 && c != 127) {
    shown[0] = c;
    return 1;
  }
  shown[0] = '^';
  shown[1] = c == 127 ? '?' : static_cast<uint8_t>(c + 64);
  return 2;
}

void ConWriteHeld(IoState& io) {
  if (io.heldDots == 0) return;
  uint8_t dots[kMostHeldDots];
  for (uint16_t i = 0; i < io.heldDots; ++i) dots[i] = '.';
  uint16_t done = 0;
  io.host->write(io.host->standardOutput, dots, io.heldDots, &done);
  io.heldDots = 0;
  io.lastWrite = io.host->milliseconds();
}

void ConWriteDot(IoState& io) {
  if (IoPending(io) || io.quiet) return;  // as for every text
  if (io.host->milliseconds == nullptr) {
    ConWrite(io, ".");
    return;
  }
  ++io.heldDots;
  if (io.heldDots == kMostHeldDots || io.host->milliseconds() - io.lastWrite >= kDotPace) ConWriteHeld(io);
}

void ConWrite(IoState& io, const PathStr& text) { Emit(io, text.text, text.len, false); }
void ConWrite(IoState& io, const char* text) { ConWrite(io, Str(text)); }
void ConWriteLn(IoState& io, const PathStr& text) { Emit(io, text.text, text.len, true); }
void ConWriteLn(IoState& io, const char* text) { ConWriteLn(io, Str(text)); }
void ConWriteLn(IoState& io) { Emit(io, nullptr, 0, true); }
void ConWriteName(IoState& io, const PathStr& name) { EmitName(io, io.host->standardOutput, name); }

void ErrWrite(IoState& io, const PathStr& text) { Emit(io, io.host->standardError, text.text, text.len, false); }
void ErrWrite(IoState& io, const char* text) { ErrWrite(io, Str(text)); }
void ErrWriteName(IoState& io, const PathStr& name) { EmitName(io, io.host->standardError, name); }

void ConReadLine(IoState& io) {
  if (IoPending(io)) return;
  uint8_t c = 0;
  uint16_t got = 0;
  while (io.host->read(io.host->standardInput, &c, 1, &got) == 0 && got == 1 && c != '\n') {
  }
}
