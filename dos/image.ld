/* The flat image of a DOS program: linked at offset 0, its header first;
   the start-up loads it on a paragraph and runs it with segment bases at its
   load address. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0;
  __image_start = .;
  .text : {
    KEEP(*(.text.dos_header))
    *(.text.unlikely .text.unlikely.*)
    *(.text .text.* .gnu.linkonce.t.*)
  }
  .rodata : ALIGN(16) { *(.rodata .rodata.* .gnu.linkonce.r.*) }
  .eh_frame : ALIGN(4) { __eh_frame_start = .; KEEP(*(.eh_frame)) LONG(0) }
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
  .init_array : ALIGN(4) {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : ALIGN(16) { *(.data .data.* .gnu.linkonce.d.*) *(.got) *(.got.plt) }
  .tdata : ALIGN(16) { *(.tdata .tdata.*) . = ALIGN(16); }
  .tbss : ALIGN(16) { *(.tbss .tbss.*) *(.tcommon) . = ALIGN(16); }
  __tls_image_start = ADDR(.tdata);
  __tls_image_size = ABSOLUTE(SIZEOF(.tdata));
  __tls_size = ABSOLUTE(SIZEOF(.tdata) + SIZEOF(.tbss));
  __image_end = .;
  .bss (NOLOAD) : ALIGN(16) {
    __bss_start = .;
    *(.bss .bss.* .gnu.linkonce.b.*) *(COMMON)
    . = ALIGN(16);
    __tls_block = .;
    . += __tls_size;
    __tls_pointer = .;
    . += 64;
    . = ALIGN(16);
    /* A stack that runs out is noticed at the next call of DOS or the BIOS
       or the next interrupt, when it has gone below its last 4 KB; a frame
       that went further lands in this gap, not in the data below it. */
    . += 0x2000;
    __stack_bottom = .;
    __stack_reserve = __stack_bottom + 0x1000;
    . += 0x10000;
    __stack_top = .;
    __bss_end = .;
  }
  /DISCARD/ : { *(.note .note.*) *(.comment) *(.interp) *(.dynamic) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash) *(.rel.*) *(.eh_frame_entry) }
}
