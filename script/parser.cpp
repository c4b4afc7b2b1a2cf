#include "script/parser.h"

#include "script/reader.h"
#include "support/log.h"


namespace {

constexpr char kInvalidCommand[] = "** Neplatny prikaz, preskakuji.";

// The position (from 1) of the first c in the buffer, 0 when there is none.
int Find(uint8_t c) {
  for (int i = 0; i < ScriptLine.len; ++i)
    if (ScriptLine.text[i] == c) return i + 1;
  return 0;
}

bool BeginsWith(uint8_t c) { return ScriptLine.len > 0 && ScriptLine.text[0] == c; }

// Every step removes what it read, then the blanks that follow.
void Consume(int n) {
  DeleteFront(ScriptLine, n);
  ScriptLine = TrimStr(ScriptLine, 'l', ' ');
}

// The count of leading bytes up to the first byte of the stop set.
template <typename Stop>
int ScanTo(Stop stop) {
  int i = 0;
  while (i < ScriptLine.len && !stop(ScriptLine.text[i])) ++i;
  return i;
}

template <int Cap>
BoundedStr<Cap> Front(int n) {
  BoundedStr<Cap> s;
  AssignBytes(s, ScriptLine.text, n);
  return s;
}

bool Invalid() {
  LogError(kInvalidCommand);
  return false;
}

// After a value, the text up to the next entry: a "%" there before any "="
// is the value's own closing sign, so the value ended at a "%" inside it.
bool PercentBeforeEquals() {
  for (int i = 0; i < ScriptLine.len; ++i) {
    const uint8_t c = ScriptLine.text[i];
    if (c == ',' || c == ')' || c == '=') return false;
    if (c == '%') return true;
  }
  return false;
}

}  // namespace

bool ParseCommand(PathStr& target) {
  const bool quoted = BeginsWith('"');
  if (quoted) DeleteFront(ScriptLine, 1);
  int p = Find(quoted ? '"' : '=');
  if (p == 0) return Invalid();
  target = TrimStr(LeftStr(ScriptLine, static_cast<uint8_t>(p - 1)), 'o', ' ');
  DeleteFront(ScriptLine, p);
  if (quoted) {
    // Whatever stands between the closing quote and the equals sign is dropped.
    p = Find('=');
    if (p == 0) return Invalid();
    DeleteFront(ScriptLine, p);
  }
  ScriptLine = TrimStr(ScriptLine, 'l', ' ');
  return true;
}

PathStr ParseLiteralItem(ItemNotes& notes) {
  notes = ItemNotes{};
  int i = 1;
  while (i < ScriptLine.len && ScriptLine.text[i] != '%') ++i;
  notes.openLiteral = i >= ScriptLine.len;
  PathStr text;
  AssignBytes(text, ScriptLine.text + 1, i - 1);
  // Without its closing percent sign a literal takes the rest of the line.
  Consume(i + 1);
  return text;
}

bool ParseSourceItem(PathStr& sourceName, SourceItem& item) {
  item.notes = ItemNotes{};
  const bool quoted = BeginsWith('"');
  if (quoted) DeleteFront(ScriptLine, 1);
  int i = ScanTo([quoted](uint8_t c) { return c == ' ' || c == '(' || c == ',' || (quoted && c == '"'); });
  sourceName = Front<255>(i);
  item.notes.brokenQuote = quoted && (i >= ScriptLine.len || ScriptLine.text[i] != '"');
  // An unquoted name leaves the byte that ended it; a quoted one takes it.
  Consume(quoted ? i + 1 : i);
  item.flags.count = 0;
  item.values.count = 0;
  if (!BeginsWith('(')) return false;
  ParseParameterList(item);
  return true;
}

void ParseParameterList(SourceItem& item) {
  // Each pass first drops one byte whatever it is: the opening parenthesis, then
  // normally the comma after an entry. A missing comma costs a character.
  bool first = true;
  bool afterValue = false;
  ShortName name;
  do {
    if (!first && !BeginsWith(',') && !item.notes.lostSeparator) {
      item.notes.lostSeparator = true;
      item.notes.lost = ScriptLine.text[0];
      item.notes.percentInValue = afterValue && PercentBeforeEquals();
      item.notes.percentValueName = name;
    }
    first = false;
    afterValue = false;
    Consume(1);
    int i = ScanTo([](uint8_t c) { return c == ' ' || c == ')' || c == ',' || c == '='; });
    if (i == 0) continue;
    name = Front<30>(i);
    if (i > ShortName::kCapacity && !item.notes.nameCut) {
      item.notes.nameCut = true;
      item.notes.cutName = name;
    }
    Consume(i);
    if (BeginsWith('=')) {
      Consume(1);
      int j = ScanTo([](uint8_t c) { return c == '%'; });
      if (j >= ScriptLine.len) {
        item.notes.openValue = true;
        item.notes.openValueName = name;
      }
      if (j > ParamValue::kCapacity && !item.notes.valueCut) {
        item.notes.valueCut = true;
        item.notes.cutValueName = name;
      }
      // Entries beyond the table are read and dropped.
      if (item.values.count < kParamSlots) {
        ValueEntry& entry = item.values.entries[item.values.count++];
        entry.name = name;
        entry.value = Front<251>(j);
      } else {
        item.notes.extraValues = true;
      }
      Consume(j + 1);
      afterValue = true;
    } else if (item.flags.count < kParamSlots) {
      item.flags.names[item.flags.count++] = name;
    } else {
      item.notes.extraFlags = true;
    }
  } while (!ScriptLine.Empty() && !BeginsWith(')'));
  item.notes.openList = ScriptLine.Empty() && !item.notes.openValue;
  Consume(1);
}
