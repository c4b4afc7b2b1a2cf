// The wrappers of the system's long-file-name services. Long names reach the
// system only through here.
#pragma once

#include <cstdint>

#include "support/byte_file.h"
#include "support/file_names.h"
#include "support/text.h"

// True when the volume of the current drive reports that it supports the
// long-file-name functions: the start-up probe's question.
bool LongNamesOffered(const HostTable& host);

// True when the system has no long-file-name services at all, so that no
// volume takes long names; false where the services answer, whatever they
// say of the current volume.
bool LongNameServicesMissing(const HostTable& host);

// Each returns 0 for success, else the service's error code (kLfnMissing
// on a system without the services).
uint16_t LfnVolumeInfo(const HostTable& host, const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t& flags,
                       uint16_t& maxNameLength, uint16_t& maxPathLength);
uint16_t LfnShortName(const HostTable& host, const char* longName, char* result, uint16_t capacity);
uint16_t LfnRename(const HostTable& host, const char* oldName, const char* newName);
uint16_t LfnDelete(const HostTable& host, const char* name);

// Makes the open output ready to replace the target it is renamed to after
// its close, where the host can: the rename then has less to do. Best effort.
void LfnPrepareMove(const HostTable& host, const ByteFile& output, const char* target);

// The short path of a source named as written; false when it has none: it
// does not exist, or its name holds a NUL byte and so cannot be handed over
// whole.
bool LfnShortPath(const HostTable& host, const PathStr& name, PathStr& shortPath);

// True when LfnRename replaces an existing target in one step.
bool LfnRenameReplaces(const HostTable& host);
