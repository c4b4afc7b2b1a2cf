#include "support/process.h"

#include "support/host.h"

// A text the host writes into a buffer: empty when it cannot tell.
static PathStr FromHost(uint16_t (*call)(char*, uint16_t, uint16_t*)) {
  PathStr text;
  uint16_t length = 0;
  if (call(reinterpret_cast<char*>(text.text), PathStr::kCapacity, &length) == 0)
    text.len = static_cast<uint8_t>(length > PathStr::kCapacity ? PathStr::kCapacity : length);
  return text;
}

static PathStr CommandTail() { return FromHost(Host.commandTail); }

// Finds the n-th word; false when the tail has fewer words.
static bool FindWord(const PathStr& tail, int n, int& start, int& end) {
  int i = 0;
  for (int word = 1;; ++word) {
    while (i < tail.len && tail.text[i] <= ' ') ++i;
    if (i == tail.len) return false;
    start = i;
    while (i < tail.len && tail.text[i] > ' ') ++i;
    end = i;
    if (word == n) return true;
  }
}

int ParamCount() {
  PathStr tail = CommandTail();
  int count = 0, start = 0, end = 0;
  while (FindWord(tail, count + 1, start, end)) ++count;
  return count;
}

PathStr ParamStr(int n) {
  PathStr tail = CommandTail();
  PathStr word;
  int start = 0, end = 0;
  if (n >= 1 && FindWord(tail, n, start, end)) AssignBytes(word, tail.text + start, end - start);
  return word;
}

PathStr CurrentDir() { return FromHost(Host.currentDir); }
