// The files a run made under the tool's fixed names (the run log and the
// temporary output), each with the identity its host tells it by, so that
// only those files are ever deleted or moved away again under such a name.
// Written once for the hosts; freestanding.
#pragma once

#include <cstdint>

// Identity: what tells a file apart on the host (device and inode, volume
// and file index); Same: whether two names are one on the host.
template <typename Identity, bool (*Same)(const char*, const char*)>
class OwnFileTable {
 public:
  struct Entry {
    bool used = false;
    char name[256] = {};
    Identity identity{};
  };

  Entry* Find(const char* name) {
    for (Entry& entry : entries_)
      if (entry.used && Same(entry.name, name)) return &entry;
    return nullptr;
  }

  // True when the run made the file of that identity; equal compares two.
  template <typename Equal>
  bool Made(const Identity& identity, Equal equal) const {
    for (const Entry& entry : entries_)
      if (entry.used && equal(entry.identity, identity)) return true;
    return false;
  }

  // The entry of that name, let go of until Keep; else a free one, or null
  // when the table is full or the name too long to keep.
  Entry* Take(const char* name) {
    int n = 0;
    while (name[n] != 0) ++n;
    Entry* entry = Find(name);
    for (int i = 0; i < kEntries && entry == nullptr; ++i)
      if (!entries_[i].used) entry = &entries_[i];
    if (entry == nullptr || n >= static_cast<int>(sizeof entry->name)) return nullptr;
    entry->used = false;
    return entry;
  }

  // The file the run made is now known by its name and identity.
  static void Keep(Entry* entry, const char* name, const Identity& identity) {
    int i = 0;
    for (; name[i] != 0; ++i) entry->name[i] = name[i];
    entry->name[i] = 0;
    entry->identity = identity;
    entry->used = true;
  }

 private:
  static constexpr int kEntries = 2;  // the run log and the temporary output
  Entry entries_[kEntries];
};
