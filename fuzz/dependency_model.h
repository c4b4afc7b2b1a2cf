// What the dependency file of a run in long-name mode must hold, told from
// what the run asked of the in-memory host rather than from the script: a
// second reading of the script would repeat the parser's mistakes.
#pragma once

#include <string>
#include <vector>

#include "host/in_memory/host.h"

// Null when the file fits the run's record and the notes on its standard
// error, else what does not fit.
const char* DependencyMismatch(const std::string& file, const std::vector<MemoryEvent>& record,
                               const std::string& standardError, const std::string& script,
                               const std::string& fileName);
