// The host calls: the one table through which the system reaches the
// operating system. Each host fills one in its own files, and its entry point
// hands it to the run or the check; a test hands in a copy with an entry
// changed to make a chosen operation fail.
#pragma once

#include <cstdint>

using HostHandle = int32_t;

// Every host call answers 0 for success, else a code of one error space: that
// of the DOS file services. Each host maps its own codes to it at the seam.
constexpr uint16_t kHostFileNotFound = 2;
constexpr uint16_t kHostPathNotFound = 3;
constexpr uint16_t kHostTooManyFiles = 4;
constexpr uint16_t kHostAccessDenied = 5;
constexpr uint16_t kHostBadHandle = 6;
constexpr uint16_t kHostLockViolation = 33;  // another holds the lock asked for
constexpr uint16_t kHostWriteFault = 29;  // a copy's write failed: the second file is incomplete
constexpr uint16_t kHostFailed = 31;      // any other failure: an I/O error, a full disk, a limit
// What a long-file-name service answers when the system has none of them.
constexpr uint16_t kLfnMissing = 0x7100;

// The flags of the volume query, as the system's services give them.
constexpr uint16_t kVolumeCaseSensitive = 0x0001;  // searches tell letter case
constexpr uint16_t kVolumeCasePreserved = 0x0002;  // names keep their letter case
constexpr uint16_t kVolumeLongNames = 0x4000;      // the long-file-name functions work there

// What stands under a name, as the script checker asks without opening it.
enum class HostEntry : uint8_t {
  kFile,          // a file that can be opened as a source and replaced
  kReadOnlyFile,  // a file the system opens for reading only
  kDirectory,
  // The rest is there, and may not be opened to see more.
  kDevice,       // a character device: a terminal, a printer, the null device
  kBlockDevice,  // a disk or a part of one
  kPipe,         // a FIFO or a socket: an open of it may wait for a peer
};

// What a name reaches, as a run's own walk to a target finds it: the file
// that stands there, or, where nothing does, the place in its folder where a
// file made under it would stand. Two names reach one file exactly when
// their identities agree, however each is spelt.
struct HostIdentity {
  bool exists = false;
  HostEntry entry = HostEntry::kFile;  // what stands there
  bool others = false;   // another user's file or link in a shared folder, which no run replaces
  bool kernels = false;  // one of the kernel's own links (/proc, /dev/fd), which no run replaces
  uint64_t volume = 0;  // the file's volume and its number there; where nothing stands, its folder's
  uint64_t file = 0;
  uint8_t lastLength = 0;  // where nothing stands: the name's last part, as the folder will hold it
  char last[255];
};

// The language of the texts outside a run (the options and the checker's
// findings): the tool's own Czech, or English for a user whose language the
// system names as another.
enum class HostLanguage : uint8_t { kCzech, kEnglish };

// A right the script checker asks about before the run needs it.
enum class HostRight : uint8_t {
  kRead,      // to read the file under the name
  kCreateIn,  // to make new files in the folder under the name
  // To write on the file system that holds the file under the name, or its
  // folder where nothing stands there: no user has it on a read-only one.
  kWriteVolume,
  // To write over or replace the file under the name, as the system's own
  // marks on the file allow whatever the user's permissions: none has it to a
  // file marked immutable or append-only. The permission bits are no part of
  // it, since a replace by rename needs none of them on the file.
  kReplace,
};

