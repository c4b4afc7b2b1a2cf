#include "run/reset.h"

#include "compose/expander.h"
#include "support/io_status.h"
#include "support/lfn.h"

// The state that the system's modules keep for themselves, beside the run's
// state object: the last I/O status, the mode, the expander's buffers and
// the markers it remembers.
void ResetRun() {
  IoStatus = 0;
  LongNameMode = false;
  ResetExpander();
}
