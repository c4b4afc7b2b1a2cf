// The state of one check: what the checker keeps while it reads a script,
// made new for each check holding the host it was handed.
#pragma once

#include <cstdint>

#include "check/dependencies.h"
#include "check/earlier_targets.h"
#include "check/findings.h"
#include "check/template_check.h"
#include "host/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/log.h"
#include "support/text.h"
#include "support/text_file.h"
#include "support/write_guard.h"

// The state of one check, in static storage and handed down by reference:
// the findings so far, the mode, the script read as a run reads it with the
// item as the parser read it (its log is never opened), the script read a
// second time for its line ends, the command in hand, the targets written so
// far and what the template items met.
struct CheckState {
  IoState io;
  Findings findings;
  bool longNameMode = false;
  ScriptReader script;
  RunLog log;
  SourceItem item;
  TextFile rawScript;
  PathStr scriptName;
  // What the script's name and the run's fixed names reach, for the targets
  // that would write over them.
  Reached scriptFile, runLog, tempOutput;
  uint32_t itemLine = 0;     // the line the script line buffer came from
  Spot at = 0;               // where the target or the item in hand begins
  PathStr commandTarget;     // the target of the command being checked
  bool tempBlocked = false;  // VYSTUP.$$$ cannot be made: told at the first command
  bool noTempOutput = false;  // long-name mode makes no output at all: told at line 1 or the first command
  EarlierTargets targets;
  TemplateCheck templates;
  Dependencies deps;
};

// Makes the state new where it stands, holding the host given, for the
// script of that name: it is too large to be made on the stack and copied.
// What the fixed names reach is asked anew each time, of this host.
void NewCheckState(CheckState& c, const HostTable& host, const PathStr& scriptName, const char* lineEnd,
                   HostLanguage language);

