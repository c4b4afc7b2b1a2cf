#include "check/template_check.h"

#include "check/findings.h"
#include "check/name_table.h"
#include "check/template_scan.h"
#include "script/parser.h"
#include "support/byte_file.h"
#include "support/io_status.h"

namespace {

// About the item's parameters, at the script's line.
constexpr UserText kTemplateBefore = {"sablona ", "the template "};
constexpr UserText kNoValueMiddle = {" chce hodnotu ", " asks for the value "};
constexpr UserText kNoValueAfter = {", ta ale neni zadana", ", which is not given"};
constexpr UserText kFlagAsValueAfter = {", ta je ale zadana jako priznak", ", which is given as a flag"};
constexpr UserText kValueAsFlagMiddle = {" chce priznak ", " asks for the flag "};
constexpr UserText kValueAsFlagAfter = {", ten je ale zadan jako hodnota", ", which is given as a value"};
constexpr UserText kUnusedFlagMiddle = {" nepouziva priznak ", " does not use the flag "};
constexpr UserText kUnusedValueMiddle = {" nepouziva hodnotu ", " does not use the value "};
constexpr UserText kDuplicateValueBefore = {"hodnota ", "the value "};
constexpr UserText kDuplicateValueAfter = {" je zadana vickrat; plati prvni",
                                          " is given more than once; the first one is used"};
constexpr UserText kSwallowedBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kSwallowedMiddle = {" asi nema koncovy znak %; pohltila parametr ",
                                      " seems to lack its closing %; it takes in the parameter "};
constexpr UserText kFirstUseBefore = {"sablonu ", "this line is the first to use the template "};
constexpr UserText kFirstUseAfter = {" tu pouziva poprve tento radek", ""};

// About the template itself, at its own line.
constexpr UserText kEndsInMarker = {"sablona konci uprostred teto znacky", "the template ends inside this marker"};
constexpr UserText kMarkerNameCut = {"znacka ma jmeno delsi nez 30 bajtu; plati jen prvnich 30",
                                    "the marker's name is longer than 30 bytes; only the first 30 are used"};
constexpr UserText kValueNotClosedBefore = {"znacka ", "the marker "};
constexpr UserText kValueNotClosedAfter = {" nekonci znaky %); misto zavorky se zahodi",
                                          " does not end with %); the run will drop"};
constexpr UserText kValueNotClosedEnd = {"", " in place of the )"};
constexpr UserText kThenRunsOnBefore = {"cast pro ano znacky ", "the then part (after the :) of the marker "};
constexpr UserText kThenRunsOnAfter = {" konci az u %%, ne u %; bere i text za znackou",
                                      " ends only at %%, not at %; it runs on into the text after the marker"};
constexpr UserText kMarkerInPartBefore = {"cast znacky ", "the marker "};
constexpr UserText kMarkerInPartAfter = {" obsahuje (%; dalsi znacka se tu nerozvine",
                                        " contains (% in its then or else part; markers do not nest, so it is text"};
constexpr UserText kDoubleParen = {"za dvema zavorkami (( znacka nezacina; (% se vypise jako text",
                                  "no marker begins after ((; the run will write the (% as text"};

// The template item being checked: its name, its line in the script, its
// parameters, and which of them a marker has asked for.
PathStr TemplateName;
const SourceItem* Item = nullptr;
uint32_t ItemLine = 0;
bool FlagUsed[kParamSlots];
bool ValueUsed[kParamSlots];
bool ValueMentioned[kParamSlots];  // asked for as a flag, and told so
bool TellFaults = false;  // the template's own faults are told at its first use
uint32_t FaultsTold = 0;
bool RunsOn = false;  // a then part took markers after it, so their parameters look unused

// Names met, each once, as many as the list holds.
template <int kCapacity>
struct NameList {
  ShortName names[kCapacity];
  int count = 0;
  // True the first time the name is met, also when the list is full.
  bool Add(const ShortName& name) {
    for (int i = 0; i < count; ++i)
      if (SameText(names[i], name)) return false;
    if (count < kCapacity) names[count++] = name;
    return true;
  }
};

// A marker that asks for nothing given is told once per item: the first
// time it is met, before any parameter marks it.
NameList<kParamSlots * 2> ToldNames;

// The names the template's markers ask for, for a value that swallowed the
// parameters after it.
NameList<64> MarkerNames;

// The templates whose faults were told, by the name they are opened by; a
// full table tells them again.
NameTable<1u << 12> Templates;

// The raw sources read for markers, and the first marker of the one in hand.
NameTable<1u << 12> RawSources;
ShortName FirstMarker;
bool MarkerFound = false;

void MarkerMet(const ShortName& name, bool conditional) {
  MarkerNames.Add(name);
  if (conditional) {
    bool any = false;
    for (int i = 0; i < Item->flags.count; ++i)
      if (SameText(Item->flags.names[i], name)) FlagUsed[i] = any = true;
    const int v = any ? -1 : Item->FirstValue(name);
    if (v >= 0 && !ValueMentioned[v]) {
      ValueMentioned[v] = true;
      Finding(ItemLine, kTemplateBefore, TemplateName, kValueAsFlagMiddle, AsPath(name), kValueAsFlagAfter);
    }
    return;
  }
  const int v = Item->FirstValue(name);
  if (v >= 0) {
    ValueUsed[v] = true;
    return;
  }
  if (!ToldNames.Add(name)) return;
  const int f = Item->FirstFlag(name);
  if (f >= 0) FlagUsed[f] = true;
  Finding(ItemLine, kTemplateBefore, TemplateName, kNoValueMiddle, AsPath(name),
          f >= 0 ? kFlagAsValueAfter : kNoValueAfter);
}

void FaultMet(MarkerFault fault, uint32_t line, const ShortName& name, uint8_t byte) {
  if (fault == MarkerFault::kThenRunsOn) RunsOn = true;
  if (!TellFaults) return;
  ++FaultsTold;
  switch (fault) {
    case MarkerFault::kValueNotClosed:
      FileFinding(TemplateName, line, kValueNotClosedBefore, AsPath(name), kValueNotClosedAfter, ShownByte(byte),
                  kValueNotClosedEnd);
      break;
    case MarkerFault::kThenRunsOn:
      FileFinding(TemplateName, line, kThenRunsOnBefore, AsPath(name), kThenRunsOnAfter, PathStr{}, kNoText);
      break;
    case MarkerFault::kMarkerInPart:
      FileFinding(TemplateName, line, kMarkerInPartBefore, AsPath(name), kMarkerInPartAfter, PathStr{}, kNoText);
      break;
    case MarkerFault::kDoubleParen:
      FileFinding(TemplateName, line, kDoubleParen, PathStr{}, kNoText, PathStr{}, kNoText);
      break;
    case MarkerFault::kNameCut:
      FileFinding(TemplateName, line, kMarkerNameCut, PathStr{}, kNoText, PathStr{}, kNoText);
      break;
    case MarkerFault::kEndsInMarker:
      FileFinding(TemplateName, line, kEndsInMarker, PathStr{}, kNoText, PathStr{}, kNoText);
      break;
  }
}

bool Given(const ShortName& name) { return Item->FirstFlag(name) >= 0 || Item->FirstValue(name) >= 0; }

bool IsBlank(uint8_t c) { return c == ' '; }

// True when the value holds the name as a parameter of its own would stand
// after a comma: ", name" before the value's end, a comma or "=", or
// "name=" after a blank.
bool HoldsParameter(const ParamValue& value, const ShortName& name) {
  for (int at = 0; at + name.len <= value.len; ++at) {
    bool same = true;
    for (int k = 0; k < name.len && same; ++k) same = value.text[at + k] == name.text[k];
    if (!same) continue;
    int b = at - 1;
    while (b >= 0 && IsBlank(value.text[b])) --b;
    int e = at + name.len;
    const bool equals = e < value.len && value.text[e] == '=';
    while (e < value.len && IsBlank(value.text[e])) ++e;
    const bool ends = e == value.len || value.text[e] == ',' || value.text[e] == '=';
    if (b >= 0 && value.text[b] == ',' && ends) return true;
    if (equals && (at == 0 || IsBlank(value.text[at - 1]))) return true;
  }
  return false;
}

// A value whose closing percent sign is missing takes the parameters after
// it as its text: the first name the template asks for and the item does not
// give, found in a value, tells it.
void CheckSwallowed() {
  for (int i = 0; i < Item->values.count; ++i) {
    for (int k = 0; k < MarkerNames.count; ++k) {
      const ShortName& name = MarkerNames.names[k];
      if (name.len == 0 || Given(name) || !HoldsParameter(Item->values.entries[i].value, name)) continue;
      Finding(ItemLine, kSwallowedBefore, AsPath(Item->values.entries[i].name), kSwallowedMiddle, AsPath(name),
              kNoText);
      break;
    }
  }
}

// Reads the template through once with the callbacks given.
TemplateEnd Scan(const PathStr& openName, MarkerSeen seen, MarkerFaultSeen faultSeen) {
  ByteFile file;
  ByteOpen(file, openName);
  if (IoResult() != 0) return TemplateEnd::kReadFailed;
  const TemplateEnd end = ScanTemplate(file, seen, faultSeen);
  ByteClose(file);
  IoResult();
  return end;
}

void NoMarker(const ShortName&, bool) {}
void NoFault(MarkerFault, uint32_t, const ShortName&, uint8_t) {}

void FirstMarkerMet(const ShortName& name, bool) {
  if (MarkerFound || name.Empty()) return;
  MarkerFound = true;
  FirstMarker = name;
}

}  // namespace

