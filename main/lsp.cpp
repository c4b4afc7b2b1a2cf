// The language server's own program, which pelmoran --lsp starts in its
// place: the server's C++ runtime is loaded here alone, never for a run.
#include <string.h>

#include "host/posix/posix_host.h"
#include "host/posix/start.h"
#include "host/posix/state.h"
#include "lsp/server.h"

namespace {

void RenewPosixHost() { NewPosixHostState(PosixState); }

}  // namespace

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  const bool longNames = argc < 2 || strcmp(argv[1], kServerNoLongNames) != 0;
  return RunLanguageServer(PosixHost, longNames, RenewPosixHost);
}
