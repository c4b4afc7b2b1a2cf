// The Windows host: the table over KERNEL32 alone, with no C runtime. The
// file services' error codes are those of DOS, so most answers pass as they
// come. The read-only attribute is the read-only rule, the current directory
// has its real drive, and the long-file-name services are the system's own:
// a short path is the real 8.3 alias.
#include <windows.h>

#include "host/fnv.h"
#include "host/host.h"
#include "host/own_files.h"
#include "host/windows/host.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HostHandle FromHandle(HANDLE h) { return static_cast<HostHandle>(reinterpret_cast<intptr_t>(h)); }

// 64-bit Windows keeps handles within 32 bits, sign-extended.
HANDLE ToHandle(HostHandle h) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h)); }

// The system's code for the last error: the file services' own codes are the
// DOS codes; the rest become the nearest of them.
uint16_t LastCode() {
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kHostFileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_INVALID_DRIVE:
      return kHostPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kHostTooManyFiles;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: case ERROR_WRITE_PROTECT: case ERROR_DIRECTORY:
      return kHostAccessDenied;
    case ERROR_INVALID_HANDLE: return kHostBadHandle;
    default: return kHostFailed;
  }
}

uint16_t Answer(BOOL ok) { return ok ? 0 : LastCode(); }

// A name is read-only, a directory or a link by its attributes.
constexpr DWORD kNoFile = INVALID_FILE_ATTRIBUTES;
DWORD Attributes(const char* name) { return GetFileAttributesA(name); }

uint16_t OpenWith(const char* name, DWORD access, DWORD disposition, DWORD flags, HostHandle* handle) {
  HANDLE h = CreateFileA(name, access, kShareAll, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastCode();
  *handle = FromHandle(h);
  return 0;
}

uint16_t OpenRead(const char* name, HostHandle* handle) {
  const DWORD a = Attributes(name);
  if (a != kNoFile && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return kHostAccessDenied;
  return OpenWith(name, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, handle);
}

// A file another program has open for writing is refused by the system, so
// there is nothing to wait for.
uint16_t Create(const char* name, bool, HostHandle* handle) {
  return OpenWith(name, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, handle);
}

// A file of the run's own, by volume and file index; names do not tell case.
struct FileIdentity {
  DWORD volume = 0, indexHigh = 0, indexLow = 0;
};
bool SameName(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }
OwnFileTable<FileIdentity, SameName> OwnFiles;

const char* LastPart(const char* path) {
  const char* last = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  return last;
}

// True when the file open under the handle is known by the name itself. A
// link that the system resolves without showing it as one (as a POSIX
// symbolic link under wine) leads to a file of another name.
bool KnownByName(HANDLE h, const char* name) {
  char path[MAX_PATH + 8];
  const DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, FILE_NAME_NORMALIZED);
  return n != 0 && n < sizeof path && lstrcmpiA(LastPart(path), LastPart(name)) == 0;
}

// The identity of what stands under the name, links not followed; false when
// it is not a plain file with a single link.
bool PlainFile(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(h, &info) && KnownByName(h, name);
  CloseHandle(h);
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return ok && (info.dwFileAttributes & kNotPlain) == 0 && info.nNumberOfLinks == 1;
}

// A stale plain file under the name is deleted and the new one made with
// CREATE_NEW, so that anything planted in between makes the create fail.
uint16_t CreateOwn(const char* name, bool, HostHandle* handle) {
  auto* slot = OwnFiles.Take(name);
  if (slot == nullptr) return kHostTooManyFiles;
  const DWORD a = Attributes(name);
  if (a != kNoFile) {
    BY_HANDLE_FILE_INFORMATION info;
    if ((a & FILE_ATTRIBUTE_READONLY) != 0 || !PlainFile(name, info)) return kHostAccessDenied;
    if (!DeleteFileA(name) && GetLastError() != ERROR_FILE_NOT_FOUND) return LastCode();
  }
  // Open for reading too, so that the output can be compared with its target.
  if (uint16_t code = OpenWith(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, handle))
    return code;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(ToHandle(*handle), &info)) {
    OwnFiles.Keep(slot, name, {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow});
  }
  return 0;
}

uint16_t OwnBlocked(const char* name, bool* blocked) {
  const DWORD a = Attributes(name);
  BY_HANDLE_FILE_INFORMATION info;
  *blocked = a != kNoFile && ((a & FILE_ATTRIBUTE_READONLY) != 0 || !PlainFile(name, info));
  return 0;
}

