// The host table on POSIX. The host decisions live here: names whole, a file
// without write permission bits read-only for every user (root included), no
// size for pipes and devices, the current directory shown as drive C:, the
// fixed names kept from links and from other runs in the same directory.
#include "host/posix/host.h"
#include "host/posix/posix_host.h"
#include "host/posix/syscalls.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "host/host.h"
#include "host/own_files.h"

namespace {

mode_t gNewFileMode = 0644;  // what a new file gets: 0666 under the umask

// A file of the run's own, by its device and inode; names are whole bytes.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};
bool SameBytes(const char* a, const char* b) { return strcmp(a, b) == 0; }
OwnFileTable<FileIdentity, SameBytes> OwnFiles;

// The current directory while the run holds it, else -1.
int HeldDirectory = -1;

// An existing file without a single write permission bit.
bool ReadOnly(const char* name) {
  struct stat st;
  return Sys.stat(name, &st) == 0 && PosixReadOnly(st);
}

uint16_t OpenWith(const char* name, int flags, HostHandle* handle, mode_t mode = 0666) {
  int fd = PosixOpen(name, flags, mode);
  if (fd < 0) return PosixCode(errno);
  *handle = fd;
  return 0;
}

// A directory opens for reading on POSIX; the file services of the system
// refuse it, as they refuse it for reading and writing. A disk is no file
// either: a block device is refused as a source and as a target. *st is
// what the open file is; a file that cannot be looked at has no size.
uint16_t OpenLooked(const char* name, HostHandle* handle, struct stat* st) {
  if (uint16_t code = OpenWith(name, O_RDONLY, handle)) return code;
  if (Sys.fstat(*handle, st) != 0) {
    st->st_mode = 0;
    return 0;
  }
  if (S_ISDIR(st->st_mode) || S_ISBLK(st->st_mode)) {
    Sys.close(*handle);
    return kHostAccessDenied;
  }
  return 0;
}

uint16_t OpenRead(const char* name, HostHandle* handle) {
  struct stat st;
  return OpenLooked(name, handle, &st);
}

// The kernel's own files (processes, devices, settings) are made as they are
// read, and all say they are empty.
bool PseudoFile(int fd) {
  constexpr unsigned long kPseudo[] = {0x9FA0 /* proc */, 0x62656572 /* sysfs */, 0x64626720 /* debugfs */,
                                       0x74726163 /* tracefs */, 0x73636673 /* securityfs */,
                                       0x63677270 /* cgroup2 */, 0x27E0EB /* cgroup */, 0x62656570 /* configfs */};
  struct statfs fs;
  if (Sys.fstatfs(fd, &fs) != 0) return false;
  for (unsigned long type : kPseudo)
    if (static_cast<unsigned long>(fs.f_type) == type) return true;
  return false;
}

// A regular file has a size. A pseudo file is read to its end, as a pipe is;
// it is never an output of the run, which could grow while it is read.
void SizeOf(int fd, const struct stat& st, uint64_t* size, bool* hasSize) {
  *hasSize = S_ISREG(st.st_mode) && !(st.st_size == 0 && PseudoFile(fd));
  *size = *hasSize ? static_cast<uint64_t>(st.st_size) : 0;
}

// A read-only file is refused as the system refuses it, before it is
// opened, so that a read-only FIFO is refused at once; what passes is opened
// for reading only: a FIFO then ends when its writer closes it.
uint16_t Open(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  if (ReadOnly(name)) return kHostAccessDenied;
  struct stat st;
  if (uint16_t code = OpenLooked(name, handle, &st)) return code;
  SizeOf(*handle, st, size, hasSize);
  return 0;
}

// A lock can outlive for a moment the close of the file that held it, while
// another process still holds a reference to the closed file (one that reads
// /proc, say): a lock that goes within some 50 ms is waited for without a
// word, and only a longer one is told.
constexpr int kBriefHoldTries = 50;

void PauseBriefly() {
  const timespec pause = {0, 1000000};  // a millisecond
  nanosleep(&pause, nullptr);
}

// A plain name in the current folder is first made new with O_EXCL: where
// nothing stands under it, the file is the run's own at once, and the walk
// has nothing to look at. Whatever stands there, and any failure, takes the
// walk.
bool MadeNew(const char* name, int* fd) {
  if (!PosixPlainName(name)) return false;
  *fd = PosixOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  return *fd >= 0;
}

// Opens the target where the walk through the kernel found it.
uint16_t OpenTarget(const char* name, PosixPlace* place, int* fd) {
  if (uint16_t code = PosixWalk(name, place)) return code;
  if ((place->exists && (PosixReadOnly(place->st) || PosixRunsOwn(place->st))) || PosixOthersFile(place)) {
    PosixLeave(place);
    return kHostAccessDenied;
  }
  const int follow = place->kernelsLink ? 0 : O_NOFOLLOW;
  do {
    *fd = Sys.openat(place->folder, place->last, O_WRONLY | O_CREAT | follow | O_NOCTTY | O_CLOEXEC, 0666);
  } while (*fd < 0 && errno == EINTR);
  const int error = errno;
  if (*fd < 0) {
    PosixLeave(place);
    return PosixCode(error);
  }
  return 0;
}

// The target is held while the command writes it: it is opened without
// truncating, locked, and only then emptied, so that runs in other folders
// that write the same file take turns instead of mixing their bytes. A block
// device is refused after the open and before any byte moves. Where the file
// system has no locks the run goes on unguarded, as it does for its folder.
uint16_t Create(const char* name, bool wait, HostHandle* handle) {
  PosixPlace place;
  int fd = -1;
  if (!MadeNew(name, &fd))
    if (uint16_t code = OpenTarget(name, &place, &fd)) return code;
  int tries = 0;
  while (Sys.flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;  // a file system without locks: the run goes on unguarded
    if (++tries < kBriefHoldTries) {
      PauseBriefly();
      continue;
    }
    PosixLeave(&place);
    Sys.close(fd);
    return kHostLockViolation;
  }
  // Looked at once the file is held: what another run wrote before is
  // emptied. A file that another user made at the name after the walk found
  // it free is hers all the same, and gets no byte.
  struct stat st;
  if (Sys.fstat(fd, &st) != 0) st.st_mode = S_IFREG, st.st_size = 1, st.st_uid = geteuid();
  place.exists = true;
  place.st = st;
  const bool others = PosixOthersFile(&place);
  PosixLeave(&place);
  if (S_ISBLK(st.st_mode) || others) {
    Sys.close(fd);
    return kHostAccessDenied;
  }
  if (S_ISREG(st.st_mode) && st.st_size != 0 && Sys.ftruncate(fd, 0) != 0) {
    const int failure = errno;
    Sys.close(fd);
    return PosixCode(failure);
  }
  *handle = fd;
  return 0;
}

// The file createOwn made last, as it stood then, while it is open.
struct LastOwnFile {
  int fd = -1;
  struct stat st;
};
LastOwnFile LastOwn;

// The new file is made with O_EXCL and O_NOFOLLOW, so that nothing that
// stands under the name is ever opened. What stands there is left alone
// unless it is a stale regular file with one link, which is deleted and the
// create tried once more; a link planted in between makes it fail.
uint16_t CreateOwn(const char* name, bool ownerOnly, HostHandle* handle) {
  auto* slot = OwnFiles.Take(name);
  if (slot == nullptr) return kHostTooManyFiles;
  const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : 0666;
  // Open for reading too, so that the output can be compared with its target.
  constexpr int kNew = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  struct stat st;
  if (uint16_t code = OpenWith(name, kNew, handle, mode)) {
    if (errno != EEXIST && errno != ELOOP) return code;
    if (Sys.lstat(name, &st) != 0) return errno == ENOENT ? code : PosixCode(errno);
    struct stat folder;
    if (!PosixStaleOwnFile(st) || Sys.fstatat(AT_FDCWD, ".", &folder, 0) != 0 || PosixKeptBySticky(st, folder))
      return kHostAccessDenied;
    if (Sys.unlink(name) != 0 && errno != ENOENT) return PosixCode(errno);
    if (uint16_t again = OpenWith(name, kNew, handle, mode)) return again;
  }
  if (Sys.fstat(*handle, &st) == 0) {
    OwnFiles.Keep(slot, name, {st.st_dev, st.st_ino});
    LastOwn = {*handle, st};
  }
  return 0;
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  for (;;) {
    ssize_t r = Sys.read(handle, buffer, n);
    if (r >= 0) {
      *got = static_cast<uint16_t>(r);
      return 0;
    }
    if (errno != EINTR) return PosixCode(errno);
  }
}

// Writes all n bytes; a failure after some bytes went out is a short write.
uint16_t WriteGathered(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
  const size_t written = PosixWriteAll(handle, buffer, n);
  *done = static_cast<uint32_t>(written);
  if (written == 0 && n > 0 && errno != 0) return PosixCode(errno);
  return 0;
}

uint16_t Write(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  uint32_t written = 0;
  const uint16_t code = WriteGathered(handle, buffer, n, &written);
  *done = static_cast<uint16_t>(written);
  return code;
}

uint32_t Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The language as gettext finds it: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty names the locale. cs, cs_CZ.UTF-8 and
// cs@euro are Czech, and so is no other name (csb_PL is Kashubian). None, C
// and POSIX (also with a codeset, as C.UTF-8), the settings of containers
// and build machines, ask for no language, and get English, as every other.
bool LanguageIs(const char* locale, size_t length, const char* language) {
  return strlen(language) == length && strncmp(locale, language, length) == 0;
}

HostLanguage Language() {
  constexpr const char* kSettings[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  const char* locale = nullptr;
  for (const char* name : kSettings) {
    locale = getenv(name);
    if (locale != nullptr && *locale != 0) break;
  }
  if (locale == nullptr || *locale == 0) return HostLanguage::kEnglish;
  return LanguageIs(locale, strcspn(locale, "_.@"), "cs") ? HostLanguage::kCzech : HostLanguage::kEnglish;
}

// A template is read 32 KiB at a time, for the same reason.
uint8_t ReadArea[32 * 1024];

// Each write costs some microseconds of the kernel's work, whatever its size:
// an output's blocks gather here and go out 128 KiB at a time.
uint8_t GatherArea[128 * 1024];

uint16_t Close(HostHandle handle) {
  if (handle == LastOwn.fd) LastOwn.fd = -1;
  // The descriptor is gone after close, also when close reports EINTR.
  if (Sys.close(handle) != 0 && errno != EINTR) return PosixCode(errno);
  return 0;
}

uint16_t RemoveOwn(const char* name) {
  auto* own = OwnFiles.Find(name);
  if (own == nullptr) return kHostFileNotFound;
  struct stat st;
  if (Sys.lstat(name, &st) != 0) return PosixCode(errno);
  if (!PosixOwnFile(name, st) || PosixReadOnly(st)) return kHostAccessDenied;
  if (Sys.unlink(name) != 0) return PosixCode(errno);
  own->used = false;
  return 0;
}

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  struct stat st;
  *size = 0;
  *hasSize = false;
  if (Sys.fstat(handle, &st) != 0) return PosixCode(errno);
  SizeOf(handle, st, size, hasSize);
  return 0;
}

// The words, joined at start-up; a command line longer than any a user
// types is cut, and said to be.
char Tail[64 * 1024];
uint32_t TailLength = 0;
bool TailCut = false;
const char* SplitWord = nullptr;

void Put(char c) {
  if (TailLength == sizeof Tail)
    TailCut = true;
  else
    Tail[TailLength++] = c;
}

void JoinWords(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) Put(' ');
    for (const char* c = argv[i]; *c != 0; ++c) {
      if (static_cast<unsigned char>(*c) <= ' ' && SplitWord == nullptr) SplitWord = argv[i];
      Put(*c);
    }
  }
}

