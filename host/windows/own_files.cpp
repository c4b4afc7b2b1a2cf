// The run's own files on Windows, known by their volume and file index.
#include "host/windows/own_files.h"

#include <windows.h>

#include "host/host.h"
#include "host/windows/identity.h"
#include "host/windows/system.h"

bool SameNameIgnoringCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

bool MadeByRun(WindowsOwnFiles& files, const char* name, const BY_HANDLE_FILE_INFORMATION& info) {
  const auto* own = files.Find(name);
  return own != nullptr && SameFile(own->identity, IdentityIn(info));
}

// A stale plain file under the name is deleted and the new one made with
// CREATE_NEW, so that anything planted in between makes the create fail.
uint16_t WindowsCreateOwn(WindowsOwnFiles& files, const char* name, HostHandle* handle) {
  auto* slot = files.Take(name);
  if (slot == nullptr) return kHostTooManyFiles;
  const DWORD a = Attributes(name);
  if (a != kNoFile) {
    BY_HANDLE_FILE_INFORMATION info;
    if ((a & FILE_ATTRIBUTE_READONLY) != 0 || !PlainFile(name, info)) return kHostAccessDenied;
    if (!DeleteFileA(name) && GetLastError() != ERROR_FILE_NOT_FOUND) return LastCode();
  }
  // Open for reading too, so that the output can be compared with its target.
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastCode();
  *handle = FromHandle(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) WindowsOwnFiles::Keep(slot, name, IdentityIn(info));
  return 0;
}

uint16_t WindowsOwnBlocked(const char* name, bool* blocked) {
  const DWORD a = Attributes(name);
  BY_HANDLE_FILE_INFORMATION info;
  *blocked = a != kNoFile && ((a & FILE_ATTRIBUTE_READONLY) != 0 || !PlainFile(name, info));
  return 0;
}

uint16_t WindowsRemoveOwn(WindowsOwnFiles& files, const char* name) {
  const auto* own = files.Find(name);
  BY_HANDLE_FILE_INFORMATION info;
  if (own == nullptr || !PlainFile(name, info) || !SameFile(own->identity, IdentityIn(info))) return kHostAccessDenied;
  return Answer(DeleteFileA(name));
}
