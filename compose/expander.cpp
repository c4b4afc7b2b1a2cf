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

// Text is scanned for an opening parenthesis a machine word at a time, and
// each word read is stored to the output before it is looked at: the word
// holds a parenthesis when one of its bytes, xor the parenthesis, is zero,
// and on these little-endian hosts the lowest such byte is the first.
template <int Size>
struct WordOfSize {
  using Type = uint32_t;
  static int LowestBit(Type w) { return __builtin_ctz(w); }
};
template <>
struct WordOfSize<8> {
  using Type = uint64_t;
  static int LowestBit(Type w) { return __builtin_ctzll(w); }
};
using ScanWords = WordOfSize<sizeof(void*)>;
using ScanWord = ScanWords::Type;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the text scan takes the lowest byte as the first");

// Copies the bytes before the first opening parenthesis among the first n;
// returns how many those are. Most text between markers is short; a longer
// run goes to the memory routines, which take it in wider steps.
constexpr int kShortText = 64;

inline __attribute__((always_inline)) int CopyTextBefore(const uint8_t* from, int n, uint8_t* to) {
  constexpr ScanWord kOnes = ~ScanWord{0} / 0xFF;
  constexpr ScanWord kParens = kOnes * '(';
  constexpr int kSize = sizeof(ScanWord);
  const int words = n < kShortText ? n : kShortText;
  int i = 0;
  for (; i + kSize <= words; i += kSize) {
    ScanWord w;
    __builtin_memcpy(&w, from + i, kSize);
    __builtin_memcpy(to + i, &w, kSize);
    const ScanWord x = w ^ kParens;
    const ScanWord hit = (x - kOnes) & ~x & (kOnes << 7);
    if (hit != 0) return i + ScanWords::LowestBit(hit) / 8;
  }
  const int run = RunBefore(from + i, n - i, '(');
  CopyFromTo(from + i, to + i, static_cast<uint16_t>(run));
  return i + run;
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
void AppendStep(IoState& io, CommandOutput& out, const uint8_t* from, int n) {
  CopyFromTo(from, out.buffer.bytes + out.buffer.count, static_cast<uint16_t>(n));
  out.buffer.count = static_cast<uint16_t>(out.buffer.count + n);
  FlushWhenFull(io, out);
}

void AppendValue(IoState& io, CommandOutput& out, const ParamValue* value) {
  if (value != nullptr) AppendStep(io, out, value->text, value->len);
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
  for (SeenMarker& marker : seen.kept) marker.len = 0;
  seen.nextEvicted = 0;
}

void Store(SeenMarker& seen, const uint8_t* marker, int len, const ParamValue* value, bool isValue, int partStart,
           int partLen) {
  CopyFromTo(marker, seen.text, static_cast<uint16_t>(len));
  seen.len = static_cast<uint8_t>(len);
  uint8_t head[8] = {};
  for (int i = 0; i < 8 && i < len; ++i) head[i] = marker[i];
  seen.head = Word(head);
  seen.headShift = static_cast<uint8_t>(len < 8 ? 64 - 8 * len : 0);
  seen.isValue = isValue;
  seen.next = kNoSlot;
  // A value marker with no value gives nothing, and copies no byte.
  seen.gives = seen.text + partStart;
  seen.givesLen = static_cast<uint8_t>(partLen);
  seen.readable = static_cast<uint8_t>(kSeenLength - partStart);
  if (isValue) {
    seen.gives = value == nullptr ? seen.text : value->text;
    seen.givesLen = value == nullptr ? 0 : value->len;
    seen.readable = value == nullptr ? kSeenLength : ParamValue::kCapacity;
  }
}

void Remember(SeenMarkers& seen, const uint8_t* marker, int len, const ParamValue* value, bool isValue, int partStart,
              int partLen) {
  if (len > kSeenLength || len < kShortestMarker) return;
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

// Past its first eight bytes, a longer marker is compared a word at a time,
// the last word ending where it ends.
inline bool RestMatches(const SeenMarker& seen, const uint8_t* b) {
  for (int i = 8; i + 8 < seen.len; i += 8)
    if (Word(b + i) != Word(seen.text + i)) return false;
  return seen.len <= 8 || Word(b + seen.len - 8) == Word(seen.text + seen.len - 8);
}

// The first eight bytes are compared as one word, which turns most slots
// away at once; the bytes of the word past a shorter marker are shifted out.
inline bool Matches(const SeenMarker& seen, const uint8_t* b, int count, uint64_t head) {
  return seen.len != 0 && seen.len <= count && ((head ^ seen.head) << seen.headShift) == 0 && RestMatches(seen, b);
}

// The seen marker that the bytes at b begin with, looked for first in the
// slot given, if any. Only where eight bytes of the block are left is one
// looked for; nearer the end, the marker is parsed.
inline __attribute__((always_inline)) SeenMarker* FindSeen(SeenMarkers& seen, const uint8_t* b, int count,
                                                           SeenMarker* first = nullptr) {
  if (count < 8) return nullptr;
  const uint64_t head = Word(b);
  if (first != nullptr && Matches(*first, b, count, head)) return first;
  const int home = Home(Key(b));
  for (int p = 0; p < kKeptProbes; ++p) {
    SeenMarker& kept = seen.kept[home + p];
    if (Matches(kept, b, count, head)) return &kept;
  }
  return nullptr;
}

bool ExpandSeenMarker(IoState& io, CommandSource& src, CommandOutput& out) {
  const SeenMarker* seen = FindSeen(src.seen, src.buffer.bytes + src.buffer.pos, src.buffer.count);
  if (seen == nullptr) return false;
  Consume(src, seen->len);
  if (seen->isValue)
    AppendStep(io, out, seen->gives, seen->givesLen);
  else
    AppendRun(io, out, seen->gives, seen->givesLen);
  return true;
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

// Text up to the next opening parenthesis, cut where the byte-at-a-time
// machine would flush.
void TakeText(IoState& io, CommandSource& src, CommandOutput& out) {
  for (;;) {
    const int room = kFlushThreshold + 1 - out.buffer.count;
    const int n = src.buffer.count < room ? src.buffer.count : room;
    const int took = CopyTextBefore(src.buffer.bytes + src.buffer.pos, n, out.buffer.bytes + out.buffer.count);
    Consume(src, took);
    out.buffer.count = static_cast<uint16_t>(out.buffer.count + took);
    FlushWhenFull(io, out);
    if (took < room) return;
  }
}

// Copies n bytes a word at a time where the words may read that far (the
// output has a word's room past n).
inline void CopyShort(const uint8_t* from, int n, int readable, uint8_t* to) {
  if (n <= 8 && readable >= 8) {
    __builtin_memcpy(to, from, 8);
    return;
  }
  int i = 0;
  for (; i < n && i + 8 <= readable; i += 8) __builtin_memcpy(to + i, from + i, 8);
  for (; i < n; ++i) to[i] = from[i];
}

// The way most of a template goes, with the positions held in locals: text,
// and the seen markers after it, as long as neither the block ends nor the
// output comes near its flush point. Whatever else comes (a new marker, the
// last bytes of the block, an append that may reach the flush point) is left
// to the steps above, with the buffers' counts brought up to date.
//
// A template repeats its markers in the same order, so the marker that came
// after the last one the time before is looked at first.
void TakeTextAndSeenMarkers(CommandSource& src, CommandOutput& out) {
  const uint8_t* const block = src.buffer.bytes;
  const uint8_t* p = block + src.buffer.pos;
  const uint8_t* const end = p + src.buffer.count;
  uint8_t* const start = out.buffer.bytes;
  uint8_t* o = start + out.buffer.count;
  uint8_t* const full = start + kFlushThreshold;  // one byte more is due a flush
  SeenMarker* last = nullptr;
  for (;;) {
    const int left = static_cast<int>(end - p), room = static_cast<int>(full - o);
    const int n = left < room ? left : room;
    const int took = CopyTextBefore(p, n, o);
    p += took;
    o += took;
    if (took == n) break;
    SeenMarker* const expected = last == nullptr || last->next == kNoSlot ? nullptr : &src.seen.kept[last->next];
    SeenMarker* seen = FindSeen(src.seen, p, left - took, expected);
    if (seen == nullptr) break;
    if (last != nullptr && seen != expected) last->next = static_cast<uint8_t>(seen - src.seen.kept);
    if (seen->givesLen > full - o) break;
    CopyShort(seen->gives, seen->givesLen, seen->readable, o);
    o += seen->givesLen;
    p += seen->len;
    last = seen;
  }
  src.buffer.pos = static_cast<uint16_t>(p - block);
  src.buffer.count = static_cast<uint16_t>(end - p);
  out.buffer.count = static_cast<uint16_t>(o - start);
}

// Text and the markers that lie whole in the block after it, until the block
// ends or an opening parenthesis is left for the byte-at-a-time machine.
void TakeTextAndWholeMarkers(IoState& io, CommandSource& src, CommandOutput& out, const SourceItem& item) {
  for (;;) {
    TakeTextAndSeenMarkers(src, out);
    TakeText(io, src, out);
    if (src.buffer.count == 0 || !ExpandWholeMarker(io, src, out, item)) return;
  }
}

}  // namespace

void ExpandTemplate(IoState& io, const SourceItem& item, CommandSource& src, CommandOutput& out, RunLog& log) {
  out.buffer.count = 0;
  StartSourceBuffer(*io.host, src.buffer, src.file);
  src.readFailed = false;
  ForgetSeenMarkers(src.seen);
  MarkerState state = MarkerState::kText;
  ShortName name;
  bool found = false;
  uint8_t b = 0;
  for (;;) {
    if (state == MarkerState::kText && src.buffer.count == 0 && ByteEof(src.file)) break;
    if (state == MarkerState::kText)
      TakeTextAndWholeMarkers(io, src, out, item);
    else if (TookRun(io, src, out, state, found, name))
      continue;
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
