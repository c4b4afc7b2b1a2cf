/* LOADER.COM: starts PELMORAN.COM with S.TXT in a memory block smaller than
   the 64 KB segment it needs, right below a block of its own, so that a
   program that writes past its block breaks the chain of memory control
   blocks. Then it checks that the chain is whole:
   after the program and its own allocation are gone, the largest free block
   is as large as before. It prints "LOADER: OK" or "LOADER: BROKEN" and
   ends with ERRORLEVEL 0 or 1. A test tool, built with the DOS program. */
  .code16
  .section .text.entry,"ax",@progbits
  .globl _start
_start:
  movw $0x4a00, %ax          /* keep 4 KB of the loader's own block */
  movw $0x0100, %bx
  int $0x21
  movw $0x4800, %ax          /* the largest free block, in paragraphs */
  movw $0xffff, %bx
  int $0x21
  movw %bx, largest
  movw $0x0a00, %bx          /* 40 KB below, all the rest above it */
  movw $0x4800, %ax
  int $0x21
  jc broken
  movw %ax, hole
  movw largest, %bx
  subw $0x0a01, %bx
  movw $0x4800, %ax
  int $0x21
  jc broken
  movw %ax, held
  movw hole, %es             /* the program gets the 40 KB, right below the block held */
  movw $0x4900, %ax
  int $0x21
  jc broken
  movw %cs, %ax
  movw %ax, block+4
  movw %ax, block+8
  movw %ax, block+12
  movw %sp, savedsp
  movw $program, %dx
  movw $block, %bx
  movw $0x4b00, %ax          /* load and run */
  int $0x21
  movw %cs, %ax
  movw %ax, %ds
  movw %ax, %es
  movw %ax, %ss
  movw savedsp, %sp
  movw held, %es             /* give the held block back */
  movw $0x4900, %ax
  int $0x21
  jc broken
  movw %cs, %ax
  movw %ax, %es
  movw $0x4800, %ax
  movw $0xffff, %bx
  int $0x21
  cmpw largest, %bx
  jne broken
  movw $ok, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4c00, %ax
  int $0x21
broken:
  movw $bad, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4c01, %ax
  int $0x21

largest: .word 0
hole:    .word 0
held:    .word 0
savedsp: .word 0
program: .asciz "D:\\PELMORAN.COM"
tail:    .byte 6
         .ascii " S.TXT\r"
fcb:     .fill 16, 1, 0
block:   .word 0                 /* the environment of the loader */
         .word tail, 0
         .word fcb, 0
         .word fcb, 0
ok:      .ascii "LOADER: OK\r\n$"
bad:     .ascii "LOADER: BROKEN\r\n$"
