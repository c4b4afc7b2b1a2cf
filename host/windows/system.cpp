// The Windows host's error codes.
#include "host/windows/system.h"

#include <windows.h>

#include "host/host.h"

// Call it before another system call can replace the thread's last error.
uint16_t LastCode() {
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kHostFileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_INVALID_DRIVE:
      return kHostPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kHostTooManyFiles;
    // A CREATE_NEW over a name already taken ends here, so WindowsCreateOwn reports it as access
    // denied.
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: case ERROR_WRITE_PROTECT: case ERROR_DIRECTORY:
      return kHostAccessDenied;
    case ERROR_INVALID_HANDLE: return kHostBadHandle;
    default: return kHostFailed;
  }
}
