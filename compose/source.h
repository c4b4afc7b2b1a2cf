// The current source item's file: resolved, opened, copied raw or expanded,
// closed.
#pragma once

#include "compose/output.h"
#include "compose/seen_markers.h"
#include "support/byte_file.h"
#include "support/log.h"
#include "support/text.h"

// The current source: opened by OpenSource, read by the raw copy and the
// expander, closed by CloseSource. Its owner keeps it in static storage.
struct CommandSource {
  ByteFile file;
  PathStr name;  // the name the parser delivered; in long-name mode its short path once found
  SourceBuffer buffer;      // a template's bytes, a block at a time
  bool readFailed = false;  // a block read of the template failed, as opposed to its end
  SeenMarkers seen;         // the markers the expansion has met so far
};

// Opens the source under its name, in long-name mode through its short
// path; false after its failure line.
bool OpenSource(IoState& io, CommandSource& source, bool longNameMode, RunLog& log);

// Copies the source to the output: by the host's own copy where it has one,
// else block by block through the storage of the output's buffer, which is
// empty between items.
void CopySource(IoState& io, CommandSource& source, CommandOutput& output, RunLog& log);

void CloseSource(IoState& io, CommandSource& source, RunLog& log);

// Logs that the source could not be read or written whole; the raw copy and
// the expander both end with it.
void ReportCopyIncomplete(IoState& io, const CommandSource& source, RunLog& log);
