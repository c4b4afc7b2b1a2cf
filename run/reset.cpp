#include "run/reset.h"

#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

// Each piece of the run's state is declared in the file that owns it; this
// is the one routine that knows them all.
void ResetRun() {
  IoStatus = 0;
  ErrorFlag = false;
  RunLog.open = false;
  RunLog.count = 0;
  LongNameMode = false;
  SourceCName.text[0] = 0;
  TargetCName.text[0] = 0;
  ScriptFile.open = false;
  ScriptFile.pos = 0;
  ScriptFile.count = 0;
  ScriptFile.lines = 0;
  ScriptFile.cut = false;
  ScriptLine.len = 0;
  InverseMode = false;
  OpenBlockLine = 0;
  Notes = ItemNotes{};
  FlagParams.count = 0;
  ValueParams.count = 0;
  SourceFile = ByteFile{};
  SourceName.len = 0;
  ResetOutput();
  ResetExpander();
}
