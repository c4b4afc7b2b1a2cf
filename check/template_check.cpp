#include "check/template_check.h"

#include "check/findings.h"
#include "check/template_scan.h"
#include "script/parser.h"
#include "support/byte_file.h"
#include "support/io_status.h"

namespace {

constexpr char kTemplateBefore[] = "sablona ";
constexpr char kEndsInMarker[] = " konci uprostred znacky";
constexpr char kMarkerNameCut[] = " ma znacku se jmenem delsim nez 30 znaku";
constexpr char kNoValueMiddle[] = " chce hodnotu ";
constexpr char kNoValueAfter[] = ", ta ale neni zadana";
constexpr char kFlagAsValueAfter[] = ", ta je ale zadana jako priznak";
constexpr char kValueAsFlagMiddle[] = " chce priznak ";
constexpr char kValueAsFlagAfter[] = ", ten je ale zadan jako hodnota";
constexpr char kUnusedFlagMiddle[] = " nepouziva priznak ";
constexpr char kUnusedValueMiddle[] = " nepouziva hodnotu ";
constexpr char kDuplicateValueBefore[] = "hodnota ";
constexpr char kDuplicateValueAfter[] = " je zadana vickrat; plati prvni";

// The template item being checked: its name, its line in the script, and
// which of its parameters a marker has asked for.
PathStr TemplateName;
uint32_t ItemLine = 0;
bool FlagUsed[kParamSlots];
bool ValueUsed[kParamSlots];
bool ValueMentioned[kParamSlots];  // asked for as a flag, and told so
bool NameCutTold = false;

// A marker that asks for nothing given is told once per item: the first
// time it is met, before any parameter marks it.
ShortName ToldNames[kParamSlots * 2];
int ToldCount = 0;

bool TellOnce(const ShortName& name) {
  for (int i = 0; i < ToldCount; ++i)
    if (SameText(ToldNames[i], name)) return false;
  if (ToldCount < kParamSlots * 2) ToldNames[ToldCount++] = name;
  return true;
}

void MarkerMet(const ShortName& name, bool conditional, bool cut) {
  if (cut && !NameCutTold) {
    NameCutTold = true;
    Finding(ItemLine, kTemplateBefore, TemplateName, kMarkerNameCut);
  }
  if (conditional) {
    bool any = false;
    for (int i = 0; i < FlagParams.count; ++i)
      if (SameText(FlagParams.names[i], name)) FlagUsed[i] = any = true;
    const int v = any ? -1 : FirstValue(name);
    if (v >= 0 && !ValueMentioned[v]) {
      ValueMentioned[v] = true;
      Finding(ItemLine, kTemplateBefore, TemplateName, kValueAsFlagMiddle, AsPath(name), kValueAsFlagAfter);
    }
    return;
  }
  const int v = FirstValue(name);
  if (v >= 0) {
    ValueUsed[v] = true;
    return;
  }
  if (!TellOnce(name)) return;
  const int f = FirstFlag(name);
  if (f >= 0) FlagUsed[f] = true;
  Finding(ItemLine, kTemplateBefore, TemplateName, kNoValueMiddle, AsPath(name),
          f >= 0 ? kFlagAsValueAfter : kNoValueAfter);
}

}  // namespace

bool CheckTemplate(uint32_t line, const PathStr& written, const PathStr& openName) {
  ByteFile file;
  ByteOpen(file, openName);
  if (IoResult() != 0) return false;
  ItemLine = line;
  TemplateName = written;
  for (int i = 0; i < kParamSlots; ++i) FlagUsed[i] = ValueUsed[i] = ValueMentioned[i] = false;
  NameCutTold = false;
  ToldCount = 0;
  const TemplateEnd end = ScanTemplate(file, MarkerMet);
  ByteClose(file);
  IoResult();
  if (end == TemplateEnd::kReadFailed) return false;
  if (end == TemplateEnd::kInMarker) Finding(ItemLine, kTemplateBefore, written, kEndsInMarker);
  for (int i = 0; i < FlagParams.count; ++i)
    if (!FlagUsed[i] && FirstFlag(FlagParams.names[i]) == i)
      Finding(ItemLine, kTemplateBefore, written, kUnusedFlagMiddle, AsPath(FlagParams.names[i]), "");
  for (int i = 0; i < ValueParams.count; ++i) {
    if (ValueUsed[i] || ValueMentioned[i]) continue;
    const ShortName& name = ValueParams.entries[i].name;
    const int first = FirstValue(name);
    if (first != i)
      Finding(ItemLine, kDuplicateValueBefore, AsPath(name), kDuplicateValueAfter);
    else
      Finding(ItemLine, kTemplateBefore, written, kUnusedValueMiddle, AsPath(name), "");
  }
  return true;
}
