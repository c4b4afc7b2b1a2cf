// The POSIX host: what its start-up hands to the table, and what its files
// share among themselves.
#pragma once

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "host/host.h"

// Keeps the command line and the umask, and ignores SIGPIPE and SIGXFSZ, so
// that a closed console pipe or a file-size limit fails a write instead of
// ending the run.
void PosixHostStart(int argc, char** argv);

// The folder that holds the guide for the program that runs: the folder
// guideFromBin leads to from the program's own where the guide is there, the
// source tree that the file kPosixSourceTreeFile beside a program in its
// build tree names, else the configured one.
constexpr char kPosixSourceTreeFile[] = "pelmoran-source-tree";
const char* PosixGuideFolder(const char* guideFromBin, const char* configured);

// Runs the program of that name in the program's own folder in this
// process's place, with the arguments given (the first its name, the last
// null); returns the errno of why it could not.
int PosixStartBeside(const char* program, char* const* args);

// True when the name still holds the regular, single-linked file that the
// run made under it with createOwn.
bool PosixOwnFile(const char* name, const struct stat& st);

// True when the file is one that createOwn made in this run (the log, the
// temporary output): no target, whatever name leads to it.
bool PosixRunsOwn(const struct stat& st);

// The status of the file that createOwn made last under this descriptor, as
// it was made; false once the descriptor is closed, or for another one.
bool PosixLastOwnFile(int fd, struct stat* st);

// Opens a file as every open of the host does: never as the controlling
// terminal, closed on exec, and again when a signal broke the call off.
int PosixOpen(const char* name, int flags, mode_t mode);

// The host's code for an errno value.
uint16_t PosixCode(int error);

// A file without a single write permission bit: read-only for every user,
// root included, as the read-only attribute is on DOS.
bool PosixReadOnly(const struct stat& st);

// What createOwn may delete to make its file anew under a fixed name: a
// stale regular file with a single link that is not read-only, as lstat
// tells it.
bool PosixStaleOwnFile(const struct stat& st);

// A file in a folder with the sticky bit that the runner may not delete, or
// that belongs, in a shared folder, neither to the runner nor to the
// folder's owner: root, whom the kernel lets delete it, leaves it alone all
// the same.
bool PosixKeptBySticky(const struct stat& st, const struct stat& folder);

// Writes n bytes, going on after a signal and after a partial write; returns
// how many went out. When fewer did, errno holds the failure, or 0 when the
// file took no more bytes without one.
size_t PosixWriteAll(int fd, const void* buffer, size_t n);

// The permission bits a file gets when it is made anew: 0666 under the umask.
mode_t PosixNewFileMode();

// The long-file-name services of the program: those of the file system that
// holds the current directory (lfn.cpp), or none (lfn_none.cpp).
uint16_t PosixLfnVolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t* flags,
                            uint16_t* maxNameLength, uint16_t* maxPathLength);
uint16_t PosixLfnShortName(const char* longName, char* result, uint16_t capacity);
uint16_t PosixLfnDelete(const char* name);
uint16_t PosixLfnRename(const char* oldName, const char* newName);
uint16_t PosixLfnPrepareMove(HostHandle handle, const char* target);
// The compare of an output with the target it would replace (lfn.cpp): where
// nothing is renamed over a target, nothing is compared.
uint16_t PosixSameBytes(HostHandle handle, const char* target, bool* same);

// Where a target's name leads, walked through the kernel (walk.cpp): the
// folder its last part stands in, held open, that part, and what stands
// there. Every link on the way is followed, the last one too, except one
// that another user planted in a shared folder, which refuses the walk. The
// kernel's own links (in /proc) name what the kernel holds, a pipe or a
// deleted file, not a path: the kernel follows them, and a last one stays
// the name the open takes.
struct PosixPlace {
  int folder = -1;
  char last[NAME_MAX + 1];
  bool kernelsLink = false;  // the last part is one of the kernel's own links
  bool othersLink = false;   // the walk was refused at another user's link in a shared folder
  bool exists = false;
  struct stat st;
  bool folderKnown = false;  // folderStat is asked for when it is needed
  struct stat folderStat;
};
uint16_t PosixWalk(const char* name, PosixPlace* place);
// A name of a file in the current directory itself: no slash, and no longer
// than one name may be.
bool PosixPlainName(const char* name);
void PosixLeave(PosixPlace* place);

// What the walk found that nothing of the tool may replace: anything but a
// regular file that is not read-only, a file of the run's own, another
// user's file in a shared folder, or one of the kernel's own links.
bool PosixUntouchable(PosixPlace* place);

// A name beside a target that nothing else holds, ".pelmoran-" and six
// letters, taken by the call given (a create or a link), which answers
// EEXIST for a name taken in between; its answer, or -1 after 100 tries.
constexpr size_t kPosixBesideName = sizeof ".pelmoran-XXXXXX";
int PosixMakeBeside(char (&name)[kPosixBesideName], int (*make)(void* context, const char* name), void* context);

// A new file under such a name in the folder, open for writing and readable
// by its owner alone; its descriptor, or -1.
int PosixCreateBeside(int folder, char (&name)[kPosixBesideName]);

// A shared folder: sticky, and writable by all.
bool PosixShared(const struct stat& folder);

// What the folder is, or null when it cannot be told.
const struct stat* PosixFolderStat(PosixPlace* place);

// A file in a shared folder that belongs neither to the runner nor to the
// folder's owner: no target of the run's, as the kernel's rule has it.
bool PosixOthersFile(PosixPlace* place);

// What a file that takes a target's place gets (carry.cpp): the old
// target's attributes, mode and owner, or, where there was none, what a file
// made anew in that folder gets: the mode under the umask, the folder's
// group where the folder has the set-group-ID bit, and its default ACL. The
// old target is held open for its attributes from the walk on (-1 where it
// has none to give).
int PosixHoldOldTarget(const PosixPlace& place);
void PosixLetGoOfOldTarget(int* old);
void PosixCarryOldTarget(int fd, const struct stat& own, PosixPlace* place, int old);

// Drafts (draft.cpp).
uint16_t PosixCreateDraft(const char* name, HostHandle* handle);
uint16_t PosixFinishDraft(HostHandle handle, const char* name, bool keep);

// What stands there, as the checker and the guard name it.
HostEntry PosixEntryOf(const struct stat& st);

// What a name reaches (identity.cpp).
uint16_t PosixIdentify(const char* name, HostIdentity* identity);

// The checker's questions about names and rights (look_up.cpp).
uint16_t PosixLookUp(const char* name, HostEntry* entry);
uint16_t PosixOwnBlocked(const char* name, bool* blocked);
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity);
uint16_t PosixMayAccess(const char* name, HostRight right);
uint16_t PosixOthersTarget(const char* name, bool* others);

// Copies up to n bytes between two open files (copy.cpp).
uint16_t PosixCopy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied);
