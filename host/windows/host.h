// The Windows host's start-up: what it hands to the table before a run.
#pragma once

// Fills in the standard handles.
void WindowsHostStart();
