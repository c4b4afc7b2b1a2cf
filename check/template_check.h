// A template item against its template: every marker that asks for a
// parameter the item does not give, every parameter no marker asks for, a
// value that took the parameters after it; and, at the first use of each
// template, every marker the expander reads otherwise than it looks, at the
// template's own line.
#pragma once

#include <cstdint>

#include "support/text.h"

struct SourceItem;

// Reads the template through and tells its findings for the script's line;
// false when it cannot be read.
bool CheckTemplate(uint32_t line, const PathStr& written, const PathStr& openName, const SourceItem& item);

// True, with the first marker's name, when a source copied as it is holds
// markers: its name was meant to have a parameter list. Each file is read once.
bool RawSourceMarker(const PathStr& openName, ShortName& marker);

// Forgets which templates and sources were met; part of a new check.
void ForgetTemplates();
