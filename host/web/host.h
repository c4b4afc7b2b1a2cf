// The web host: what its entry point hands to it before a run.
#pragma once

#include <cstdint>

#include "host/host.h"

extern const HostTable WebHost;

// Takes the command line's words for the run that follows, whether the
// volume offers the long-file-name services, and the user's language.
void WebHostStart(const char* words, uint16_t length, bool longNames, bool english);
