// The long-file-name services of the program: those of the file system that
// holds the current directory (lfn.cpp), or none (lfn_none.cpp).
#pragma once

#include "host/host.h"

uint16_t PosixLfnVolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t* flags,
                            uint16_t* maxNameLength, uint16_t* maxPathLength);
uint16_t PosixLfnShortName(const char* longName, char* result, uint16_t capacity);
uint16_t PosixLfnDelete(const char* name);
uint16_t PosixLfnRename(const char* oldName, const char* newName);
uint16_t PosixLfnPrepareMove(HostHandle handle, const char* target);
// The target an output is compared with: where nothing is renamed over a
// target, there is nothing to compare.
uint16_t PosixLfnOpenCompared(HostHandle handle, const char* target, HostHandle* opened);
