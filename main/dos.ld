/* The image of PELMORAN.COM: one 64 KB segment holding the PSP, code, data,
   bss and stack, entered at offset 100h. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
__psp_tail = 0x80;
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.*))
    __init_array_end = .;
  }
  .bss (NOLOAD) : {
    . = ALIGN(4);
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }
}
/* The stack grows down from FFFEh; keep it 4 KB of room. */
ASSERT(__bss_end < 0xF000, "PELMORAN.COM: image, data and stack do not fit in 64 KB")
