#include "support/process.h"

#include "host/host.h"
#include "support/console.h"

namespace {

constexpr char kDirectoryBusy[] = "Adresar prave pouziva jiny beh programu; cekam, az skonci.";
constexpr char kDirectoryUnguarded[] = "Adresar nejde zamknout; jiny beh v nem muze pracovat zaroven.";

// The tail as the host keeps it, read in place.
struct Tail {
  const uint8_t* text = nullptr;
  uint32_t len = 0;
  bool full = false;  // the host could not keep it whole: its last word may go on beyond it
};

Tail CommandTail(const HostTable& host) {
  Tail tail;
  const char* text = nullptr;
  if (host.commandTail(&text, &tail.len, &tail.full) != 0) return Tail{};
  tail.text = reinterpret_cast<const uint8_t*>(text);
  return tail;
}

// Finds the n-th word; false when the tail has fewer words.
bool FindWord(const Tail& tail, int n, uint32_t& start, uint32_t& end) {
  uint32_t i = 0;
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

int ParamCount(const HostTable& host) {
  Tail tail = CommandTail(host);
  int count = 0;
  uint32_t start = 0, end = 0;
  while (FindWord(tail, count + 1, start, end)) ++count;
  return count;
}

PathStr ParamStr(const HostTable& host, int n) {
  Tail tail = CommandTail(host);
  PathStr word;
  uint32_t start = 0, end = 0;
  if (n >= 1 && FindWord(tail, n, start, end)) AssignBytes(word, tail.text + start, static_cast<int>(end - start));
  return word;
}

// A word that runs to the end of a tail the host cut may be longer than
// what the tail holds of it.
bool ParamFits(const HostTable& host, int n) {
  Tail tail = CommandTail(host);
  uint32_t start = 0, end = 0;
  if (n < 1 || !FindWord(tail, n, start, end)) return false;
  return end - start <= static_cast<uint32_t>(PathStr::kCapacity) && !(tail.full && end == tail.len);
}

// A run that must wait for another one says so at once, and one that cannot
// guard its directory says that too; neither is an error of the run.
void HoldCurrentDir(IoState& io) {
  const uint16_t code = io.host->holdDirectory(false);
  if (code == kHostLockViolation) {
    if (!io.quiet) ConWriteLn(io, kDirectoryBusy);
    io.host->holdDirectory(true);
  } else if (code == kHostAccessDenied && !io.quiet) {
    ConWriteLn(io, kDirectoryUnguarded);
  }
}

void ReleaseCurrentDir(const HostTable& host) { host.releaseDirectory(); }

// No byte when the host cannot tell.
PathStr CurrentDir(const HostTable& host) {
  PathStr text;
  uint16_t length = 0;
  if (host.currentDir(reinterpret_cast<char*>(text.text), PathStr::kCapacity, &length) == 0)
    text.len = static_cast<uint8_t>(length > PathStr::kCapacity ? PathStr::kCapacity : length);
  return text;
}
