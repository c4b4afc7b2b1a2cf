#include "check/dependency_guard.h"

#include "check/script_walk.h"
#include "compose/output.h"
#include "support/file_names.h"
#include "support/text_file.h"
#include "support/write_guard.h"

namespace {

struct Looking {
  const HostTable& host;
  const Reached& file;
  const Reached& script;
  DependencyPlace& place;
};

// The first name of the script that reaches the file is the one told; a
// target that reaches the script would leave another script to read after
// the run.
void Compare(Looking& l, const PathStr& name, DependencyClash clash) {
  if (l.place.clash != DependencyClash::kNone || name.Empty()) return;
  const Reached reached = Reach(l.host, name);
  if (clash == DependencyClash::kTarget && SameFile(reached, l.script)) clash = DependencyClash::kScriptWritten;
  else if (!SameFile(reached, l.file)) return;
  l.place.clash = clash;
  l.place.with = name;
}

void Target(void* context, const PathStr& name) {
  Compare(*static_cast<Looking*>(context), name, DependencyClash::kTarget);
}

void Source(void* context, const PathStr& name) {
  Compare(*static_cast<Looking*>(context), name, DependencyClash::kSource);
}

// Standard input, or what a look finds is no regular file. A look that
// fails refuses nothing: the run's own open tells what is wrong.
bool NotAFile(const HostTable& host, const PathStr& name) {
  HostEntry entry = HostEntry::kFile;
  return name.Empty() ||
         (LookUpName(host, name, entry) == 0 && entry != HostEntry::kFile && entry != HostEntry::kReadOnlyFile);
}

}  // namespace

DependencyPlace PlaceDependencies(IoState& io, ScriptReader& reader, RunLog& log, SourceItem& item,
                                  const PathStr& scriptName, const PathStr& fileName, bool longNameMode) {
  const HostTable& host = *io.host;
  DependencyPlace place;
  const Reached file = Reach(host, fileName);
  switch (RefusalOf(file)) {
    case WriteRefusal::kReadOnly: place.clash = DependencyClash::kReadOnly; return place;
    case WriteRefusal::kNotAFile: place.clash = DependencyClash::kNotAFile; return place;
    case WriteRefusal::kOthers: place.clash = DependencyClash::kOthers; return place;
    case WriteRefusal::kKernels: place.clash = DependencyClash::kKernels; return place;
    case WriteRefusal::kNone: break;
  }
  if (const char* own = RunsOwnNameReached(host, file, longNameMode))
    place.clash = SameText(Str(own), kRunLogName) ? DependencyClash::kRunLog : DependencyClash::kTempOutput;
  const Reached script = Reach(host, scriptName);
  if (place.clash == DependencyClash::kNone && SameFile(file, script)) {
    place.clash = DependencyClash::kScript;
  } else if (NotAFile(host, scriptName)) {
    // Looked at before anything reads it: a pipe gives its bytes once.
    place.clash = DependencyClash::kScriptNotAFile;
  }
  if (place.clash != DependencyClash::kNone) return place;
  // A script that cannot be read whole here would let a clash slip past.
  NewScriptReader(reader);
  TextOpenRead(io, reader.file, scriptName);
  if (IoResult(io) != 0) {
    place.clash = DependencyClash::kScriptUnread;
    return place;
  }
  Looking looking = {host, file, script, place};
  WalkScript(io, reader, log, item, {&looking, Target, Source});
  if (reader.file.failed) place.clash = DependencyClash::kScriptUnread;
  TextClose(io, reader.file);
  IoResult(io);
  return place;
}
