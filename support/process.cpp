#include "support/process.h"

#include "support/host.h"

static PathStr CommandTail() {
  PathStr tail;
  uint16_t length = 0;
  if (Host.commandTail(reinterpret_cast<char*>(tail.text), PathStr::kCapacity, &length) == 0)
    tail.len = static_cast<uint8_t>(length > PathStr::kCapacity ? PathStr::kCapacity : length);
  return tail;
}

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

PathStr CurrentDir() {
  PathStr dir;
  uint16_t length = 0;
  if (Host.currentDir(reinterpret_cast<char*>(dir.text), PathStr::kCapacity, &length) == 0)
    dir.len = static_cast<uint8_t>(length > PathStr::kCapacity ? PathStr::kCapacity : length);
  return dir;
}
