// The template expander: copies an open source into the open output through
// the buffers, replacing value markers (%name%) and resolving conditional
// markers (%name:then%%else%) from the item's parameter lists.
#pragma once

#include "support/log.h"

struct SourceItem;
struct CommandSource;
struct CommandOutput;

// Expands the source into the output by the item's parameters and flushes
// before it returns; the source stays open.
void ExpandTemplate(IoState& io, const SourceItem& item, CommandSource& source, CommandOutput& output, RunLog& log);
