// The command parser: the command head, literal items, source items and their
// parameter lists, taken off the front of the script line buffer.
#pragma once

#include <cstdint>

#include "support/log.h"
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

// What the parser dropped, cut or ran to the end of the line in an item, for
// the script checker; a run reads none of it.
struct ItemNotes {
  bool openLiteral = false;    // a literal without its closing percent sign
  bool brokenQuote = false;    // a quoted name that a blank, a parenthesis or a comma cut, or the line
  bool openValue = false;      // a value without its closing percent sign
  ShortName openValueName;     // its name
  bool openList = false;       // a parameter list the line ended in
  bool lostSeparator = false;  // a byte dropped where a comma should stand between entries
  uint8_t lost = 0;            // the first such byte
  bool percentInValue = false;  // that byte followed a value that ended at a "%" inside it
  bool percentInLiteral = false;  // a literal ended at a "%" inside it: the rest of its text follows
  bool literalRanOn = false;      // that literal ends with a comma: it lacks its "%" and took the next one
  ShortName percentValueName;   // the value's name
  bool nameCut = false;        // a parameter name longer than 30 bytes
  ShortName cutName;           // the first one, as stored
  bool valueCut = false;       // a value longer than 251 bytes
  ShortName cutValueName;      // the first one's name
  bool extraFlags = false;     // more than 30 flags
  bool extraValues = false;    // more than 30 values
};
// A source item as the parser read it: its parameters in the order written,
// and its notes. Filled by ParseSourceItem, read by the template expander
// and the checker; its owner keeps it in static storage, since it is large.
struct SourceItem {
  FlagTable flags;
  ValueTable values;
  ItemNotes notes;

  // The first entry of that name in each table, or -1: of two entries with
  // one name, the one written first counts. Inline, since the expander asks
  // at every marker.
  int FirstValue(const ShortName& name) const {
    for (int i = 0; i < values.count; ++i)
      if (SameText(values.entries[i].name, name)) return i;
    return -1;
  }
  int FirstFlag(const ShortName& name) const {
    for (int i = 0; i < flags.count; ++i)
      if (SameText(flags.names[i], name)) return i;
    return -1;
  }
};

// An item with no parameters and no notes.
inline void NewSourceItem(SourceItem& item) {
  item.flags.count = 0;
  item.values.count = 0;
  item.notes = ItemNotes{};
}

// Takes the command head off the buffer. False for a line without a usable
// head, after the invalid-command line is logged.
bool ParseCommand(IoState& io, PathStr& line, PathStr& target, RunLog& log);

// The buffer begins with the percent sign; returns the literal text, and
// notes a literal the line ended in, one that ended at a "%" inside it, and
// one that seems to have run on to the "%" of the item after its comma.
PathStr ParseLiteralItem(PathStr& line, ItemNotes& notes);

// The buffer is not empty and does not begin with the percent sign. Delivers
// the source name and fills the item anew; true when the item has a
// parameter list, an empty one included.
bool ParseSourceItem(PathStr& line, PathStr& sourceName, SourceItem& item);

// The buffer begins with the opening parenthesis; adds the list's entries
// to the item.
void ParseParameterList(PathStr& line, SourceItem& item);
