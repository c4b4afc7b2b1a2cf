// The checker's entries: the program's one check state, made new holding the
// host each entry is handed, and handed on to the check, the list of targets
// or the dependency file.
#include "check/checker.h"

#include "check/check_state.h"
#include "check/script_check.h"
#include "check/script_file.h"
#include "check/target_list.h"
#include "support/language.h"
#include "support/process.h"

namespace {

// The program's own check, made new by every entry.
CheckState Checked;

}  // namespace

CheckResult CheckScript(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language) {
  NewCheckState(Checked, host, ParamStr(host, scriptWord), lineEnd, language);
  return CheckCommandsOf(Checked, scriptWord);
}

int ListTargets(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language) {
  NewCheckState(Checked, host, ParamStr(host, scriptWord), lineEnd, language);
  return ListTargetsOf(Checked, scriptWord, lineEnd);
}

CheckResult CheckScriptFor(const HostTable& host, const PathStr& script, HostLanguage language,
                           const FindingReceiver& receiver) {
  NewCheckState(Checked, host, script, "\n", language);
  Checked.findings.receiver = &receiver;
  return CheckCommandsOf(Checked, kScriptNamed);
}

DependencyWrite WriteDependencyFile(const HostTable& host, int scriptWord, int fileWord, const char* lineEnd) {
  CheckState& c = Checked;
  NewCheckState(c, host, ParamStr(host, scriptWord), lineEnd, HostLanguage::kCzech);
  if (!ParamFits(host, fileWord)) return DependencyWrite::kNotWritten;
  return WriteDependencies(c.io, c.script, c.log, c.item, c.deps, c.scriptName, ParamStr(host, fileWord), lineEnd,
                           UserLanguage(host));
}

DependencyPlace CheckDependencyPlace(const HostTable& host, int scriptWord, int fileWord) {
  CheckState& c = Checked;
  const PathStr script = ParamStr(host, scriptWord);
  NewCheckState(c, host, script, "\n", HostLanguage::kCzech);
  return PlaceDependencies(c.io, c.script, c.log, c.item, script, ParamStr(host, fileWord), c.longNameMode);
}
