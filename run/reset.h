// The run's state, returned to its start in one place: by the run driver
// before the banner, and by every test and fuzz target before each run.
#pragma once

void ResetRun();
