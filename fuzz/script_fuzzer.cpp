// Fuzz target: arbitrary bytes as a script, through the reader, the parser
// and item execution, in both modes, against a few fixed sources held in
// memory.
#include <cstdint>
#include <cstdlib>
#include <string>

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
  ResetRun();
  MemoryHostReset();
  auto& files = MemoryFiles();
  files["S.TXT"] = script;
  files["A.TXT"] = "plain text\r\n";
  files["T.TPL"] = "(%who%) (%brief:yes%%no%) ((%x%) %%) (%";
  files["BIG.BIN"] = std::string(5000, '\x1A');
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  Run(script, false);
  Run(script, true);
  return 0;
}
