// The entry routine: the console dialogue and the order of a run.
#pragma once

// Runs the script named by the first argument and ends the process with
// status 0; it does not return.
[[noreturn]] void RunMain();

// The command loop: every active line of the open script, parsed and carried
// out, until the script ends.
void RunCommands();

// The one prompt of the program: waits for Enter, or not at all when standard
// input is at its end.
void WaitForEnter();
