// The checker over the host it is handed: two hosts in one process, as an
// editor's buffers over the disk beside the disk itself, each check told
// only what its own host answers.
#include "check/checker.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/posix_host.h"

namespace {

std::string Tail;     // the command line every host below hands over
std::string Console;  // what the checks wrote on standard output

uint16_t FixedTail(const char** text, uint32_t* length, bool* cut) {
  *text = Tail.data();
  *length = static_cast<uint32_t>(Tail.size());
  *cut = false;
  return 0;
}

uint16_t KeptWrite(HostHandle handle, const void* bytes, uint16_t n, uint16_t* done) {
  if (handle != PosixHost.standardOutput) return PosixHost.write(handle, bytes, n, done);
  Console.append(static_cast<const char*>(bytes), n);
  *done = n;
  return 0;
}

// Every name its own file, by its spelling.
uint16_t OwnFile(const char* name, HostIdentity* identity) {
  *identity = HostIdentity{};
  identity->exists = true;
  identity->volume = 1;
  identity->file = std::hash<std::string>{}(name) | 1;
  return 0;
}

// As OwnFile, but the run's log is a link to OUT.TXT.
uint16_t LogIsOut(const char* name, HostIdentity* identity) {
  OwnFile(std::string(name) == "TROB.LOG" ? "OUT.TXT" : name, identity);
  return 0;
}

HostTable Over(uint16_t (*identify)(const char*, HostIdentity*)) {
  HostTable host = PosixHost;
  host.commandTail = FixedTail;
  host.write = KeptWrite;
  host.identify = identify;
  return host;
}

TEST(Checker, EachCheckAsksTheHostItIsHanded) {
  const std::string script = ::testing::TempDir() + "pelmoran_checker_" + std::to_string(getpid()) + ".txt";
  std::ofstream(script, std::ios::binary) << "OUT.TXT = %text%\r\n";
  Tail = script;
  const HostTable linked = Over(LogIsOut);
  const HostTable apart = Over(OwnFile);
  const std::string found = ":1:1: the target OUT.TXT is the name of the run's log; choose another name\n";
  for (const HostTable* host : {&linked, &apart, &linked}) {
    Console.clear();
    const CheckResult result = CheckScript(*host, 1, "\n", HostLanguage::kEnglish);
    const bool isLinked = host == &linked;
    EXPECT_EQ(result.status, isLinked ? kCheckFindings : kCheckClean);
    EXPECT_EQ(Console, isLinked ? script + found : "");
  }
  std::remove(script.c_str());
}

}  // namespace
