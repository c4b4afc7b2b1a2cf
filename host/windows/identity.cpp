// What names reach on Windows, asked of the file a handle holds.
#include "host/windows/identity.h"

#include <windows.h>

#include "host/host.h"
#include "host/letter_case.h"
#include "host/windows/system.h"

namespace {

// The colon counts as a separator too, so "C:a.txt" gives "a.txt"; a path that ends in a separator
// gives an empty string, and one without any comes back whole.
const char* LastPart(const char* path) {
  const char* last = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  return last;
}

}  // namespace

// A file index is unique only within its volume, so all three parts must agree.
bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool IdentityOf(const char* name, FileIdentity* identity) {
  // Backup semantics let a directory be opened as well, and the reparse flag opens a link itself
  // instead of its target.
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  // On failure the caller's identity stays as it was.
  if (known) *identity = IdentityIn(info);
  return known != 0;
}

bool KnownByName(HANDLE h, const char* name) {
  char path[MAX_PATH + 8];
  const DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, FILE_NAME_NORMALIZED);
  // When the buffer is too small the call returns the size it needs, so a length not below the
  // buffer's size means the path was not written.
  return n != 0 && n < sizeof path && lstrcmpiA(LastPart(path), LastPart(name)) == 0;
}

bool PlainFile(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The name is checked while the handle is still open, since KnownByName asks the system through
  // it.
  const BOOL ok = GetFileInformationByHandle(h, &info) && KnownByName(h, name);
  CloseHandle(h);
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  // The attributes and the link count are read only after the query succeeded, as info is not
  // filled otherwise.
  return ok && (info.dwFileAttributes & kNotPlain) == 0 && info.nNumberOfLinks == 1;
}

// Where nothing stands, its folder and its last part in capitals, since
// names do not tell letter case.
uint16_t WindowsIdentify(const char* name, HostIdentity* identity) {
  *identity = HostIdentity{};
  // No reparse flag here, unlike in IdentityOf and PlainFile, so a link is followed to what it
  // leads to.
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(h, &info);
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    identity->exists = true;
    // A pipe or a device is answered before the query's result is looked at, and its volume and
    // file stay zero.
    if (type != FILE_TYPE_DISK) {
      identity->entry = type == FILE_TYPE_PIPE ? HostEntry::kPipe : HostEntry::kDevice;
      return 0;
    }
    if (!known) return LastCode();
    identity->entry = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0  ? HostEntry::kDirectory
                      : (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? HostEntry::kReadOnlyFile
                                                                               : HostEntry::kFile;
    identity->volume = info.dwVolumeSerialNumber;
    // The two halves make one number: high 1 and low 2 give 0x100000002.
    identity->file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return 0;
  }
  // Only a missing last part goes on from here; a missing folder is a different error and is
  // returned as its code.
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return LastCode();
  char full[MAX_PATH];
  char* part = nullptr;
  const DWORD n = GetFullPathNameA(name, MAX_PATH, full, &part);
  // The part is null when the path ends in a separator, which also stops the call below from going
  // up more than one folder.
  if (n == 0 || n >= MAX_PATH || part == nullptr) return kHostPathNotFound;
  int length = 0;
  for (; part[length] != 0 && length < static_cast<int>(sizeof identity->last); ++length)
    identity->last[length] = static_cast<char>(FoldCase(static_cast<uint8_t>(part[length])));
  identity->lastLength = static_cast<uint8_t>(length);
  *part = 0;
  // For "C:\out\new.txt" the last part is kept as "NEW.TXT" and "C:\out\" is identified in its
  // place; exists stays false, while volume and file are the folder's.
  HostIdentity folder;
  if (uint16_t code = WindowsIdentify(full, &folder)) return code;
  identity->volume = folder.volume;
  identity->file = folder.file;
  return 0;
}
