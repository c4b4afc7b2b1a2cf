// The directory lock as a named mutex of the user's session.
#include "host/windows/directory_lock.h"

#include <windows.h>

#include "host/fnv.h"
#include "host/host.h"
#include "host/windows/system.h"

// The directory's name does not tell case, so neither does its hash.
uint16_t WindowsHoldDirectory(HANDLE& lock, bool wait) {
  if (lock != nullptr) return 0;
  char dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
  if (n == 0 || n >= MAX_PATH) return kHostFailed;
  const uint64_t hash = FnvHash(reinterpret_cast<const uint8_t*>(dir), static_cast<int>(n), true);
  char name[] = "Local\\pelmoran-0000000000000000";
  for (int i = 0; i < 16; ++i) name[sizeof name - 2 - i] = "0123456789abcdef"[(hash >> (4 * i)) & 15];
  lock = CreateMutexA(nullptr, FALSE, name);
  if (lock == nullptr) return LastCode();
  const DWORD waited = WaitForSingleObject(lock, wait ? INFINITE : 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return 0;
  CloseHandle(lock);
  lock = nullptr;
  return waited == WAIT_TIMEOUT ? kHostLockViolation : kHostFailed;
}

uint16_t WindowsReleaseDirectory(HANDLE& lock) {
  if (lock == nullptr) return 0;
  ReleaseMutex(lock);
  CloseHandle(lock);
  lock = nullptr;
  return 0;
}
