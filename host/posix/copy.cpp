// The raw copy of the POSIX host: the kernel moves the bytes from file to
// file where it can, and where it cannot (a pipe, a terminal, two ranges of
// one file that overlap, a failure it cannot pin on either file), large
// blocks go through one static buffer.
#include "host/posix/copy.h"

#include <errno.h>

#include "host/posix/error_code.h"
#include "host/posix/retry.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

namespace {

constexpr size_t kKernelChunk = size_t{1} << 30;

// What only the file written to can answer: it is full, or past a limit.
bool WriteSide(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

uint16_t PosixCopy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied) {
  *copied = 0;
  while (*copied < n) {
    const uint64_t left = n - *copied;
    const size_t chunk = left < kKernelChunk ? left : kKernelChunk;
    const ssize_t r = PosixRetried([&] { return Sys.copy_file_range(from, nullptr, to, nullptr, chunk, 0); });
    if (r > 0) {
      *copied += static_cast<uint64_t>(r);
      continue;
    }
    if (r == 0) return 0;
    if (WriteSide(errno)) return kHostWriteFault;
    // The kernel cannot copy between these files, or it failed on one of
    // them (an I/O error may be either's): the blocks take over from where
    // it stopped, and their read and their write tell which file fails.
    break;
  }
  unsigned char (&block)[sizeof PosixState.copyBlock] = PosixState.copyBlock;
  while (*copied < n) {
    const uint64_t left = n - *copied;
    const size_t most = left < sizeof block ? left : sizeof block;
    const ssize_t r = PosixRetried([&] { return Sys.read(from, block, most); });
    if (r < 0) return PosixCode(errno);
    if (r == 0) return 0;
    const size_t written = PosixWriteAll(to, block, static_cast<size_t>(r));
    *copied += written;
    // A write that took fewer bytes failed, with or without an error: the
    // medium is full.
    if (written < static_cast<size_t>(r)) return kHostWriteFault;
  }
  return 0;
}
