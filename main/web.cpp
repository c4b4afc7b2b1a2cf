// The entry point of the web program: the page lays the files out, writes
// the command line into the module's room and runs it here, as a user of the
// POSIX program would type it; the files and the console are read back after.
#include "host/web/exports.h"
#include "host/web/host.h"
#include "main/options.h"

extern "C" __attribute__((export_name("pelmoran_run"))) int pelmoran_run(uint32_t length, int longNames, int english) {
  WebHostStart(reinterpret_cast<const char*>(pelmoran_room(length)), static_cast<uint16_t>(length), longNames != 0,
               english != 0);
  return AnswerCommandLine(WebHost, "\n", nullptr, nullptr);
}
