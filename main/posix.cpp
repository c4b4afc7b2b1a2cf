// The process entry on POSIX: the options, a run, or the language server. The option texts end
// in LF, as the host's own tools print theirs.
#include "host/posix/host.h"
#include "host/posix/posix_host.h"
#include "lsp/server.h"
#include "main/options.h"

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  const char* guide = PosixGuideFolder(PELMORAN_GUIDE_FROM_BIN, PELMORAN_GUIDEDIR);
  return AnswerCommandLine(PosixHost, "\n", guide, RunLanguageServer);
}
