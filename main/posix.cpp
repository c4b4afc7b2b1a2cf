// The process entry on POSIX: the options, else a run. The option texts end
// in LF, as the host's own tools print theirs.
#include "host/posix/host.h"
#include "main/options.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  const char* guide = PosixGuideFolder(PELMORAN_BUILD_TREE, PELMORAN_SOURCE_TREE, PELMORAN_DOCS_FROM_BIN, PELMORAN_DOCDIR);
  const int status = AnswerOption("\n", guide);
  if (status >= 0) return status;
  RunMain();
}
