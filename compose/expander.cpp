#include "compose/expander.h"

#include "compose/buffers.h"
#include "compose/marker.h"
#include "compose/output.h"
#include "compose/seen_markers.h"
#include "compose/source.h"
#include "script/parser.h"
#include "support/byte_file.h"
#include "support/log.h"

// The expansion is the marker step (compose/marker.h) taken byte by byte,
// each byte's output appended with the threshold test after it. Two kinds of
// shortcut take many bytes at once, each next to the invariant that makes it
// give the very bytes of the steps and flush at the very same points:
//  - runs: in text, in a name and in a part, the bytes that the step takes
//    alone and stays in its state with, up to the next that means something
//    to it (held to the step by compose/marker_test.cpp);
//  - seen markers: a marker the steps read whole in this expansion gives the
//    same bytes when the same bytes come again.
// The template fuzzer holds the whole to a plain model of the steps.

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

// A value is appended whole in one step, so the flush threshold applies once.
void AppendStep(IoState& io, CommandOutput& out, const uint8_t* from, int n) {
  CopyFromTo(from, out.buffer.bytes + out.buffer.count, static_cast<uint16_t>(n));
  out.buffer.count = static_cast<uint16_t>(out.buffer.count + n);
  FlushWhenFull(io, out);
}

// Bytes each of which the steps append alone: the run is cut where the first
// of them takes the buffer past the threshold, so it is written at the very
// same points.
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

bool IsFlag(const SourceItem& item, const ShortName& name) { return item.FirstFlag(name) >= 0; }

// None when there is no value entry of that name.
const ParamValue* ValueOf(const SourceItem& item, const ShortName& name) {
  const int i = item.FirstValue(name);
  return i < 0 ? nullptr : &item.values.entries[i].value;
}

// The marker name is cut to 30 bytes before its blanks are trimmed.
ShortName Trimmed(const ShortName& name) { return TrimStr(name, 'o', ' '); }

// The marker the steps are in, and where its chosen part stands in its
// bytes, so that a marker read whole from one block can be remembered.
struct MarkerReading {
  MarkerState state = MarkerState::kText;
  ShortName name;          // its first 30 bytes, as read
  bool found = false;      // the conditional marker's flag is set: the then part is chosen
  int length = 0;          // its bytes so far, from the opening parenthesis on, up to kLongMarker
  int partStart = 0;       // the chosen part's bytes in them
  int partEnd = 0;
  bool partPair = false;   // the chosen part holds a pair, so it is no single run
};

// A marker longer than a slot is never remembered, so its bytes are counted
// no further.
constexpr int kLongMarker = kSeenLength + 1;

void CountBytes(MarkerReading& r, int n) { r.length = r.length + n < kLongMarker ? r.length + n : kLongMarker; }

// The marker's bytes, when it may be remembered: it is no longer than a
// slot, and all of it is in the block. The block was not refilled since its
// opening parenthesis then, for after a refill the block holds only bytes of
// the marker, fewer than it has.
const uint8_t* Rememberable(const CommandSource& src, const MarkerReading& r) {
  if (r.length > kSeenLength || r.length > src.buffer.pos) return nullptr;
  return src.buffer.bytes + src.buffer.pos - r.length;
}

// The step over one byte, with what it appends: text and the chosen part
// byte by byte, a pair as one step, a value whole.
void StepByte(IoState& io, const SourceItem& item, CommandSource& src, CommandOutput& out, MarkerReading& r,
              uint8_t b) {
  const MarkerState before = r.state;
  CountBytes(r, 1);
  switch (StepMarker(r.state, b)) {
    case MarkerStep::kText:
      Append(io, out, b);
      break;
    case MarkerStep::kOpen:
      r.length = 1;
      break;
    case MarkerStep::kParenText:
      Append(io, out, kMarkerOpen, b);
      break;
    case MarkerStep::kNameStart:
      r.name.len = 0;
      break;
    case MarkerStep::kNameByte:
      if (r.name.len < ShortName::kCapacity) r.name.text[r.name.len++] = b;
      break;
    case MarkerStep::kFlagName:
      r.found = IsFlag(item, Trimmed(r.name));
      r.partStart = r.length;
      r.partPair = false;
      break;
    case MarkerStep::kValueEnd: {
      // The byte after the percent sign ends the marker, whatever it is.
      const ParamValue* value = ValueOf(item, Trimmed(r.name));
      if (value != nullptr) AppendStep(io, out, value->text, value->len);
      if (const uint8_t* whole = Rememberable(src, r)) RememberValueMarker(src.seen, whole, r.length, value);
      break;
    }
    case MarkerStep::kPartByte:
      if (r.found == (before == MarkerState::kThen)) Append(io, out, b);
      break;
    case MarkerStep::kPair:
      if (r.found != (before == MarkerState::kThenPercent)) break;
      Append(io, out, kMarkerPercent, b);
      r.partPair = true;
      break;
    case MarkerStep::kThenEnd:
      if (r.found)
        r.partEnd = r.length - 2;
      else
        r.partStart = r.length;
      break;
    case MarkerStep::kElseEnd: {
      if (!r.found) r.partEnd = r.length - 2;
      const uint8_t* whole = r.partPair ? nullptr : Rememberable(src, r);
      if (whole != nullptr) RememberPartMarker(src.seen, whole, r.length, r.partStart, r.partEnd - r.partStart);
      break;
    }
    case MarkerStep::kValueName:
    case MarkerStep::kPairOpen:
      break;
  }
}

