#include "check/findings.h"

#include "support/console.h"

namespace {

// A dropped byte: a character, or one byte of a longer UTF-8 character.
constexpr UserText kCharBefore = {" znak '", " character '"};
constexpr UserText kByteBefore = {" bajt 0x", " byte 0x"};
constexpr UserText kNoteMark = {"poznamka: ", "note: "};

bool IsMuted(const Findings& f, uint32_t line) {
  for (int i = 0; i < f.mutedCount; ++i)
    if (f.muted[i] == line) return true;
  return false;
}

// A receiver's text is gathered whole; what does not fit is left out.
void Gather(Findings& f, const uint8_t* bytes, int n) {
  for (int i = 0; i < n && f.textLength < kFindingTextCapacity; ++i) f.text[f.textLength++] = bytes[i];
}

void Put(Findings& f, const PathStr& text) {
  if (f.receiver != nullptr)
    Gather(f, text.text, text.len);
  else if (f.toStandardError)
    ErrWrite(f.console, text);
  else
    ConWrite(f.console, text);
}

void Put(Findings& f, const char* text) { Put(f, Str(text)); }

void Put(Findings& f, const UserText& text) { Put(f, text.In(f.language)); }

void PutNumber(Findings& f, uint32_t n) {
  PathStr digits;
  // Ten digits hold the largest uint32_t, 4294967295; they come out last digit first, and the do
  // loop gives 0 its one digit.
  uint8_t reversed[10];
  int k = 0;
  do {
    reversed[k++] = static_cast<uint8_t>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) digits.text[digits.len++] = reversed[--k];
  Put(f, digits);
}

// A name with each control byte, which would break the line, shown in caret
// notation (^A, ^?).
void PutShownName(Findings& f, const PathStr& name) {
  if (f.receiver != nullptr) {
    uint8_t shown[2];
    for (int i = 0; i < name.len; ++i) Gather(f, shown, ShowNameByte(name.text[i], shown));
  } else if (f.toStandardError)
    ErrWriteName(f.console, name);
  else
    ConWriteName(f.console, name);
}

// A receiver takes the place as data; the text that follows is gathered.
void Place(Findings& f, const PathStr& file, Spot where, FindingKind kind, FindingCode code) {
  if (f.receiver != nullptr) {
    f.file = &file;
    f.where = where;
    f.kind = kind;
    f.code = code;
    f.textLength = 0;
    return;
  }
  PutShownName(f, file);
  Put(f, ":");
  PutNumber(f, where.line);
  if (where.column != 0) {
    Put(f, ":");
    PutNumber(f, where.column);
  }
  Put(f, ": ");
}

// The text of a line, its names shown as names, and the line end.
void PutLine(Findings& f, const UserText& before, const PathStr& name, const UserText& middle,
             const PathStr& other, const UserText& after, const PathStr& third = PathStr{},
             const UserText& end = kNoText) {
  Put(f, before);
  PutShownName(f, name);
  Put(f, middle);
  PutShownName(f, other);
  Put(f, after);
  PutShownName(f, third);
  Put(f, end);
  if (f.receiver == nullptr) {
    Put(f, f.lineEnd);
    return;
  }
  f.receiver->take(f.receiver->context, {f.file, f.where, f.kind, f.code, f.text, f.textLength});
}

// A note's mark, which a receiver has as its kind.
void PutNoteMark(Findings& f) {
  if (f.receiver == nullptr) Put(f, kNoteMark);
}

bool Begin(Findings& f, Spot where, FindingCode code) {
  if (IsMuted(f, where.line)) return false;
  ++f.count;
  Place(f, f.script, where, FindingKind::kFinding, code);
  return true;
}

// The bytes a UTF-8 character that begins with b has; 1 for any other byte.
int CharLength(uint8_t b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  // Bytes from 0xF8 up get here too and count as 1, as no UTF-8 character begins with them.
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  return b >= 0xC0 ? 2 : 1;
}

uint8_t HexDigit(int d) { return static_cast<uint8_t>(d < 10 ? '0' + d : 'A' + d - 10); }

}  // namespace

