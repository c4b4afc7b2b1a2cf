// The Windows host's start-up: what it hands to the table before a run.
#pragma once

// Takes the standard handles the process was given.
void WindowsHostStart();
