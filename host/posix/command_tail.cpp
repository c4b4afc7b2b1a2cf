/*
 * Joins the arguments with single blanks into a fixed buffer in the shared state, which the other
 * functions then read, so the join comes first.
 */
#include "host/posix/command_tail.h"

#include "host/posix/state.h"

namespace {

void Put(PosixTail& tail, char c) {
  if (tail.length == sizeof tail.text)
    tail.cut = true;
  else
    tail.text[tail.length++] = c;
}

}  // namespace

void PosixJoinWords(int argc, char** argv) {
  PosixTail& tail = PosixState.tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) Put(tail, ' ');
    for (const char* c = argv[i]; *c != 0; ++c) {
      // Keeps the first such word. Without the cast, bytes above 127 could count as blanks.
      if (static_cast<unsigned char>(*c) <= ' ' && tail.splitWord == nullptr) tail.splitWord = argv[i];
      Put(tail, *c);
    }
  }
}

const char* PosixWordWithBlank() { return PosixState.tail.splitWord; }

uint16_t PosixCommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = PosixState.tail.text;
  *length = PosixState.tail.length;
  *cut = PosixState.tail.cut;
  return 0;
}
