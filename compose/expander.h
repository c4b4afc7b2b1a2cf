// The template expander: copies an open source into the open output through
// the buffers, replacing value markers (%name%) and resolving conditional
// markers (%name:then%%else%) from the item's parameter lists.
#pragma once

// Expands the source into the output and flushes before it returns; the
// source stays open.
void ExpandTemplate();

// Empties both buffers and the markers remembered; part of ResetRun.
void ResetExpander();
