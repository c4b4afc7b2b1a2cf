#include "check/dependencies.h"

#include "check/script_walk.h"
#include "host/host.h"
#include "support/console.h"
#include "support/language.h"

namespace {

// A name left out, on standard error: "pelmoran: NAME ... FILE; ...".
constexpr char kNotePrefix[] = "pelmoran: ";
constexpr UserText kLeftOutMiddle = {" nelze zapsat do souboru zavislosti ",
                                     " cannot be written in the dependency file "};
constexpr UserText kLeftOutAfter = {"; vynechavam ho", "; it is left out"};

// The targets GNU make gives a meaning of its own (".PHONY: S.TXT" would make
// the script phony, ".SUFFIXES:" would empty the suffixes, ".WAIT" is a mark
// among prerequisites), and its default suffixes, from which ".c" and ".c.o"
// are suffix rules, not files.
constexpr const char* kMakeSpecialTargets[] = {
    ".PHONY",     ".SUFFIXES", ".DEFAULT",         ".PRECIOUS", ".INTERMEDIATE",        ".NOTINTERMEDIATE",
    ".SECONDARY", ".SECONDEXPANSION", ".DELETE_ON_ERROR", ".IGNORE", ".LOW_RESOLUTION_TIME", ".SILENT",
    ".EXPORT_ALL_VARIABLES", ".NOTPARALLEL", ".ONESHELL", ".POSIX", ".WAIT"};
constexpr const char* kMakeSuffixes[] = {".out", ".a",    ".ln",  ".o",       ".c",    ".cc",      ".C",
                                         ".cpp", ".p",    ".f",   ".F",       ".m",    ".r",       ".y",
                                         ".l",   ".ym",   ".yl",  ".s",       ".S",    ".mod",     ".sym",
                                         ".def", ".h",    ".info", ".dvi",    ".tex",  ".texinfo", ".texi",
                                         ".txinfo", ".w", ".ch",  ".web",     ".sh",   ".elc",     ".el"};

struct Writing {
  IoState& io;
  Dependencies& deps;
  const PathStr& fileName;
  HostLanguage language;
  bool drives;          // a name may begin with a drive ("C:"), whose colon make and ninja take as it stands
  bool scriptWritable;  // the script's name, which every rule names
};

// Whether the n bytes spell the text, no more and no less.
bool SpellsText(const uint8_t* bytes, int n, const char* text) {
  for (int i = 0; i < n; ++i)
    if (text[i] == 0 || bytes[i] != static_cast<uint8_t>(text[i])) return false;
  return text[n] == 0;
}

bool OneOf(const uint8_t* bytes, int n, const char* const* texts, int count) {
  for (int i = 0; i < count; ++i)
    if (SpellsText(bytes, n, texts[i])) return true;
  return false;
}

constexpr int kSpecialCount = sizeof kMakeSpecialTargets / sizeof kMakeSpecialTargets[0];
constexpr int kSuffixCount = sizeof kMakeSuffixes / sizeof kMakeSuffixes[0];

bool Suffix(const uint8_t* bytes, int n) { return OneOf(bytes, n, kMakeSuffixes, kSuffixCount); }

// A name make reads as something other than a file: a special target, a
// suffix or a pair of suffixes.
bool MakeOwnName(const PathStr& name) {
  if (!BeginsWith(name, '.')) return false;
  if (OneOf(name.text, name.len, kMakeSpecialTargets, kSpecialCount) || Suffix(name.text, name.len)) return true;
  for (int i = 1; i < name.len; ++i)
    if (name.text[i] == '.' && Suffix(name.text, i) && Suffix(name.text + i, name.len - i)) return true;
  return false;
}

// A byte no escape carries: a control byte; one that ends a name for
// ninja, which has no escape for it; "=", which turns make's rule line into
// an assignment; "%", which make takes for a pattern in a target unless a
// backslash stands before it, a backslash ninja keeps.
bool Uncarried(uint8_t c) {
  return c < 32 || c == 127 || c == '"' || c == '&' || c == '\'' || c == '*' || c == ';' || c == '<' || c == '>' ||
         c == '?' || c == '^' || c == '`' || c == '|' || c == '=' || c == '%';
}

// True when the name, escaped by PutEscapedName, reads back as itself for
// GNU make and for ninja, as a target and as a prerequisite alike. Besides
// the bytes above: after a backslash, make wants "#", ":" and "$" escaped once more
// and ninja takes them as they stand; a backslash, colon or space at the
// end of a name is read as an escape, a separator or dropped; make expands
// a leading "~" to a home folder, looks for a library for "-lNAME" and a
// file that matches a "[...]" pattern, and takes "A(M)" and "(M)" for a
// member of an archive.
bool Writable(const PathStr& name) {
  if (name.Empty()) return false;
  int bracket = -1;  // where the first "[" is
  for (int i = 0; i < name.len; ++i) {
    const uint8_t c = name.text[i];
    if (Uncarried(c)) return false;
    if (i > 0 && name.text[i - 1] == '\\' && (c == '#' || c == ':' || c == '$')) return false;
    if (c == '[' && bracket < 0) bracket = i;
    if (c == ']' && bracket >= 0) return false;
  }
  const uint8_t last = name.text[name.len - 1];
  if (last == '\\' || last == ':' || last == ' ') return false;
  if (name.text[0] == '~' || (name.len > 1 && name.text[0] == '-' && name.text[1] == 'l')) return false;
  if (last == ')' && HasByte(name, '(')) return false;
  return !MakeOwnName(name);
}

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

// A name as make and ninja read it: a backslash before a space, and each
// backslash just before the space doubled; a backslash before "#" and ":",
// but not before the colon of a drive; "$" as "$$". A name with a backslash
// just before "#", ":" or "$" is never written.
void PutEscapedName(Writing& w, const PathStr& name) {
  Escaped e = {w.io, w.deps.file, {}};
  int backslashes = 0;
  for (int i = 0; i < name.len; ++i) {
    const uint8_t c = name.text[i];
    const bool drive = w.drives && c == ':' && i == 1 && (name.text[0] | 0x20) >= 'a' && (name.text[0] | 0x20) <= 'z';
    if (c == ' ') {
      for (int k = 0; k <= backslashes; ++k) Put(e, '\\');
    } else if ((c == '#' || c == ':') && !drive) {
      Put(e, '\\');
    } else if (c == '$') {
      Put(e, '$');
    }
    Put(e, c);
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  TextWrite(w.io, w.deps.file, e.out);
}

// Whether the name goes in the file: a name of no file (the console, a
// device) is passed over, and one make or ninja would misread is left out.
bool Written(const Writing& w, const PathStr& name) { return Writable(name) && TrackedFile(*w.io.host, name); }

// One note for each name left out, however often the script names it.
void NoteLeftOut(Writing& w, const PathStr& name) {
  if (name.Empty() || Writable(name) || !w.deps.leftOut.Add(name)) return;
  ErrWrite(w.io, kNotePrefix);
  ErrWriteName(w.io, name);
  ErrWrite(w.io, kLeftOutMiddle.In(w.language));
  ErrWriteName(w.io, w.fileName);
  ErrWrite(w.io, kLeftOutAfter.In(w.language));
  ErrWrite(w.io, w.deps.lineEnd);
}

void EndRule(Writing& w) {
  if (!w.deps.inRule) return;
  TextWrite(w.io, w.deps.file, Str(w.deps.lineEnd));
  w.deps.inRule = false;
}

void RuleFor(void* context, const PathStr& target) {
  Writing& w = *static_cast<Writing*>(context);
  EndRule(w);
  if (!Written(w, target)) return;
  PutEscapedName(w, target);
  TextWrite(w.io, w.deps.file, Str(":"));
  if (w.scriptWritable) {
    TextWrite(w.io, w.deps.file, Str(" "));
    PutEscapedName(w, w.deps.script);
  }
  w.deps.inRule = true;
}

void Prerequisite(void* context, const PathStr& name) {
  Writing& w = *static_cast<Writing*>(context);
  if (!w.deps.inRule || !Written(w, name)) return;
  TextWrite(w.io, w.deps.file, Str(" "));
  PutEscapedName(w, name);
}

// The second reading tells each name left out, once, where the script
// names it; it runs only when the first one was whole.
void NoteTarget(void* context, const PathStr& target) { NoteLeftOut(*static_cast<Writing*>(context), target); }

void EmptyRule(void* context, const PathStr& name) {
  Writing& w = *static_cast<Writing*>(context);
  NoteLeftOut(w, name);
  // Each source is looked at once, the first time it is met.
  if (SameText(name, w.deps.script) || !w.deps.given.Add(name) || !Written(w, name)) return;
  PutEscapedName(w, name);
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

DependencyWrite WriteDependencies(IoState& io, ScriptReader& script, RunLog& log, SourceItem& item, Dependencies& deps,
                                  const PathStr& scriptName, const PathStr& fileName, const char* lineEnd,
                                  HostLanguage language) {
  deps.lineEnd = lineEnd;
  deps.script = scriptName;
  deps.inRule = false;
  deps.given.Clear();
  deps.leftOut.Clear();
  TextCreateDraft(io, deps.file, fileName);
  if (IoResult(io) != 0) return DependencyWrite::kNotWritten;
  Writing w = {io, deps, fileName, language, io.host->directorySeparator == '\\', Writable(scriptName)};
  // A write that failed holds the status, which every later transfer then
  // waits behind: it is told before the script's reading is.
  bool read = Walk(io, script, log, item, scriptName, {&w, RuleFor, Prerequisite});
  EndRule(w);
  if (read && !deps.file.failed) {
    NoteLeftOut(w, scriptName);
    read = Walk(io, script, log, item, scriptName, {&w, NoteTarget, EmptyRule});
  }
  const bool written = !deps.file.failed && !IoPending(io);
  TextFinishDraft(io, deps.file, fileName, read && written);
  const bool placed = IoResult(io) == 0;
  if (!written) return DependencyWrite::kNotWritten;
  if (!read) return DependencyWrite::kScriptUnread;
  return placed ? DependencyWrite::kWritten : DependencyWrite::kNotWritten;
}
