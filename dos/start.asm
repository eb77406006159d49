; The real-mode start-up of a DOS program made from a flat 32-bit image.
;
; The file is an MZ executable: this start-up, then the image (linked at
; offset 0) on the next paragraph. The start-up checks the machine, takes a
; block of memory above 1 MB for the image, its bss, stack and heap (XMS, the
; BIOS's extended memory, VCPI pages or the DPMI host's), builds a GDT whose
; 32-bit code and data segments start at that block with a 4 GB limit, and
; calls the image's entry in protected mode, which first copies the image
; there from the load block (in raw mode with XMS, the XMS driver copies it
; before). The image then gives DOS back everything but
; the real-mode part: the start-up, its stack, the transfer buffer and the
; paging structures or the DPMI host's data. The image calls DOS and the BIOS
; through CallReal: the start-up drops to real mode, issues the interrupt
; with the image's register set and comes back. The GDT and the image's IDT
; are loaded again after every call, since a program run by EXEC may have
; loaded its own.
;
; What the start-up and the image share (selectors, the image's header, the
; start-up block, the register set) is in startup.inc; dos/README.md tells
; the boot order and the way down to real mode and back.
;
; Build: nasm -f bin -I dos/ -DIMAGE=path.bin -DIMAGE_MEMORY=bytes -o PROG.EXE start.asm
; IMAGE_MEMORY is the image's extent in memory (its bss and stack included);
; the heap above it is what the source of the block offers, from
; HEAP_MINIMUM to HEAP_SIZE bytes.

%ifndef IMAGE
%error "IMAGE (the flat image file) must be defined"
%endif
%ifndef IMAGE_MEMORY
%error "IMAGE_MEMORY (the image's size in memory) must be defined"
%endif

%include "startup.inc"

RM_STACK_SIZE equ 4096
; The transfer buffer: conventional memory through which the image hands
; DOS and the BIOS every address a call takes (no address of the image is
; valid in real mode); its last 16 bytes hold real-mode code of the
; image's. It takes no room in the file.
TRANSFER_SIZE equ 4096
; The heap: at most HEAP_SIZE, at least HEAP_MINIMUM. The largest run
; measured (five slots, a long base path, the configuration report) has
; used 25 KB of it; a wildcard base takes about 0.5 KB more for each file
; it matches.
HEAP_SIZE equ 0x80000
HEAP_MINIMUM equ 0x10000
; The block above 1 MB: the image's memory and the heap, in 4 KB pages,
; as large as the source gives up to MEMORY_SIZE, and no less than
; MEMORY_MINIMUM.
MEMORY_SIZE equ (IMAGE_MEMORY + HEAP_SIZE + 0xFFF) & ~0xFFF
MEMORY_MINIMUM equ (IMAGE_MEMORY + HEAP_MINIMUM + 0xFFF) & ~0xFFF
MEMORY_PAGES equ MEMORY_SIZE / 4096
%assign minimum_kb (IMAGE_MEMORY + HEAP_MINIMUM + 0xFFF) / 4096 * 4
%defstr MINIMUM_KB_TEXT minimum_kb
; Under VCPI: 4 KB for the alignment, the page directory, the server's
; page table and ours (which maps the block at 4 MB).
VCPI_PARAGRAPHS equ 0x400
VCPI_LINEAR equ 0x400000
%if MEMORY_PAGES > 1024
%error "the image's memory does not fit one page table"
%endif
; The stack of the first steps lies past the image as loaded.
BOOT_STACK_SIZE equ 0x400

        section header start=0
        db 'MZ'
        dw file_size % 512
        dw (file_size + 511) / 512
        dw 0                            ; no relocations
        dw 2                            ; header paragraphs
        dw extra_paragraphs             ; minimum allocation beyond the file
        dw 0xFFFF                       ; maximum allocation
        dw boot_stack_paragraph         ; SS (relative)
        dw BOOT_STACK_SIZE              ; SP
        dw 0                            ; checksum
        dw start                        ; IP
        dw 0                            ; CS (relative)
        dw 0x1C                         ; relocation table offset
        dw 0                            ; overlay
        times 32 - ($ - $$) db 0

        section stub follows=header vstart=0
        bits 16

