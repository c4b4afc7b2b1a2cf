/*
 * Checks a template against the parameters of the script item that uses it, and looks for a marker
 * in sources taken raw. A template is scanned once at its first use to tell its own faults, then
 * once for every item to match its markers with that item's flags and values. The scanner reports
 * through callbacks, which keep their results in the shared TemplateCheck; the per-item part of
 * that state must be reset before the second scan, and the checks for swallowed, unused and
 * duplicate parameters read it afterwards.
 */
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
// Shared by two findings, the value missing altogether and the value given as a flag, so a new
// wording has to suit both endings.
constexpr UserText kNoValueMiddle = {" chce hodnotu ", " asks for the value "};
// The name is written twice around this text: for a missing B the English line ends "asks for the
// value B, which is not given; for an empty value, give B=%".
constexpr UserText kNoValueAfter = {", ta ale neni zadana; prazdnou hodnotu zadejte jako ",
                                    ", which is not given; for an empty value, give "};
constexpr UserText kNoValueEnd = {"=%", "=%"};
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
// Word order differs between the languages: English says everything before the template's name,
// Czech goes on after it, so the English half of the closing text is empty.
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
constexpr UserText kMarkerInPartAfter = {
    " obsahuje znacku, ktera se nerozvine; viz navod",
    " contains (% in its then or else part; markers do not nest, so it is text; cut the part in two around "
    "the value, as the guide shows"};
constexpr UserText kDoubleParen = {"za dvema zavorkami (( znacka nezacina; (% se vypise jako text",
                                  "no marker begins after ((; the run will write the (% as text"};

// What a scan of the template in hand reports to.
struct ScanContext {
  TemplateCheck& check;
  Findings& findings;
};

// Matches one marker with the item's parameters: a conditional marker wants a flag, a plain one a
// value. Use is recorded by the parameter's index in the item, which is how CheckTemplate later
// finds the unused ones.
void MarkerMet(void* context, const ShortName& name, bool conditional) {
  TemplateCheck& t = static_cast<ScanContext*>(context)->check;
  Findings& f = static_cast<ScanContext*>(context)->findings;
  const SourceItem& item = *t.item;
  // Names of both kinds are kept, since CheckSwallowed looks for either inside the values.
  t.markerNames.Add(name);
  if (conditional) {
    bool any = false;
    // Every flag of this name is marked, not just the first.
    for (int i = 0; i < item.flags.count; ++i)
      if (SameText(item.flags.names[i], name)) t.flagUsed[i] = any = true;
    // A matching flag settles the marker, so a value of the same name is not looked up here and
    // may still be told as unused.
    const int v = any ? -1 : item.FirstValue(name);
    // Told once per value, however many conditional markers name it. A name given neither as flag
    // nor as value tells nothing here.
    if (v >= 0 && !t.valueMentioned[v]) {
      t.valueMentioned[v] = true;
      Finding(f, t.line, FindingCode::kFlagGivenAsValue, kTemplateBefore, t.name, kValueAsFlagMiddle, AsPath(name),
              kValueAsFlagAfter);
    }
    return;
  }
  const int v = item.FirstValue(name);
  if (v >= 0) {
    t.valueUsed[v] = true;
    return;
  }
  // A missing value is told once per item, even when the template asks for it in several places.
  if (!t.toldNames.Add(name)) return;
  const int flag = item.FirstFlag(name);
  // Marking the first flag is enough, because the unused-flag check looks at the first of equal
  // names alone. Without the mark, the same mistake would be told a second time as an unused flag.
  if (flag >= 0) t.flagUsed[flag] = true;
  if (flag >= 0)
    Finding(f, t.line, FindingCode::kValueGivenAsFlag, kTemplateBefore, t.name, kNoValueMiddle, AsPath(name),
            kFlagAsValueAfter);
  else
    Finding(f, t.line, FindingCode::kValueMissing, kTemplateBefore, t.name, kNoValueMiddle, AsPath(name), kNoValueAfter,
            AsPath(name), kNoValueEnd);
}

