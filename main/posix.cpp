// The process entry on POSIX: the options, else a run. The option texts end
// in LF, as the host's own tools print theirs.
#include "host/posix/host.h"
#include "main/options.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  const int status = AnswerOption("\n", PELMORAN_DOCDIR);
  if (status >= 0) return status;
  RunMain();
}
