// The host a check runs on in the server: the editor's buffers, as the user
// has them, laid over the POSIX host. Reads of a file the editor has open
// come from its buffer, and so does what stands under its name; everything
// else goes to the host beneath. Nothing is written through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host/host.h"

// The open buffers by their absolute paths.
using Buffers = std::map<std::string, const std::string*>;

// The files a check or the server read from the disk, kept for the next: a
// keystroke's check reads again only a file whose status changed since (its
// identity, size, and times of change). A file larger than the room of one
// is read again each time, and the server reads no more of it than that.
constexpr size_t kMostKeptFileBytes = 64u << 20;
constexpr size_t kMostKeptBytes = 256u << 20;
struct KeptFile {
  uint64_t device, inode, size;
  int64_t modified, changed;  // in nanoseconds
  std::string bytes;
};
struct DiskCache {
  std::map<std::string, KeptFile> files;
  size_t bytes = 0;
};

// A host of its own over the one beneath: its table reads the buffers
// first, then the files kept from earlier checks, in the current directory
// as it was when the overlay was made. Its entries take no context, so one
// overlay lives at a time.
class OverlayHost {
 public:
  // Without longNames, every long-name service answers that it is missing.
  OverlayHost(const HostTable& beneath, bool longNames, const Buffers& buffers, DiskCache& cache);
  ~OverlayHost();
  OverlayHost(const OverlayHost&) = delete;
  OverlayHost& operator=(const OverlayHost&) = delete;
  const HostTable& Table() const { return table_; }

 private:
  HostTable table_;
};

// The text of a regular file, as the cache keeps it or read through the host
// beneath (its first kMostKeptFileBytes); false for a pipe, a device, a
// folder, or a file that cannot be read.
bool DiskText(const HostTable& beneath, DiskCache& cache, const std::string& path, std::string& text);

// The absolute path of a name as the folder given (by default the current
// directory) resolves it: its folder as the system reaches it, through links
// and "..", where that folder exists, else by the spelling.
std::string AbsolutePath(const std::string& name);
std::string AbsolutePath(const std::string& name, const std::string& folder);
