// The POSIX host's start-up, which the program's entry point calls first.
#pragma once

// Makes the host's state new, keeps the command line, and ignores SIGPIPE
// and SIGXFSZ, so that a closed console pipe or a file-size limit fails a
// write instead of ending the run.
void PosixHostStart(int argc, char** argv);
