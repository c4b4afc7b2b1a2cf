// A template item against its template: every marker that asks for a
// parameter the item does not give, every parameter no marker asks for, a
// marker cut off by the template's end.
#pragma once

#include <cstdint>

#include "support/text.h"

// Reads the template through and tells its findings for the script's line;
// false when it cannot be read. The parameter tables hold the item's own.
bool CheckTemplate(uint32_t line, const PathStr& written, const PathStr& openName);
