#include "check/findings.h"

#include "support/console.h"
#include "support/io_status.h"

namespace {

constexpr int kMutedLines = 32;

PathStr Script;               // the script's name as given
const char* LineEnd = "\n";   // the host's line end
uint32_t Count = 0;           // findings written
uint32_t Muted[kMutedLines];  // lines whose findings are dropped
int MutedCount = 0;

bool IsMuted(uint32_t line) {
  for (int i = 0; i < MutedCount; ++i)
    if (Muted[i] == line) return true;
  return false;
}

// The console drops every text while a failure waits in the last I/O status.
void Put(const PathStr& text) {
  IoResult();
  ConWrite(text);
}

void Put(const char* text) { Put(Str(text)); }

void PutNumber(uint32_t n) {
  PathStr digits;
  uint8_t reversed[10];
  int k = 0;
  do {
    reversed[k++] = static_cast<uint8_t>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) digits.text[digits.len++] = reversed[--k];
  Put(digits);
}

// Control bytes would break the line; they are shown as ^@ to ^_ and ^?.
void PutName(const PathStr& name) {
  PathStr shown;
  for (int i = 0; i < name.len; ++i) {
    const uint8_t c = name.text[i];
    if (shown.len >= PathStr::kCapacity - 1) {
      Put(shown);
      shown.len = 0;
    }
    if (c < 32 || c == 127) {
      shown.text[shown.len++] = '^';
      shown.text[shown.len++] = c == 127 ? '?' : static_cast<uint8_t>(c + 64);
    } else {
      shown.text[shown.len++] = c;
    }
  }
  Put(shown);
}

bool Begin(uint32_t line) {
  if (IsMuted(line)) return false;
  ++Count;
  PutName(Script);
  Put(":");
  PutNumber(line);
  Put(": ");
  return true;
}

}  // namespace

void BeginFindings(const PathStr& script, const char* lineEnd) {
  Script = script;
  LineEnd = lineEnd;
  Count = 0;
  MutedCount = 0;
}

void MuteLine(uint32_t line) {
  if (MutedCount < kMutedLines) Muted[MutedCount++] = line;
}

void Finding(uint32_t line, const char* text) {
  if (!Begin(line)) return;
  Put(text);
  Put(LineEnd);
}

void Finding(uint32_t line, const char* before, const PathStr& name, const char* after) {
  if (!Begin(line)) return;
  Put(before);
  PutName(name);
  Put(after);
  Put(LineEnd);
}

void Finding(uint32_t line, const char* before, const PathStr& name, const char* middle, const PathStr& other,
             const char* after) {
  if (!Begin(line)) return;
  Put(before);
  PutName(name);
  Put(middle);
  PutName(other);
  Put(after);
  Put(LineEnd);
}

void ScriptNote(const char* text) {
  PutName(Script);
  Put(": ");
  Put(text);
  Put(LineEnd);
}

void ScriptNote(const char* before, const PathStr& word, const char* after) {
  PutName(Script);
  Put(": ");
  Put(before);
  PutName(word);
  Put(after);
  Put(LineEnd);
}

uint32_t FindingCount() { return Count; }