uint16_t RemoveOwn(const char* name) {
  const auto* own = OwnFiles.Find(name);
  BY_HANDLE_FILE_INFORMATION info;
  if (own == nullptr || !PlainFile(name, info) || info.dwVolumeSerialNumber != own->identity.volume ||
      info.nFileIndexHigh != own->identity.indexHigh || info.nFileIndexLow != own->identity.indexLow)
    return kHostAccessDenied;
  return Answer(DeleteFileA(name));
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  DWORD done = 0;
  const BOOL ok = ReadFile(ToHandle(handle), buffer, n, &done, nullptr);
  *got = static_cast<uint16_t>(done);
  // A pipe whose writer is gone is at its end.
  if (!ok && GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return Answer(ok);
}

uint16_t WriteGathered(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
  DWORD written = 0;
  const BOOL ok = WriteFile(ToHandle(handle), buffer, n, &written, nullptr);
  *done = written;
  return Answer(ok);
}

uint16_t Write(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  uint32_t written = 0;
  const uint16_t code = WriteGathered(handle, buffer, n, &written);
  *done = static_cast<uint16_t>(written);
  return code;
}

uint32_t Milliseconds() { return GetTickCount(); }

// The language of the user's interface; Czech in any of its regions.
HostLanguage Language() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CZECH ? HostLanguage::kCzech : HostLanguage::kEnglish;
}

// A template is read 32 KiB at a time, for the same reason.
uint8_t ReadArea[32 * 1024];

// Each WriteFile costs more than its bytes: an output's blocks gather here
// and go out 128 KiB at a time.
uint8_t GatherArea[128 * 1024];

// A raw copy goes in large blocks through one static buffer.
constexpr DWORD kCopyBlock = 128 * 1024;
unsigned char CopyBlock[kCopyBlock];

uint16_t Copy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied) {
  *copied = 0;
  while (*copied < n) {
    const uint64_t left = n - *copied;
    DWORD got = 0, written = 0;
    if (!ReadFile(ToHandle(from), CopyBlock, left < kCopyBlock ? static_cast<DWORD>(left) : kCopyBlock, &got,
                  nullptr))
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : LastCode();
    if (got == 0) return 0;
    const BOOL ok = WriteFile(ToHandle(to), CopyBlock, got, &written, nullptr);
    *copied += written;
    if (!ok || written < got) return kHostWriteFault;  // the medium is full, or the write failed
  }
  return 0;
}

uint16_t Close(HostHandle handle) { return Answer(CloseHandle(ToHandle(handle))); }

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;
  if (GetFileType(ToHandle(handle)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER n;
  if (!GetFileSizeEx(ToHandle(handle), &n)) return LastCode();
  *size = static_cast<uint64_t>(n.QuadPart);
  *hasSize = true;
  return 0;
}

// A read-only file is refused, as the system refuses it for reading and
// writing; what passes is opened for reading only.
uint16_t Open(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  const DWORD a = Attributes(name);
  if (a != kNoFile && (a & FILE_ATTRIBUTE_READONLY) != 0) return kHostAccessDenied;
  if (uint16_t code = OpenRead(name, handle)) return code;
  if (Size(*handle, size, hasSize) != 0) *hasSize = false;
  return 0;
}

uint16_t LookUp(const char* name, HostEntry* entry) {
  const DWORD a = Attributes(name);
  if (a == kNoFile) return LastCode();
  if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0)
    *entry = HostEntry::kDirectory;
  else if ((a & FILE_ATTRIBUTE_DEVICE) != 0)
    *entry = HostEntry::kDevice;
  else
    *entry = (a & FILE_ATTRIBUTE_READONLY) != 0 ? HostEntry::kReadOnlyFile : HostEntry::kFile;
  return 0;
}

