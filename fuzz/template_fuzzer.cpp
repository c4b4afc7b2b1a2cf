// Fuzz target: arbitrary bytes as a template with an arbitrary parameter
// list. The first byte gives the length of the parameter list's text, the
// rest is the template. The expansion is checked against a plain
// byte-at-a-time model of the marker rules, bytes and flush points alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/template_scan.h"
#include "compose/buffers.h"
#include "compose/expander.h"
#include "compose/output.h"
#include "compose/source.h"
#include "host/in_memory/host.h"
#include "compose/run_state.h"
#include "script/parser.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/log.h"

namespace {

// The run's state, in static storage as the driver keeps it: the item the
// parser fills, the source and the output.
RunState Run;
ScanBlock Block;

// A marker as both sides see it: its name as the expander takes it, and
// whether it is conditional.
using Marker = std::pair<std::string, bool>;

struct Model {
  std::string out;
  std::vector<int> writes;
  std::vector<Marker> markers;
  size_t pending = 0;

  void FlushWhenFull() {
    if (pending > kFlushThreshold) Flush();
  }
  void Flush() {
    if (pending > 0) writes.push_back(static_cast<int>(pending));
    pending = 0;
  }
  void Add(const std::string& bytes) {
    out += bytes;
    pending += bytes.size();
    FlushWhenFull();
  }
};

std::string Name(const ShortName& n) { return std::string(reinterpret_cast<const char*>(n.text), n.len); }

bool IsFlag(const std::string& name) {
  for (int i = 0; i < Run.item.flags.count; ++i)
    if (Name(Run.item.flags.names[i]) == name) return true;
  return false;
}

std::string Trim(std::string s) {
  s = s.substr(0, 30);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

Model Expected(const std::string& t) {
  Model m;
  size_t i = 0;
  auto more = [&] { return i < t.size(); };
  while (more()) {
    char b = t[i++];
    if (b != '(') {
      m.Add(std::string(1, b));
      continue;
    }
    if (!more()) break;
    b = t[i++];
    if (b != '%') {
      m.Add(std::string("(") + b);
      continue;
    }
    std::string name;
    while (more() && t[i] != '%' && t[i] != ':') name += t[i++];
    if (!more()) break;
    if (t[i++] == '%') {
      if (!more()) break;
      ++i;
      m.markers.emplace_back(Trim(name), false);
      for (int k = 0; k < Run.item.values.count; ++k) {
        if (Name(Run.item.values.entries[k].name) != Trim(name)) continue;
        const ParamValue& v = Run.item.values.entries[k].value;
        m.Add(std::string(reinterpret_cast<const char*>(v.text), v.len));
        break;
      }
      continue;
    }
    m.markers.emplace_back(Trim(name), true);
    const bool found = IsFlag(Trim(name));
    bool inElse = false, closed = false;
    while (more() && !closed) {
      b = t[i++];
      if (b != '%') {
        if (found != inElse) m.Add(std::string(1, b));
        continue;
      }
      if (!more()) break;
      char next = t[i++];
      if (!inElse && next == '%') {
        inElse = true;
      } else if (inElse && next == ')') {
        closed = true;
      } else if (found != inElse) {
        m.Add(std::string("%") + next);
      }
    }
    if (!closed) break;
  }
  m.Flush();
  return m;
}

std::vector<Marker> Scanned;  // the markers the checker's scan told of

void MarkerMet(void*, const ShortName& name, bool conditional) { Scanned.emplace_back(Name(name), conditional); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t listLength = data[0] < size - 1 ? data[0] : size - 1;
  std::string list(reinterpret_cast<const char*>(data + 1), listLength);
  std::string tpl(reinterpret_cast<const char*>(data + 1 + listLength), size - 1 - listLength);

  MemoryHostReset();
  NewRunState(Run, InMemoryHost);
  std::string line = "(" + list;
  PathStr listLine;
  AssignBytes(listLine, reinterpret_cast<const uint8_t*>(line.data()), static_cast<int>(line.size()));
  ParseParameterList(listLine, Run.item);

  MemoryFiles()["T.TPL"] = tpl;
  Run.source.name = Str("T.TPL");
  Run.output.name = Str("O");
  ByteOpen(Run.io, Run.source.file, Run.source.name);
  ByteCreate(Run.io, Run.output.file, Run.output.name);
  StartOutputBuffer(InMemoryHost, Run.output.buffer);
  if (IoResult(Run.io) != 0) abort();
  RunLog log;
  ExpandTemplate(Run.io, Run.item, Run.source, Run.output, log);
  ByteClose(Run.io, Run.source.file);
  ByteClose(Run.io, Run.output.file);
  IoResult(Run.io);

  // The same expansion with its blocks gathered in a small area, which fills
  // often, and its source read in blocks of another size, so that markers
  // stand across other refills: the same bytes and the same verdict.
  static uint8_t area[2 * kBufferSize];
  static uint8_t readArea[kBufferSize + 907];
  HostTable gathering = InMemoryHost;
  gathering.gatherArea = area;
  gathering.gatherSize = sizeof area;
  gathering.readArea = readArea;
  gathering.readSize = sizeof readArea;
  Run.io.host = &gathering;
  ByteOpen(Run.io, Run.source.file, Run.source.name);
  ByteCreate(Run.io, Run.output.file, Str("G"));
  StartOutputBuffer(gathering, Run.output.buffer);
  RunLog gatheredLog;
  ExpandTemplate(Run.io, Run.item, Run.source, Run.output, gatheredLog);
  FlushGathered(Run.io, Run.output, gatheredLog);
  ByteClose(Run.io, Run.source.file);
  ByteClose(Run.io, Run.output.file);
  Run.io.host = &InMemoryHost;
  if (IoResult(Run.io) != 0 || ErrorFlag(gatheredLog) != ErrorFlag(log)) abort();
  if (MemoryFiles()["G"] != MemoryFiles()["O"]) abort();

  if (Run.source.buffer.count != 0 || Run.output.buffer.count != 0) abort();
  // The checker's scan of the same template meets the markers the expander
  // meets, and ends inside a marker wherever the expander reports an
  // unexpected end.
  const bool reported = ErrorFlag(log);
  ByteOpen(Run.io, Run.source.file, Run.source.name);
  if (IoResult(Run.io) != 0) abort();
  Scanned.clear();
  const TemplateEnd end =
      ScanTemplate(Run.io, Run.source.file, Block, MarkerMet, [](void*, MarkerFault, uint32_t, uint32_t, const ShortName&, uint8_t) {}, nullptr);
  ByteClose(Run.io, Run.source.file);
  IoResult(Run.io);
  if (end == TemplateEnd::kReadFailed || (reported && end != TemplateEnd::kInMarker)) abort();
  Model want = Expected(tpl);
  if (MemoryFiles()["O"] != want.out) abort();
  if (MemoryWrites("O") != want.writes) abort();
  if (Scanned != want.markers) abort();
  return 0;
}
