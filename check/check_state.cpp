/*
 * Resets one reused check state in place, so that targets and templates met by an earlier check do
 * not reach the next.
 */
#include "check/check_state.h"

#include "compose/output.h"
#include "support/lfn.h"

// Leaves deps as it stands: WriteDependencies clears its tables itself.
void NewCheckState(CheckState& c, const HostTable& host, const PathStr& scriptName, const char* lineEnd,
                   HostLanguage language) {
  // Replaces the whole of io, so the host must be set after it; only its address is kept, and the
  // table must outlive the check.
  c.io = IoState{};
  c.io.host = &host;
  BeginFindings(c.findings, host, scriptName, lineEnd, language);
  c.longNameMode = LongNamesOffered(host);
  NewScriptReader(c.script);
  NewRunLog(c.log);
  NewSourceItem(c.item);
  TextReset(c.rawScript);
  c.scriptName = scriptName;
  c.scriptFile = Reach(host, scriptName);
  c.runLog = Reach(host, Str(kRunLogName));
  c.tempOutput = Reach(host, Str(kTempOutputName));
  c.itemLine = 0;
  c.at = 0;
  c.commandTarget.len = 0;
  c.tempBlocked = false;
  c.noTempOutput = false;
  ForgetTargets(c.targets);
  ForgetTemplates(c.templates);
}
