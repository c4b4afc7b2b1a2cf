// Who runs the tool: the effective user, whom the kernel's rules of shared
// folders and the host's own rules of other users' files are about.
#pragma once

#include <sys/types.h>

uid_t PosixRunner();
