// The POSIX host: what its start-up hands to the table, and what its files
// share among themselves.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// Keeps the command line and the umask, and ignores SIGPIPE and SIGXFSZ, so
// that a closed console pipe or a file-size limit fails a write instead of
// ending the run.
void PosixHostStart(int argc, char** argv);

// True when the name still holds the regular, single-linked file that the
// run made under it with createOwn.
bool PosixOwnFile(const char* name, const struct stat& st);

// The permission bits a file gets when it is made anew: 0666 under the umask.
mode_t PosixNewFileMode();
