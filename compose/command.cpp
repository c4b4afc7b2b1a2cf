#include "compose/command.h"

#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "script/parser.h"
#include "script/reader.h"

namespace {

// The item being carried out: large, so it lives here and not on the stack.
SourceItem Item;

}  // namespace

void ExecuteCommand(ScriptReader& script, const PathStr& target, RunLog& log) {
  if (!OpenOutput(target, log)) return;
  while (!script.line.Empty()) {
    if (script.line[0] == '%') {
      WriteLiteral(ParseLiteralItem(script.line, Item.notes), log);
    } else {
      bool isTemplate = ParseSourceItem(script.line, SourceName, Item);
      // A source that cannot be had is skipped and never closed.
      if (OpenSource(log)) {
        if (isTemplate)
          ExpandTemplate(Item, log);
        else
          CopySource(OutBuffer, log);
        CloseSource(log);
      }
    }
    SkipSeparator(script, log);
  }
  FinishOutput(log);
}