// What an open of the name reaches, through any link the system follows;
// where nothing stands, its folder and its last part in capitals, since
// names do not tell letter case.
uint16_t Identify(const char* name, HostIdentity* identity) {
  *identity = HostIdentity{};
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(h, &info);
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    identity->exists = true;
    if (type != FILE_TYPE_DISK) {
      identity->entry = type == FILE_TYPE_PIPE ? HostEntry::kPipe : HostEntry::kDevice;
      return 0;
    }
    if (!known) return LastCode();
    identity->entry = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0  ? HostEntry::kDirectory
                      : (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? HostEntry::kReadOnlyFile
                                                                               : HostEntry::kFile;
    identity->volume = info.dwVolumeSerialNumber;
    identity->file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return 0;
  }
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return LastCode();
  char full[MAX_PATH];
  char* part = nullptr;
  const DWORD n = GetFullPathNameA(name, MAX_PATH, full, &part);
  if (n == 0 || n >= MAX_PATH || part == nullptr) return kHostPathNotFound;
  int length = 0;
  for (; part[length] != 0 && length < static_cast<int>(sizeof identity->last); ++length) {
    const char c = part[length];
    identity->last[length] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  identity->lastLength = static_cast<uint8_t>(length);
  *part = 0;
  HostIdentity folder;
  if (uint16_t code = Identify(full, &folder)) return code;
  identity->volume = folder.volume;
  identity->file = folder.file;
  return 0;
}

// Windows names do not tell letter case.
uint16_t OtherCase(const char*, char*, uint16_t) { return kHostFileNotFound; }

// The text of the command line after the program's name, which stands first,
// in quotes when it holds a blank.
uint16_t CommandTail(const char** text, uint32_t* length, bool* cut) {
  const char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line != 0 && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != 0 && *line != ' ' && *line != '\t') ++line;
  }
  uint32_t n = 0;
  while (line[n] != 0) ++n;
  *text = line;
  *length = n;
  *cut = false;
  return 0;
}

uint16_t CurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  const DWORD n = GetCurrentDirectoryA(capacity, buffer);
  if (n == 0 || n >= capacity) return kHostFailed;
  *length = static_cast<uint16_t>(n);
  return 0;
}

// Runs in one directory are kept apart by a mutex named after the directory,
// so that no file is made for it.
HANDLE DirectoryLock = nullptr;

uint16_t HoldDirectory(bool wait) {
  if (DirectoryLock != nullptr) return 0;
  char dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
  if (n == 0 || n >= MAX_PATH) return kHostFailed;
  const uint64_t hash = FnvHash(reinterpret_cast<const uint8_t*>(dir), static_cast<int>(n), true);
  char name[] = "Local\\pelmoran-0000000000000000";
  for (int i = 0; i < 16; ++i) name[sizeof name - 2 - i] = "0123456789abcdef"[(hash >> (4 * i)) & 15];
  DirectoryLock = CreateMutexA(nullptr, FALSE, name);
  if (DirectoryLock == nullptr) return LastCode();
  const DWORD waited = WaitForSingleObject(DirectoryLock, wait ? INFINITE : 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return 0;
  CloseHandle(DirectoryLock);
  DirectoryLock = nullptr;
  return waited == WAIT_TIMEOUT ? kHostLockViolation : kHostFailed;
}

uint16_t ReleaseDirectory() {
  if (DirectoryLock == nullptr) return 0;
  ReleaseMutex(DirectoryLock);
  CloseHandle(DirectoryLock);
  DirectoryLock = nullptr;
  return 0;
}

// The flags the system's volume query gives: bit 0 case-sensitive searches,
// bit 1 case kept, bit 14 long names, for a volume whose names may be longer
// than 8.3.
uint16_t VolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t* flags,
                    uint16_t* maxNameLength, uint16_t* maxPathLength) {
  constexpr DWORD kLongestShortName = 12;
  DWORD maxComponent = 0, fsFlags = 0;
  *flags = 0;
  *maxNameLength = 0;
  *maxPathLength = MAX_PATH;
  if (!GetVolumeInformationA(rootName, nullptr, 0, nullptr, &maxComponent, &fsFlags, fsName, fsNameSize))
    return LastCode();
  *flags = static_cast<uint16_t>(((fsFlags & FILE_CASE_SENSITIVE_SEARCH) != 0 ? kVolumeCaseSensitive : 0) |
                                 ((fsFlags & FILE_CASE_PRESERVED_NAMES) != 0 ? kVolumeCasePreserved : 0) |
                                 (maxComponent > kLongestShortName ? kVolumeLongNames : 0));
  *maxNameLength = static_cast<uint16_t>(maxComponent > 255 ? 255 : maxComponent);
  return 0;
}

uint16_t ShortName(const char* longName, char* result, uint16_t capacity) {
  if (longName[0] == 0) return kHostFileNotFound;
  const DWORD n = GetShortPathNameA(longName, result, capacity);
  if (n == 0) return LastCode();
  return n < capacity ? 0 : kHostPathNotFound;
}

