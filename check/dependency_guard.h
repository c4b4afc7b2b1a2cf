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
  kScriptWritten,  // a target of the script's, named in `with`, is the script
  kScriptUnread,   // the script cannot be read whole before the run
};

struct DependencyPlace {
  DependencyClash clash = DependencyClash::kNone;
  PathStr with;
};

// Reads the script through the reader given.
DependencyPlace PlaceDependencies(IoState& io, ScriptReader& reader, RunLog& log, SourceItem& item,
                                  const PathStr& scriptName, const PathStr& fileName, bool longNameMode);
