// Drafts: a file written beside the file it is to replace, and put in its
// place in one step once it is whole.
#pragma once

#include "host/host.h"

uint16_t PosixCreateDraft(const char* name, HostHandle* handle);
uint16_t PosixFinishDraft(HostHandle handle, const char* name, bool keep);
