// Running the real binary in a directory of its own, for the end-to-end cases
// and the fault sweep.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct ToolCall {
  std::string binary;  // a path, or a name looked up in PATH
  std::vector<std::string> args;
  // Set in the environment, which loses its PELMORAN_ entries and the
  // user's language (LC_ALL, LC_MESSAGES, LANG, LANGUAGE).
  std::vector<std::string> env;
  std::string dir;
  std::string stdinPath = "/dev/null";
  std::string stdoutMode = "file";  // file, closed (a pipe without a reader) or full
  int timeoutSeconds = 60;
  long fileSizeLimit = -1;  // bytes, as ulimit -f sets it; -1 for none
  // The file-size signal ignored from the start, for a program that cannot
  // ignore it itself (a Windows program under wine, where the limit is a
  // full disk and no signal); the tool ignores it on its own.
  bool fileSizeSignalIgnored = false;
  std::string tag;          // tells apart the console files of runs in one directory
  mode_t fileMask = 022;    // the umask: new files get 0644
  // The tool runs with a small stack, so that no large buffer may live on it;
  // -1 leaves the stack as it is, for a program that is not the tool.
  long stackLimit = 64 * 1024;
};

struct ToolRun {
  int status = -1;
  bool timedOut = false;
  std::string console;  // standard output, when it went to a file
  std::string errors;   // standard error: empty unless something went badly wrong
};

// A run that goes on while the caller starts others.
struct ToolProcess {
  ToolCall call;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  std::string consoleFile, errorFile;
};

ToolProcess StartTool(const ToolCall& call);
ToolRun WaitTool(ToolProcess& process);

ToolRun RunTool(const ToolCall& call);

std::string Slurp(const std::string& path);
void Spit(const std::string& path, const std::string& bytes);

// The regular files below dir, by their path relative to it.
std::map<std::string, std::string> FilesIn(const std::string& dir);

// Unpacks a zip into a folder made anew; false when it cannot.
bool Unzip(const std::string& zip, const std::string& dir);

// True when every line of the text ends in CR LF, the last one included.
bool CrLfLines(const std::string& text);

// The bundled examples copied into dir, which is made anew, and the site
// built there by the POSIX program given: its run.
ToolRun BuildSite(const std::string& binary, const std::string& dir);

// The blocks of lines indented by four blanks in a text, such as the
// commands a readme gives, each line without its indentation and line end.
std::vector<std::vector<std::string>> IndentedBlocks(const std::string& text);

// The files of dir whose names end in the extension given, by name.
std::map<std::string, std::string> FilesEndingIn(const std::string& dir, const std::string& extension);

// The site's pages that stand in dir, by name.
std::map<std::string, std::string> SitePages(const std::string& dir);

// Removes a directory whatever its permissions, and makes it anew.
void FreshDir(const std::string& dir);
void RemoveDir(const std::string& dir);

// A folder outside the build tree (in /dev/shm, say), removed when the test
// that made it ends, however it ends: nothing of it is left on the machine.
struct RemovedAtEnd {
  std::string dir;
  ~RemovedAtEnd() { RemoveDir(dir); }
};
