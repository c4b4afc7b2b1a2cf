#include "run/reset.h"

#include "compose/command.h"
#include "compose/expander.h"
#include "support/io_status.h"
#include "support/lfn.h"

// Each piece of the run's state is declared in the file that owns it; this
// is the one routine that knows them all.
void ResetRun() {
  IoStatus = 0;
  LongNameMode = false;
  ResetCommand();
  ResetExpander();
}
