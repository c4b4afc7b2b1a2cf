#include "support/console.h"

#include "host/host.h"
#include "support/io_status.h"

// The text goes out in one write, so the console shows it before anything
// else reaches standard output.
static void Emit(const uint8_t* text, int n, bool lineEnd) {
  if (IoStatus != 0) return;  // a waiting failure stops every text transfer
  uint8_t line[PathStr::kCapacity + 2];
  Move32(text, line, static_cast<uint16_t>(n));
  if (lineEnd) {
    line[n++] = '\r';
    line[n++] = '\n';
  }
  uint16_t done = 0;
  if (n > 0) Host.write(Host.standardOutput, line, static_cast<uint16_t>(n), &done);
}

void ConWrite(const PathStr& text) { Emit(text.text, text.len, false); }
void ConWrite(const char* text) { ConWrite(Str(text)); }
void ConWriteLn(const PathStr& text) { Emit(text.text, text.len, true); }
void ConWriteLn(const char* text) { ConWriteLn(Str(text)); }
void ConWriteLn() { Emit(nullptr, 0, true); }

void ConReadLine() {
  if (IoStatus != 0) return;
  uint8_t c = 0;
  uint16_t got = 0;
  while (Host.read(Host.standardInput, &c, 1, &got) == 0 && got == 1 && c != '\n') {
  }
}
