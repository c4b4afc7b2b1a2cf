// The POSIX host: what its start-up hands to the table.
#pragma once

// Keeps the command line and ignores SIGPIPE, so that a closed console pipe
// loses text instead of ending the run.
void PosixHostStart(int argc, char** argv);
