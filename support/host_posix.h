// The POSIX host: what its start-up hands to the table.
#pragma once

// Keeps the command line and ignores SIGPIPE and SIGXFSZ, so that a closed
// console pipe or a file-size limit fails a write instead of ending the run.
void PosixHostStart(int argc, char** argv);
