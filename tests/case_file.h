// The end-to-end case format: a few header lines, then sections of files to
// lay out and bytes to expect (see tests/cases/README.md).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Permission bits and owner of a file, where a section sets them.
struct FileAttributes {
  int mode = -1;
  long uid = -1, gid = -1;
};

struct CaseFile {
  std::string name;
  std::string bytes;
  FileAttributes attributes;
};

struct Case {
  std::string run = "nolfn";  // lfn, nolfn, fault (long names) or fault-nolfn
  std::vector<std::string> args;
  std::string stdinFile;            // a file of the case, or /dev/null
  std::string stdoutMode = "file";  // file, closed or full
  std::string fault;
  std::string trace;   // "FILE op": the fault binary's trace of one op, into FILE
  std::string volume;  // the volume query's scripted answer
  std::vector<std::string> env;  // NAME=VALUE entries for the run
  std::string skipUnless;  // a path that must exist for the case to run, or root
  std::string dos;         // "yes", "only" (on DOS alone), or why the case cannot hold on DOS
  std::string windows;     // the same for the Windows program under wine
  std::string web;         // why the case cannot hold on the web host, where its runner cannot tell
  std::string drive;       // "E NAME": on Windows, drive E: is the case's folder NAME
  std::string from;        // a folder of the repository whose files are laid out too
  int status = 0;
  int timeoutSeconds = 60;
  long fileSizeLimit = -1;  // bytes; -1 for none
  std::vector<std::string> dirs;
  std::vector<std::string> fifos;
  std::map<std::string, std::string> symlinks;   // name, and what it points to
  std::map<std::string, std::string> hardLinks;  // name, and the case's file it is a link of
  std::map<std::string, std::string> fifoWrites;  // what a writer puts into a FIFO during the run
  std::vector<CaseFile> files;
  std::map<std::string, std::string> expected;
  std::map<std::string, FileAttributes> expectedAttributes;
  std::set<std::string> absent;
  std::string console;
  bool hasConsole = false;
  std::string errors;  // standard error, empty unless the case expects it
};

bool ParseCase(const std::string& text, Case& c, std::string& error);

// The console texts that every run shows, as the macros of the format give them.
std::string ConsoleMacro(const std::string& name, const std::string& run);

// The case files of a folder, sorted; for a host ("dos" or "windows"), those
// marked "yes" or "only" for it.
std::vector<std::string> CaseNames(const std::string& folder, const std::string& host = "");

// A test's name for a case file: its name without ".case", other bytes than
// letters and digits as '_'.
std::string CaseTestName(const std::string& file);
