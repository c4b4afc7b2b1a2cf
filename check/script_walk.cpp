/*
 * Reads an open script through to its end, handing each usable target and each source name to the
 * caller's callbacks, and separately tells whether a name is one a build can track.
 */
#include "check/script_walk.h"

#include "host/host.h"
#include "support/file_names.h"

void WalkScript(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, const ScriptVisitor& visit) {
  while (NextCommandLine(io, script, log)) {
    PathStr target;
    // A head that does not parse gives no command callback, so a target is never reported from it.
    if (!ParseCommand(io, script.line, target, log)) continue;
    visit.command(visit.context, target);
    while (!script.line.Empty()) {
      if (script.line[0] == '%') {
        ParseLiteralItem(script.line, item.notes);
      } else {
        PathStr source;
        ParseSourceItem(script.line, source, item);
        visit.source(visit.context, source);
      }
      // This step can read the next line of the script, so the loop's test then sees the continued
      // items.
      SkipSeparator(io, script, log);
    }
  }
}

bool TrackedFile(const HostTable& host, const PathStr& name) {
  if (name.Empty() || HasByte(name, '\n') || HasByte(name, '\r')) return false;
  HostEntry entry = HostEntry::kFile;
  if (LookUpName(host, name, entry) != 0) return true;  // not there yet, or not to be seen: named all the same
  return entry != HostEntry::kDevice && entry != HostEntry::kBlockDevice && entry != HostEntry::kPipe;
}
