// The host a check runs on in the server: the editor's buffers, as the user
// has them, laid over the POSIX host. Reads of a file the editor has open
// come from its buffer, and so does what stands under its name; everything
// else goes to the host beneath. Nothing is written through it.
#pragma once

#include <map>
#include <string>

#include "host/host.h"

// The open buffers by their absolute paths.
using Buffers = std::map<std::string, const std::string*>;

// A host of its own over the one beneath: its table reads the buffers
// first. Its entries take no context, so one overlay lives at a time.
class OverlayHost {
 public:
  OverlayHost(const HostTable& beneath, const Buffers& buffers);
  ~OverlayHost();
  OverlayHost(const OverlayHost&) = delete;
  OverlayHost& operator=(const OverlayHost&) = delete;
  const HostTable& Table() const { return table_; }

 private:
  HostTable table_;
};

// The absolute path of a name as the current directory resolves it, with
// "." and ".." taken away by their spelling.
std::string AbsolutePath(const std::string& name);
