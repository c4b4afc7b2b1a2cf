#include "compose/command.h"

#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "script/parser.h"
#include "script/reader.h"

namespace {

// The item being carried out, its source and the command's output: large,
// so they live here and not on the stack.
SourceItem Item;
CommandSource Source;
CommandOutput Output;

}  // namespace

void ResetCommand() {
  Item.flags.count = 0;
  Item.values.count = 0;
  Item.notes = ItemNotes{};
  Source = CommandSource{};
  Output = CommandOutput{};
}

void ExecuteCommand(ScriptReader& script, const PathStr& target, RunLog& log) {
  if (!OpenOutput(Output, target, log)) return;
  while (!script.line.Empty()) {
    if (script.line[0] == '%') {
      WriteLiteral(Output, ParseLiteralItem(script.line, Item.notes), log);
    } else {
      bool isTemplate = ParseSourceItem(script.line, Source.name, Item);
      // A source that cannot be had is skipped and never closed.
      if (OpenSource(Source, log)) {
        if (isTemplate)
          ExpandTemplate(Item, Source, Output, log);
        else
          CopySource(Source, Output, OutBuffer, log);
        CloseSource(Source, log);
      }
    }
    SkipSeparator(script, log);
  }
  FinishOutput(Output, log);
}
