// Whether a run may write its dependency file where the name given leads:
// never over the script, a file the script reads or writes, a file the run
// itself writes, or what no run replaces. Decided before the run by what
// each name reaches, so that no spelling of a name slips past.
#pragma once

#include <cstdint>

#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/log.h"
#include "support/text.h"

enum class DependencyClash : uint8_t {
  kNone,
  kScriptNotAFile,  // standard input, a pipe, a device: it cannot be read again after the run
  kScript,
  kRunLog,
  kTempOutput,
  kTarget,  // a target of the script's, named in `with`
  kSource,  // a source of the script's, named in `with`
  kReadOnly,
  kNotAFile,
  kOthers,   // another user's file or link in a shared folder
  kKernels,  // one of the kernel's own links
};

struct DependencyPlace {
  DependencyClash clash = DependencyClash::kNone;
  PathStr with;
};

// Reads the script through the reader given; a script that cannot be read
// is no clash here: the run tells it as it always does.
DependencyPlace PlaceDependencies(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item,
                                  const PathStr& scriptName, const PathStr& fileName, bool longNameMode);