// Names are zero-terminated.
struct HostTable {
  // An existing file that is not read-only, for reading (sources), and its
  // size: *hasSize is false for a pipe, a terminal or a device.
  uint16_t (*open)(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize);
  // An existing file, for reading only (the script).
  uint16_t (*openRead)(const char* name, HostHandle* handle);
  // A new or truncated file with normal attributes (outputs under their names).
  // While another program holds the file, it waits for it, or without wait
  // answers kHostLockViolation at once and holds nothing.
  uint16_t (*create)(const char* name, bool wait, HostHandle* handle);
  // A file of the tool's own under one of its fixed names, made anew: never
  // through a symbolic link and never over anything but a regular file with a
  // single link; readable by its owner alone when ownerOnly is set.
  uint16_t (*createOwn)(const char* name, bool ownerOnly, HostHandle* handle);
  // Up to n bytes; *got is the number read, 0 at the end of the file.
  uint16_t (*read)(HostHandle handle, void* buffer, uint16_t n, uint16_t* got);
  // n bytes; *done is the number written, fewer when the medium is full.
  uint16_t (*write)(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done);
  // Where a write costs the system more than its bytes do: room in which an
  // output's blocks gather to go out in one writeGathered call, its size (at
  // least 8 KiB), and that call, as write with a count of any size. Null,
  // 0 and null where each block is written on its own.
  uint8_t* gatherArea;
  uint32_t gatherSize;
  uint16_t (*writeGathered)(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done);
  // Room in which a template's source, a file with a size, is read in blocks
  // of readSize bytes (at least 4096) rather than the system's own blocks;
  // null and 0 where it is read in those.
  uint8_t* readArea;
  uint16_t readSize;
  uint16_t (*close)(HostHandle handle);
  // Deletes a file that createOwn made, only while the name still holds it.
  uint16_t (*removeOwn)(const char* name);
  // A draft: a new file of the tool's own beside the named one, without a
  // name where the system allows it (so that a run that ends before the
  // draft is whole leaves nothing), else under a name no other file has, to
  // be written and then put in the named file's place in one step by
  // finishDraft. A name under which stands what no run replaces (a
  // directory, a device, another user's file in a shared folder) is
  // refused. One draft at a time. Null where no file can replace another in
  // one step.
  uint16_t (*createDraft)(const char* name, HostHandle* handle);
  // Closes the draft; with keep, it takes that file's permissions (or those
  // of a file made anew there) and its place, only while the name holds
  // what it held when the draft was made: nothing, or that same file. Else
  // (or where that fails) it is removed and the named file stays as it was.
  uint16_t (*finishDraft)(HostHandle handle, const char* name, bool keep);
  // Copies up to n bytes from one open file to another, each from where it
  // stands; *copied is the number that reached the second whole. Fewer than n
  // with 0 means the first file ended. Null where the system copies block by
  // block through its own buffer. A failed write answers kHostWriteFault.
  uint16_t (*copy)(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied);
  // The size of an open file (standard input, which no open gave); *hasSize
  // is false for a pipe, a terminal or a device.
  uint16_t (*size)(HostHandle handle, uint64_t* size, bool* hasSize);
  // What stands under the name: kHostFileNotFound when nothing does and its
  // directory exists, kHostPathNotFound when the directory does not,
  // kHostAccessDenied when a directory on the way may not be searched.
  uint16_t (*lookUp)(const char* name, HostEntry* entry);
  // True in *blocked when something stands under the name that createOwn
  // would refuse to make its own: a symbolic link, anything but a regular
  // file with a single link, a read-only file, or one it may not delete.
  // Null where createOwn refuses nothing but a read-only file, which lookUp tells.
  uint16_t (*ownBlocked)(const char* name, bool* blocked);
  // True in *others when the name, taken as a target, leads to another
  // user's file or link in a shared folder, which no run writes. Null where
  // the system has no such rule.
  uint16_t (*othersTarget)(const char* name, bool* others);
  // What the name reaches; kHostPathNotFound when its folder does not
  // exist, kHostAccessDenied when the walk to it is refused. Null where the
  // system cannot tell, and the names' spellings decide.
  uint16_t (*identify)(const char* name, HostIdentity* identity);
  // An entry of the name's directory whose name differs from the name's last
  // part in letter case alone, as the name with that last part, zero-terminated
  // in at most capacity bytes; kHostFileNotFound when there is none it can
  // give, as always where names do not tell letter case; another code when
  // the directory cannot be read to tell.
  uint16_t (*otherCase)(const char* name, char* result, uint16_t capacity);
  // Whether the user has the right: 0 when so, kHostAccessDenied when not,
  // another code when the system cannot tell. Null where only an open tells.
  uint16_t (*mayAccess)(const char* name, HostRight right);
  // The command tail where the host keeps it: the words after the program's
  // name, each ended by a blank; *cut when the host could not keep it whole.
  uint16_t (*commandTail)(const char** text, uint32_t* length, bool* cut);
  // The first word the program was handed whole that holds a blank or
  // another byte up to 32, at which the tail splits it in two; null when
  // there is none, or where the program is handed one text.
  const char* (*wordWithBlank)();
  // The current directory as drive letter, colon, backslash and path.
  uint16_t (*currentDir)(char* buffer, uint16_t capacity, uint16_t* length);
  // Keeps every other run of the tool away from the fixed names of the current
  // directory until releaseDirectory. While another run holds them, it waits
  // for that run, or without wait answers kHostLockViolation at once; held
  // already, it answers 0 at once.
  uint16_t (*holdDirectory)(bool wait);
  uint16_t (*releaseDirectory)();
  // The long-file-name services. Each answers 0, else the system's code of
  // what failed, or kLfnMissing; long names reach the system only through them.
  // The file-system name of the volume whose root is given, zero-terminated in
  // at most fsNameSize bytes, its flags and the longest name and path it takes;
  // the three values are stored whether the call succeeds or not.
  uint16_t (*lfnVolumeInfo)(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t* flags,
                            uint16_t* maxNameLength, uint16_t* maxPathLength);
  // The short path of an existing file, zero-terminated in at most capacity bytes.
  uint16_t (*lfnShortName)(const char* longName, char* result, uint16_t capacity);
  uint16_t (*lfnDelete)(const char* name);
  // The file gets the new, long name.
  uint16_t (*lfnRename)(const char* oldName, const char* newName);
  // Makes an open file of the run's own ready to replace the target it will
  // be renamed to once closed: it finds the target now, and holds what the
  // rename is to carry over from it, so that the rename need not look again.
  // A failure leaves the work to the rename. Null where the rename does it all.
  uint16_t (*lfnPrepareMove)(HostHandle handle, const char* target);
  // For the compare of an open file of the tool's own with the target that
  // lfnRename of it would replace: that target, opened for reading as the
  // rename would find it, and the file of the tool's own to be read again
  // from its start. kHostFileNotFound where there is nothing to compare: no
  // file stands there that the rename would replace. Null where nothing is
  // compared.
  uint16_t (*openCompared)(HostHandle handle, const char* name, HostHandle* target);
  // True when lfnRename replaces an existing target in one step, so that the
  // old target need not be deleted before it.
  bool renameReplaces;
  // The byte that separates a name's directories: '/' or '\\'.
  char directorySeparator;
  // A clock in milliseconds that never goes back, by which the console paces
  // its progress dots; null where each dot is written at once.
  uint32_t (*milliseconds)();
  // The user's language, as the system's settings name it; null where the
  // tool speaks Czech alone.
  HostLanguage (*language)();
  void (*exit)(int status);
  HostHandle standardInput;
  HostHandle standardOutput;
  // Where a note outside the run's own texts goes; the console itself
  // where the system has no other.
  HostHandle standardError;
};
