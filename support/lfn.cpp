#include "support/lfn.h"

#include "host/host.h"

bool LongNameMode = false;
CName SourceCName;
CName TargetCName;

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
