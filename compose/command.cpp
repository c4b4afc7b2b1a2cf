#include "compose/command.h"

#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "script/parser.h"
#include "script/reader.h"

void ExecuteCommand(const PathStr& target) {
  if (!OpenOutput(target)) return;
  while (!ScriptLine.Empty()) {
    if (ScriptLine[0] == '%') {
      WriteLiteral(ParseLiteralItem());
    } else {
      bool isTemplate = ParseSourceItem(SourceName);
      // A source that cannot be had is skipped and never closed.
      if (OpenSource()) {
        if (isTemplate)
          ExpandTemplate();
        else
          CopySource(OutBuffer);
        CloseSource();
      }
    }
    SkipSeparator();
  }
  FinishOutput();
}
