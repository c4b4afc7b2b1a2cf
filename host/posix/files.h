// The host's files: sources and the script opened for reading, targets
// created and held under a lock while a command writes them, and the reads,
// writes, sizes and closes of every open file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

uint16_t PosixOpenSource(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize);
uint16_t PosixOpenRead(const char* name, HostHandle* handle);
uint16_t PosixCreate(const char* name, bool wait, HostHandle* handle);
uint16_t PosixRead(HostHandle handle, void* buffer, uint16_t n, uint16_t* got);
uint16_t PosixWrite(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done);
uint16_t PosixWriteGathered(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done);
uint16_t PosixClose(HostHandle handle);
uint16_t PosixSize(HostHandle handle, uint64_t* size, bool* hasSize);