; The start-up in order: each step returns with CF clear, or with CF set
; and DX at the message with which the program refuses to run.
start:
        mov ax, cs
        mov ds, ax
        mov [psp_segment], es
        call check_processor
        jc refuse
        call choose_mode
        jc refuse
        call check_coprocessor
        jc refuse
        call size_memory
        jc refuse
        call find_image
        jc refuse
        call take_raw_memory
        jc refuse
        call move_image
        call enable_a20
        jc refuse
        call set_up_mode
        jc refuse
        call take_memory
        jc refuse
        call set_up_gdt
        jmp go_to_protected_mode

; DX = message (ended by '$'): writes it on standard error, which a
; redirection of standard output leaves on the console, gives back the
; memory above 1 MB and ends the program with status 255.
refuse:
        push dx
        call release_memory
        pop dx
        mov di, dx
        mov cx, -1
        mov al, '$'
        push ds
        pop es
        cld
        repne scasb
        not cx
        dec cx
        mov bx, 2
        mov ah, 0x40
        int 0x21
        mov ax, 0x4CFF
        int 0x21

; A DPMI host, when there is one, takes the program into protected mode
; (dpmi.asm). Else in real mode the start-up takes the machine itself.
; Protection enabled while DOS runs us means virtual 8086 mode under a
; memory manager or a multitasker: the way up goes through its VCPI server
; (vcpi.asm), and without one the program cannot run.
choose_mode:
        call find_dpmi
        jnc .dpmi
        smsw ax
        test al, 1
        jz .done
        call find_vcpi
        jc .v86
        mov byte [startup_block + SB_MODE], MODE_VCPI
        jmp .done
.dpmi:
        mov byte [startup_block + SB_MODE], MODE_DPMI
.done:
        clc
        ret
.v86:
        mov dx, msg_v86
        stc
        ret

; The real-mode part: the start-up, its stack, the transfer buffer and,
; under VCPI, the paging structures, under DPMI the host's data. Of the
; memory DOS gave the program it keeps that part and the image as loaded
; (the image moves up behind the part, then above 1 MB).
size_memory:
        mov ax, cs
        movzx eax, ax
        shl eax, 4
        mov [startup_block + SB_STUB_LINEAR], eax
        add eax, transfer_buffer
        mov [startup_block + SB_TRANSFER_LINEAR], eax
        mov ax, cs
        add ax, transfer_buffer / 16
        mov [startup_block + SB_TRANSFER_SEGMENT], ax
        xor ax, ax
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        jne .not_vcpi
        mov ax, VCPI_PARAGRAPHS
.not_vcpi:
        cmp byte [startup_block + SB_MODE], MODE_DPMI
        jne .not_dpmi
        mov ax, [dpmi_paragraphs]
.not_dpmi:
        add ax, fixed_paragraphs
        mov bx, cs
        add bx, ax
        mov [image_segment], bx
        mov bx, cs
        sub bx, [psp_segment]
        add ax, bx
        mov [startup_block + SB_KEEP], ax
        add ax, image_file_paragraphs
        jc .no_memory
        mov bx, ax
        mov es, [psp_segment]
        mov ah, 0x4A
        int 0x21
        jnc .done
.no_memory:
        mov dx, msg_no_memory
        stc
.done:
        ret

; The image as loaded moves up behind the real-mode part, from its end, a
; 32 KB chunk at a time in dwords, with interrupts off: it overwrites the
; first steps' stack, and the real-mode stack takes over. Nothing moves
; when XMS has already copied the image above 1 MB (take_xms).
move_image:
        pop bp
        cli
        mov dx, image_file_paragraphs
        cmp byte [image_copied], 0
        je .up
        xor dx, dx
.up:
        test dx, dx
        jz .moved
        std
.chunk:
        mov bx, dx
        cmp bx, 0x800
        jbe .last
        mov bx, 0x800
.last:
        sub dx, bx
        mov ax, cs
        add ax, image_paragraph
        add ax, dx
        mov ds, ax
        mov ax, [cs:image_segment]
        add ax, dx
        mov es, ax
        mov cx, bx
        shl cx, 2
        shl bx, 4
        lea si, [bx - 4]
        mov di, si
        rep movsd
        test dx, dx
        jnz .chunk
