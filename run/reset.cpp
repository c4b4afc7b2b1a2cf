#include "run/reset.h"

#include "compose/expander.h"
#include "support/console.h"
#include "support/io_status.h"

// The state that the system's modules keep for themselves, beside the run's
// state object: the last I/O status, the console's held dots and the markers
// the expander remembers.
void ResetRun() {
  ResetConsole();
  IoResult();  // a failure left waiting is forgotten
  ResetExpander();
}
