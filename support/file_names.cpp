/*
 * Turns counted names into the zero-terminated text the host takes and passes them to the host's
 * calls. The two functions that act on a file go through HostName, so a name with a NUL byte
 * leaves kIoNameRefused in the last I/O status. The functions that only ask take no IoState and
 * answer such a name as if nothing stood under it.
 */
#include "support/file_names.h"

bool ToCName(const PathStr& name, CName& out) {
  bool whole = true;
  for (int i = 0; i < name.len; ++i) {
    out.text[i] = static_cast<char>(name.text[i]);
    // The copy runs on past a NUL byte, so out is filled either way and only the result tells that
    // the host would stop early: of "ab", NUL, "c" it would see "ab".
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

bool HostName(IoState& io, const PathStr& name, CName& cName) {
  if (ToCName(name, cName)) return true;
  NoteIo(io, kIoNameRefused);
  return false;
}

bool OpenByName(IoState& io, const PathStr& name, HostCall how, HostHandle standardHandle, HostHandle& handle,
                bool& standard) {
  standard = name.Empty();
  if (standard) {
    handle = standardHandle;
    return true;
  }
  CName cName;
  if (!HostName(io, name, cName)) return false;
  const uint16_t code = how(io, cName.text, &handle);
  // A success leaves an earlier failure waiting, so the result is taken from code and not from the
  // status.
  NoteIo(io, code);
  return code == 0;
}

void EraseOwnFile(IoState& io, const PathStr& name) {
  CName cName;
  if (HostName(io, name, cName)) NoteIo(io, io.host->removeOwn(cName.text));
}

uint16_t LookUpName(const HostTable& host, const PathStr& name, HostEntry& entry) {
  CName cName;
  if (name.Empty() || !ToCName(name, cName)) return kHostFileNotFound;
  return host.lookUp(cName.text, &entry);
}

bool OwnNameBlocked(const HostTable& host, const PathStr& name) {
  CName cName;
  bool blocked = false;
  // A host without this entry, a refused name and a failed query all count as not blocked.
  if (host.ownBlocked == nullptr || !ToCName(name, cName) || host.ownBlocked(cName.text, &blocked) != 0) return false;
  return blocked;
}

bool OthersTarget(const HostTable& host, const PathStr& name) {
  CName cName;
  bool others = false;
  if (host.othersTarget == nullptr || !ToCName(name, cName) || host.othersTarget(cName.text, &others) != 0)
    return false;
  return others;
}

bool RightDenied(const HostTable& host, const PathStr& name, HostRight right) {
  CName cName;
  if (host.mayAccess == nullptr || !ToCName(name, cName)) return false;
  // Another failure code, such as one for a missing file, is no denial.
  return host.mayAccess(cName.text, right) == kHostAccessDenied;
}

uint16_t OtherCaseName(const HostTable& host, const PathStr& name, PathStr& other) {
  CName cName;
  char found[256];
  if (name.Empty() || !ToCName(name, cName)) return kHostFileNotFound;
  const uint16_t code = host.otherCase(cName.text, found, sizeof found);
  // On failure other keeps what it held.
  if (code == 0) other = FromCName(found);
  return code;
}
