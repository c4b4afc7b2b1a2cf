#include "host/posix/command_tail.h"

namespace {

// The words, joined at start-up; a command line longer than any a user
// types is cut, and said to be.
char Tail[64 * 1024];
uint32_t TailLength = 0;
bool TailCut = false;
const char* SplitWord = nullptr;

void Put(char c) {
  if (TailLength == sizeof Tail)
    TailCut = true;
  else
    Tail[TailLength++] = c;
}

}  // namespace

void PosixJoinWords(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) Put(' ');
    for (const char* c = argv[i]; *c != 0; ++c) {
      if (static_cast<unsigned char>(*c) <= ' ' && SplitWord == nullptr) SplitWord = argv[i];
      Put(*c);
    }
  }
}

const char* PosixWordWithBlank() { return SplitWord; }

uint16_t PosixCommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = Tail;
  *length = TailLength;
  *cut = TailCut;
  return 0;
}