void ForgetTemplates() {
  Templates.Clear();
  RawSources.Clear();
}

bool RawSourceMarker(const PathStr& openName, ShortName& marker) {
  if (!RawSources.Add(openName)) return false;
  MarkerFound = false;
  if (Scan(openName, FirstMarkerMet, NoFault) == TemplateEnd::kReadFailed || !MarkerFound) return false;
  marker = FirstMarker;
  return true;
}

bool CheckTemplate(uint32_t line, const PathStr& written, const PathStr& openName, const SourceItem& item) {
  Item = &item;
  ItemLine = line;
  TemplateName = written;
  // At its first use the template's own faults come first, with the line
  // that uses it; then what the item's parameters meet.
  if (Templates.Add(openName)) {
    TellFaults = true;
    FaultsTold = 0;
    if (Scan(openName, NoMarker, FaultMet) == TemplateEnd::kReadFailed) return false;
    if (FaultsTold > 0) Note(ItemLine, kFirstUseBefore, written, kFirstUseAfter);
  }
  TellFaults = false;
  for (int i = 0; i < kParamSlots; ++i) FlagUsed[i] = ValueUsed[i] = ValueMentioned[i] = false;
  ToldNames.count = 0;
  MarkerNames.count = 0;
  RunsOn = false;
  if (Scan(openName, MarkerMet, FaultMet) == TemplateEnd::kReadFailed) return false;
  CheckSwallowed();
  // The parameters of markers that a then part took are no unused ones: the
  // fault at that marker explains them.
  if (RunsOn) return true;
  for (int i = 0; i < Item->flags.count; ++i)
    if (!FlagUsed[i] && Item->FirstFlag(Item->flags.names[i]) == i)
      Finding(ItemLine, kTemplateBefore, written, kUnusedFlagMiddle, AsPath(Item->flags.names[i]), kNoText);
  for (int i = 0; i < Item->values.count; ++i) {
    if (ValueUsed[i] || ValueMentioned[i]) continue;
    const ShortName& name = Item->values.entries[i].name;
    const int first = Item->FirstValue(name);
    if (first != i)
      Finding(ItemLine, kDuplicateValueBefore, AsPath(name), kDuplicateValueAfter);
    else
      Finding(ItemLine, kTemplateBefore, written, kUnusedValueMiddle, AsPath(name), kNoText);
  }
  return true;
}
