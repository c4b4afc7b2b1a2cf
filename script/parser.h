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

// The first entry of that name in each table, or -1: of two entries with
// one name, the one written first counts. Inline, since the expander asks
// at every marker.
inline int FirstValue(const ShortName& name) {
  for (int i = 0; i < ValueParams.count; ++i)
    if (SameText(ValueParams.entries[i].name, name)) return i;
  return -1;
}

inline int FirstFlag(const ShortName& name) {
  for (int i = 0; i < FlagParams.count; ++i)
    if (SameText(FlagParams.names[i], name)) return i;
  return -1;
}

// What the parser dropped, cut or ran to the end of the line in the last
// item, for the script checker; a run reads none of it. Emptied at the start
// of every item.
struct ItemNotes {
  bool openLiteral = false;    // a literal without its closing percent sign
  bool brokenQuote = false;    // a quoted name that a blank, a parenthesis or a comma cut, or the line
  bool openValue = false;      // a value without its closing percent sign
  ShortName openValueName;     // its name
  bool openList = false;       // a parameter list the line ended in
  bool lostSeparator = false;  // a byte dropped where a comma should stand between entries
  uint8_t lost = 0;            // the first such byte
  bool percentInValue = false;  // that byte followed a value that ended at a "%" inside it
  ShortName percentValueName;   // the value's name
  bool nameCut = false;        // a parameter name longer than 30 bytes
  ShortName cutName;           // the first one, as stored
  bool valueCut = false;       // a value longer than 251 bytes
  ShortName cutValueName;      // the first one's name
  bool extraFlags = false;     // more than 30 flags
  bool extraValues = false;    // more than 30 values
};
extern ItemNotes Notes;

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
