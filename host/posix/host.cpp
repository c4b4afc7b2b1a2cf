// The host table on POSIX. The host decisions live in its files: names
// whole, a file without write permission bits read-only for every user (root
// included), no size for pipes and devices, the current directory shown as
// drive C:, the fixed names kept from links and from other runs in the same
// directory.
#include <stdlib.h>
#include <unistd.h>

#include "host/host.h"
#include "host/posix/clock.h"
#include "host/posix/command_tail.h"
#include "host/posix/copy.h"
#include "host/posix/current_folder.h"
#include "host/posix/draft.h"
#include "host/posix/files.h"
#include "host/posix/folder_lock.h"
#include "host/posix/identity.h"
#include "host/posix/language.h"
#include "host/posix/lfn.h"
#include "host/posix/look_up.h"
#include "host/posix/own_files.h"
#include "host/posix/posix_host.h"
#include "host/posix/state.h"

namespace {

[[noreturn]] void PosixExit(int status) { ::exit(status); }

}  // namespace

const HostTable PosixHost = {
    .open = PosixOpenSource,
    .openRead = PosixOpenRead,
    .create = PosixCreate,
    .createOwn = PosixCreateOwn,
    .read = PosixRead,
    .write = PosixWrite,
    .gatherArea = PosixState.gather,
    .gatherSize = sizeof PosixState.gather,
    .writeGathered = PosixWriteGathered,
    .readArea = PosixState.readArea,
    .readSize = sizeof PosixState.readArea,
    .close = PosixClose,
    .removeOwn = PosixRemoveOwn,
    .createDraft = PosixCreateDraft,
    .finishDraft = PosixFinishDraft,
    .copy = PosixCopy,
    .size = PosixSize,
    .lookUp = PosixLookUp,
    .ownBlocked = PosixOwnBlocked,
    .othersTarget = PosixOthersTarget,
    .identify = PosixIdentify,
    .otherCase = PosixOtherCase,
    .mayAccess = PosixMayAccess,
    .commandTail = PosixCommandTail,
    .wordWithBlank = PosixWordWithBlank,
    .currentDir = PosixCurrentDir,
    .holdDirectory = PosixHoldDirectory,
    .releaseDirectory = PosixReleaseDirectory,
    .lfnVolumeInfo = PosixLfnVolumeInfo,
    .lfnShortName = PosixLfnShortName,
    .lfnDelete = PosixLfnDelete,
    .lfnRename = PosixLfnRename,
    .lfnPrepareMove = PosixLfnPrepareMove,
    .openCompared = PosixLfnOpenCompared,
    .renameReplaces = true,
    .directorySeparator = '/',
    .milliseconds = PosixMilliseconds,
    .language = PosixLanguage,
    .exit = PosixExit,
    .standardInput = STDIN_FILENO,
    .standardOutput = STDOUT_FILENO,
    .standardError = STDERR_FILENO,
};