// A file that is not read-only, and no directory or device, is deleted; a
// link is a name and nothing more, as on POSIX.
uint16_t Delete(const char* name) {
  const DWORD a = Attributes(name);
  if (a == kNoFile) return LastCode();
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if ((a & kKept) != 0) return kHostAccessDenied;
  return Answer(DeleteFileA(name));
}

// The rename of a file held open: what moves is the file the handle holds,
// whatever stands under its old name by then.
// A full path of a long name in a long folder may be longer than MAX_PATH.
constexpr DWORD kLongestPath = 1024;
struct RenameRequest {
  FILE_RENAME_INFO info;
  WCHAR room[kLongestPath];
};
RenameRequest Request;
WCHAR WideName[kLongestPath];

// The system wants the new name whole; the wide calls take names longer
// than MAX_PATH, as the long-name services do.
bool MoveHeld(HANDLE h, const char* newName) {
  if (MultiByteToWideChar(CP_ACP, 0, newName, -1, WideName, kLongestPath) <= 0) return false;
  const DWORD n = GetFullPathNameW(WideName, kLongestPath, Request.info.FileName, nullptr);
  if (n == 0 || n >= kLongestPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  Request.info.ReplaceIfExists = TRUE;
  Request.info.RootDirectory = nullptr;
  Request.info.FileNameLength = static_cast<DWORD>(n * sizeof(WCHAR));
  return SetFileInformationByHandle(h, FileRenameInfo, &Request, sizeof Request) != 0;
}

// Within a volume the move replaces the target in one step, and moves the
// run's own file: it is opened, known by its identity, and moved by its
// handle. Across volumes the file is first copied beside the target and the
// copy then moved onto it, so that the old target stays until the new one
// is whole. A read-only target is never replaced, as the system does not
// replace it.
uint16_t Rename(const char* oldName, const char* newName) {
  const DWORD a = Attributes(newName);
  if (a != kNoFile && (a & FILE_ATTRIBUTE_READONLY) != 0) return kHostAccessDenied;
  HANDLE h = CreateFileA(oldName, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastCode();
  const auto* own = OwnFiles.Find(oldName);
  BY_HANDLE_FILE_INFORMATION info;
  if (own == nullptr || !GetFileInformationByHandle(h, &info) || info.dwVolumeSerialNumber != own->identity.volume ||
      info.nFileIndexHigh != own->identity.indexHigh || info.nFileIndexLow != own->identity.indexLow) {
    CloseHandle(h);
    return kHostAccessDenied;
  }
  const bool moved = MoveHeld(h, newName);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (moved) return 0;
  if (error != ERROR_NOT_SAME_DEVICE) {
    SetLastError(error);
    return LastCode();
  }
  char folder[MAX_PATH], copy[MAX_PATH];
  char* part = nullptr;
  const DWORD n = GetFullPathNameA(newName, MAX_PATH, folder, &part);
  if (n == 0 || n >= MAX_PATH || part == nullptr) return kHostPathNotFound;
  *part = 0;
  if (GetTempFileNameA(folder, "pel", 0, copy) == 0) return LastCode();
  if (!CopyFileA(oldName, copy, FALSE) || !MoveFileExA(copy, newName, MOVEFILE_REPLACE_EXISTING)) {
    const uint16_t code = LastCode();
    DeleteFileA(copy);
    return code;
  }
  DeleteFileA(oldName);
  return 0;
}

// Only a file that the rename would replace is compared, through a handle of
// what stands under the name itself: no read-only file, directory or device,
// no link (the rename replaces the link, not the file it leads to, and a
// link that the system shows as none leads to a file of another name), and
// nothing but a file on a disk, so that no pipe keeps the run waiting.
uint16_t OpenCompared(HostHandle handle, const char* name, HostHandle* target) {
  constexpr DWORD kNotReplaced =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  const DWORD a = Attributes(name);
  if (a == kNoFile || (a & kNotReplaced) != 0) return kHostFileNotFound;
  HANDLE h = CreateFileA(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kHostFileNotFound;
  BY_HANDLE_FILE_INFORMATION info;
  const bool replaced = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                        (info.dwFileAttributes & kNotReplaced) == 0 && KnownByName(h, name);
  LARGE_INTEGER start{};
  if (!replaced || !SetFilePointerEx(ToHandle(handle), start, nullptr, FILE_BEGIN)) {
    CloseHandle(h);
    return kHostFileNotFound;
  }
  *target = FromHandle(h);
  return 0;
}

// A draft is made beside the file it replaces, under a name the system
// finds free there, and moved onto it in one step once it is whole, only
// while the name holds what it held when the draft was made. Where nothing
// stood, the move replaces nothing; where a file stood, the name is looked
// at again just before the move, which replaces it only if it is the same
// file. A file put there between that look and the move is replaced: that
// step is the window left. Zero-initialised, as the program runs no
// constructors of its own.
struct Draft {
  bool open;
  bool found;  // a file stood under the name
  FileIdentity identity;
  HANDLE handle;
  char name[MAX_PATH];
};
Draft Current;

// What stands under the name, links not followed; false when nothing does.
bool IdentityOf(const char* name, FileIdentity* identity) {
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (known) *identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return known != 0;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

uint16_t CreateDraft(const char* name, HostHandle* handle) {
  if (Current.open) return kHostTooManyFiles;
  const DWORD a = Attributes(name);
  if (a != kNoFile && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return kHostAccessDenied;
  Current.found = a != kNoFile;
  if (Current.found && !IdentityOf(name, &Current.identity)) return LastCode();
  char folder[MAX_PATH];
  char* part = nullptr;
  const DWORD n = GetFullPathNameA(name, MAX_PATH, folder, &part);
  if (n == 0 || n >= MAX_PATH || part == nullptr) return kHostPathNotFound;
  *part = 0;
  if (GetTempFileNameA(folder, "pel", 0, Current.name) == 0) return LastCode();
  Current.handle = CreateFileA(Current.name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Current.handle == INVALID_HANDLE_VALUE) {
    const uint16_t code = LastCode();
    DeleteFileA(Current.name);
    return code;
  }
  Current.open = true;
  *handle = FromHandle(Current.handle);
  return 0;
}

uint16_t PutDraftInPlace(const char* name) {
  if (!Current.found) return Answer(MoveFileExA(Current.name, name, 0));
  FileIdentity now;
  if (!IdentityOf(name, &now) || !SameFile(now, Current.identity)) return kHostAccessDenied;
  return Answer(MoveFileExA(Current.name, name, MOVEFILE_REPLACE_EXISTING));
}

uint16_t FinishDraft(HostHandle handle, const char* name, bool keep) {
  if (!Current.open || ToHandle(handle) != Current.handle) return kHostBadHandle;
  uint16_t code = Answer(CloseHandle(Current.handle));
  Current.open = false;
  if (keep && code == 0) code = PutDraftInPlace(name);
  if (!keep || code != 0) DeleteFileA(Current.name);
  return code;
}

[[noreturn]] void Exit(int status) {
  ExitProcess(static_cast<UINT>(status));
  __builtin_unreachable();
}

}  // namespace

HostTable WindowsHost = {
    .open = Open,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = GatherArea,
    .gatherSize = sizeof GatherArea,
    .writeGathered = WriteGathered,
    .readArea = ReadArea,
    .readSize = sizeof ReadArea,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = CreateDraft,
    .finishDraft = FinishDraft,
    .copy = Copy,
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = OwnBlocked,
    .othersTarget = nullptr,
    .identify = Identify,
    .otherCase = OtherCase,
    .mayAccess = nullptr,  // rights are known only to an open
    .commandTail = CommandTail,
    .wordWithBlank = nullptr,
    .currentDir = CurrentDir,
    .holdDirectory = HoldDirectory,
    .releaseDirectory = ReleaseDirectory,
    .lfnVolumeInfo = VolumeInfo,
    .lfnShortName = ShortName,
    .lfnDelete = Delete,
    .lfnRename = Rename,
    .lfnPrepareMove = nullptr,
    .openCompared = OpenCompared,
    .renameReplaces = true,
    .directorySeparator = '\\',
    .milliseconds = Milliseconds,
    .language = Language,
    .exit = Exit,
    .standardInput = -1,
    .standardOutput = -1,
    .standardError = -1,
};

void WindowsHostStart() {
  WindowsHost.standardInput = FromHandle(GetStdHandle(STD_INPUT_HANDLE));
  WindowsHost.standardOutput = FromHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  WindowsHost.standardError = FromHandle(GetStdHandle(STD_ERROR_HANDLE));
}