.moved:
        cld
        mov ax, cs
        mov ds, ax
        mov ss, ax
        mov sp, rm_stack_top
        sti
        jmp bp

; The block above 1 MB, in real (or V86) mode: in raw mode an XMS block
; when HIMEM is there, else the top of the extended memory that the BIOS
; reports, taken before the image moves (take_raw_memory); under VCPI
; pages of the server, once the paging structures are set up
; (take_memory). Under DPMI the host's block is taken in protected mode
; (dpmi_enter). Each source is asked what it has first (fit_memory). CF
; set and DX = message when it has too little.
take_raw_memory:
        cmp byte [startup_block + SB_MODE], MODE_RAW
        jne .done
        call take_xms
        jnc .done
        call take_extended
.done:
        ret

take_memory:
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        je take_vcpi_pages
        clc
        ret

; EAX = the bytes a source has: the block's size (EAX), at most
; MEMORY_SIZE, in whole pages, into the start-up block. CF set when that
; is less than MEMORY_MINIMUM.
fit_memory:
        cmp eax, MEMORY_SIZE
        jb .fits
        mov eax, MEMORY_SIZE
.fits:
        and ax, 0xF000
        mov [startup_block + SB_MEMORY_SIZE], eax
        cmp eax, MEMORY_MINIMUM
        ret

; CF clear and EAX = the block's physical address, 4 KB aligned, when an
; XMS driver gives and locks a block: of the largest free one (AH=08h),
; 4 KB for the alignment. The driver then copies the image there from
; where DOS loaded it (AH=0Bh), so that it neither moves up nor is copied
; in protected mode; when it refuses, the image goes the usual way.
take_xms:
        mov ax, 0x4300
        int 0x2F
        cmp al, 0x80
        jne .none
        mov ax, 0x4310
        int 0x2F
        mov [xms_entry], bx
        mov [xms_entry + 2], es
        mov ah, 0x08
        xor bl, bl
        call far [xms_entry]
        movzx eax, ax
        sub eax, 4
        jb .none
        shl eax, 10
        call fit_memory
        jb .none
        shr eax, 10
        lea edx, [eax + 4]
        mov ah, 0x09
        call far [xms_entry]
        test ax, ax
        jz .none
        mov [xms_handle], dx
        mov byte [memory_kind], MEMORY_XMS
        mov ah, 0x0C
        call far [xms_entry]
        test ax, ax
        jz .not_locked
        mov byte [memory_kind], MEMORY_XMS_LOCKED
        shl edx, 16
        mov dx, bx
        lea eax, [edx + 0xFFF]
        and ax, 0xF000
        mov [image_linear], eax
        push eax
        sub eax, edx
        mov [xms_move + XM_DEST_OFFSET], eax
        mov ax, [xms_handle]
        mov [xms_move + XM_DEST_HANDLE], ax
        mov ax, cs
        add ax, image_paragraph
        mov [xms_move + XM_SOURCE_OFFSET + 2], ax
        mov si, xms_move
        mov ah, 0x0B
        call far [xms_entry]
        mov [image_copied], al
        pop eax
        clc
        ret
.not_locked:
        call release_memory
.none:
        stc
        ret

; The top of the extended memory that int 15h AH=88h reports, what lies
; above the HMA and above a VDISK's memory (which grows up from 1 MB);
; int 15h AH=88h then reports what is left, so that others who take
; memory this way take it below.
take_extended:
        clc
        mov ah, 0x88
        int 0x15
        jc .none
        movzx edx, ax
        shl edx, 10
        add edx, 0x100000
        and dx, 0xF000                  ; the top
        mov ebx, 0x110000               ; the HMA's end
        xor ax, ax
        mov es, ax
        mov es, [es:0x19 * 4 + 2]
        cmp dword [es:0x12], 'VDIS'
        jne .no_vdisk
        cmp byte [es:0x16], 'K'
        jne .no_vdisk
        mov ecx, [es:0x2C]
        and ecx, 0xFFFFFF
        cmp ecx, ebx
        jb .no_vdisk
        mov ebx, ecx
