#include "host/posix/state.h"

PosixHostState PosixState;

// Each part is made new alone: the whole object is too large for a copy,
// and its look-ups are cleared only where they were used.
void NewPosixHostState(PosixHostState& state) {
  state.runner.known = false;
  state.newFileMode.known = false;
  state.runFolderShared.known = false;
  state.runFolderAcl.known = false;
  state.besideSeed.known = false;
  state.noListxattrAt = false;
  state.tail.length = 0;
  state.tail.cut = false;
  state.tail.splitWord = nullptr;
  state.own = PosixOwnFiles{};
  state.directoryHeld = false;
  state.prepared.walked = false;
  state.prepared.ready = false;
  state.draft.open = false;
  state.draft.named = false;
  PosixLookUps& lookUps = state.lookUps;
  if (lookUps.folderCount != 0) memset(lookUps.folders, 0, sizeof lookUps.folders);
  if (lookUps.nameCount != 0) memset(lookUps.names, 0, sizeof lookUps.names);
  lookUps.folderCount = 0;
  lookUps.nameCount = 0;
}
