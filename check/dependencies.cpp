#include "check/dependencies.h"

#include "check/script_walk.h"

namespace {

struct Writing {
  IoState& io;
  Dependencies& deps;
  const PathStr& fileName;
  bool clash;  // the file is named in the script: it would take the place of a target or a source
};

// The escaped name goes out through a buffer that is written whenever it
// is full, so no name, however many of its bytes grow, runs past it.
struct Escaped {
  IoState& io;
  TextFile& file;
  PathStr out;
};

void Put(Escaped& e, uint8_t c) {
  if (e.out.len == PathStr::kCapacity) {
    TextWrite(e.io, e.file, e.out);
    e.out.len = 0;
  }
  e.out.text[e.out.len++] = c;
}

// A name as make and ninja read it: a space, a tab and "#" after a
// backslash, each backslash before them doubled, "$" as "$$", and a colon
// after a backslash except in a drive name ("C:"), where both take it as it
// stands.
void PutName(IoState& io, TextFile& f, const PathStr& name) {
  Escaped e = {io, f, {}};
  int backslashes = 0;
  for (int i = 0; i < name.len; ++i) {
    const uint8_t c = name.text[i];
    const bool drive = c == ':' && i == 1 && ((name.text[0] | 0x20) >= 'a' && (name.text[0] | 0x20) <= 'z');
    if (c == ' ' || c == '\t' || c == '#' || (c == ':' && !drive)) {
      for (int k = 0; k <= backslashes; ++k) Put(e, '\\');
    } else if (c == '$') {
      Put(e, '$');
    }
    Put(e, c);
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  TextWrite(io, f, e.out);
}

void EndRule(Writing& w) {
  if (!w.deps.inRule) return;
  TextWrite(w.io, w.deps.file, Str(w.deps.lineEnd));
  w.deps.inRule = false;
}

void RuleFor(void* context, const PathStr& target) {
  Writing& w = *static_cast<Writing*>(context);
  if (SameText(target, w.fileName)) w.clash = true;
  EndRule(w);
  if (!TrackedFile(target)) return;
  PutName(w.io, w.deps.file, target);
  TextWrite(w.io, w.deps.file, Str(": "));
  PutName(w.io, w.deps.file, w.deps.script);
  w.deps.inRule = true;
}

void Prerequisite(void* context, const PathStr& name) {
  Writing& w = *static_cast<Writing*>(context);
  if (SameText(name, w.fileName)) w.clash = true;
  if (!w.deps.inRule || !TrackedFile(name)) return;
  TextWrite(w.io, w.deps.file, Str(" "));
  PutName(w.io, w.deps.file, name);
}

void NoRule(void*, const PathStr&) {}

void EmptyRule(void* context, const PathStr& name) {
  Writing& w = *static_cast<Writing*>(context);
  // Each source is looked at once, the first time it is met.
  if (SameText(name, w.deps.script) || !w.deps.given.Add(name) || !TrackedFile(name)) return;
  PutName(w.io, w.deps.file, name);
  TextWrite(w.io, w.deps.file, Str(":"));
  TextWrite(w.io, w.deps.file, Str(w.deps.lineEnd));
}

// One reading of the script, from its start; false when it cannot be read whole.
bool Walk(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, const PathStr& scriptName,
          const ScriptVisitor& visit) {
  NewScriptReader(script);
  TextOpenRead(io, script.file, scriptName);
  if (IoResult(io) != 0) return false;
  WalkScript(io, script, log, item, visit);
  const bool whole = !script.file.failed;
  TextClose(io, script.file);
  IoResult(io);
  return whole;
}

}  // namespace

bool WriteDependencies(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, Dependencies& deps,
                       const PathStr& scriptName, const PathStr& fileName, const char* lineEnd) {
  // A file the script reads or writes, the script itself among them, is no
  // place for the dependencies: it would be lost.
  if (SameText(fileName, scriptName)) return false;
  deps.lineEnd = lineEnd;
  deps.script = scriptName;
  deps.inRule = false;
  deps.given.Clear();
  TextCreateDraft(io, deps.file, fileName);
  if (IoResult(io) != 0) return false;
  Writing w = {io, deps, fileName, false};
  bool whole = Walk(io, script, log, item, scriptName, {&w, RuleFor, Prerequisite});
  EndRule(w);
  whole = whole && !w.clash;
  whole = whole && Walk(io, script, log, item, scriptName, {&w, NoRule, EmptyRule});
  // A write that failed is waiting in the status; the draft then goes.
  TextFinishDraft(io, deps.file, fileName, whole && !IoPending(io));
  return IoResult(io) == 0 && whole;
}