// Tells a fault at its line and column in the template, whereas parameter findings stand at the
// script's line.
void FaultMet(void* context, MarkerFault fault, uint32_t line, uint32_t column, const ShortName& name,
              uint8_t byte) {
  TemplateCheck& t = static_cast<ScanContext*>(context)->check;
  Findings& f = static_cast<ScanContext*>(context)->findings;
  // Must come before the test of tellFaults: the scan made for each item keeps the faults quiet
  // but still needs to learn this.
  if (fault == MarkerFault::kThenRunsOn) t.runsOn = true;
  if (!t.tellFaults) return;
  // Lets CheckTemplate add the note about the first use only when a fault was told.
  ++t.faultsTold;
  switch (fault) {
    case MarkerFault::kValueNotClosed:
      FileFinding(f, t.name, {line, column}, FindingCode::kMarkerNotClosed, kValueNotClosedBefore, AsPath(name),
                  kValueNotClosedAfter, ShownByte(f, byte), kValueNotClosedEnd);
      break;
    case MarkerFault::kThenRunsOn:
      FileFinding(f, t.name, {line, column}, FindingCode::kThenPartRunsOn, kThenRunsOnBefore, AsPath(name),
                  kThenRunsOnAfter, PathStr{}, kNoText);
      break;
    case MarkerFault::kMarkerInPart:
      FileFinding(f, t.name, {line, column}, FindingCode::kMarkerInPart, kMarkerInPartBefore, AsPath(name),
                  kMarkerInPartAfter, PathStr{}, kNoText);
      break;
    case MarkerFault::kDoubleParen:
      FileFinding(f, t.name, {line, column}, FindingCode::kTwoOpeningParentheses, kDoubleParen, PathStr{}, kNoText,
                  PathStr{}, kNoText);
      break;
    case MarkerFault::kNameCut:
      FileFinding(f, t.name, {line, column}, FindingCode::kMarkerNameCut, kMarkerNameCut, PathStr{}, kNoText, PathStr{},
                  kNoText);
      break;
    case MarkerFault::kEndsInMarker:
      FileFinding(f, t.name, {line, column}, FindingCode::kTemplateEndsInMarker, kEndsInMarker, PathStr{}, kNoText,
                  PathStr{}, kNoText);
      break;
  }
}

bool Given(const SourceItem& item, const ShortName& name) {
  return item.FirstFlag(name) >= 0 || item.FirstValue(name) >= 0;
}

bool IsBlank(uint8_t c) { return c == ' '; }

// True when the value holds the name as a parameter of its own would stand
// after a comma: ", name" before the value's end, a comma or "=", or
// "name=" after a blank.
bool HoldsParameter(const ParamValue& value, const ShortName& name) {
  // With the name B, "1, B=2" matches at 3: going back over the blank finds the comma, and "="
  // follows. "x B=2" matches at 2 by the blank and the "=". "AB=2" fails, as A stands directly
  // before the name. A name longer than the value never enters the loop.
  for (int at = 0; at + name.len <= value.len; ++at) {
    bool same = true;
    for (int k = 0; k < name.len && same; ++k) same = value.text[at + k] == name.text[k];
    if (!same) continue;
    int b = at - 1;
    while (b >= 0 && IsBlank(value.text[b])) --b;
    int e = at + name.len;
    // Taken before blanks are skipped, so "B =2" counts only after a comma, not after a mere
    // blank.
    const bool equals = e < value.len && value.text[e] == '=';
    while (e < value.len && IsBlank(value.text[e])) ++e;
    const bool ends = e == value.len || value.text[e] == ',' || value.text[e] == '=';
    if (b >= 0 && value.text[b] == ',' && ends) return true;
    // The very start of the value counts like a place after a blank.
    if (equals && (at == 0 || IsBlank(value.text[at - 1]))) return true;
  }
  return false;
}

// A value whose closing percent sign is missing takes the parameters after
// it as its text: the first name the template asks for and the item does not
// give, found in a value, tells it.
void CheckSwallowed(const TemplateCheck& t, Findings& f) {
  const SourceItem& item = *t.item;
  for (int i = 0; i < item.values.count; ++i) {
    for (int k = 0; k < t.markerNames.count; ++k) {
      const ShortName& name = t.markerNames.names[k];
      // An empty name would match at every position, and a name the item does give cannot have
      // been swallowed.
      if (name.len == 0 || Given(item, name) || !HoldsParameter(item.values.entries[i].value, name)) continue;
      Finding(f, t.line, FindingCode::kValueSwallowsParameter, kSwallowedBefore, AsPath(item.values.entries[i].name),
              kSwallowedMiddle, AsPath(name), kNoText);
      // One finding per value is enough, even if it took in several parameters.
      break;
    }
  }
}

// Reads the template through once with the callbacks given.
TemplateEnd Scan(IoState& io, ScanBlock& block, const PathStr& openName, MarkerSeen seen, MarkerFaultSeen faultSeen,
                 void* context) {
  ByteFile file;
  ByteOpen(io, file, openName);
  // A template that cannot be opened gives the same answer as one whose reading fails, so callers
  // test a single result.
  if (IoResult(io) != 0) return TemplateEnd::kReadFailed;
  const TemplateEnd end = ScanTemplate(io, file, block, seen, faultSeen, context);
  ByteClose(io, file);
  // The status after closing is not looked at; the answer is the scan's own end.
  IoResult(io);
  return end;
}

