// The state of one run: the I/O services' state, the mode, the script, the
// log, and the command being carried out (its item, its source and its
// output). Its owner keeps it in static storage and hands it down by
// reference; making a run new is making this object new.
#pragma once

#include "compose/output.h"
#include "compose/source.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/log.h"

struct RunState {
  IoState io;
  bool longNameMode = false;  // decided once by the start-up probe, before the script is opened
  // In long-name mode, a command with an error leaves its old target as it
  // was and its output is dropped, so that a build tries it again.
  bool keepTargetOnError = false;
  // In long-name mode, an output the same as its target, byte for byte, is
  // dropped and the target left as it is.
  bool keepUnchanged = false;
  ScriptReader script;
  RunLog log;
  SourceItem item;
  CommandSource source;
  CommandOutput output;
};

// Makes the state new where it stands, holding the host given: the object is
// too large for a copy on the DOS program's stack.
inline void NewRunState(RunState& run, const HostTable& host) {
  run.io = IoState{};
  run.io.host = &host;
  run.longNameMode = false;
  run.keepTargetOnError = false;
  run.keepUnchanged = false;
  NewScriptReader(run.script);
  NewRunLog(run.log);
  NewSourceItem(run.item);
  run.source.file = ByteFile{};
  run.source.name.len = 0;
  run.source.buffer.count = 0;
  run.source.buffer.pos = 0;
  run.source.readFailed = false;
  run.output.file = ByteFile{};
  run.output.name.len = 0;
  run.output.target.name.len = 0;
  run.output.target.whole = true;
  StartOutputBuffer(host, run.output.buffer);
}
