// The process entry on Windows, with no C runtime: the options, or a run.
// The option texts end in CR LF, as every console text of the system does.
#include "host/windows/host.h"
#include "main/options.h"

extern "C" [[noreturn]] void Entry() {
  WindowsHostStart();
  WindowsHost.exit(AnswerCommandLine(WindowsHost, "\r\n", nullptr, nullptr));
  __builtin_unreachable();
}
