#include "host/posix/start.h"

#include <signal.h>

#include "host/posix/command_tail.h"
#include "host/posix/state.h"

void PosixHostStart(int argc, char** argv) {
  NewPosixHostState(PosixState);
  PosixJoinWords(argc, argv);
  // A closed console pipe and a file-size limit are failed writes, reported
  // as such, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}
