#include "support/lfn.h"

#include "support/host.h"

bool LongNameMode = false;
CName SourceCName;
CName TargetCName;

bool ToCName(const PathStr& name, CName& out) {
  bool whole = true;
  for (int i = 0; i < name.len; ++i) {
    out.text[i] = static_cast<char>(name.text[i]);
    if (name.text[i] == 0) whole = false;
  }
  out.text[name.len] = 0;
  return whole;
}

PathStr FromCName(const char* name) {
  PathStr s;
  int n = 0;
  while (n < PathStr::kCapacity && name[n] != 0) ++n;
  AssignBytes(s, reinterpret_cast<const uint8_t*>(name), n);
  return s;
}

// Carry is set before the call: a service that returns without clearing it
// has failed, even when it left 0 in AX, which would read as success.
static uint16_t Call(LfnRegs& regs) {
  constexpr uint16_t kNoFunction = 0x7100;
  regs.carry = true;
  Host.lfnCall(regs);
  if (!regs.carry) return 0;
  return regs.ax != 0 ? regs.ax : kNoFunction;
}

uint16_t LfnVolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t& flags,
                       uint16_t& maxNameLength, uint16_t& maxPathLength) {
  LfnRegs regs;
  regs.ax = 0x71A0;
  regs.dsDx = rootName;
  regs.esDi = fsName;
  regs.cx = fsNameSize;
  uint16_t result = Call(regs);
  flags = regs.bx;
  maxNameLength = regs.cx;
  maxPathLength = regs.dx;
  return result;
}

uint16_t LfnShortName(const char* longName, char* result) {
  LfnRegs regs;
  regs.ax = 0x7160;
  regs.cx = 0x0001;
  regs.dsSi = longName;
  regs.esDi = result;
  return Call(regs);
}

uint16_t LfnRename(const char* oldName, const char* newName) {
  LfnRegs regs;
  regs.ax = 0x7156;
  regs.dsDx = oldName;
  regs.esDi = const_cast<char*>(newName);
  return Call(regs);
}

bool LfnRenameReplaces() { return Host.renameReplaces; }

uint16_t LfnDelete(const char* name) {
  LfnRegs regs;
  regs.ax = 0x7141;
  regs.dsDx = name;
  regs.si = 0x0000;
  return Call(regs);
}
