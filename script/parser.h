// The command parser: the command head, literal items, source items and their
// parameter lists, taken off the front of the script line buffer.
#pragma once

#include <cstdint>

#include "support/text.h"

constexpr int kParamSlots = 30;

struct FlagTable {
  uint8_t count = 0;
  ShortName names[kParamSlots];
};

struct ValueEntry {
  ShortName name;
  ParamValue value;
};

struct ValueTable {
  uint8_t count = 0;
  ValueEntry entries[kParamSlots];
};

// The parameters of the most recent source item, in the order written; filled
// by ParseSourceItem, read by the template expander.
extern FlagTable FlagParams;
extern ValueTable ValueParams;

// Takes the command head off the buffer. False for a line without a usable
// head, after the invalid-command line is logged.
bool ParseCommand(PathStr& target);

// The buffer begins with the percent sign; returns the literal text.
PathStr ParseLiteralItem();

// The buffer is not empty and does not begin with the percent sign. Delivers
// the source name and refills the parameter tables; true when the item has a
// parameter list, an empty one included.
bool ParseSourceItem(PathStr& sourceName);

// The buffer begins with the opening parenthesis.
void ParseParameterList();
