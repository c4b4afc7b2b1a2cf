/*
 * Runs a program as a child process under a chosen environment, limits and standard streams, and
 * gathers its exit status and output for the tests. StartTool forks and returns a ToolProcess;
 * WaitTool polls it against a deadline, reaps it and turns it into a ToolRun, and RunTool does
 * both in turn. Runs that overlap in one directory need different tags, because directory and tag
 * name the output files, which WaitTool deletes. Helpers around this load files and trees into
 * maps that tests can compare whole.
 */
#include "tests/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, not as an error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), dir).string()] = Slurp(entry.path());
  }
  return files;
}

// The iterator hands out a folder before descending into it, so the chmod opens a locked subfolder
// in time for its contents to be reached.
void RemoveDir(const std::string& dir) {
  if (!fs::exists(dir)) return;
  // A mode goes to what a link leads to, so links are left as they are.
  for (auto& entry : fs::recursive_directory_iterator(dir))
    if (!entry.is_symlink()) chmod(entry.path().c_str(), 0755);
  fs::remove_all(dir);
}

void FreshDir(const std::string& dir) {
  RemoveDir(dir);
  fs::create_directories(dir);
}

ToolProcess StartTool(const ToolCall& call) {
  ToolProcess process;
  process.call = call;
  std::vector<std::string> args = {call.binary};
  args.insert(args.end(), call.args.begin(), call.args.end());
  // The call's entries replace those of the same name. The tool's own
  // settings and the user's language are left out, and a run speaks Czech,
  // the language of its own texts, unless the call sets a language.
  std::map<std::string, std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name.rfind("PELMORAN_", 0) != 0 && name != "LC_ALL" && name != "LC_MESSAGES" && name != "LANG" &&
        name != "LANGUAGE")
      entries[name] = entry;
  }
  bool language = false;
  for (const std::string& entry : call.env) {
    const std::string name = entry.substr(0, entry.find('='));
    entries[name] = entry;
    // LANGUAGE does not count here: a call that sets only that still gets the Czech LANG.
    language = language || name == "LC_ALL" || name == "LC_MESSAGES" || name == "LANG";
  }
  if (!language) entries["LANG"] = "LANG=cs_CZ.UTF-8";
  std::vector<std::string> env;
  for (const auto& [name, entry] : entries) env.push_back(entry);
  // Everything the child needs is made before the fork.
  std::vector<char*> argv, envp;
  // These pointers lead into the strings of args and env, so neither vector may change from here
  // until the exec.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The suffix extends the directory's own name, so "work/c" gives "work/c.console" beside the
  // folder, and FilesIn on the folder does not pick it up.
  process.consoleFile = call.dir + ".console" + call.tag;
  process.errorFile = call.dir + ".errors" + call.tag;
  int stdinFd = open(call.stdinPath.c_str(), O_RDONLY);
  int stdoutFd = -1;
  if (call.stdoutMode == "closed") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return process;
    close(pipeFds[0]);  // no reader at all: every console write meets a closed pipe
    stdoutFd = pipeFds[1];
  } else if (call.stdoutMode == "full") {
    stdoutFd = open("/dev/full", O_WRONLY);
  } else {
    stdoutFd = open(process.consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  int stderrFd = open(process.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Soft and hard limits are equal, so an unprivileged program cannot raise them again. A limit of
  // -1 becomes a huge number here, but the child skips negative limits.
  const rlimit stack = {static_cast<rlim_t>(call.stackLimit), static_cast<rlim_t>(call.stackLimit)};
  const rlimit size = {static_cast<rlim_t>(call.fileSizeLimit), static_cast<rlim_t>(call.fileSizeLimit)};

  pid_t pid = fork();
  if (pid == 0) {
    // Status 127 stands for a failed chdir or exec, 126 for a limit that could not be set.
    if (chdir(call.dir.c_str()) != 0) _exit(127);
    dup2(stdinFd, 0);
    dup2(stdoutFd, 1);
    dup2(stderrFd, 2);
    signal(SIGPIPE, SIG_DFL);  // the tool must guard itself
    // An ignored signal stays ignored across exec; a write past the limit then fails with an error
    // instead of killing the program.
    signal(SIGXFSZ, call.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
    umask(call.fileMask);
    if (call.stackLimit >= 0 && setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
    if (call.fileSizeLimit >= 0 && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    // A relative path with a slash is resolved from call.dir, since the chdir has already
    // happened.
    if (argv[0][0] == '/')
      execve(argv[0], argv.data(), envp.data());
    else
      execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(stdinFd);
  close(stdoutFd);
  close(stderrFd);
  // A failed fork leaves -1 here, and WaitTool then returns at once with status -1.
  process.pid = pid;
  process.started = std::chrono::steady_clock::now();
  return process;
}

ToolRun WaitTool(ToolProcess& process) {
  ToolRun run;
  if (process.pid <= 0) return run;
  // Time counts from the start of the child, not from this call. A child that has already ended is
  // still reaped normally however late the caller comes, as waitpid is asked before the clock.
  auto deadline = process.started + std::chrono::seconds(process.call.timeoutSeconds);
  int status = 0;
  while (waitpid(process.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(process.pid, SIGKILL);
      waitpid(process.pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  process.pid = -1;
  // Death by a signal is reported as a shell does: signal 11 gives 139. A run that timed out keeps
  // status -1.
  if (!run.timedOut) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (process.call.stdoutMode == "file") run.console = Slurp(process.consoleFile);
  run.errors = Slurp(process.errorFile);
  // Removing a file that was never created, as in the closed and full modes, is no error.
  fs::remove(process.consoleFile);
  fs::remove(process.errorFile);
  return run;
}

ToolRun RunTool(const ToolCall& call) {
  ToolProcess process = StartTool(call);
  return WaitTool(process);
}

// The child runs inside dir, so zip should be an absolute path, and it must not lie in dir, which
// is emptied first.
bool Unzip(const std::string& zip, const std::string& dir) {
  FreshDir(dir);
  ToolCall call;
  call.binary = PELMORAN_CMAKE;
  call.args = {"-E", "tar", "xf", zip};
  call.dir = dir;
  call.tag = ".unzip";
  call.stackLimit = -1;
  return RunTool(call).status == 0;
}

bool CrLfLines(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

ToolRun BuildSite(const std::string& binary, const std::string& dir) {
  RemoveDir(dir);
  std::filesystem::copy(PELMORAN_SOURCE_DIR "/examples", dir, std::filesystem::copy_options::recursive);
  ToolCall call;
  call.binary = binary;
  call.args = {"SITE.TXT"};
  call.dir = dir;
  return RunTool(call);
}

std::vector<std::vector<std::string>> IndentedBlocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  bool inBlock = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Exactly four blanks count: "    cd x" yields "cd x", while five blanks, or four with nothing
    // after them, end the block. The size test also guards line[4].
    const bool indented = line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ';
    // A block is opened only when a line is about to go into it, so callers may read block[0]
    // unchecked.
    if (indented && !inBlock) blocks.emplace_back();
    if (indented) blocks.back().push_back(line.substr(4));
    inBlock = indented;
  }
  return blocks;
}

std::map<std::string, std::string> FilesEndingIn(const std::string& dir, const std::string& extension) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The name must be longer than the extension, which keeps the subtraction from wrapping and
    // leaves out a file called just ".HTM".
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      files[name] = Slurp(entry.path().string());
  }
  return files;
}

std::map<std::string, std::string> SitePages(const std::string& dir) {
  std::map<std::string, std::string> pages;
  for (const char* page : {"INDEX.HTM", "CENIK.HTM", "KONTAKT.HTM"})
    if (std::filesystem::exists(dir + "/" + page)) pages[page] = Slurp(dir + "/" + page);
  return pages;
}
