// A script read as the run reads it, without carrying out a command: each
// command's target and the names of its sources, for the list of targets and
// the dependency file.
#pragma once

#include "host/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/log.h"
#include "support/text.h"

// Told of each command with a usable head, then of each source its items
// name (a literal names none), with the context the walk was given.
struct ScriptVisitor {
  void* context;
  void (*command)(void* context, const PathStr& target);
  void (*source)(void* context, const PathStr& name);
};

// Walks the open script to its end; the log is one that is never opened.
void WalkScript(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, const ScriptVisitor& visit);

// True when the name stands for a file a build can track: not empty (the
// console or standard input), not a device or a pipe, and without a line end.
bool TrackedFile(const HostTable& host, const PathStr& name);
