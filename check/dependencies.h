// The dependency file of a run, in the form make and ninja read: a rule for
// each command that writes a file, naming the script and every source its
// items name, whether it exists or not, then an empty rule for each of those
// sources, so that a source the script no longer names stops no build. A
// name that make or ninja would read as another is left out, with a note.
#pragma once

#include "check/name_table.h"
#include "host/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/log.h"
#include "support/text_file.h"

struct Dependencies {
  TextFile file;
  const char* lineEnd = nullptr;  // from WriteDependencies
  PathStr script;
  bool inRule = false;          // a rule's line is being written
  NameTable<1u << 17> given;    // the sources that have their empty rule
  NameTable<1u << 14> leftOut;  // the names left out, each told once
};

// What became of a dependency file: written whole, or, with the file as it
// was, not, because the script could not be read again, or because the file
// could not be written or put in place.
enum class DependencyWrite : uint8_t { kWritten, kScriptUnread, kNotWritten };

// Reads the script twice and writes the file whole under a name of its own
// beside FILE, which then takes FILE's place. Whether FILE may be written
// there is decided before the run. Each name left out is told on standard
// error, in the language given.
DependencyWrite WriteDependencies(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, Dependencies& deps,
                       const PathStr& scriptName, const PathStr& fileName, const char* lineEnd,
                       HostLanguage language);
