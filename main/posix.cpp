// The process entry on POSIX: the options, a run, or the language server in
// a program of its own. The option texts end in LF, as the host's own tools
// print theirs.
#include "host/posix/guide.h"
#include "host/posix/posix_host.h"
#include "host/posix/start.h"
#include "host/posix/start_beside.h"
#include "lsp/server.h"
#include "main/options.h"
#include "run/driver.h"
#include "support/console.h"
#include "support/language.h"
#include "support/lfn.h"

namespace {

constexpr UserText kNoServer = {"pelmoran: jazykovy server pelmoran-lsp vedle programu nejde spustit\n",
                                "pelmoran: cannot start the language server pelmoran-lsp next to this program\n"};

// The server is the program beside this one, so that its C++ runtime is no
// part of a run's; it checks as this program does, with or without long names.
int StartLanguageServer(const HostTable& host) {
  char program[] = "pelmoran-lsp";
  char noLongNames[sizeof kServerNoLongNames];
  for (size_t i = 0; i < sizeof noLongNames; ++i) noLongNames[i] = kServerNoLongNames[i];
  char* args[] = {program, LongNameServicesMissing(host) ? noLongNames : nullptr, nullptr};
  PosixStartBeside(kServerProgram, args);
  IoState io;
  io.host = &host;
  ErrWrite(io, kNoServer.In(UserLanguage(host)));
  return kStatusScriptUnread;
}

}  // namespace

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  const char* guide = PosixGuideFolder(PELMORAN_GUIDE_FROM_BIN, PELMORAN_GUIDEDIR);
  return AnswerCommandLine(PosixHost, "\n", guide, StartLanguageServer);
}