.no_vdisk:
        mov eax, edx
        sub eax, ebx
        jb .none
        call fit_memory
        jb .none
        sub edx, eax
        mov [image_linear], edx
        mov eax, edx
        sub eax, 0x100000
        shr eax, 10
        mov [extended_left], ax
        xor ax, ax
        mov es, ax
        cli
        mov eax, [es:0x15 * 4]
        mov [int15_next], eax
        mov word [es:0x15 * 4], int15_hook
        mov [es:0x15 * 4 + 2], cs
        sti
        mov byte [memory_kind], MEMORY_EXTENDED
        clc
        ret
.none:
        mov dx, msg_no_extended
        stc
        ret

; Int 15h while the program has the top of extended memory: AH=88h
; reports what lies below it.
int15_hook:
        cmp ah, 0x88
        je .size
        jmp far [cs:int15_next]
.size:
        mov ax, [cs:extended_left]
        push bp
        mov bp, sp
        and byte [bp + 6], 0xFE
        pop bp
        iret

; Gives back the block above 1 MB (real or V86 mode, DS = the start-up):
; unlocks and frees the XMS block, unhooks int 15h, or frees the VCPI
; pages. Nothing when nothing is held.
release_memory:
        mov al, [memory_kind]
        mov byte [memory_kind], MEMORY_NONE
        cmp al, MEMORY_XMS_LOCKED
        jne .not_locked
        mov ah, 0x0D
        mov dx, [xms_handle]
        call far [xms_entry]
        mov al, MEMORY_XMS
.not_locked:
        cmp al, MEMORY_XMS
        jne .not_xms
        mov ah, 0x0A
        mov dx, [xms_handle]
        call far [xms_entry]
        ret
.not_xms:
        cmp al, MEMORY_EXTENDED
        jne .not_extended
        xor ax, ax
        mov es, ax
        mov eax, [int15_next]
        cli
        mov [es:0x15 * 4], eax
        sti
        ret
.not_extended:
        cmp al, MEMORY_VCPI
        je release_vcpi_pages
        ret

%include "machine.asm"

; The image's header: its magic, its entry and its stack.
find_image:
        mov ax, cs
        add ax, image_paragraph
        mov es, ax
        cmp dword [es:HDR_MAGIC], 'TAVI'
        jne .bad_image
        mov eax, [es:HDR_ENTRY]
        mov [image_entry], eax
        mov eax, [es:HDR_STACK]
        mov [image_stack], eax
        mov eax, [es:HDR_TLS]
        mov [image_tls], eax
        clc
        ret
.bad_image:
        mov dx, msg_bad_image
        stc
        ret