// Stand in where a scan needs only one of the two callbacks.
void NoMarker(void*, const ShortName&, bool) {}
void NoFault(void*, MarkerFault, uint32_t, uint32_t, const ShortName&, uint8_t) {}

// The first marker of a raw source, for its note.
struct FirstMarker {
  bool found = false;
  ShortName name;
};

void FirstMarkerMet(void* context, const ShortName& name, bool) {
  FirstMarker& first = *static_cast<FirstMarker*>(context);
  // The scan is not stopped at the first marker, so later ones must be ignored here. A marker with
  // an empty name is passed over, leaving room for a named one after it.
  if (first.found || name.Empty()) return;
  first.found = true;
  first.name = name;
}

}  // namespace

// After this, each template and raw source counts as new again, so template faults and raw-source
// notes can be told once more.
void ForgetTemplates(TemplateCheck& t) {
  t.templates.Clear();
  t.rawSources.Clear();
}

// True only at the first look at a source, and then only if it holds a named marker; otherwise
// marker is left untouched. A failed read also gives false, so the caller cannot tell it from a
// source without markers.
bool RawSourceMarker(IoState& io, TemplateCheck& t, const PathStr& openName, ShortName& marker) {
  if (!t.rawSources.Add(openName)) return false;
  FirstMarker first;
  if (Scan(io, t.block, openName, FirstMarkerMet, NoFault, &first) == TemplateEnd::kReadFailed || !first.found) return false;
  marker = first.name;
  return true;
}

bool CheckTemplate(IoState& io, TemplateCheck& t, Findings& f, Spot line, const PathStr& written, const PathStr& openName,
                   const SourceItem& item) {
  // Set before any scan, because the callbacks reach the item, the line and the written name only
  // through this state. The item is borrowed by pointer and must live through the call.
  t.item = &item;
  t.line = line;
  t.name = written;
  ScanContext context = {t, f};
  // At its first use the template's own faults come first, with the line
  // that uses it; then what the item's parameters meet.
  if (t.templates.Add(openName)) {
    t.tellFaults = true;
    t.faultsTold = 0;
    // Markers are ignored in this pass, as the per-item marks are not reset yet.
    if (Scan(io, t.block, openName, NoMarker, FaultMet, &context) == TemplateEnd::kReadFailed) return false;
    if (t.faultsTold > 0) Note(f, line.line, FindingCode::kFirstUse, kFirstUseBefore, written, kFirstUseAfter);
  }
  t.tellFaults = false;
  // These marks are indexed by the item's parameter slots, so marks left from the previous item
  // would hide unused parameters of this one.
  for (int i = 0; i < kParamSlots; ++i) t.flagUsed[i] = t.valueUsed[i] = t.valueMentioned[i] = false;
  t.toldNames.count = 0;
  t.markerNames.count = 0;
  t.runsOn = false;
  // FaultMet is passed again although faults are now quiet, for the sake of runsOn alone.
  if (Scan(io, t.block, openName, MarkerMet, FaultMet, &context) == TemplateEnd::kReadFailed) return false;
  // Needs the marker names the scan just collected, and runs before the return below so that a
  // swallowed parameter is told even when a then part runs on.
  CheckSwallowed(t, f);
  // The parameters of markers that a then part took are no unused ones: the
  // fault at that marker explains them.
  if (t.runsOn) return true;
  // A flag given twice is told once: with A, A the second has FirstFlag 0, not 1, and is skipped.
  for (int i = 0; i < item.flags.count; ++i)
    if (!t.flagUsed[i] && item.FirstFlag(item.flags.names[i]) == i)
      Finding(f, line, FindingCode::kUnusedFlag, kTemplateBefore, written, kUnusedFlagMiddle,
              AsPath(item.flags.names[i]), kNoText);
  for (int i = 0; i < item.values.count; ++i) {
    // A mentioned value already has its finding, as one given where a flag was wanted.
    if (t.valueUsed[i] || t.valueMentioned[i]) continue;
    const ShortName& name = item.values.entries[i].name;
    const int first = item.FirstValue(name);
    // With A=1%, A=2% and a template using A, index 0 is marked used and index 1 arrives here with
    // first 0, so it is told as a duplicate. If the template does not use A, index 0 is told as
    // unused as well.
    if (first != i)
      Finding(f, line, FindingCode::kDuplicateValue, kDuplicateValueBefore, AsPath(name), kDuplicateValueAfter);
    else
      Finding(f, line, FindingCode::kUnusedValue, kTemplateBefore, written, kUnusedValueMiddle, AsPath(name), kNoText);
  }
  return true;
}
