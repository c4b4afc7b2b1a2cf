#include "support/process.h"

#include "host/host.h"
#include "support/console.h"

namespace {

constexpr char kDirectoryBusy[] = "Adresar prave pouziva jiny beh programu; cekam, az skonci.";
constexpr char kDirectoryUnguarded[] = "Adresar nejde zamknout; jiny beh v nem muze pracovat zaroven.";

// Room for an option before the script's name, and one byte more than a name
// can hold, so that a word too long to be a name is seen as such instead of
// being cut to one.
constexpr uint16_t kOptionRoom = 16;
constexpr uint16_t kTailCapacity = kOptionRoom + PathStr::kCapacity + 1;

struct Tail {
  uint16_t len = 0;
  bool full = false;  // the host filled the buffer: the tail may go on beyond it
  uint8_t text[kTailCapacity];
};

// A text the host writes into a buffer: no byte when it cannot tell.
uint16_t FromHost(uint16_t (*call)(char*, uint16_t, uint16_t*), uint8_t* buffer, uint16_t capacity) {
  uint16_t length = 0;
  if (call(reinterpret_cast<char*>(buffer), capacity, &length) != 0) return 0;
  return length > capacity ? capacity : length;
}

Tail CommandTail() {
  Tail tail;
  tail.len = FromHost(Host.commandTail, tail.text, kTailCapacity);
  tail.full = tail.len == kTailCapacity;
  return tail;
}

// Finds the n-th word; false when the tail has fewer words.
bool FindWord(const Tail& tail, int n, int& start, int& end) {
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

}  // namespace

int ParamCount() {
  Tail tail = CommandTail();
  int count = 0, start = 0, end = 0;
  while (FindWord(tail, count + 1, start, end)) ++count;
  return count;
}

PathStr ParamStr(int n) {
  Tail tail = CommandTail();
  PathStr word;
  int start = 0, end = 0;
  if (n >= 1 && FindWord(tail, n, start, end)) AssignBytes(word, tail.text + start, end - start);
  return word;
}

// A word that runs to the end of a full buffer may be longer than what the
// buffer holds of it, whatever stood before it (empty words, blanks).
bool ParamFits(int n) {
  Tail tail = CommandTail();
  int start = 0, end = 0;
  if (n < 1 || !FindWord(tail, n, start, end)) return false;
  return end - start <= PathStr::kCapacity && !(tail.full && end == tail.len);
}

// A run that must wait for another one says so at once, and one that cannot
// guard its directory says that too; neither is an error of the run.
void HoldCurrentDir(IoState& io) {
  const uint16_t code = Host.holdDirectory(false);
  if (code == kHostLockViolation) {
    ConWriteLn(io, kDirectoryBusy);
    Host.holdDirectory(true);
  } else if (code == kHostAccessDenied) {
    ConWriteLn(io, kDirectoryUnguarded);
  }
}

void ReleaseCurrentDir() { Host.releaseDirectory(); }

PathStr CurrentDir() {
  PathStr text;
  text.len = static_cast<uint8_t>(FromHost(Host.currentDir, text.text, PathStr::kCapacity));
  return text;
}
