// The long-file-name service of a system that has none: every function comes
// back with carry set and AX = 7100h.
#include "support/host.h"

void LfnServiceOfHost(LfnRegs& regs) {
  regs.ax = 0x7100;
  regs.carry = true;
}
