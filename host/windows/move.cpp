// The output's move on Windows, by the handle of the file that moves.
#include "host/windows/move.h"

#include <windows.h>

#include "host/host.h"
#include "host/windows/own_files.h"
#include "host/windows/system.h"

namespace {

// The rename of a file held open: what moves is the file the handle holds,
// whatever stands under its old name by then. The system wants the new name
// whole; the wide calls take names longer than MAX_PATH, as the long-name
// services do.
bool MoveHeld(WindowsMove& move, HANDLE h, const char* newName) {
  if (MultiByteToWideChar(CP_ACP, 0, newName, -1, move.wideName, kLongestPath) <= 0) return false;
  const DWORD n = GetFullPathNameW(move.wideName, kLongestPath, move.request.info.FileName, nullptr);
  if (n == 0 || n >= kLongestPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  move.request.info.ReplaceIfExists = TRUE;
  move.request.info.RootDirectory = nullptr;
  move.request.info.FileNameLength = static_cast<DWORD>(n * sizeof(WCHAR));
  return SetFileInformationByHandle(h, FileRenameInfo, &move.request, sizeof move.request) != 0;
}

// Across volumes the file is first copied beside the target and the copy
// then moved onto it, so that the old target stays until the new one is whole.
uint16_t MoveAcrossVolumes(const char* oldName, const char* newName) {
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

}  // namespace

// Within a volume the move replaces the target in one step, and moves the
// run's own file: it is opened, known by its identity, and moved by its
// handle. A read-only target is never replaced, as the system does not
// replace it.
uint16_t WindowsRename(WindowsMove& move, WindowsOwnFiles& files, const char* oldName, const char* newName) {
  const DWORD a = Attributes(newName);
  if (a != kNoFile && (a & FILE_ATTRIBUTE_READONLY) != 0) return kHostAccessDenied;
  HANDLE h = CreateFileA(oldName, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || !MadeByRun(files, oldName, info)) {
    CloseHandle(h);
    return kHostAccessDenied;
  }
  const bool moved = MoveHeld(move, h, newName);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (moved) return 0;
  if (error != ERROR_NOT_SAME_DEVICE) {
    SetLastError(error);
    return LastCode();
  }
  return MoveAcrossVolumes(oldName, newName);
}
