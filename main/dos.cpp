// The start-up of PELMORAN.COM. A .COM starts at 100h with every segment
// register on the PSP. The stack pointer's upper half is cleared for the
// 32-bit code, the bss zeroed and the constructors run; the program never
// returns: RunMain ends the process.
#include <cstdint>

#include "run/driver.h"

extern "C" {
extern uint8_t __bss_start[];
extern uint8_t __bss_end[];
using Init = void (*)();
extern Init __init_array_start[];
extern Init __init_array_end[];
int main();
}

asm(R"(
  .section .text.entry,"ax",@progbits
  .globl _start
_start:
  movzwl %sp, %esp
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  calll main
  movw $0x4c00, %ax
  int $0x21
)");

int main() {
  for (Init* init = __init_array_start; init != __init_array_end; ++init) (*init)();
  RunMain();
}
