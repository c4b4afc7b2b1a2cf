/*
 * Finds a free name by trying random ones, letting the create itself tell whether a name is taken,
 * so no gap lies between a check and its use.
 */
#include "host/posix/beside.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <cstdint>

#include "host/posix/new_file.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

int PosixMakeBeside(char (&name)[kPosixBesideName], int (*make)(void* context, const char* name), void* context) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The seed lives in the shared state, so a later call goes on with new names.
  uint64_t& seed = PosixKnown(PosixState.besideSeed, [] {
    return static_cast<uint64_t>(Sys.getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(Sys.time(nullptr));
  });
  for (int attempt = 0; attempt < 100; ++attempt) {
    memcpy(name, ".pelmoran-", 10);
    for (int i = 10; i < 16; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // Takes the high bits, as the low ones of such a generator repeat soon; the minus 1 leaves
      // out the NUL.
      name[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    name[16] = 0;
    const int result = make(context, name);
    // Only a taken name is worth another try.
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}

int PosixCreateBeside(int folder, char (&name)[kPosixBesideName]) {
  return PosixMakeBeside(
      name,
      [](void* context, const char* free) {
        return Sys.openat(*static_cast<int*>(context), free, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kPosixPrivateBits);
      },
      &folder);
}
