/*
 * Turns a counted name into zero-terminated text and puts it to the entries of the Host table.
 * Opening and erasing go through HostName, so a name with a NUL byte leaves a failure in the I/O
 * status. The questions call ToCName directly and take no IoState: such a name just gets the
 * answer false, or kHostFileNotFound from LookUpName.
 */
#include "support/file_names.h"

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

bool HostName(IoState& io, const PathStr& name, CName& host) {
  if (ToCName(name, host)) return true;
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
  CName host;
  if (!HostName(io, name, host)) return false;
  const uint16_t code = how(io, host.text, &handle);
  // A code of 0 leaves an older failure waiting, so the result comes from this call's code and not
  // from the status.
  NoteIo(io, code);
  return code == 0;
}

void EraseOwnFile(IoState& io, const PathStr& name) {
  CName host;
  if (HostName(io, name, host)) NoteIo(io, Host.removeOwn(host.text));
}

uint16_t LookUpName(const PathStr& name, HostEntry& entry) {
  CName host;
  if (name.Empty() || !ToCName(name, host)) return kHostFileNotFound;
  return Host.lookUp(host.text, &entry);
}

bool OwnNameBlocked(const PathStr& name) {
  CName host;
  bool blocked = false;
  // The answer counts only when the table has the entry, the name is whole and the call returns 0;
  // otherwise it is false.
  if (Host.ownBlocked == nullptr || !ToCName(name, host) || Host.ownBlocked(host.text, &blocked) != 0) return false;
  return blocked;
}

bool OthersTarget(const PathStr& name) {
  CName host;
  bool others = false;
  if (Host.othersTarget == nullptr || !ToCName(name, host) || Host.othersTarget(host.text, &others) != 0) return false;
  return others;
}

bool RightDenied(const PathStr& name, HostRight right) {
  CName host;
  if (Host.mayAccess == nullptr || !ToCName(name, host)) return false;
  // Only kHostAccessDenied counts as a denial; another failure code gives false.
  return Host.mayAccess(host.text, right) == kHostAccessDenied;
}

bool OtherCaseName(const PathStr& name, PathStr& other) {
  CName host;
  char found[256];
  if (name.Empty() || !ToCName(name, host) || Host.otherCase(host.text, found, sizeof found) != 0) return false;
  other = FromCName(found);
  return true;
}
