// The entry routine: the console dialogue and the order of a run.
#pragma once

// Runs the script named by the first argument and ends the process with
// status 0; it does not return.
[[noreturn]] void RunMain();

// The one prompt of the program: waits for Enter, or not at all when standard
// input is at its end.
void WaitForEnter();
