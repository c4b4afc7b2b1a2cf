// Micro-benchmarks of the two inner loops, over the in-memory host: the
// template expander, with and without markers, and the script line reader.
#include <string>

#include "benchmark/benchmark.h"
#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "fuzz/memory_host.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"

namespace {

// The item the parser fills, as the command does, in static storage.
SourceItem Item;
CommandSource Source;
CommandOutput Output;
ScriptReader Script;
RunLog Log;

void Expand(benchmark::State& state, const std::string& tpl) {
  MemoryHostReset();
  MemoryFiles()["T.TPL"] = tpl;
  Item.flags.count = 1;
  Item.flags.names[0] = Str<30>("brief");
  Item.values.count = 1;
  Item.values.entries[0].name = Str<30>("who");
  Item.values.entries[0].value = Str<251>("Eva");
  for (auto _ : state) {
    ByteOpen(Source.file, Str("T.TPL"));
    ByteCreate(Output.file, Str("O"));
    StartOutputBuffer(Output.buffer);
    ExpandTemplate(Item, Source, Output, Log);
    WriteGathered(Output, Log);
    ByteClose(Source.file);
    ByteClose(Output.file);
    IoResult();
    MemoryWrites("O").clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tpl.size()));
}

void BM_ExpandPlain(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20)) tpl += "plain text without a single marker, line after line\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandPlain);

void BM_ExpandMarkers(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20)) tpl += "row (%who%) and (%brief:short%%long%) end\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandMarkers);

// Eight markers a line, more than a table of four remembered markers holds.
void BM_ExpandManyMarkers(benchmark::State& state) {
  std::string tpl;
  while (tpl.size() < (1 << 20))
    tpl += "(%who%) (%a%) (%b%) (%c%) (%brief:s%%l%) (%d%) (%e%) (%f:x%%y%)\r\n";
  Expand(state, tpl);
}
BENCHMARK(BM_ExpandManyMarkers);

void BM_ReadScriptLines(benchmark::State& state) {
  std::string script;
  while (script.size() < (1 << 20)) script += "   OUT.TXT = %literal%, SOURCE.TXT, T.TPL(brief, who=Eva%)   \r\n";
  MemoryHostReset();
  MemoryFiles()["S.TXT"] = script;
  for (auto _ : state) {
    TextOpenRead(Script.file, Str("S.TXT"));
    while (!TextEof(Script.file)) ReadScriptLine(Script);
    TextClose(Script.file);
    IoResult();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ReadScriptLines);

}  // namespace

BENCHMARK_MAIN();
