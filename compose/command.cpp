/*
 * Walks a command's item list, one item and one separator at a time, until the script's line is
 * empty. ExecuteCommand writes literals and sources to the output in list order; PassCommand takes
 * the same path through the parsers but opens and writes nothing except the log.
 */
#include "compose/command.h"

#include "compose/expander.h"

namespace {

constexpr char kPassedBefore[] = " Soubor ";
constexpr char kPassedAfter[] = " se tentokrat nezapisuje (--only).";

}  // namespace

void ExecuteCommand(RunState& run, const PathStr& target) {
  if (!OpenOutput(run.io, run.output, target, run.longNameMode, run.log)) return;
  // Only errors counted from here on can keep the old target: with 3 before and 4 at the end, this
  // command had one of its own.
  const uint32_t errorsBefore = run.log.errors;
  while (!run.script.line.Empty()) {
    if (run.script.line[0] == '%') {
      WriteLiteral(run.io, run.output, ParseLiteralItem(run.script.line, run.item.notes), run.log);
    } else {
      bool isTemplate = ParseSourceItem(run.script.line, run.source.name, run.item);
      // The source may be the output itself, read as far as it reached.
      FlushGathered(run.io, run.output, run.log);
      // A source that cannot be had is skipped and never closed.
      if (OpenSource(run.io, run.source, run.longNameMode, run.log)) {
        if (isTemplate)
          ExpandTemplate(run.io, run.item, run.source, run.output, run.log);
        else
          CopySource(run.io, run.source, run.output, run.log);
        CloseSource(run.io, run.source, run.log);
      }
    }
    // Asked before SkipSeparator, which moves the script past the separator in question.
    if (SeparatorEndsLine(run.script)) FlushGathered(run.io, run.output, run.log);
    SkipSeparator(run.io, run.script, run.log);
  }
  FinishOutput(run.io, run.output, run.keepTargetOnError && run.log.errors != errorsBefore, run.keepUnchanged,
               run.log);
}

void PassCommand(RunState& run, const PathStr& target) {
  // The items are parsed only to get past them, continuation lines included.
  while (!run.script.line.Empty()) {
    if (run.script.line[0] == '%')
      ParseLiteralItem(run.script.line, run.item.notes);
    else
      ParseSourceItem(run.script.line, run.source.name, run.item);
    SkipSeparator(run.io, run.script, run.log);
  }
  LogLine(run.io, run.log, Message(kPassedBefore, target, kPassedAfter));
  LogLine(run.io, run.log, "");
}