; The segment bases of the GDT (the image's at the block above 1 MB), the
; image as loaded, and the start-up block as the image sees it (an offset
; from the image).
set_up_gdt:
        mov [rm_jump_segment], cs
        mov ax, [psp_segment]
        mov [startup_block + SB_PSP], ax
        movzx eax, word [image_segment]
        shl eax, 4
        mov [image_loaded_linear], eax
        mov eax, [image_linear]
        call set_image_linear

        mov di, gdt + SEL_CODE32
        call set_base
        mov di, gdt + SEL_DATA32
        call set_base
        add eax, [image_tls]
        mov di, gdt + SEL_TLS
        call set_base
        mov eax, [startup_block + SB_STUB_LINEAR]
        mov di, gdt + SEL_CODE16
        call set_base
        mov di, gdt + SEL_DATA16
        call set_base
        mov di, gdt + SEL_STUB32
        call set_base
        add eax, gdt
        mov [gdtr + 2], eax
        ret

; EAX = the image's linear address: into the start-up block, with the
; start-up block's offset from the image. EAX is kept.
set_image_linear:
        mov [startup_block + SB_IMAGE_LINEAR], eax
        mov ebx, [startup_block + SB_STUB_LINEAR]
        sub ebx, eax
        add ebx, startup_block
        mov [startup_offset], ebx
        ret

; EAX = base, DS:DI = descriptor.
set_base:
        push eax
        mov [di + 2], ax
        shr eax, 16
        mov [di + 4], al
        mov [di + 7], ah
        pop eax
        ret

; Under VCPI: the paging structures and the server's part of the GDT;
; under DPMI: the host's data.
set_up_mode:
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        je set_up_vcpi
        cmp byte [startup_block + SB_MODE], MODE_DPMI
        je set_up_dpmi
        clc
        ret

; Interrupts off, the GDT loaded, PE set (or the VCPI server's switch): on
; to enter_image.
go_to_protected_mode:
        cmp byte [startup_block + SB_MODE], MODE_DPMI
        je dpmi_enter
        mov ebx, enter_image
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        je vcpi_up
        cli
        lgdt [gdtr]
        mov eax, cr0
        or al, 1
        mov cr0, eax
        jmp SEL_STUB32:enter_image

; ---- protected mode, 16-bit: the way down to real mode
pm16_down:
        mov ax, SEL_DATA16
        mov ds, ax
        mov es, ax
        mov fs, ax
        mov gs, ax
        mov ss, ax
        mov eax, cr0
        and al, 0xFE
        mov cr0, eax
        db 0xEA
        dw rm_entry
rm_jump_segment:
        dw 0

; ---- real mode
rm_entry:
        mov ax, cs
        mov ds, ax
        mov ss, ax
        mov sp, rm_stack_top
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        je .v86
        lidt [rm_idtr]
.v86:
        jmp word [rm_continue]

rm_call:
        xor ax, ax
        mov es, ax
        movzx bx, byte [int_vector]
        shl bx, 2
        mov eax, [es:bx]
        mov [int_target], eax

        mov es, [regs + R_ES]
        mov fs, [regs + R_FS]
        mov gs, [regs + R_GS]
        mov edi, [regs + R_EDI]
        mov esi, [regs + R_ESI]
        mov ebp, [regs + R_EBP]
        mov ebx, [regs + R_EBX]
        mov edx, [regs + R_EDX]
        mov ecx, [regs + R_ECX]
        mov eax, [regs + R_EAX]
        push word [regs + R_FLAGS]
        push word [regs + R_DS]
        pop ds
        cli
        call far [cs:int_target]

        mov [cs:regs + R_EAX], eax
        pushf
        pop ax
        mov [cs:regs + R_FLAGS], ax
        mov [cs:regs + R_EDI], edi
        mov [cs:regs + R_ESI], esi
        mov [cs:regs + R_EBP], ebp
        mov [cs:regs + R_EBX], ebx
        mov [cs:regs + R_EDX], edx
        mov [cs:regs + R_ECX], ecx
        mov [cs:regs + R_ES], es
        mov [cs:regs + R_DS], ds
        mov [cs:regs + R_FS], fs
        mov [cs:regs + R_GS], gs

        cli
        mov ax, cs
        mov ds, ax
        mov ss, ax
        mov sp, rm_stack_top
        mov ebx, pm32_back
        cmp byte [startup_block + SB_MODE], MODE_VCPI
        je vcpi_up
        lgdt [gdtr]
        mov eax, cr0
        or al, 1
        mov cr0, eax
        jmp SEL_STUB32:pm32_back

rm_exit:
        call release_memory
        mov al, [exit_status]
        mov ah, 0x4C
        int 0x21

; ---- protected mode, 32-bit, in the start-up's own segment
        bits 32
; The image is copied from behind the real-mode part to the block above
; 1 MB, unless XMS has copied it already.
enter_image:
        mov ax, SEL_FLAT
        mov ds, ax
        mov ax, SEL_DATA32
        mov es, ax
        cmp byte [cs:image_copied], 0
        jne .copied
        mov esi, [cs:image_loaded_linear]
        xor edi, edi
        mov ecx, image_file_paragraphs * 4
        cld
        rep movsd
.copied:
        mov ds, ax
        mov fs, ax
        mov ss, ax
        mov esp, [cs:image_stack]
        mov ax, SEL_TLS
        mov gs, ax
        mov eax, [cs:startup_offset]
        jmp far [cs:image_entry]

; CallReal: AL = vector, EDX = register set (image offset). Called with
; interrupts disabled by a 32-bit far call; returns with the set updated.
call_real:
        mov bx, SEL_DATA16
        mov es, bx
        mov [es:saved_esp], esp
        mov [es:saved_regs], edx
        mov [es:int_vector], al
        mov esi, edx
        mov edi, regs
        mov ecx, R_SIZE
        cld
        rep movsb
        mov word [es:rm_continue], rm_call
        jmp go_down

pm32_back:
        mov ax, SEL_DATA16
        mov ds, ax
        lidt [startup_block + SB_IDTR]
        mov ax, SEL_DATA32
        mov es, ax
        mov esi, regs
        mov edi, [saved_regs]
        mov ecx, R_SIZE
        cld
        rep movsb
        mov ss, ax
        mov esp, [saved_esp]
        mov ds, ax
        mov fs, ax
        mov ax, SEL_TLS
        mov gs, ax
        retf

; Exit: AL = status. Never returns.
exit_program:
        cli
        mov bx, SEL_DATA16
        mov es, bx
        mov [es:exit_status], al
        mov word [es:rm_continue], rm_exit
        jmp go_down

; Interrupts off, ES = SEL_DATA16: down to real mode (or V86 mode) at
; rm_entry.
go_down:
        cmp byte [es:startup_block + SB_MODE], MODE_VCPI
        je vcpi_down
        jmp SEL_CODE16:pm16_down

%include "vcpi.asm"
%include "dpmi.asm"

        bits 16

; ---- data
        align 8
gdt:
        dq 0
        assert_offset gdt, SEL_CODE32
        dw 0xFFFF, 0, 0x9A00, 0x00CF    ; SEL_CODE32
        assert_offset gdt, SEL_DATA32
        dw 0xFFFF, 0, 0x9200, 0x00CF    ; SEL_DATA32
        assert_offset gdt, SEL_CODE16
        dw 0xFFFF, 0, 0x9A00, 0x0000    ; SEL_CODE16
        assert_offset gdt, SEL_DATA16
        dw 0xFFFF, 0, 0x9200, 0x0000    ; SEL_DATA16
        assert_offset gdt, SEL_TLS
        dw 0xFFFF, 0, 0x9200, 0x00CF    ; SEL_TLS
        assert_offset gdt, SEL_STUB32
        dw 0xFFFF, 0, 0x9A00, 0x0040    ; SEL_STUB32
        assert_offset gdt, SEL_VCPI
        dq 0, 0, 0                      ; SEL_VCPI: the VCPI server's
        assert_offset gdt, SEL_TSS
        dw 103, 0, 0x8900, 0x0000       ; SEL_TSS
        assert_offset gdt, SEL_FLAT
        dw 0xFFFF, 0, 0x9200, 0x00CF    ; SEL_FLAT: linear 0, 4 GB
gdt_end:

        align 4
gdtr:   dw gdt_end - gdt - 1
        dd 0
        align 4
rm_idtr: dw 0x3FF
        dd 0

; The block the image reads (startup.inc).
        align 4
startup_block:
        assert_offset startup_block, SB_IMAGE_LINEAR
        dd 0                            ; image linear address
        assert_offset startup_block, SB_STUB_LINEAR
        dd 0                            ; start-up linear address
        assert_offset startup_block, SB_PSP
        dw 0                            ; PSP segment
        assert_offset startup_block, SB_MODE
        dw MODE_RAW                     ; how protected mode was entered
        assert_offset startup_block, SB_CALL_REAL
        dd call_real                    ; far pointer to CallReal
        dw SEL_STUB32, 0
        assert_offset startup_block, SB_EXIT
        dd exit_program                 ; far pointer to the exit
        dw SEL_STUB32, 0
        assert_offset startup_block, SB_IDTR
        dw 0                            ; the image's IDT limit
        dd 0                            ;   and linear base
        dw 0
        assert_offset startup_block, SB_TRANSFER_SEGMENT
        dw 0                            ; the transfer buffer's segment
        assert_offset startup_block, SB_TRANSFER_SIZE
        dw TRANSFER_SIZE                ;   size
        assert_offset startup_block, SB_TRANSFER_LINEAR
        dd 0                            ;   and linear address
        assert_offset startup_block, SB_KEEP
        dw 0                            ; the real-mode part's paragraphs
        dw 0
        assert_offset startup_block, SB_MEMORY_SIZE
        dd 0                            ; the image's memory (fit_memory)
        assert_offset startup_block, SB_SIZE

image_entry:    dd 0
                dw SEL_CODE32
        align 4
image_stack:    dd 0
image_tls:      dd 0
image_linear:   dd VCPI_LINEAR          ; of the block above 1 MB
image_loaded_linear: dd 0               ; of the image behind the real-mode part
startup_offset: dd 0
xms_entry:      dd 0
int15_next:     dd 0
xms_handle:     dw 0
extended_left:  dw 0                    ; KB of extended memory below the block
image_segment:  dw 0                    ; of the image behind it
memory_kind:    db MEMORY_NONE          ; what holds the block above 1 MB
image_copied:   db 0                    ; 1 when XMS copied the image there
MEMORY_NONE       equ 0
MEMORY_XMS        equ 1                 ; allocated, not locked
MEMORY_XMS_LOCKED equ 2
MEMORY_EXTENDED   equ 3                 ; int 15h hooked
MEMORY_VCPI       equ 4                 ; pages in the page table
saved_esp:      dd 0
saved_regs:     dd 0
int_target:     dd 0
rm_continue:    dw 0
psp_segment:    dw 0
fpu_status:     dw 0
int_vector:     db 0
exit_status:    db 0
        align 4
regs:   times R_SIZE db 0
; XMS AH=0Bh: the image from where DOS loaded it (handle 0, segment:offset)
; to the 4 KB-aligned start of the XMS block.
XM_LENGTH        equ 0
XM_SOURCE_HANDLE equ 4
XM_SOURCE_OFFSET equ 6
XM_DEST_HANDLE   equ 10
XM_DEST_OFFSET   equ 12
xms_move:
        dd image_file_paragraphs * 16
        dw 0
        dd 0
        dw 0
        dd 0

msg_needs_386:  db 'TAVIKO needs an 80386 or later processor.', 13, 10, '$'
msg_needs_coprocessor: db 'TAVIKO needs a math coprocessor (an 80387, or an 80486DX or later).', 13, 10, '$'
msg_v86:        db 'TAVIKO needs real mode or a memory manager with VCPI (EMM386, JEMM).', 13, 10, '$'
msg_dpmi_refused: db 'TAVIKO: the DPMI host refused to take the program.', 13, 10, '$'
msg_dpmi_descriptors: db 'TAVIKO: the DPMI host refused the descriptors.', 13, 10, '$'
msg_vcpi_refused: db 'TAVIKO: the memory manager refused the VCPI calls.', 13, 10, '$'
msg_vcpi_controllers: db 'TAVIKO: the interrupt controllers are not at their usual vectors.', 13, 10, '$'
msg_no_memory:  db 'TAVIKO: not enough memory.', 13, 10, '$'
msg_no_extended: db 'TAVIKO needs ', MINIMUM_KB_TEXT, ' KB of memory above 1 MB (XMS, VCPI, DPMI or BIOS).', 13, 10, '$'
msg_bad_image:  db 'TAVIKO: the program file is damaged.', 13, 10, '$'
msg_no_a20:     db 'TAVIKO: the A20 line cannot be enabled.', 13, 10, '$'

        align 16
stub_end:

; Past the start-up's file part: its stack and the transfer buffer; the
; paging structures or the DPMI host's data follow them.
image_paragraph equ (stub_end - start) / 16
rm_stack_top equ stub_end - start + RM_STACK_SIZE
transfer_buffer equ rm_stack_top
fixed_paragraphs equ (transfer_buffer + TRANSFER_SIZE) / 16

        section image follows=stub align=16 vstart=0
image_start:
        incbin IMAGE
image_file_end:
        align 16, db 0
image_file_padded:

file_size equ 32 + image_paragraph * 16 + (image_file_end - image_start)
image_file_paragraphs equ (image_file_end - image_start + 15) / 16
boot_stack_paragraph equ image_paragraph + image_file_paragraphs
; Enough for the first steps' stack, and for the real-mode part in raw mode
; with the image behind it (size_memory grows the block by what VCPI's
; paging structures or the DPMI host's data need).
extra_paragraphs equ fixed_paragraphs - image_paragraph
