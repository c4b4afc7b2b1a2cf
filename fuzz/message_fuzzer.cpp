// Fuzz target: arbitrary bytes as what a language client sends, read as the
// server reads standard input. The first byte seeds where the bytes are cut
// into reads; the messages and refusals must be the same, in the same order,
// as when the bytes come in one read. Then the same bytes go through the
// server's handling whole, on the in-memory host, which must answer every
// message and never crash.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/in_memory/host.h"
#include "lsp/message_reader.h"
#include "lsp/server.h"

namespace {

struct Taken {
  MessageStatus status;
  std::string body;
  bool operator==(const Taken& other) const { return status == other.status && body == other.body; }
};

void TakeAll(MessageReader& reader, std::vector<Taken>& taken) {
  std::string body;
  for (MessageStatus status; (status = NextMessage(reader, body)) != MessageStatus::kNeedMore;)
    taken.push_back({status, body});
}

void KeepHost() {}

// The server's answers go nowhere; a check moves to a document's folder, and
// the next input starts where this one did.
void Serve(const char* bytes, size_t n) {
  static const int answers = open("/dev/null", O_WRONLY | O_CLOEXEC);
  static char here[4096];
  if (getcwd(here, sizeof here) == nullptr) abort();
  MemoryHostReset();
  ServeBytes(InMemoryHost, false, KeepHost, bytes, n, answers);
  if (chdir(here) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t seed = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;

  MessageReader whole;
  std::vector<Taken> once;
  FeedMessages(whole, bytes, n);
  TakeAll(whole, once);

  MessageReader pieces;
  std::vector<Taken> cut;
  for (size_t at = 0; at < n;) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 64;
    const size_t take = piece < n - at ? piece : n - at;
    FeedMessages(pieces, bytes + at, take);
    TakeAll(pieces, cut);
    at += take;
  }
  if (!(once == cut) || whole.pending != pieces.pending) abort();
  Serve(bytes, n);
  return 0;
}
