// Fuzz target: arbitrary bytes as a script, through the reader, the parser
// and item execution, and through the checker and then the same run, as
// --strict makes them, in both modes, against a few fixed sources held in
// memory.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "check/checker.h"
#include "check/findings.h"
#include "compose/buffers.h"
#include "fuzz/memory_host.h"
#include "run/driver.h"
#include "run/reset.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

namespace {

using Files = std::map<std::string, std::string>;

RunState State;  // the state of each run, as the driver keeps it

// A fresh host with the script and a few fixed sources.
Files LayOut(const std::string& script, bool longNames) {
  MemoryHostReset();
  auto& files = MemoryFiles();
  files["S.TXT"] = script;
  files["A.TXT"] = "plain text\r\n";
  files["T.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%) (%";
  files["C.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%)";
  files["BIG.BIN"] = std::string(5000, '\x1A');
  MemoryLongNames(longNames);
  return files;
}

// The run as the driver makes it, up to the verdict.
void RunScript(bool longNames) {
  MemoryCommandTail("S.TXT");
  ResetRun();
  NewRunState(State);
  State.longNameMode = longNames;
  TextOpenRead(State.script.file, Str("S.TXT"));
  IoResult();
  TextCreate(State.log.file, Str("TROB.LOG"));
  IoResult();
  RunCommands(State);
  TextClose(State.script.file);
  IoResult();
  TextClose(State.log.file);
  IoResult();
  // Every source and output is closed by the end of its item or command.
  if (MemoryOpenFiles() != 0) abort();
}

// The checker changes no file, finds the same in either language, and a
// script it finds nothing in runs without an error while the disk has room.
// --strict writes nothing after a finding and otherwise leaves what a plain
// run leaves: nothing the check keeps changes the run after it.
void Run(const std::string& script, bool longNames) {
  LayOut(script, longNames);
  RunScript(longNames);
  const Files plain = MemoryFiles();

  const Files before = LayOut(script, longNames);
  MemoryCommandTail("--strict S.TXT");
  const CheckResult czech = CheckScript(2, "\n", HostLanguage::kCzech);
  const int status = czech.status;
  if (MemoryFiles() != before || MemoryOpenFiles() != 0) abort();
  if (status != 0 && status != 1) abort();
  // The user's language changes the words of the findings, never what is found.
  const CheckResult english = CheckScript(2, "\n", HostLanguage::kEnglish);
  if (english.status != status || english.findings != czech.findings) abort();
  if (MemoryFiles() != before || MemoryOpenFiles() != 0) abort();
  if (status != 0) return;
  RunScript(longNames);
  if (ErrorFlag(State.log) && MemoryWriteFailures() == 0) abort();
  if (MemoryFiles() != plain) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  Run(script, false);
  Run(script, true);
  return 0;
}
