// The script checker: reads a script as a run would, with the same reader,
// parser and mode, and tells every line where the run would do something
// other than the line seems to say, before a single file is written. It
// opens nothing for writing and creates no file.
#pragma once

#include <cstdint>

#include "check/dependencies.h"
#include "check/dependency_guard.h"
#include "check/findings.h"
#include "host/host.h"

// The verdict of a check, as its exit status, and the number of findings.
constexpr int kCheckClean = 0;
constexpr int kCheckFindings = 1;
constexpr int kCheckUnread = 2;  // the script cannot be opened or read
struct CheckResult {
  int status;
  uint32_t findings;
};

// Each entry makes the checker's state new, holding the host given, which it
// asks alone: a second check over another host finds nothing of the first.

// Checks the script named by the word scriptWord of the command line (from
// 1), writing each finding in the language given, with lineEnd after it.
CheckResult CheckScript(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language);

// Checks the script of that name as CheckScript does, handing each finding
// and note to the receiver instead of writing it.
CheckResult CheckScriptFor(const HostTable& host, const PathStr& script, HostLanguage language,
                           const FindingReceiver& receiver);

// Writes every target the script names, once each, in the script's order,
// with lineEnd after each: the names of files alone, as a run names them.
// Returns kCheckClean; kCheckFindings when line ends or a byte-order mark
// make the list other than the script seems to say, which standard error
// tells; or kCheckUnread after saying there why the script cannot be read.
int ListTargets(const HostTable& host, int scriptWord, const char* lineEnd, HostLanguage language);

// Writes the dependency file named by the word fileWord for the script named
// by scriptWord, whole or not at all.
DependencyWrite WriteDependencyFile(const HostTable& host, int scriptWord, int fileWord, const char* lineEnd);

// Where the dependency file named by the word fileWord would stand, against
// the script named by scriptWord and every file it names: kNone when the
// run may write it there.
DependencyPlace CheckDependencyPlace(const HostTable& host, int scriptWord, int fileWord);
