// Starts a program that stands beside the one that runs, in its place.
#pragma once

// Runs the program of that name in the running program's own folder in
// this process's place, with the arguments given (the first its name, the
// last null); returns the errno of why it could not.
int PosixStartBeside(const char* program, char* const* args);
