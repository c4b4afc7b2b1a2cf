// An in-memory host for the fuzz targets and the micro-benchmarks, installed
// in the host table at run time: every file lives in a map, so no input can
// touch the machine's files. Standard input is empty, standard
// output and standard error are dropped, and long-file-name calls and the
// compare of an output with its target work on the same map.
#pragma once

#include <map>
#include <string>
#include <vector>

std::map<std::string, std::string>& MemoryFiles();

// The sizes of the writes to the file of that name, in order.
std::vector<int>& MemoryWrites(const std::string& name);

// Installs the in-memory host in the host table and empties the files and
// the write log.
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
