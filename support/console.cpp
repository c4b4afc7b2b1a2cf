#include "support/console.h"

#include "host/host.h"
#include "support/io_status.h"

namespace {

// A write to a terminal or a pipe costs some microseconds: dots written
// within this many milliseconds of the last write are held.
constexpr uint32_t kDotPace = 50;
constexpr uint16_t kMostHeldDots = 256;

uint16_t HeldDots = 0;
uint32_t LastWrite = 0;  // the clock when the console was last written

}  // namespace

void ConWriteHeld() {
  if (HeldDots == 0) return;
  uint8_t dots[kMostHeldDots];
  for (uint16_t i = 0; i < HeldDots; ++i) dots[i] = '.';
  uint16_t done = 0;
  Host.write(Host.standardOutput, dots, HeldDots, &done);
  HeldDots = 0;
  LastWrite = Host.milliseconds();
}

void ResetConsole() {
  HeldDots = 0;
  LastWrite = 0;
}

void ConWriteDot() {
  if (IoPending()) return;  // as for every text
  if (Host.milliseconds == nullptr) {
    ConWrite(".");
    return;
  }
  ++HeldDots;
  if (HeldDots == kMostHeldDots || Host.milliseconds() - LastWrite >= kDotPace) ConWriteHeld();
}

// The text goes out in one write, so the console shows it before anything
// else reaches standard output.
static void Emit(const uint8_t* text, int n, bool lineEnd) {
  ConWriteHeld();
  if (IoPending()) return;  // a waiting failure stops every text transfer
  uint8_t line[PathStr::kCapacity + 2];
  Move32(text, line, static_cast<uint16_t>(n));
  if (lineEnd) {
    line[n++] = '\r';
    line[n++] = '\n';
  }
  uint16_t done = 0;
  if (n > 0) Host.write(Host.standardOutput, line, static_cast<uint16_t>(n), &done);
  if (Host.milliseconds != nullptr) LastWrite = Host.milliseconds();
}

void ConWrite(const PathStr& text) { Emit(text.text, text.len, false); }
void ConWrite(const char* text) { ConWrite(Str(text)); }
void ConWriteLn(const PathStr& text) { Emit(text.text, text.len, true); }
void ConWriteLn(const char* text) { ConWriteLn(Str(text)); }
void ConWriteLn() { Emit(nullptr, 0, true); }

void ConReadLine() {
  if (IoPending()) return;
  uint8_t c = 0;
  uint16_t got = 0;
  while (Host.read(Host.standardInput, &c, 1, &got) == 0 && got == 1 && c != '\n') {
  }
}
