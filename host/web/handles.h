// The web host's handles: which entry of the file table each open file is,
// and where in it the next read or write goes. Standard input and output
// are no entry: input is empty, and output is the console.
#pragma once

#include <cstdint>

#include "host/host.h"

constexpr HostHandle kWebStandardInput = 0;
constexpr HostHandle kWebStandardOutput = 1;

struct WebHandle {
  bool open = false;
  int32_t entry = 0;
  uint32_t pos = 0;
};

struct WebHandles {
  static constexpr int kCount = 32;
  WebHandle slots[kCount];
};

// A handle to the entry, from its start; -1 when every handle is taken.
HostHandle WebAttach(WebHandles& handles, int32_t entry);

// What the handle holds, or null when it is no handle of an open file.
WebHandle* WebHandleOf(WebHandles& handles, HostHandle h);

// Whether a handle holds the entry: a file removed while it is open lives on
// for its handles, as on POSIX.
bool WebHeld(const WebHandles& handles, int32_t entry);
