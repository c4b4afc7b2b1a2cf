// The Windows host: the table over KERNEL32 alone, with no C runtime. The
// file services' error codes are those of DOS, so most answers pass as they
// come. The read-only attribute is the read-only rule, the current directory
// has its real drive, and the long-file-name services are the system's own:
// a short path is the real 8.3 alias.
#include "host/windows/host.h"

#include <windows.h>

#include "host/host.h"
#include "host/windows/directory_lock.h"
#include "host/windows/draft.h"
#include "host/windows/identity.h"
#include "host/windows/move.h"
#include "host/windows/own_files.h"
#include "host/windows/state.h"
#include "host/windows/system.h"

WindowsHostState WindowsState;

namespace {

// The table's standard handles are the numbers GetStdHandle takes, which no
// open file's handle is: each stands for the handle the process was given.
constexpr HostHandle kStandardInput = static_cast<HostHandle>(STD_INPUT_HANDLE);
constexpr HostHandle kStandardOutput = static_cast<HostHandle>(STD_OUTPUT_HANDLE);
constexpr HostHandle kStandardError = static_cast<HostHandle>(STD_ERROR_HANDLE);

// The system's handle of one the table holds, sign-extended as FromHandle
// took it.
HANDLE ToHandle(HostHandle h) {
  if (h == kStandardInput) return WindowsState.standardInput;
  if (h == kStandardOutput) return WindowsState.standardOutput;
  if (h == kStandardError) return WindowsState.standardError;
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h));
}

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

uint16_t Copy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied) {
  *copied = 0;
  while (*copied < n) {
    const uint64_t left = n - *copied;
    DWORD got = 0, written = 0;
    constexpr DWORD kBlock = sizeof WindowsState.copyBlock;
    if (!ReadFile(ToHandle(from), WindowsState.copyBlock, left < kBlock ? static_cast<DWORD>(left) : kBlock, &got,
                  nullptr))
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : LastCode();
    if (got == 0) return 0;
    const BOOL ok = WriteFile(ToHandle(to), WindowsState.copyBlock, got, &written, nullptr);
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

// The entries whose files keep their part of the state in it.
uint16_t CreateOwn(const char* name, bool, HostHandle* handle) {
  return WindowsCreateOwn(WindowsState.ownFiles, name, handle);
}

uint16_t RemoveOwn(const char* name) { return WindowsRemoveOwn(WindowsState.ownFiles, name); }

uint16_t Rename(const char* oldName, const char* newName) {
  return WindowsRename(WindowsState.move, WindowsState.ownFiles, oldName, newName);
}

uint16_t CreateDraft(const char* name, HostHandle* handle) { return WindowsCreateDraft(WindowsState.draft, name, handle); }

uint16_t FinishDraft(HostHandle handle, const char* name, bool keep) {
  return WindowsFinishDraft(WindowsState.draft, handle, name, keep);
}

uint16_t HoldDirectory(bool wait) { return WindowsHoldDirectory(WindowsState.directoryLock, wait); }

uint16_t ReleaseDirectory() { return WindowsReleaseDirectory(WindowsState.directoryLock); }

[[noreturn]] void Exit(int status) {
  ExitProcess(static_cast<UINT>(status));
  __builtin_unreachable();
}

}  // namespace

const HostTable WindowsHost = {
    .open = Open,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = WindowsState.gatherArea,
    .gatherSize = sizeof WindowsState.gatherArea,
    .writeGathered = WriteGathered,
    .readArea = WindowsState.readArea,
    .readSize = sizeof WindowsState.readArea,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = CreateDraft,
    .finishDraft = FinishDraft,
    .copy = Copy,
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = WindowsOwnBlocked,
    .othersTarget = nullptr,
    .identify = WindowsIdentify,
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
    .standardInput = kStandardInput,
    .standardOutput = kStandardOutput,
    .standardError = kStandardError,
};

void WindowsHostStart() {
  WindowsState.standardInput = GetStdHandle(STD_INPUT_HANDLE);
  WindowsState.standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  WindowsState.standardError = GetStdHandle(STD_ERROR_HANDLE);
}
