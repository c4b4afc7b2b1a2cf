// The guard every file a run writes passes: whether two names reach one
// file, decided by what each reaches (its identity after the run's own walk),
// never by how the names are spelt.
#pragma once

#include "host/host.h"
#include "support/text.h"

// A name and what it reaches. Where the host cannot tell (it has no such
// service, the name holds a NUL byte, the walk to it fails), the name stands
// for itself: only the same spelling is the same file.
struct Reached {
  PathStr name;
  bool known = false;
  HostIdentity identity;
};

Reached Reach(const HostTable& host, const PathStr& name);

// True when the two reach one file, or one place where a file would be made.
bool SameFile(const Reached& a, const Reached& b);

// Why a run may not write over what the name reaches: nothing stands
// there, or a regular file that no rule keeps from the run, is kNone.
enum class WriteRefusal : uint8_t { kNone, kReadOnly, kNotAFile, kOthers, kKernels };
WriteRefusal RefusalOf(const Reached& reached);
