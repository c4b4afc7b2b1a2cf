// Micro-benchmarks of the two inner loops, over the in-memory host: the
// template expander, with and without markers, and the script line reader.
#include <string>

#include "benchmark/benchmark.h"
#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/run_state.h"
#include "compose/source.h"
#include "host/in_memory/host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"

namespace {

// The run's state, in static storage as the driver keeps it.
RunState State;

void Expand(benchmark::State& state, const std::string& tpl) {
  MemoryHostReset();
  NewRunState(State, InMemoryHost);
  MemoryFiles()["T.TPL"] = tpl;
  State.item.flags.count = 1;
  State.item.flags.names[0] = Str<30>("brief");
  State.item.values.count = 1;
  State.item.values.entries[0].name = Str<30>("who");
  State.item.values.entries[0].value = Str<251>("Eva");
  for (auto _ : state) {
    ByteOpen(State.io, State.source.file, Str("T.TPL"));
    ByteCreate(State.io, State.output.file, Str("O"));
    StartOutputBuffer(InMemoryHost, State.output.buffer);
    ExpandTemplate(State.io, State.item, State.source, State.output, State.log);
    FlushGathered(State.io, State.output, State.log);
    ByteClose(State.io, State.source.file);
    ByteClose(State.io, State.output.file);
    IoResult(State.io);
    MemoryWrites("O").clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tpl.size()));
}

// The template grows by whole lines until it reaches 1 MiB: 53 bytes a line make 19785 lines,
// 1048605 bytes.
void BM_ExpandPlain(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20)) tpl += "plain text without a single marker, line after line\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandPlain);

// Both names are ones the item carries: who as a value, brief as a flag.
void BM_ExpandMarkers(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20)) tpl += "row (%who%) and (%brief:short%%long%) end\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandMarkers);

// Eight markers a line, more than a table of four remembered markers holds.
void BM_ExpandManyMarkers(benchmark::State& state) {
  std::string tpl;
  // Of the eight names only who and brief are known to the item; the other six are neither flag
  // nor value.
  while (tpl.size() < (1 << 20))
    tpl += "(%who%) (%a%) (%b%) (%c%) (%brief:s%%l%) (%d%) (%e%) (%f:x%%y%)\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandManyMarkers);

// Markers that are parsed every time they are met: too long to remember, or
// with a pair in the chosen part.
void BM_ExpandUnkeptMarkers(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20))
    tpl += "row (%brief:a then part too long to remember as it stands%%no%) (%brief:50%% off%%full%)\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandUnkeptMarkers);

void BM_ReadScriptLines(benchmark::State& state) {
  std::string script;
  while (script.size() < (1 << 20)) script += "   OUT.TXT = %literal%, SOURCE.TXT, T.TPL(brief, who=Eva%)   \r\n";
  MemoryHostReset();
  NewRunState(State, InMemoryHost);
  MemoryFiles()["S.TXT"] = script;
  for (auto _ : state) {
    TextOpenRead(State.io, State.script.file, Str("S.TXT"));
    while (!TextEof(State.io, State.script.file)) ReadScriptLine(State.io, State.script);
    TextClose(State.io, State.script.file);
    IoResult(State.io);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ReadScriptLines);

}  // namespace

BENCHMARK_MAIN();
