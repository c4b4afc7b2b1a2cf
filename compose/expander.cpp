#include "compose/expander.h"

#include "compose/buffers.h"
#include "compose/marker.h"
#include "compose/output.h"
#include "compose/seen_markers.h"
#include "compose/source.h"
#include "script/parser.h"
#include "support/byte_file.h"
#include "support/log.h"

namespace {

constexpr char kUnexpectedEndBefore[] = "** Neocekavany konec souboru ";
constexpr char kUnexpectedEndAfter[] = ". Zkopirovalo se, co se dalo.";

// Every append step is followed by the threshold test.
void FlushWhenFull(IoState& io, CommandOutput& out) {
  if (out.buffer.count > kFlushThreshold) FlushOutput(io, out.buffer, out.file, out.name);
}

void Append(IoState& io, CommandOutput& out, uint8_t b) {
  out.buffer.bytes[out.buffer.count++] = b;
  FlushWhenFull(io, out);
}

void Append(IoState& io, CommandOutput& out, uint8_t a, uint8_t b) {
  out.buffer.bytes[out.buffer.count++] = a;
  out.buffer.bytes[out.buffer.count++] = b;
  FlushWhenFull(io, out);
}

// Runs of bytes that the machine would take one at a time in the same state
// are moved in one step: text up to the next opening parenthesis, a part of a
// conditional marker up to its next percent sign, a marker name up to its end.
// An appended run is cut where the byte-at-a-time machine would flush, so the
// output is written at the very same points.

void AppendRun(IoState& io, CommandOutput& out, const uint8_t* from, int n) {
  while (n > 0) {
    int take = kFlushThreshold + 1 - out.buffer.count;
    if (take > n) take = n;
    CopyFromTo(from, out.buffer.bytes + out.buffer.count, static_cast<uint16_t>(take));
    out.buffer.count = static_cast<uint16_t>(out.buffer.count + take);
    FlushWhenFull(io, out);
    from += take;
    n -= take;
  }
}

void Consume(CommandSource& src, int n) {
  src.buffer.pos = static_cast<uint16_t>(src.buffer.pos + n);
  src.buffer.count = static_cast<uint16_t>(src.buffer.count - n);
}

// Appends the run before the next stop byte, or drops it when keep is false.
void TakeRun(IoState& io, CommandSource& src, CommandOutput& out, uint8_t stop, bool keep) {
  const uint8_t* from = src.buffer.bytes + src.buffer.pos;
  const int n = RunBefore(from, src.buffer.count, stop);
  Consume(src, n);
  if (keep) AppendRun(io, out, from, n);
}

// The bytes of a marker name from i on: up to its percent sign or colon, or
// to the end of the n bytes.
int NameEnd(const uint8_t* b, int i, int n) {
  while (i < n && b[i] != '%' && b[i] != ':') ++i;
  return i;
}

// Adds the bytes up to the next percent sign or colon to the marker name;
// those beyond its 30 bytes are read and dropped.
void TakeNameRun(CommandSource& src, ShortName& name) {
  const uint8_t* from = src.buffer.bytes + src.buffer.pos;
  const int n = NameEnd(from, 0, src.buffer.count);
  int keep = ShortName::kCapacity - name.len;
  if (keep > n) keep = n;
  CopyFromTo(from, name.text + name.len, static_cast<uint16_t>(keep));
  name.len = static_cast<uint8_t>(name.len + keep);
  Consume(src, n);
}

// True when a run was taken in this state, so that the next step starts anew.
bool TookRun(IoState& io, CommandSource& src, CommandOutput& out, MarkerState state, bool found, ShortName& name) {
  if (src.buffer.count == 0) return false;
  const uint8_t next = src.buffer.bytes[src.buffer.pos];
  switch (state) {
    case MarkerState::kText:
      if (next == '(') return false;
      TakeRun(io, src, out, '(', true);
      return true;
    case MarkerState::kThen:
    case MarkerState::kElse:
      if (next == '%') return false;
      TakeRun(io, src, out, '%', found == (state == MarkerState::kThen));
      return true;
    case MarkerState::kName:
      if (next == '%' || next == ':') return false;
      TakeNameRun(src, name);
      return true;
    default:
      return false;
  }
}

bool IsFlag(const SourceItem& item, const ShortName& name) { return item.FirstFlag(name) >= 0; }

// None when there is no value entry of that name.
const ParamValue* ValueOf(const SourceItem& item, const ShortName& name) {
  const int i = item.FirstValue(name);
  return i < 0 ? nullptr : &item.values.entries[i].value;
}

// A value is appended whole in one step, so the flush threshold applies once.
void AppendValue(IoState& io, CommandOutput& out, const ParamValue* value) {
  if (value == nullptr) return;
  CopyFromTo(value->text, out.buffer.bytes + out.buffer.count, value->len);
  out.buffer.count = static_cast<uint16_t>(out.buffer.count + value->len);
  FlushWhenFull(io, out);
}

// The marker name is cut to 30 bytes before its blanks are trimmed.
ShortName Trimmed(const ShortName& name) { return TrimStr(name, 'o', ' '); }

// In a part of a conditional marker from i on, finds the percent sign of the
// pair that ends it (closer is its second byte); false when the buffer ends first.
bool FindPartEnd(const uint8_t* b, int end, int& i, uint8_t closer) {
  while (i < end) {
    if (b[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 >= end) return false;
    if (b[i + 1] == closer) return true;
    i += 2;
  }
  return false;
}

// Appends a part of a conditional marker: its text, and each pair of a
// percent sign and the byte after it as one step.
void AppendPart(IoState& io, CommandOutput& out, const uint8_t* from, int n) {
  for (int i = 0; i < n;) {
    if (from[i] == '%') {
      Append(io, out, '%', from[i + 1]);
      i += 2;
    } else {
      int run = RunBefore(from + i, n - i, '%');
      AppendRun(io, out, from + i, run);
      i += run;
    }
  }
}

// Eight bytes as one word, four as a key, in the order they stand in memory.
inline uint64_t Word(const uint8_t* bytes) {
  uint64_t w;
  __builtin_memcpy(&w, bytes, sizeof w);
  return w;
}

inline uint32_t Key(const uint8_t* bytes) {
  uint32_t k;
  __builtin_memcpy(&k, bytes, sizeof k);
  return k;
}

// The slot a marker's search in the kept table begins at.
inline int Home(uint32_t key) { return static_cast<int>((key * 2654435761u) >> 26); }

void ForgetSeenMarkers(SeenMarkers& seen) {
  for (SeenMarker& marker : seen.recent) marker.len = 0, marker.key = 0;
  for (SeenMarker& marker : seen.kept) marker.len = 0, marker.key = 0;
  seen.nextRecent = 0;
  seen.nextEvicted = 0;
}

void Store(SeenMarker& seen, const uint8_t* marker, int len, const ParamValue* value, bool isValue, int partStart,
           int partLen) {
  CopyFromTo(marker, seen.text, static_cast<uint16_t>(len));
  seen.len = static_cast<uint8_t>(len);
  seen.key = Key(marker);
  uint8_t head[8] = {}, mask[8] = {};
  for (int i = 0; i < 8 && i < len; ++i) {
    head[i] = marker[i];
    mask[i] = 0xFF;
  }
  seen.head = Word(head);
  seen.headMask = Word(mask);
  seen.value = value;
  seen.isValue = isValue;
  seen.partStart = static_cast<uint8_t>(partStart);
  seen.partLen = static_cast<uint8_t>(partLen);
}

void Remember(SeenMarkers& seen, const uint8_t* marker, int len, const ParamValue* value, bool isValue, int partStart,
              int partLen) {
  if (len > kSeenLength || len < kShortestMarker) return;
  Store(seen.recent[seen.nextRecent], marker, len, value, isValue, partStart, partLen);
  seen.nextRecent = (seen.nextRecent + 1) % kRecentMarkers;
  const int home = Home(Key(marker));
  int slot = -1;
  for (int p = 0; p < kKeptProbes && slot < 0; ++p)
    if (seen.kept[home + p].len == 0) slot = home + p;
  if (slot < 0) {
    slot = home + seen.nextEvicted;
    seen.nextEvicted = (seen.nextEvicted + 1) % kKeptProbes;
  }
  Store(seen.kept[slot], marker, len, value, isValue, partStart, partLen);
}

// The first eight bytes are compared as one word, which turns most slots
// away at once; near the end of the buffer, byte by byte.
bool Matches(const SeenMarker& seen, const uint8_t* b, int count, bool whole, uint64_t head) {
  if (seen.len > count) return false;
  int i = 0;
  if (whole) {
    if ((head & seen.headMask) != seen.head) return false;
    i = seen.len < 8 ? seen.len : 8;
  }
  while (i < seen.len && b[i] == seen.text[i]) ++i;
  return i == seen.len;
}

void ExpandSeen(IoState& io, CommandSource& src, CommandOutput& out, const SeenMarker& seen) {
  Consume(src, seen.len);
  if (seen.isValue)
    AppendValue(io, out, seen.value);
  else
    AppendRun(io, out, seen.text + seen.partStart, seen.partLen);
}

// A marker the last four did not hold, from the kept table.
bool ExpandKeptMarker(IoState& io, CommandSource& src, CommandOutput& out, const uint8_t* b, int count, bool whole,
                      uint64_t head) {
  if (count < kShortestMarker) return false;
  const uint32_t key = Key(b);
  const int home = Home(key);
  for (int p = 0; p < kKeptProbes; ++p) {
    const SeenMarker& seen = src.seen.kept[home + p];
    if (seen.key != key || !Matches(seen, b, count, whole, head)) continue;
    ExpandSeen(io, src, out, seen);
    return true;
  }
  return false;
}

bool ExpandSeenMarker(IoState& io, CommandSource& src, CommandOutput& out) {
  const uint8_t* b = src.buffer.bytes + src.buffer.pos;
  const int count = src.buffer.count;
  const bool whole = count >= 8;
  const uint64_t head = whole ? Word(b) : 0;
  // Matches, written out: through the helper this loop, the hottest of an
  // expansion, costs a tenth more instructions (callgrind, GCC 12, Release).
  for (const SeenMarker& seen : src.seen.recent) {
    if (seen.len == 0 || seen.len > count) continue;
    int i = 0;
    if (whole) {
      if ((head & seen.headMask) != seen.head) continue;
      i = seen.len < 8 ? seen.len : 8;
    }
    while (i < seen.len && b[i] == seen.text[i]) ++i;
    if (i < seen.len) continue;
    ExpandSeen(io, src, out, seen);
    return true;
  }
  return ExpandKeptMarker(io, src, out, b, count, whole, head);
}

// A marker that lies whole in src.buffer, from its opening parenthesis on, is
// expanded straight from there with the append steps of the machine. False,
// with nothing consumed, when it is no marker or runs past the buffer.
bool ExpandWholeMarker(IoState& io, CommandSource& src, CommandOutput& out, const SourceItem& item) {
  if (ExpandSeenMarker(io, src, out)) return true;
  const uint8_t* b = src.buffer.bytes + src.buffer.pos;
  const int end = src.buffer.count;
  if (end < 2 || b[1] != '%') return false;
  const int p = NameEnd(b, 2, end);
  if (p == end) return false;
  ShortName name;
  AssignBytes(name, b + 2, p - 2);
  name = Trimmed(name);
  if (b[p] == '%') {
    if (p + 1 >= end) return false;
    const ParamValue* value = ValueOf(item, name);
    Remember(src.seen, b, p + 2, value, true, 0, 0);
    Consume(src, p + 2);
    AppendValue(io, out, value);
    return true;
  }
  const int thenStart = p + 1;
  int thenEnd = thenStart;
  if (!FindPartEnd(b, end, thenEnd, '%')) return false;
  const int elseStart = thenEnd + 2;
  int elseEnd = elseStart;
  if (!FindPartEnd(b, end, elseEnd, ')')) return false;
  const bool found = IsFlag(item, name);
  const int start = found ? thenStart : elseStart;
  const int len = (found ? thenEnd : elseEnd) - start;
  if (RunBefore(b + start, len, '%') == len) Remember(src.seen, b, elseEnd + 2, nullptr, false, start, len);
  Consume(src, elseEnd + 2);
  AppendPart(io, out, b + start, len);
  return true;
}

}  // namespace

void ExpandTemplate(IoState& io, const SourceItem& item, CommandSource& src, CommandOutput& out, RunLog& log) {
  out.buffer.count = 0;
  StartSourceBuffer(src.buffer, src.file);
  src.readFailed = false;
  ForgetSeenMarkers(src.seen);
  MarkerState state = MarkerState::kText;
  ShortName name;
  bool found = false;
  uint8_t b = 0;
  for (;;) {
    if (state == MarkerState::kText && src.buffer.count == 0 && ByteEof(src.file)) break;
    if (TookRun(io, src, out, state, found, name)) continue;
    if (state == MarkerState::kText && src.buffer.count > 0 && ExpandWholeMarker(io, src, out, item)) continue;
    if (!ReadSourceByte(io, src.buffer, src.file, src.readFailed, b)) {
      // A marker cut off in its name, or right after the name of a value
      // marker, is reported; the source's end elsewhere is silent.
      if (!src.readFailed && (state == MarkerState::kName || state == MarkerState::kValueClose)) {
        WriteGathered(io, out, log);
        LogError(io, log, Message(kUnexpectedEndBefore, src.name, kUnexpectedEndAfter));
      }
      break;
    }
    const MarkerState before = state;
    switch (StepMarker(state, b)) {
      case MarkerStep::kText:
        Append(io, out, b);
        break;
      case MarkerStep::kParenText:
        Append(io, out, '(', b);
        break;
      case MarkerStep::kNameStart:
        name.len = 0;
        break;
      case MarkerStep::kNameByte:
        if (name.len < ShortName::kCapacity) name.text[name.len++] = b;
        break;
      case MarkerStep::kFlagName:
        found = IsFlag(item, Trimmed(name));
        break;
      case MarkerStep::kValueEnd:
        // The byte after the percent sign ends the marker, whatever it is.
        AppendValue(io, out, ValueOf(item, Trimmed(name)));
        break;
      // Only the chosen part is written; a pair goes as one step.
      case MarkerStep::kPartByte:
        if (found == (before == MarkerState::kThen)) Append(io, out, b);
        break;
      case MarkerStep::kPair:
        if (found == (before == MarkerState::kThenPercent)) Append(io, out, '%', b);
        break;
      case MarkerStep::kOpen:
      case MarkerStep::kValueName:
      case MarkerStep::kPairOpen:
      case MarkerStep::kThenEnd:
      case MarkerStep::kElseEnd:
        break;
    }
  }
  if (src.readFailed) {
    WriteGathered(io, out, log);
    ReportCopyIncomplete(io, src, log);
  }
  FlushOutput(io, out.buffer, out.file, out.name);
  // A failed write of the expansion was said on the console, not in the
  // log; it is an error of the run all the same.
  if (out.file.failed) MarkError(log);
}
