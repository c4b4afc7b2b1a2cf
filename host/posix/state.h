// The POSIX host's mutable state: everything its files keep between calls,
// in one object, made new where a run (or a check) begins. Each part is
// zero when new, so that the object lies in zeroed storage: its large
// buffers take no room in the program's file and no write at start-up.
#pragma once

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "host/own_files.h"
#include "host/posix/place.h"

// A value asked of the system the first time it is needed and kept from
// then on; a plain flag, so that the program needs nothing of the C++
// runtime for a static of its own.
template <typename T>
struct PosixLazy {
  bool known;
  T value;
};

template <typename T, typename Ask>
T& PosixKnown(PosixLazy<T>& lazy, Ask ask) {
  if (!lazy.known) {
    lazy.value = ask();
    lazy.known = true;
  }
  return lazy.value;
}

// Each call costs some microseconds of the kernel's work, whatever its
// size: an output's blocks gather to go out 128 KiB at a time, and a
// template is read 32 KiB at a time.
constexpr uint32_t kPosixGatherSize = 128 * 1024;
constexpr uint16_t kPosixReadSize = 32 * 1024;

// A file of the run's own, by its device and inode; names are whole bytes.
struct PosixFileIdentity {
  dev_t device;
  ino_t inode;
};
inline bool PosixSameName(const char* a, const char* b) { return strcmp(a, b) == 0; }

struct PosixOwnFiles {
  OwnFileTable<PosixFileIdentity, PosixSameName> table;
  bool lastOpen;  // the file createOwn made last is open under lastFd
  int lastFd;
  struct stat last;  // as it stood when it was made
};

// The words, joined at start-up; a command line longer than any a user
// types is cut, and said to be.
struct PosixTail {
  char text[64 * 1024];
  uint32_t length;
  bool cut;
  const char* splitWord;  // the first word with a blank or a control byte in it
};

// What the checker learns of a folder the first time it asks about a name
// in it, kept for the rest of the check: a check is one look at the tree,
// and no run of the tool makes or removes a folder. Each folder is known by
// its name as the script gives it; its slot's number keys its names in the
// set of names.
struct PosixFolderFacts {
  uint64_t path;      // the hash of its name; 0 for a free slot
  bool present;       // a directory stands under the name
  bool clean;         // the walk to it met nothing it refuses, and it is no shared folder
  bool read;          // its entries' names are in the set of names
  bool unlisted;      // the set was too full for them, or the folder could not be read
  bool volumeKnown;   // its file system was asked whether it takes writes
  bool readOnlyVolume;
};
constexpr uint32_t kPosixFolderSlots = 4096;
// The upper-case forms of the names in the folders read, each keyed by its
// folder, as a 32-bit print; 0 marks a free slot.
constexpr uint32_t kPosixNameSlots = uint32_t{1} << 17;  // 512 KiB

struct PosixLookUps {
  PosixFolderFacts folders[kPosixFolderSlots];
  uint32_t folderCount;
  PosixFolderFacts noFolder;  // stands for every folder once the table is full
  uint32_t names[kPosixNameSlots];
  uint32_t nameCount;
  alignas(8) char entries[32 * 1024];  // a folder's entries, read in blocks
};

// The target an open output of the run's own is compared with and made
// ready for before its close, where one walk found it, and the output as its
// descriptor told: the rename that follows takes them from here and opens
// nothing again.
struct PosixPreparedMove {
  bool walked;  // place holds the walk to target
  bool ready;   // and the output is ready to replace what it found
  char target[PATH_MAX];
  PosixPlace place;
  int compared;  // while walked: the output the walk was made for by the compare, or -1
  struct stat own;
  int output;  // while ready: the output, open past its close, to be moved and given the old target's mode
  int old;     // while ready: the old target, held for its attributes, or -1
};

struct PosixDraft {
  bool open;
  bool named;  // the draft stands under name in the place's folder
  int fd;
  int old;  // the old file, held for its attributes, or -1
  PosixPlace place;
  char name[kPosixBesideName];
};

// The longest list of attribute names the kernel gives, and its largest value.
constexpr size_t kPosixAttributeNames = 65536;
constexpr size_t kPosixAttributeValue = 65536;

struct PosixHostState {
  // Learned once, of the process and its folder.
  PosixLazy<uid_t> runner;
  PosixLazy<mode_t> newFileMode;     // 0666 under the umask
  PosixLazy<bool> runFolderShared;   // another user may put a file under the output's name there
  PosixLazy<bool> runFolderAcl;      // the folder has a default ACL, which the output brought along
  PosixLazy<uint64_t> besideSeed;    // the names beside a target are drawn from it
  bool noListxattrAt;                // the kernel has no listxattrat
  PosixTail tail;
  PosixOwnFiles own;
  bool directoryHeld;
  int heldDirectory;
  PosixPreparedMove prepared;
  PosixDraft draft;
  PosixLookUps lookUps;
  // Room for one call at a time, kept by nobody between calls.
  uint8_t gather[kPosixGatherSize];
  uint8_t readArea[kPosixReadSize];
  char rest[PATH_MAX * 2];    // the part of a walked name still to walk
  char linkText[PATH_MAX];    // a link's text, read before it joins the rest
  char currentDir[PATH_MAX];
  char programFolder[PATH_MAX];
  char guideFolder[PATH_MAX];
  char attributeNames[kPosixAttributeNames];
  char attributeValue[kPosixAttributeValue];
  unsigned char copyBlock[128 * 1024];  // the copy's bytes where the kernel cannot move them
};

extern PosixHostState PosixState;

// Makes the state new where it stands, its room for calls left as it is.
void NewPosixHostState(PosixHostState& state);
