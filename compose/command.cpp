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

void ExecuteCommand(const PathStr& target) {
  if (!OpenOutput(target)) return;
  while (!ScriptLine.Empty()) {
    if (ScriptLine[0] == '%') {
      WriteLiteral(ParseLiteralItem(Item.notes));
    } else {
      bool isTemplate = ParseSourceItem(SourceName, Item);
      // A source that cannot be had is skipped and never closed.
      if (OpenSource()) {
        if (isTemplate)
          ExpandTemplate(Item);
        else
          CopySource(OutBuffer);
        CloseSource();
      }
    }
    SkipSeparator();
  }
  FinishOutput();
}