const char* WordWithBlank() { return SplitWord; }

uint16_t CommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = Tail;
  *length = TailLength;
  *cut = TailCut;
  return 0;
}

uint16_t CurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  static char path[PATH_MAX];
  if (Sys.getcwd(path, sizeof path) == nullptr) return PosixCode(errno);
  buffer[0] = 'C';
  buffer[1] = ':';
  buffer[2] = '\\';
  uint16_t n = 3;
  for (const char* p = path[0] == '/' ? path + 1 : path; *p != 0 && n < capacity; ++p)
    buffer[n++] = *p == '/' ? '\\' : *p;
  *length = n;
  return 0;
}

// A lock on the directory itself: it ends with the process, however that
// ends. A directory that cannot be read cannot be locked; where the file
// system has no locks the run goes on unguarded.
uint16_t HoldDirectory(bool wait) {
  if (HeldDirectory >= 0) return 0;
  int fd = -1;
  if (uint16_t code = OpenWith(".", O_RDONLY | O_DIRECTORY, &fd)) return code;
  while (Sys.flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    Sys.close(fd);
    return error == EWOULDBLOCK ? kHostLockViolation : PosixCode(error);
  }
  HeldDirectory = fd;
  return 0;
}

// Closing the directory lets go of its lock.
uint16_t ReleaseDirectory() {
  if (HeldDirectory < 0) return kHostBadHandle;
  int fd = HeldDirectory;
  HeldDirectory = -1;
  return Close(fd);
}

