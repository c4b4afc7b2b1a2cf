// The process entry on Windows, with no C runtime: the options, else a run.
// The option texts end in CR LF, as every console text of the system does.
#include "host/host.h"
#include "host/windows/host.h"
#include "main/options.h"
#include "run/driver.h"

extern "C" [[noreturn]] void Entry() {
  WindowsHostStart();
  const int status = AnswerOption("\r\n", nullptr);
  if (status >= 0) Host.exit(status);
  RunMain();
  Host.exit(0);
  __builtin_unreachable();
}
