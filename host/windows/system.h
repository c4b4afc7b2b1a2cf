// The Windows host's ways with the system: a handle as the table holds it,
// the last error as a code of the table's error space, and the attributes
// of a name.
#pragma once

#include <windows.h>

#include "host/host.h"

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// 64-bit Windows keeps handles within 32 bits, sign-extended.
inline HostHandle FromHandle(HANDLE h) { return static_cast<HostHandle>(reinterpret_cast<intptr_t>(h)); }

// The system's code for the last error: the file services' own codes are the
// DOS codes; the rest become the nearest of them.
uint16_t LastCode();

inline uint16_t Answer(BOOL ok) { return ok ? 0 : LastCode(); }

// A name is read-only, a directory or a link by its attributes.
constexpr DWORD kNoFile = INVALID_FILE_ATTRIBUTES;
inline DWORD Attributes(const char* name) { return GetFileAttributesA(name); }
