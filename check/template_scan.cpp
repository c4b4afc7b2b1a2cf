#include "check/template_scan.h"

#include "support/io_status.h"

namespace {

enum class State { kText, kAfterParen, kName, kValueClose, kThen, kThenPercent, kElse, kElsePercent };

constexpr uint16_t kBlockSize = 4096;
uint8_t Block[kBlockSize];  // the template's bytes, a block at a time

}  // namespace

TemplateEnd ScanTemplate(ByteFile& source, MarkerSeen seen) {
  State state = State::kText;
  ShortName name;
  bool cut = false;
  while (!ByteEof(source)) {
    const uint16_t n = BlockRead(source, Block, kBlockSize);
    if (IoResult() != 0) return TemplateEnd::kReadFailed;
    if (n == 0) break;
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t b = Block[i];
      switch (state) {
        case State::kText:
          if (b == '(') state = State::kAfterParen;
          break;
        case State::kAfterParen:
          // A second opening parenthesis is text too, so no marker begins there.
          state = b == '%' ? State::kName : State::kText;
          name.len = 0;
          cut = false;
          break;
        case State::kName:
          if (b == '%' || b == ':') {
            state = b == '%' ? State::kValueClose : State::kThen;
            if (b == ':') seen(TrimStr(name, 'o', ' '), true, cut);
          } else if (name.len < ShortName::kCapacity) {
            name.text[name.len++] = b;
          } else {
            cut = true;
          }
          break;
        case State::kValueClose:
          seen(TrimStr(name, 'o', ' '), false, cut);
          state = State::kText;
          break;
        case State::kThen:
          if (b == '%') state = State::kThenPercent;
          break;
        case State::kThenPercent:
          state = b == '%' ? State::kElse : State::kThen;
          break;
        case State::kElse:
          if (b == '%') state = State::kElsePercent;
          break;
        case State::kElsePercent:
          state = b == ')' ? State::kText : State::kElse;
          break;
      }
    }
  }
  return state == State::kText || state == State::kAfterParen ? TemplateEnd::kWhole : TemplateEnd::kInMarker;
}
