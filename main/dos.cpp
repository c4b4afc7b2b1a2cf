// The start-up of PELMORAN.COM. A .COM starts at 100h with every segment
// register on the PSP. The stack pointer's upper half is cleared for the
// 32-bit code, the bss zeroed and the constructors run; the program never
// returns: RunMain ends the process.
#include <cstdint>

#include "host/dos/host.h"
#include "host/dos/int21.h"
#include "run/driver.h"

extern "C" {
extern uint8_t __bss_start[];
extern uint8_t __bss_end[];
using Init = void (*)();
extern Init __init_array_start[];
extern Init __init_array_end[];
int main();
}

// Before anything else the program makes sure that it can run: a 386 or
// later, which the compiler's code needs (tested in 8086 code: bits 12-15 of
// FLAGS are always set on an 8086 and always clear on a 286 in real mode),
// and the whole 64 KB segment (PSP:0002 holds the segment past its block).
// Otherwise it says why and ends, having written nothing outside its block.
asm(R"(
  .section .text.entry,"ax",@progbits
  .globl _start
  .code16
_start:
  pushf
  popw %ax
  movw %ax, %cx
  andw $0x0fff, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  andw $0xf000, %ax
  cmpw $0xf000, %ax
  je .Lold_processor
  orw $0xf000, %cx
  pushw %cx
  popf
  pushf
  popw %ax
  testw $0xf000, %ax
  jz .Lold_processor
  movw 2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $0x1000, %ax
  jb .Lsmall_block
  .code16gcc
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
  .code16
.Lold_processor:
  movw $.Lold_processor_text, %dx
  jmp .Lrefuse
.Lsmall_block:
  movw $.Lsmall_block_text, %dx
.Lrefuse:
  movb $0x09, %ah
  int $0x21
  movw $0x4c00, %ax
  int $0x21
.Lold_processor_text:
  .ascii "Program potrebuje procesor 386 nebo novejsi.\r\n$"
.Lsmall_block_text:
  .ascii "Program potrebuje 64 KB pameti, tolik mu system nedal.\r\n$"
  .code16gcc
)");

namespace {

// The disk transfer area: DOS puts it over the command tail, at PSP:0080h.
uint8_t TransferArea[128];

// The program keeps the one 64 KB segment it runs in and gives the rest of
// its block back, so that it can be started from another program; and it
// moves the disk transfer area off the command tail.
void SetUpMemory() {
  constexpr uint16_t kParagraphs = 0x1000;  // 64 KB
  DosRegs r;
  r.ax = 0x1A00;
  r.dx = Offset(TransferArea);
  Int21(r);
  r = DosRegs{};
  r.ax = 0x4A00;  // ES is the PSP's segment, as every segment register of a .COM
  r.bx = kParagraphs;
  Int21(r);
}

}  // namespace

int main() {
  for (Init* init = __init_array_start; init != __init_array_end; ++init) (*init)();
  SetUpMemory();
  RunMain(DosHost);
}