void BeginFindings(Findings& f, const HostTable& host, const PathStr& script, const char* lineEnd,
                   HostLanguage language) {
  f.script = script;
  f.lineEnd = lineEnd;
  f.language = language;
  f.count = 0;
  f.mutedCount = 0;
  f.console = IoState{};
  f.console.host = &host;
  f.receiver = nullptr;
}

void MuteLine(Findings& f, uint32_t line) {
  // Once the list is full a further line is not muted, and its findings are still written.
  if (f.mutedCount < kMutedLines) f.muted[f.mutedCount++] = line;
}

void Finding(Findings& f, Spot where, FindingCode code, const UserText& text) {
  if (Begin(f, where, code)) PutLine(f, text, PathStr{}, kNoText, PathStr{}, kNoText);
}

void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& after) {
  if (Begin(f, where, code)) PutLine(f, before, name, after, PathStr{}, kNoText);
}

void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& middle, const PathStr& other, const UserText& after) {
  if (Begin(f, where, code)) PutLine(f, before, name, middle, other, after);
}

void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& middle, const PathStr& other, const UserText& after, const PathStr& third,
             const UserText& end) {
  if (Begin(f, where, code)) PutLine(f, before, name, middle, other, after, third, end);
}

void FileFinding(Findings& f, const PathStr& file, Spot where, FindingCode code, const UserText& before,
                 const PathStr& name, const UserText& middle, const PathStr& other, const UserText& after) {
  ++f.count;
  Place(f, file, where, FindingKind::kFinding, code);
  PutLine(f, before, name, middle, other, after);
}

void Note(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
          const UserText& after) {
  Note(f, where, code, before, name, after, PathStr{}, kNoText);
}

void Note(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
          const UserText& middle, const PathStr& other, const UserText& after) {
  if (IsMuted(f, where.line)) return;
  Place(f, f.script, where, FindingKind::kNote, code);
  PutNoteMark(f);
  PutLine(f, before, name, middle, other, after);
}

PathStr ShownByte(const Findings& f, uint8_t b) {
  PathStr s = Str((b < 0x80 ? kCharBefore : kByteBefore).In(f.language));
  if (b < 0x80) {
    // A control byte goes in as it is; PutName gives it its ^ form when the finding is written.
    s.text[s.len++] = b;
    s.text[s.len++] = '\'';
  } else {
    s.text[s.len++] = HexDigit(b >> 4);
    s.text[s.len++] = HexDigit(b & 15);
  }
  return s;
}

PathStr AsPath(const ShortName& name) {
  int len = name.len;
  if (len == ShortName::kCapacity) {
    // Steps back over at most three continuation bytes to where the last character begins. With 30
    // bytes and 0xE2 at index 28, 28 + 3 is more than 30, so the name keeps 28 bytes.
    int lead = len - 1;
    while (lead > 0 && lead > len - 4 && name.text[lead] >= 0x80 && name.text[lead] < 0xC0) --lead;
    if (lead + CharLength(name.text[lead]) > len) len = lead;
  }
  PathStr s;
  AssignBytes(s, name.text, len);
  return s;
}

// About the script as a whole, at line 0.
void ScriptPlace(Findings& f, FindingKind kind, FindingCode code) {
  if (f.receiver != nullptr) {
    Place(f, f.script, 0, kind, code);
    return;
  }
  PutShownName(f, f.script);
  Put(f, ": ");
}

void ScriptNote(Findings& f, FindingCode code, const UserText& text) {
  ScriptPlace(f, FindingKind::kFinding, code);
  PutLine(f, text, PathStr{}, kNoText, PathStr{}, kNoText);
}

void ScriptHint(Findings& f, FindingCode code, const UserText& text) {
  ScriptPlace(f, FindingKind::kNote, code);
  PutNoteMark(f);
  PutLine(f, text, PathStr{}, kNoText, PathStr{}, kNoText);
}
