#include "host/posix/start.h"

#include <signal.h>

#include "host/posix/command_tail.h"
#include "host/posix/new_file.h"

void PosixHostStart(int argc, char** argv) {
  PosixJoinWords(argc, argv);
  PosixTakeUmask();
  // A closed console pipe and a file-size limit are failed writes, reported
  // as such, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}