// The bytes of a marker name up to its percent sign or colon, or to the end
// of the n bytes.
int NameRun(const uint8_t* b, int n) {
  int i = 0;
  while (i < n && b[i] != kMarkerPercent && b[i] != kMarkerColon) ++i;
  return i;
}

// A run in a name or in a part, up to the next byte that means something to
// the step (compose/marker.h): the steps would take each byte of it alone,
// keep the name's first 30 bytes and append the chosen part's. True when a
// run was taken, so that the next step starts anew.
bool TookRun(IoState& io, CommandSource& src, CommandOutput& out, MarkerReading& r) {
  const uint8_t* from = src.buffer.bytes + src.buffer.pos;
  int n = 0;
  switch (r.state) {
    case MarkerState::kThen:
    case MarkerState::kElse:
      n = RunBefore(from, src.buffer.count, kMarkerPercent);
      if (n == 0) return false;
      if (r.found == (r.state == MarkerState::kThen)) AppendRun(io, out, from, n);
      break;
    case MarkerState::kName: {
      n = NameRun(from, src.buffer.count);
      if (n == 0) return false;
      int keep = ShortName::kCapacity - r.name.len;
      if (keep > n) keep = n;
      CopyFromTo(from, r.name.text + r.name.len, static_cast<uint16_t>(keep));
      r.name.len = static_cast<uint8_t>(r.name.len + keep);
      break;
    }
    default:
      return false;
  }
  Consume(src, n);
  CountBytes(r, n);
  return true;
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
  constexpr ScanWord kParens = kOnes * kMarkerOpen;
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
  const int run = RunBefore(from + i, n - i, kMarkerOpen);
  CopyFromTo(from + i, to + i, static_cast<uint16_t>(run));
  return i + run;
}

// Text up to the next opening parenthesis: the steps take each byte of it
// alone and stay in text, and it is cut where they would flush.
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

// A seen marker stands for the steps over its bytes. The steps read it whole
// from a block in this expansion, from text to text, with this item, which
// does not change: the same bytes give the same again. And what they gave
// was one step, a value appended whole, or one run of part bytes, each
// appended alone, which AppendRun cuts where they would flush. The marker
// must lie whole in the block here too.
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
// output comes near its flush point. Here the output never passes the
// threshold, where no step would flush, so leaving out the threshold test
// moves no flush point; whatever else comes (a marker not seen, the last
// bytes of the block, an append that may pass the threshold) is left to the
// steps, with the buffers' counts brought up to date.
//
// A template repeats its markers in the same order, so the marker that came
// after the last one the time before is looked at first. Kept out of line,
// so that its positions stay in registers whatever the steps around need.
__attribute__((noinline)) void CopyTextAndSeenMarkers(CommandSource& src, CommandOutput& out) {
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

// In text: the text and the seen markers, until the block ends or an opening
// parenthesis is left for the steps.
void TakeTextAndSeenMarkers(IoState& io, CommandSource& src, CommandOutput& out) {
  for (;;) {
    CopyTextAndSeenMarkers(src, out);
    TakeText(io, src, out);
    if (src.buffer.count == 0 || !ExpandSeenMarker(io, src, out)) return;
  }
}

void StartExpansion(const IoState& io, CommandSource& src, CommandOutput& out) {
  out.buffer.count = 0;
  StartSourceBuffer(*io.host, src.buffer, src.file);
  src.readFailed = false;
  ForgetSeenMarkers(src.seen);
}

// Expands the source to its end, or to a failed read; the state it ends in.
MarkerState ExpandSource(IoState& io, const SourceItem& item, CommandSource& src, CommandOutput& out) {
  MarkerReading r;
  for (;;) {
    if (r.state == MarkerState::kText) {
      if (src.buffer.count == 0 && ByteEof(src.file)) return r.state;
      TakeTextAndSeenMarkers(io, src, out);
    } else if (TookRun(io, src, out, r)) {
      continue;
    }
    uint8_t b = 0;
    if (!ReadSourceByte(io, src.buffer, src.file, src.readFailed, b)) return r.state;
    StepByte(io, item, src, out, r, b);
  }
}

// A marker cut off in its name, or right after the name of a value marker,
// is reported; the source's end elsewhere is silent.
void FinishExpansion(IoState& io, CommandSource& src, CommandOutput& out, MarkerState end, RunLog& log) {
  if (!src.readFailed && (end == MarkerState::kName || end == MarkerState::kValueClose)) {
    FlushGathered(io, out, log);
    LogError(io, log, Message(kUnexpectedEndBefore, src.name, kUnexpectedEndAfter));
  }
  if (src.readFailed) {
    FlushGathered(io, out, log);
    ReportCopyIncomplete(io, src, log);
  }
  FlushOutput(io, out.buffer, out.file, out.name);
  // A failed write of the expansion was said on the console, not in the
  // log; it is an error of the run all the same.
  if (out.file.failed) MarkError(log);
}

}  // namespace

void ExpandTemplate(IoState& io, const SourceItem& item, CommandSource& src, CommandOutput& out, RunLog& log) {
  StartExpansion(io, src, out);
  const MarkerState end = ExpandSource(io, item, src, out);
  FinishExpansion(io, src, out, end, log);
}
