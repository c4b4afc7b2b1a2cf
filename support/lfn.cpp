#include "support/lfn.h"

#include "host/host.h"

bool LongNameMode = false;
CName SourceCName;
CName TargetCName;

bool ToCName(const PathStr& name, CName& out) {
  bool whole = true;
  for (int i = 0; i < name.len; ++i) {
    out.text[i] = static_cast<char>(name.text[i]);
    if (name.text[i] == 0) whole = false;
  }
  out.text[name.len] = 0;
  return whole;
}

PathStr FromCName(const char* name) {
  PathStr s;
  int n = 0;
  while (n < PathStr::kCapacity && name[n] != 0) ++n;
  AssignBytes(s, reinterpret_cast<const uint8_t*>(name), n);
  return s;
}

uint16_t LfnVolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t& flags,
                       uint16_t& maxNameLength, uint16_t& maxPathLength) {
  return Host.lfnVolumeInfo(rootName, fsName, fsNameSize, &flags, &maxNameLength, &maxPathLength);
}

uint16_t LfnShortName(const char* longName, char* result, uint16_t capacity) {
  return Host.lfnShortName(longName, result, capacity);
}

uint16_t LfnRename(const char* oldName, const char* newName) { return Host.lfnRename(oldName, newName); }

bool LfnRenameReplaces() { return Host.renameReplaces; }

uint16_t LfnDelete(const char* name) { return Host.lfnDelete(name); }
