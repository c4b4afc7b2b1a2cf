#include "check/template_scan.h"

#include "support/io_status.h"

namespace {

enum class State { kText, kAfterParen, kName, kValueClose, kThen, kThenPercent, kElse, kElsePercent };

constexpr uint16_t kBlockSize = 4096;
uint8_t Block[kBlockSize];  // the template's bytes, a block at a time

// The marker being read and what its parts have shown so far.
struct Marker {
  uint32_t line = 0;  // where its "(" stands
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
bool PartFault(const Marker& m, bool thenPart, bool atEnd, MarkerFaultSeen faultSeen) {
  if (thenPart && m.single && (m.lineEnd || m.nested || atEnd)) {
    faultSeen(MarkerFault::kThenRunsOn, m.line, m.name, 0);
    return true;
  }
  if (m.nested) faultSeen(MarkerFault::kMarkerInPart, m.line, m.name, 0);
  return false;
}

}  // namespace

TemplateEnd ScanTemplate(ByteFile& source, MarkerSeen seen, MarkerFaultSeen faultSeen) {
  State state = State::kText;
  Marker m;
  uint32_t line = 1;
  uint8_t before = 0;      // the byte before this one
  bool parenText = false;  // the byte before was a "(" taken as text
  while (!ByteEof(source)) {
    const uint16_t n = BlockRead(source, Block, kBlockSize);
    if (IoResult() != 0) return TemplateEnd::kReadFailed;
    if (n == 0) break;
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t b = Block[i];
      switch (state) {
        case State::kText:
          if (b == '%' && parenText) faultSeen(MarkerFault::kDoubleParen, line, ShortName{}, 0);
          parenText = false;
          if (b == '(') {
            state = State::kAfterParen;
            m.line = line;
          }
          break;
        case State::kAfterParen:
          // A second opening parenthesis is text too, so no marker begins there.
          if (b == '%') {
            state = State::kName;
            const uint32_t at = m.line;
            m = Marker{};
            m.line = at;
          } else {
            state = State::kText;
            parenText = b == '(';
          }
          break;
        case State::kName:
          if (b == '%' || b == ':') {
            state = b == '%' ? State::kValueClose : State::kThen;
            m.name = TrimStr(m.name, 'o', ' ');
            m.lineEnd = false;
            if (m.cut) faultSeen(MarkerFault::kNameCut, m.line, m.name, 0);
            if (b == ':') seen(m.name, true, m.cut);
          } else if (m.name.len < ShortName::kCapacity) {
            m.name.text[m.name.len++] = b;
          } else {
            m.cut = true;
          }
          break;
        case State::kValueClose:
          seen(m.name, false, m.cut);
          if (b != ')') faultSeen(MarkerFault::kValueNotClosed, m.line, m.name, b);
          state = State::kText;
          break;
        case State::kThen:
        case State::kElse:
          if (b == '%') {
            m.afterParen = before == '(';
            state = state == State::kThen ? State::kThenPercent : State::kElsePercent;
          }
          break;
        case State::kThenPercent:
          if (b == '%') {
            PartFault(m, true, false, faultSeen);
            m.single = m.lineEnd = m.nested = false;
            state = State::kElse;
            break;
          }
          if (m.afterParen) m.nested = true;
          if (!m.afterParen && !m.nested) m.single = true;
          state = State::kThen;
          break;
        case State::kElsePercent:
          if (b == ')') {
            PartFault(m, false, false, faultSeen);
            state = State::kText;
            break;
          }
          if (m.afterParen) m.nested = true;
          state = State::kElse;
          break;
      }
      if (b == '\n') {
        ++line;
        m.lineEnd = true;
      }
      before = b;
    }
  }
  if (state == State::kText || state == State::kAfterParen) return TemplateEnd::kWhole;
  const bool thenPart = state == State::kThen || state == State::kThenPercent;
  const bool inPart = thenPart || state == State::kElse || state == State::kElsePercent;
  if (!inPart || !PartFault(m, thenPart, true, faultSeen)) faultSeen(MarkerFault::kEndsInMarker, m.line, m.name, 0);
  return TemplateEnd::kInMarker;
}
