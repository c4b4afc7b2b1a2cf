// Fuzz target: arbitrary bytes as a script, through the checker and then the
// reader, the parser and item execution, in both modes, against a few fixed
// sources held in memory. The checker changes no file, and a script it finds
// nothing in runs without an error while the disk has room.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check/checker.h"
#include "compose/buffers.h"
#include "fuzz/memory_host.h"
#include "run/driver.h"
#include "run/reset.h"
#include "script/reader.h"
#include "support/io_status.h"
#include "support/lfn.h"
#include "support/log.h"

namespace {

void Run(const std::string& script, bool longNames) {
  MemoryHostReset();
  auto& files = MemoryFiles();
  files["S.TXT"] = script;
  files["A.TXT"] = "plain text\r\n";
  files["T.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%) (%";
  files["C.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%)";
  files["BIG.BIN"] = std::string(5000, '\x1A');
  const auto before = files;
  MemoryLongNames(longNames);
  MemoryCommandTail("--check S.TXT");
  const int status = CheckScript("\n");
  if (files != before || MemoryOpenFiles() != 0) abort();
  if (status != 0 && status != 1) abort();
  MemoryCommandTail("S.TXT");
  ResetRun();
  LongNameMode = longNames;
  TextOpenRead(ScriptFile, Str("S.TXT"));
  IoResult();
  TextCreate(RunLog, Str("TROB.LOG"));
  IoResult();
  RunCommands();
  TextClose(ScriptFile);
  IoResult();
  TextClose(RunLog);
  IoResult();
  // Every source and output is closed by the end of its item or command.
  if (MemoryOpenFiles() != 0) abort();
  if (status == 0 && ErrorFlag && MemoryWriteFailures() == 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  Run(script, false);
  Run(script, true);
  return 0;
}
