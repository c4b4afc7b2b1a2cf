// A draft is made beside the file it replaces, under a name the system
// finds free there, and moved onto it in one step once it is whole, only
// while the name holds what it held when the draft was made. Where nothing
// stood, the move replaces nothing; where a file stood, the name is looked
// at again just before the move, which replaces it only if it is the same
// file. A file put there between that look and the move is replaced: that
// step is the window left.
#include "host/windows/draft.h"

#include <windows.h>

#include "host/host.h"
#include "host/windows/identity.h"
#include "host/windows/system.h"

namespace {

uint16_t PutInPlace(const WindowsDraft& draft, const char* name) {
  if (!draft.found) return Answer(MoveFileExA(draft.name, name, 0));
  FileIdentity now;
  if (!IdentityOf(name, &now) || !SameFile(now, draft.identity)) return kHostAccessDenied;
  return Answer(MoveFileExA(draft.name, name, MOVEFILE_REPLACE_EXISTING));
}

}  // namespace

uint16_t WindowsCreateDraft(WindowsDraft& draft, const char* name, HostHandle* handle) {
  if (draft.open) return kHostTooManyFiles;
  const DWORD a = Attributes(name);
  if (a != kNoFile && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return kHostAccessDenied;
  draft.found = a != kNoFile;
  if (draft.found && !IdentityOf(name, &draft.identity)) return LastCode();
  char folder[MAX_PATH];
  char* part = nullptr;
  const DWORD n = GetFullPathNameA(name, MAX_PATH, folder, &part);
  if (n == 0 || n >= MAX_PATH || part == nullptr) return kHostPathNotFound;
  *part = 0;
  if (GetTempFileNameA(folder, "pel", 0, draft.name) == 0) return LastCode();
  draft.handle = CreateFileA(draft.name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (draft.handle == INVALID_HANDLE_VALUE) {
    const uint16_t code = LastCode();
    DeleteFileA(draft.name);
    return code;
  }
  draft.open = true;
  *handle = FromHandle(draft.handle);
  return 0;
}

uint16_t WindowsFinishDraft(WindowsDraft& draft, HostHandle handle, const char* name, bool keep) {
  if (!draft.open || handle != FromHandle(draft.handle)) return kHostBadHandle;
  uint16_t code = Answer(CloseHandle(draft.handle));
  draft.open = false;
  if (keep && code == 0) code = PutInPlace(draft, name);
  if (!keep || code != 0) DeleteFileA(draft.name);
  return code;
}
