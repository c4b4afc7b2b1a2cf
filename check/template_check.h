// A template item against its template: every marker that asks for a
// parameter the item does not give, every parameter no marker asks for, a
// value that took the parameters after it; and, at the first use of each
// template, every marker the expander reads otherwise than it looks, at the
// template's own line.
#pragma once

#include <cstdint>

#include "check/findings.h"
#include "check/name_table.h"
#include "check/template_scan.h"
#include "script/parser.h"
#include "support/text.h"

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

// What the check of template items keeps: the templates whose faults were
// told and the copies read for markers, by the name they are opened by (a
// full table tells them again); and the template item in hand, its line in
// the script, and which of its parameters a marker has asked for.
struct TemplateCheck {
  NameTable<1u << 12> templates;
  NameTable<1u << 12> rawSources;
  PathStr name;
  const SourceItem* item = nullptr;
  Spot line = 0;
  bool flagUsed[kParamSlots];
  bool valueUsed[kParamSlots];
  bool valueMentioned[kParamSlots];  // asked for as a flag, and told so
  bool tellFaults = false;           // the template's own faults are told at its first use
  uint32_t faultsTold = 0;
  bool runsOn = false;  // a then part took markers after it, so their parameters look unused
  // A marker that asks for nothing given is told once per item: the first
  // time it is met, before any parameter marks it.
  NameList<kParamSlots * 2> toldNames;
  // The names the template's markers ask for, for a value that swallowed the
  // parameters after it.
  NameList<64> markerNames;
  ScanBlock block;
};

// Reads the template through and tells its findings for the script's line;
// false when it cannot be read.
bool CheckTemplate(IoState& io, TemplateCheck& t, Findings& f, Spot line, const PathStr& written, const PathStr& openName,
                   const SourceItem& item);

// True, with the first marker's name, when a source copied as it is holds
// markers: its name was meant to have a parameter list. Each file is read once.
bool RawSourceMarker(IoState& io, TemplateCheck& t, const PathStr& openName, ShortName& marker);

// Forgets which templates and sources were met; part of a new check.
void ForgetTemplates(TemplateCheck& t);
