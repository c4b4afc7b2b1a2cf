#include "script/parser.h"

#include "support/log.h"

namespace {

constexpr char kInvalidCommand[] = "** Neplatny prikaz, preskakuji.";

// The position (from 1) of the first c in the buffer, 0 when there is none.
int Find(const PathStr& line, uint8_t c) {
  for (int i = 0; i < line.len; ++i)
    if (line.text[i] == c) return i + 1;
  return 0;
}

// Every step removes what it read, then the blanks that follow.
void Consume(PathStr& line, int n) {
  DeleteFront(line, n);
  line = TrimStr(line, 'l', ' ');
}

// The count of leading bytes up to the first byte of the stop set.
template <typename Stop>
int ScanTo(const PathStr& line, Stop stop) {
  int i = 0;
  while (i < line.len && !stop(line.text[i])) ++i;
  return i;
}

template <int Cap>
BoundedStr<Cap> Front(const PathStr& line, int n) {
  BoundedStr<Cap> s;
  AssignBytes(s, line.text, n);
  return s;
}

bool Invalid(IoState& io, RunLog& log) {
  LogError(io, log, kInvalidCommand);
  return false;
}

// After a value, the text up to the next entry: a "%" there before any "="
// is the value's own closing sign, so the value ended at a "%" inside it.
bool PercentBeforeEquals(const PathStr& line) {
  for (int i = 0; i < line.len; ++i) {
    const uint8_t c = line.text[i];
    if (c == ',' || c == ')' || c == '=') return false;
    if (c == '%') return true;
  }
  return false;
}

// A source name, as the source item reads it, and then its parameter list.
bool BeginsTemplate(const uint8_t* text, int n) {
  const bool quoted = n > 0 && text[0] == '"';
  int i = quoted ? 1 : 0;
  while (i < n && text[i] != ' ' && text[i] != '(' && text[i] != ',' && !(quoted && text[i] == '"')) ++i;
  if (i == (quoted ? 1 : 0)) return false;
  if (quoted && i < n && text[i] == '"') ++i;
  while (i < n && text[i] == ' ') ++i;
  return i < n && text[i] == '(';
}

// After a literal, a byte other than a comma: a literal that ended at a "%"
// inside it leaves the rest of its text, with its own closing "%", before
// the next comma; a missing comma leaves the next item, which is no such
// text: another literal, or a template whose parameter list has the "%".
bool PercentBeforeComma(const PathStr& line) {
  if (line.Empty() || line.text[0] == ',') return false;
  const int end = RunBefore(line.text, line.len, ',');
  int i = 0;
  while (i < end && line.text[i] == ' ') ++i;
  return i < end && line.text[i] != '%' && !BeginsTemplate(line.text + i, line.len - i) &&
         RunBefore(line.text + i, end - i, '%') < end - i;
}

// The text of a literal that ends with a comma, spaces after it aside.
bool EndsWithComma(const PathStr& text) {
  int i = text.len;
  while (i > 0 && text.text[i - 1] == ' ') --i;
  return i > 0 && text.text[i - 1] == ',';
}

}  // namespace

bool ParseCommand(IoState& io, PathStr& line, PathStr& target, RunLog& log) {
  const bool quoted = BeginsWith(line, '"');
  if (quoted) DeleteFront(line, 1);
  int p = Find(line, quoted ? '"' : '=');
  if (p == 0) return Invalid(io, log);
  target = TrimStr(LeftStr(line, static_cast<uint8_t>(p - 1)), 'o', ' ');
  DeleteFront(line, p);
  if (quoted) {
    // Whatever stands between the closing quote and the equals sign is dropped.
    p = Find(line, '=');
    if (p == 0) return Invalid(io, log);
    DeleteFront(line, p);
  }
  line = TrimStr(line, 'l', ' ');
  return true;
}

PathStr ParseLiteralItem(PathStr& line, ItemNotes& notes) {
  notes = ItemNotes{};
  int i = 1;
  while (i < line.len && line.text[i] != '%') ++i;
  notes.openLiteral = i >= line.len;
  PathStr text;
  AssignBytes(text, line.text + 1, i - 1);
  // Without its closing percent sign a literal takes the rest of the line.
  Consume(line, i + 1);
  notes.percentInLiteral = PercentBeforeComma(line);
  notes.literalRanOn = notes.percentInLiteral && EndsWithComma(text);
  return text;
}

bool ParseSourceItem(PathStr& line, PathStr& sourceName, SourceItem& item) {
  item.notes = ItemNotes{};
  const bool quoted = BeginsWith(line, '"');
  if (quoted) DeleteFront(line, 1);
  int i = ScanTo(line, [quoted](uint8_t c) { return c == ' ' || c == '(' || c == ',' || (quoted && c == '"'); });
  sourceName = Front<255>(line, i);
  item.notes.brokenQuote = quoted && (i >= line.len || line.text[i] != '"');
  // An unquoted name leaves the byte that ended it; a quoted one takes it.
  Consume(line, quoted ? i + 1 : i);
  item.flags.count = 0;
  item.values.count = 0;
  if (!BeginsWith(line, '(')) return false;
  ParseParameterList(line, item);
  return true;
}

void ParseParameterList(PathStr& line, SourceItem& item) {
  // Each pass first drops one byte whatever it is: the opening parenthesis, then
  // normally the comma after an entry. A missing comma costs a character.
  bool first = true;
  bool afterValue = false;
  ShortName name;
  do {
    if (!first && !BeginsWith(line, ',') && !item.notes.lostSeparator) {
      item.notes.lostSeparator = true;
      item.notes.lost = line.text[0];
      item.notes.percentInValue = afterValue && PercentBeforeEquals(line);
      item.notes.percentValueName = name;
    }
    first = false;
    afterValue = false;
    Consume(line, 1);
    int i = ScanTo(line, [](uint8_t c) { return c == ' ' || c == ')' || c == ',' || c == '='; });
    if (i == 0) continue;
    name = Front<30>(line, i);
    if (i > ShortName::kCapacity && !item.notes.nameCut) {
      item.notes.nameCut = true;
      item.notes.cutName = name;
    }
    Consume(line, i);
    if (BeginsWith(line, '=')) {
      Consume(line, 1);
      int j = ScanTo(line, [](uint8_t c) { return c == '%'; });
      if (j >= line.len) {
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
        entry.value = Front<251>(line, j);
      } else {
        item.notes.extraValues = true;
      }
      Consume(line, j + 1);
      afterValue = true;
    } else if (item.flags.count < kParamSlots) {
      item.flags.names[item.flags.count++] = name;
    } else {
      item.notes.extraFlags = true;
    }
  } while (!line.Empty() && !BeginsWith(line, ')'));
  item.notes.openList = line.Empty() && !item.notes.openValue;
  Consume(line, 1);
}
