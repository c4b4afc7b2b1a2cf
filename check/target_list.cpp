#include "check/target_list.h"

#include "check/checker.h"
#include "check/finding_texts.h"
#include "check/script_file.h"
#include "check/script_walk.h"
#include "support/console.h"
#include "support/file_names.h"

namespace {

struct Listing {
  CheckState& c;
  const char* lineEnd;
};

void ListTarget(void* context, const PathStr& target) {
  Listing& l = *static_cast<Listing*>(context);
  if (!TrackedFile(*l.c.io.host, target) || !l.c.targets.Add(target)) return;
  ConWrite(l.c.findings.console, target);
  ConWrite(l.c.findings.console, l.lineEnd);
}

void NoSource(void*, const PathStr&) {}

}  // namespace

int ListTargetsOf(CheckState& c, int scriptWord, const char* lineEnd) {
  // The list is the targets alone. What makes it other than the script
  // means (LF line ends, a byte-order mark) goes to standard error, and the
  // status says so; a pipe, which gives its bytes once, is read once.
  c.findings.toStandardError = true;
  if (OpenScript(c, scriptWord, false) != kCheckClean) return kCheckUnread;
  HostEntry entry = HostEntry::kFile;
  const bool file = LookUpName(*c.io.host, c.scriptName, entry) == 0 &&
                    (entry == HostEntry::kFile || entry == HostEntry::kReadOnlyFile);
  if (file && !CheckLineEnds(c, c.scriptName)) {
    TextClose(c.io, c.script.file);
    IoResult(c.io);
    ScriptNote(c.findings, FindingCode::kCannotReadScript, kCannotReadScript);
    return kCheckUnread;
  }
  Listing listing = {c, lineEnd};
  WalkScript(c.io, c.script, c.log, c.item, {&listing, ListTarget, NoSource});
  const bool whole = !c.script.file.failed;
  TextClose(c.io, c.script.file);
  IoResult(c.io);
  if (!whole) {
    ScriptNote(c.findings, FindingCode::kCannotReadScript, kCannotReadScript);
    return kCheckUnread;
  }
  return c.findings.count == 0 ? kCheckClean : kCheckFindings;
}
