/*
 * Passes long-file-name requests to the host table and tells from a volume query whether the
 * current drive takes long names. That query is made anew for each question and nothing is kept
 * between calls. No function here takes an IoState, so a failure never shows in the last I/O
 * status.
 */
#include "support/lfn.h"

#include "host/host.h"
#include "support/process.h"

namespace {
constexpr uint16_t kFsNameSize = 255;
}  // namespace

namespace {

// The volume query for the current drive: its result, and whether the volume
// takes long names.
uint16_t AskCurrentVolume(const HostTable& host, bool& longNames) {
  PathStr dir = CurrentDir(host);
  // Three bytes of the directory and a closing zero: "C:\work" gives "C:\".
  char root[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3 && i < dir.len; ++i) root[i] = static_cast<char>(dir.text[i]);
  char fsName[kFsNameSize] = {};
  uint16_t flags = 0, maxName = 0, maxPath = 0;
  const uint16_t result = LfnVolumeInfo(host, root, fsName, kFsNameSize, flags, maxName, maxPath);
  // A query that succeeds but names no file system counts as no long names, whatever its flags
  // say.
  longNames = result == 0 && fsName[0] != 0 && (flags & kVolumeLongNames) != 0;
  return result;
}

}  // namespace

bool LongNamesOffered(const HostTable& host) {
  bool longNames = false;
  // The code can be dropped, since a failed query sets longNames to false.
  AskCurrentVolume(host, longNames);
  return longNames;
}

bool LongNameServicesMissing(const HostTable& host) {
  bool longNames = false;
  // Other failures give false here too, so this is not the opposite of LongNamesOffered.
  return AskCurrentVolume(host, longNames) == kLfnMissing;
}

uint16_t LfnVolumeInfo(const HostTable& host, const char* rootName, char* fsName, uint16_t fsNameSize,
                       uint16_t& flags, uint16_t& maxNameLength, uint16_t& maxPathLength) {
  return host.lfnVolumeInfo(rootName, fsName, fsNameSize, &flags, &maxNameLength, &maxPathLength);
}

uint16_t LfnShortName(const HostTable& host, const char* longName, char* result, uint16_t capacity) {
  return host.lfnShortName(longName, result, capacity);
}

bool LfnShortPath(const HostTable& host, const PathStr& name, PathStr& shortPath) {
  CName longName;
  char result[256];  // a whole name of 255 bytes and its zero byte
  // shortPath is written only after both steps succeed.
  if (!ToCName(name, longName) || LfnShortName(host, longName.text, result, sizeof result) != 0) return false;
  shortPath = FromCName(result);
  return true;
}

uint16_t LfnRename(const HostTable& host, const char* oldName, const char* newName) {
  return host.lfnRename(oldName, newName);
}

void LfnPrepareMove(const HostTable& host, const ByteFile& output, const char* target) {
  // The handle means something only while the file is open; the step is skipped where the host has
  // no such entry.
  if (host.lfnPrepareMove != nullptr && output.open) host.lfnPrepareMove(output.handle, target);
}

bool LfnRenameReplaces(const HostTable& host) { return host.renameReplaces; }

uint16_t LfnDelete(const HostTable& host, const char* name) { return host.lfnDelete(name); }
