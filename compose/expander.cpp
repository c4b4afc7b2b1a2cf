#include "compose/expander.h"

#include "compose/buffers.h"
#include "compose/source.h"
#include "run/log.h"
#include "script/parser.h"
#include "support/byte_file.h"

namespace {

constexpr char kUnexpectedEndBefore[] = "** Neocekavany konec souboru ";
constexpr char kUnexpectedEndAfter[] = ". Zkopirovalo se, co se dalo.";

enum class State { kText, kAfterParen, kName, kValueClose, kThen, kThenPercent, kElse, kElsePercent };

// Every append step is followed by the threshold test.
void Settle() {
  if (OutBuffer.count > kFlushThreshold) FlushOutput();
}

void Append(uint8_t b) {
  OutBuffer.bytes[OutBuffer.count++] = b;
  Settle();
}

void Append(uint8_t a, uint8_t b) {
  OutBuffer.bytes[OutBuffer.count++] = a;
  OutBuffer.bytes[OutBuffer.count++] = b;
  Settle();
}

// Moves the run of plain text at the front of InBuffer in one step. It stops
// where the byte-at-a-time machine would flush, so the output is written at
// the very same points.
void AppendPlainRun() {
  const uint8_t* from = InBuffer.bytes + InBuffer.pos;
  int limit = kFlushThreshold + 1 - OutBuffer.count;
  if (limit > InBuffer.count) limit = InBuffer.count;
  int n = 0;
  while (n < limit && from[n] != '(') ++n;
  Move32(from, OutBuffer.bytes + OutBuffer.count, static_cast<uint16_t>(n));
  OutBuffer.count = static_cast<uint16_t>(OutBuffer.count + n);
  InBuffer.pos = static_cast<uint16_t>(InBuffer.pos + n);
  InBuffer.count = static_cast<uint16_t>(InBuffer.count - n);
  Settle();
}

bool IsFlag(const ShortName& name) {
  for (int i = 0; i < FlagParams.count; ++i)
    if (SameText(FlagParams.names[i], name)) return true;
  return false;
}

// The first value entry of that name wins.
void AppendValue(const ShortName& name) {
  for (int i = 0; i < ValueParams.count; ++i) {
    const ParamValue& value = ValueParams.entries[i].value;
    if (!SameText(ValueParams.entries[i].name, name)) continue;
    Move32(value.text, OutBuffer.bytes + OutBuffer.count, value.len);
    OutBuffer.count = static_cast<uint16_t>(OutBuffer.count + value.len);
    Settle();
    return;
  }
}

// The marker name is cut to 30 bytes before its blanks are trimmed.
ShortName Trimmed(const ShortName& name) {
  PathStr trimmed;
  Assign(trimmed, name);
  ShortName result;
  Assign(result, TrimStr(trimmed, 'o', ' '));
  return result;
}

}  // namespace

void ExpandTemplate() {
  OutBuffer.count = 0;
  InBuffer.count = 0;
  SourceReadFailed = false;
  State state = State::kText;
  ShortName name;
  bool found = false;
  uint8_t b = 0;
  for (;;) {
    if (state == State::kText) {
      if (ByteEof(SourceFile) && InBuffer.count == 0) break;
      if (InBuffer.count > 0 && InBuffer.bytes[InBuffer.pos] != '(') {
        AppendPlainRun();
        continue;
      }
    }
    if (!ReadSourceByte(b)) {
      // A marker cut off in its name, or right after the name of a value
      // marker, is reported; the source's end elsewhere is silent.
      if (!SourceReadFailed && (state == State::kName || state == State::kValueClose))
        LogError(Message(kUnexpectedEndBefore, SourceName, kUnexpectedEndAfter));
      break;
    }
    switch (state) {
      case State::kText:
        if (b == '(')
          state = State::kAfterParen;
        else
          Append(b);
        break;
      case State::kAfterParen:
        if (b == '%') {
          name.len = 0;
          state = State::kName;
        } else {
          Append('(', b);
          state = State::kText;
        }
        break;
      case State::kName:
        if (b == '%') {
          state = State::kValueClose;
        } else if (b == ':') {
          found = IsFlag(Trimmed(name));
          state = State::kThen;
        } else if (name.len < ShortName::kCapacity) {
          name.text[name.len++] = b;
        }
        break;
      case State::kValueClose:
        // The byte after the percent sign ends the marker, whatever it is.
        AppendValue(Trimmed(name));
        state = State::kText;
        break;
      // Inside the parts a percent sign takes the next byte with it as a pair.
      case State::kThen:
        if (b == '%')
          state = State::kThenPercent;
        else if (found)
          Append(b);
        break;
      case State::kThenPercent:
        if (b == '%') {
          state = State::kElse;
        } else {
          if (found) Append('%', b);
          state = State::kThen;
        }
        break;
      case State::kElse:
        if (b == '%')
          state = State::kElsePercent;
        else if (!found)
          Append(b);
        break;
      case State::kElsePercent:
        if (b == ')') {
          state = State::kText;
        } else {
          if (!found) Append('%', b);
          state = State::kElse;
        }
        break;
    }
  }
  if (SourceReadFailed) ReportCopyIncomplete();
  FlushOutput();
}