[[noreturn]] void Exit(int status) { ::exit(status); }

}  // namespace

int PosixOpen(const char* name, int flags, mode_t mode) {
  for (;;) {
    int fd = Sys.open(name, flags | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

uint16_t PosixCode(int error) {
  switch (error) {
    case ENOENT: return kHostFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kHostPathNotFound;
    case EMFILE: case ENFILE: return kHostTooManyFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ELOOP: case EEXIST: case ETXTBSY:
      return kHostAccessDenied;
    case EBADF: return kHostBadHandle;
    default: return kHostFailed;
  }
}

bool PosixReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool PosixStaleOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1 && !PosixReadOnly(st); }

bool PosixKeptBySticky(const struct stat& st, const struct stat& folder) {
  const uid_t me = geteuid();
  if ((folder.st_mode & S_ISVTX) == 0 || st.st_uid == me) return false;
  const bool kernelRefuses = me != 0 && folder.st_uid != me;
  return kernelRefuses || (PosixShared(folder) && st.st_uid != folder.st_uid);
}

size_t PosixWriteAll(int fd, const void* buffer, size_t n) {
  const char* from = static_cast<const char*>(buffer);
  size_t written = 0;
  errno = 0;
  while (written < n) {
    ssize_t r = Sys.write(fd, from + written, n - written);
    if (r > 0) {
      written += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = 0;  // the file took nothing more, and nothing failed: a short write
    break;
  }
  return written;
}

bool PosixOwnFile(const char* name, const struct stat& st) {
  const auto* own = OwnFiles.Find(name);
  return own != nullptr && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_dev == own->identity.device &&
         st.st_ino == own->identity.inode;
}

bool PosixRunsOwn(const struct stat& st) {
  return OwnFiles.Made({st.st_dev, st.st_ino}, [](const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
  });
}

mode_t PosixNewFileMode() { return gNewFileMode; }

namespace {
char ProgramFolder[PATH_MAX];
char GuideFolder[PATH_MAX];
}  // namespace

// The guide's folder, when TROB.TXT is there; realpath answers only then.
const char* GuideIn(const char* folder, const char* below) {
  char guide[PATH_MAX];
  if (snprintf(guide, sizeof guide, "%s/%s/TROB.TXT", folder, below) >= static_cast<int>(sizeof guide) ||
      realpath(guide, GuideFolder) == nullptr)
    return nullptr;
  *strrchr(GuideFolder, '/') = 0;
  return GuideFolder;
}

const char* PosixGuideFolder(const char* guideFromBin, const char* configured) {
  const ssize_t n = readlink("/proc/self/exe", ProgramFolder, sizeof ProgramFolder - 1);
  if (n <= 0) return configured;
  ProgramFolder[n] = 0;
  char* slash = strrchr(ProgramFolder, '/');
  if (slash == nullptr) return configured;
  *slash = 0;
  if (const char* installed = GuideIn(ProgramFolder, guideFromBin)) return installed;
  // In its build tree, a file beside the program names the source tree, so
  // that no path of the build's is part of the program.
  char tree[PATH_MAX] = {};
  char named[PATH_MAX];
  if (snprintf(named, sizeof named, "%s/%s", ProgramFolder, kPosixSourceTreeFile) >= static_cast<int>(sizeof named))
    return configured;
  const int fd = PosixOpen(named, O_RDONLY, 0);
  if (fd < 0) return configured;
  const ssize_t got = Sys.read(fd, tree, sizeof tree - 1);
  Sys.close(fd);
  if (got <= 0) return configured;
  tree[strcspn(tree, "\n")] = 0;
  const char* source = GuideIn(tree, ".");
  return source != nullptr ? source : configured;
}

int PosixStartBeside(const char* program, char* const* args) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return errno;
  self[n] = 0;
  char* slash = strrchr(self, '/');
  char path[PATH_MAX];
  if (slash == nullptr || snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - self), self, program) >=
                              static_cast<int>(sizeof path))
    return ENAMETOOLONG;
  execv(path, args);
  return errno;
}

