// An in-memory host for the fuzz targets and the micro-benchmarks, handed to
// a run or a check as any host is: every file lives in a map, so no input can
// touch the machine's files. Standard input is empty, standard
// output is dropped, standard error kept, and long-file-name calls, drafts
// and the compare of an output with its target work on the same map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

std::map<std::string, std::string>& MemoryFiles();

// The sizes of the writes to the file of that name, in order.
std::vector<int>& MemoryWrites(const std::string& name);

// The in-memory host's table.
extern const HostTable InMemoryHost;

// Empties the files and the write log.
void MemoryHostReset();

// The number of files still open, standard handles not counted.
int MemoryOpenFiles();

// The words after the program's name, "S.TXT" after every reset.
void MemoryCommandTail(const std::string& words);

// Makes the volume offer the long-file-name services, or not (after every
// reset: not).
void MemoryLongNames(bool offered);

// The writes refused because a file reached its largest size, as on a full disk.
int MemoryWriteFailures();

// What a run asked of the host, in the order it asked, while recording: the
// names it created, as targets, its own files or drafts, the sources it
// opened, the names it asked a short name for (each source, in long-name
// mode), its renames and the removals of its own files. Each is recorded as
// asked, whether the host then refused it or not.
enum class MemoryCall : uint8_t { kCreate, kCreateDraft, kOpen, kShortName, kRename, kRemoveOwn };
struct MemoryEvent {
  MemoryCall call;
  std::string name;
  std::string to;  // a rename's new name
};

// Starts or stops the record (after every reset: stopped and empty).
void MemoryRecord(bool on);
std::vector<MemoryEvent>& MemoryEvents();

// What went to standard error since the reset.
const std::string& MemoryStandardError();

// The largest size a draft may reach before its writes are refused (after
// every reset: that of any file).
void MemoryDraftLimit(size_t bytes);

// The name under which a draft stands until it is finished: one no script
// can name, since it holds a NUL byte.
constexpr std::string_view kMemoryDraftName{"\0draft", 6};
