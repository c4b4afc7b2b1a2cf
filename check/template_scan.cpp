#include "check/template_scan.h"

#include "compose/marker.h"

namespace {

// The marker being read and what its parts have shown so far.
struct Marker {
  uint32_t line = 0;  // where its "(" stands
  uint32_t column = 0;
  ShortName name;     // trimmed once the name has ended
  bool cut = false;
  bool single = false;     // a "%" with another byte than "%" in the then part, before any "(%"
  bool lineEnd = false;    // an LF in the part
  bool nested = false;     // a "(%" in the part that is no end of it
  bool afterParen = false;  // the "%" of the pair being read follows a "("
};

// The scan's place in the template, the marker in hand, and whom it tells.
struct Scan {
  MarkerState state = MarkerState::kText;
  Marker m;
  uint32_t line = 1;
  uint32_t column = 1;     // of this byte in its line
  uint8_t before = 0;      // the byte before this one
  bool parenText = false;  // the byte before was a "(" taken as text
  MarkerSeen seen = nullptr;
  MarkerFaultSeen faultSeen = nullptr;
  void* context = nullptr;
};

// A fault of the marker in hand, told where it begins.
void Fault(Scan& s, MarkerFault fault, uint8_t byte = 0) {
  s.faultSeen(s.context, fault, s.m.line, s.m.column, s.m.name, byte);
}

// A part ends, by its pair or by the template's end. A single "%" in a then
// part that the line end, another marker or the end follows was meant to end
// it; a marker inside a part is text.
bool PartFault(Scan& s, bool thenPart, bool atEnd) {
  if (thenPart && s.m.single && (s.m.lineEnd || s.m.nested || atEnd)) {
    Fault(s, MarkerFault::kThenRunsOn);
    return true;
  }
  if (s.m.nested) Fault(s, MarkerFault::kMarkerInPart);
  return false;
}

// A name begins: a new marker, where its parenthesis stood.
void StartMarker(Scan& s) {
  const Marker opened = s.m;
  s.m = Marker{};
  s.m.line = opened.line;
  s.m.column = opened.column;
}

void AddNameByte(Scan& s, uint8_t b) {
  if (s.m.name.len < ShortName::kCapacity)
    s.m.name.text[s.m.name.len++] = b;
  else
    s.m.cut = true;
}

// The name ends, trimmed as the expander takes it; a conditional marker is
// told now, a value marker once the byte after its percent sign is known.
void EndName(Scan& s, bool conditional) {
  s.m.name = TrimStr(s.m.name, 'o', ' ');
  s.m.lineEnd = false;
  if (s.m.cut) Fault(s, MarkerFault::kNameCut);
  if (conditional) s.seen(s.context, s.m.name, true);
}

void EndValueMarker(Scan& s, uint8_t b) {
  s.seen(s.context, s.m.name, false);
  if (b != kMarkerClose) Fault(s, MarkerFault::kValueNotClosed, b);
}

// A "(%" in a part is a marker there, which is text; a single "%" in the
// then part before it may have been meant to end the part.
void TakePair(Scan& s, MarkerState was) {
  if (s.m.afterParen) s.m.nested = true;
  if (was == MarkerState::kThenPercent && !s.m.afterParen && !s.m.nested) s.m.single = true;
}

// The step over one byte, and what it tells.
void StepByte(Scan& s, uint8_t b) {
  const MarkerState was = s.state;
  const MarkerStep step = StepMarker(s.state, b);
  if (step == MarkerStep::kText && b == kMarkerPercent && s.parenText)
    s.faultSeen(s.context, MarkerFault::kDoubleParen, s.line, s.column - 1, ShortName{}, 0);
  s.parenText = step == MarkerStep::kParenText && b == kMarkerOpen;
  switch (step) {
    case MarkerStep::kOpen:
      s.m.line = s.line;
      s.m.column = s.column;
      break;
    case MarkerStep::kNameStart:
      StartMarker(s);
      break;
    case MarkerStep::kNameByte:
      AddNameByte(s, b);
      break;
    case MarkerStep::kValueName:
    case MarkerStep::kFlagName:
      EndName(s, step == MarkerStep::kFlagName);
      break;
    case MarkerStep::kValueEnd:
      EndValueMarker(s, b);
      break;
    case MarkerStep::kPairOpen:
      s.m.afterParen = s.before == kMarkerOpen;
      break;
    case MarkerStep::kPair:
      TakePair(s, was);
      break;
    case MarkerStep::kThenEnd:
      PartFault(s, true, false);
      s.m.single = s.m.lineEnd = s.m.nested = false;
      break;
    case MarkerStep::kElseEnd:
      PartFault(s, false, false);
      break;
    case MarkerStep::kText:
    case MarkerStep::kParenText:
    case MarkerStep::kPartByte:
      break;
  }
}

// Moves on past the byte: the next column, or the next line after an LF.
void MoveOn(Scan& s, uint8_t b) {
  ++s.column;
  if (b == '\n') {
    ++s.line;
    s.column = 1;
    s.m.lineEnd = true;
  }
  s.before = b;
}

// A template that ends inside a marker: in a part, it may be a then part that
// ran on; anywhere, the marker is not closed.
TemplateEnd EndOfTemplate(Scan& s) {
  if (!InsideMarker(s.state)) return TemplateEnd::kWhole;
  const bool thenPart = s.state == MarkerState::kThen || s.state == MarkerState::kThenPercent;
  const bool inPart = thenPart || s.state == MarkerState::kElse || s.state == MarkerState::kElsePercent;
  if (!inPart || !PartFault(s, thenPart, true)) Fault(s, MarkerFault::kEndsInMarker);
  return TemplateEnd::kInMarker;
}

}  // namespace

TemplateEnd ScanTemplate(IoState& io, ByteFile& source, ScanBlock& block, MarkerSeen seen, MarkerFaultSeen faultSeen,
                         void* context) {
  Scan s;
  s.seen = seen;
  s.faultSeen = faultSeen;
  s.context = context;
  while (!ByteEof(source)) {
    const uint16_t n = BlockRead(io, source, block.bytes, ScanBlock::kSize);
    if (IoResult(io) != 0) return TemplateEnd::kReadFailed;
    if (n == 0) break;
    for (uint16_t i = 0; i < n; ++i) {
      StepByte(s, block.bytes[i]);
      MoveOn(s, block.bytes[i]);
    }
  }
  return EndOfTemplate(s);
}
