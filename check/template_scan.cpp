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

// A part ends, by its pair or by the template's end. A single "%" in a then
// part that the line end, another marker or the end follows was meant to end
// it; a marker inside a part is text.
bool PartFault(const Marker& m, bool thenPart, bool atEnd, MarkerFaultSeen faultSeen, void* context) {
  if (thenPart && m.single && (m.lineEnd || m.nested || atEnd)) {
    faultSeen(context, MarkerFault::kThenRunsOn, m.line, m.column, m.name, 0);
    return true;
  }
  if (m.nested) faultSeen(context, MarkerFault::kMarkerInPart, m.line, m.column, m.name, 0);
  return false;
}

}  // namespace

TemplateEnd ScanTemplate(IoState& io, ByteFile& source, ScanBlock& block, MarkerSeen seen, MarkerFaultSeen faultSeen,
                         void* context) {
  MarkerState state = MarkerState::kText;
  Marker m;
  uint32_t line = 1;
  uint32_t column = 1;     // of this byte in its line
  uint8_t before = 0;      // the byte before this one
  bool parenText = false;  // the byte before was a "(" taken as text
  while (!ByteEof(source)) {
    const uint16_t n = BlockRead(io, source, block.bytes, ScanBlock::kSize);
    if (IoResult(io) != 0) return TemplateEnd::kReadFailed;
    if (n == 0) break;
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t b = block.bytes[i];
      const MarkerState was = state;
      const MarkerStep step = StepMarker(state, b);
      if (step == MarkerStep::kText && b == '%' && parenText)
        faultSeen(context, MarkerFault::kDoubleParen, line, column - 1, ShortName{}, 0);
      parenText = step == MarkerStep::kParenText && b == '(';
      switch (step) {
        case MarkerStep::kOpen:
          m.line = line;
          m.column = column;
          break;
        case MarkerStep::kNameStart: {
          const Marker opened = m;
          m = Marker{};
          m.line = opened.line;
          m.column = opened.column;
          break;
        }
        case MarkerStep::kNameByte:
          if (m.name.len < ShortName::kCapacity)
            m.name.text[m.name.len++] = b;
          else
            m.cut = true;
          break;
        case MarkerStep::kValueName:
        case MarkerStep::kFlagName:
          m.name = TrimStr(m.name, 'o', ' ');
          m.lineEnd = false;
          if (m.cut) faultSeen(context, MarkerFault::kNameCut, m.line, m.column, m.name, 0);
          if (step == MarkerStep::kFlagName) seen(context, m.name, true);
          break;
        case MarkerStep::kValueEnd:
          seen(context, m.name, false);
          if (b != ')') faultSeen(context, MarkerFault::kValueNotClosed, m.line, m.column, m.name, b);
          break;
        case MarkerStep::kPairOpen:
          m.afterParen = before == '(';
          break;
        case MarkerStep::kPair:
          // A "(%" in a part is a marker there, which is text; a single "%"
          // in the then part before it may have been meant to end the part.
          if (m.afterParen) m.nested = true;
          if (was == MarkerState::kThenPercent && !m.afterParen && !m.nested) m.single = true;
          break;
        case MarkerStep::kThenEnd:
          PartFault(m, true, false, faultSeen, context);
          m.single = m.lineEnd = m.nested = false;
          break;
        case MarkerStep::kElseEnd:
          PartFault(m, false, false, faultSeen, context);
          break;
        case MarkerStep::kText:
        case MarkerStep::kParenText:
        case MarkerStep::kPartByte:
          break;
      }
      ++column;
      if (b == '\n') {
        ++line;
        column = 1;
        m.lineEnd = true;
      }
      before = b;
    }
  }
  if (!InsideMarker(state)) return TemplateEnd::kWhole;
  const bool thenPart = state == MarkerState::kThen || state == MarkerState::kThenPercent;
  const bool inPart = thenPart || state == MarkerState::kElse || state == MarkerState::kElsePercent;
  if (!inPart || !PartFault(m, thenPart, true, faultSeen, context))
    faultSeen(context, MarkerFault::kEndsInMarker, m.line, m.column, m.name, 0);
  return TemplateEnd::kInMarker;
}