bool PosixLastOwnFile(int fd, struct stat* st) {
  if (fd != LastOwn.fd) return false;
  *st = LastOwn.st;
  return true;
}

const HostTable PosixHost = {
    .open = Open,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = GatherArea,
    .gatherSize = sizeof GatherArea,
    .writeGathered = WriteGathered,
    .readArea = ReadArea,
    .readSize = sizeof ReadArea,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = PosixCreateDraft,
    .finishDraft = PosixFinishDraft,
    .copy = PosixCopy,
    .size = Size,
    .lookUp = PosixLookUp,
    .ownBlocked = PosixOwnBlocked,
    .othersTarget = PosixOthersTarget,
    .identify = PosixIdentify,
    .otherCase = PosixOtherCase,
    .mayAccess = PosixMayAccess,
    .commandTail = CommandTail,
    .wordWithBlank = WordWithBlank,
    .currentDir = CurrentDir,
    .holdDirectory = HoldDirectory,
    .releaseDirectory = ReleaseDirectory,
    .lfnVolumeInfo = PosixLfnVolumeInfo,
    .lfnShortName = PosixLfnShortName,
    .lfnDelete = PosixLfnDelete,
    .lfnRename = PosixLfnRename,
    .lfnPrepareMove = PosixLfnPrepareMove,
    .sameBytes = PosixSameBytes,
    .renameReplaces = true,
    .directorySeparator = '/',
    .milliseconds = Milliseconds,
    .language = Language,
    .exit = Exit,
    .standardInput = STDIN_FILENO,
    .standardOutput = STDOUT_FILENO,
    .standardError = STDERR_FILENO,
};

void PosixHostStart(int argc, char** argv) {
  JoinWords(argc, argv);
  const mode_t mask = umask(0);
  umask(mask);
  gNewFileMode = 0666 & ~mask;
  // A closed console pipe and a file-size limit are failed writes, reported
  // as such, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}
