#include "support/write_guard.h"

#include "support/file_names.h"

Reached Reach(const HostTable& host, const PathStr& name) {
  Reached reached;
  reached.name = name;
  CName cName;
  reached.known = host.identify != nullptr && ToCName(name, cName) && !name.Empty() &&
                  host.identify(cName.text, &reached.identity) == 0;
  return reached;
}

bool SameFile(const Reached& a, const Reached& b) {
  if (!a.known || !b.known) return SameText(a.name, b.name);
  const HostIdentity& x = a.identity;
  const HostIdentity& y = b.identity;
  if (x.exists != y.exists || x.volume != y.volume || x.file != y.file) return false;
  // Another user's link, which the walk went no further into, is known by
  // what it is, not by a file: it is the same as nothing else.
  if (x.exists) return x.file != 0 || !(x.others || y.others);
  if (x.lastLength != y.lastLength) return false;
  for (int i = 0; i < x.lastLength; ++i)
    if (x.last[i] != y.last[i]) return false;
  return true;
}

WriteRefusal RefusalOf(const Reached& reached) {
  const HostIdentity& id = reached.identity;
  if (!reached.known || !id.exists) return WriteRefusal::kNone;
  if (id.others) return WriteRefusal::kOthers;
  if (id.kernels) return WriteRefusal::kKernels;
  if (id.entry == HostEntry::kReadOnlyFile) return WriteRefusal::kReadOnly;
  return id.entry == HostEntry::kFile ? WriteRefusal::kNone : WriteRefusal::kNotAFile;
}
