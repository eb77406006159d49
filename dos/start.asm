; The real-mode start-up of a DOS program made from a flat 32-bit image.
;
; The file is an MZ executable: this start-up, then the image (linked at
; offset 0) on the next paragraph. The start-up checks the machine, gives
; back the memory the program does not need, builds a GDT whose 32-bit code
; and data segments start at the image's load address with a 4 GB limit, and
; calls the image's entry in protected mode. The image calls DOS and the BIOS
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
; IMAGE_MEMORY is the image's extent in memory (its bss and stack included).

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
; valid in real mode). It takes no room in the file.
TRANSFER_SIZE equ 4096

        section header start=0
        db 'MZ'
        dw file_size % 512
        dw (file_size + 511) / 512
        dw 0                            ; no relocations
        dw 2                            ; header paragraphs
        dw extra_paragraphs             ; minimum allocation beyond the file
        dw 0xFFFF                       ; maximum allocation
        dw 0                            ; SS (relative)
        dw rm_stack_top                 ; SP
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
        call shrink_memory
        jc refuse
        call enable_a20
        jc refuse
        call find_image
        jc refuse
        call set_up_gdt
        call set_up_mode
        jc refuse
        jmp go_to_protected_mode

; DX = message (ended by '$'): writes it on standard error, which a
; redirection of standard output leaves on the console, and ends the
; program with status 255.
refuse:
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

; Keeps only the start-up and the image (with its bss and stack) of the
; memory DOS gave the program.
shrink_memory:
        mov es, [psp_segment]
        mov bx, cs
        sub bx, [psp_segment]
        add bx, program_paragraphs
        mov ah, 0x4A
        int 0x21
        jnc .done
        mov dx, msg_no_memory
.done:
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

; The linear addresses of the start-up and the image, the segment bases of
; the GDT, and the start-up block as the image sees it (an offset from the
; image). ES = the image.
set_up_gdt:
        mov ax, cs
        movzx eax, ax
        shl eax, 4
        mov [startup_block + SB_STUB_LINEAR], eax
        mov ebx, eax
        add ebx, image_paragraph * 16
        mov [startup_block + SB_IMAGE_LINEAR], ebx
        mov [rm_jump_segment], cs
        mov ax, [psp_segment]
        mov [startup_block + SB_PSP], ax
        mov ax, cs
        add ax, transfer_paragraph
        mov [startup_block + SB_TRANSFER_SEGMENT], ax
        movzx eax, ax
        shl eax, 4
        mov [startup_block + SB_TRANSFER_LINEAR], eax

        mov eax, ebx
        mov di, gdt + SEL_CODE32
        call set_base
        mov di, gdt + SEL_DATA32
        call set_base
        add eax, [es:HDR_TLS]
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

        mov eax, [startup_block + SB_STUB_LINEAR]
        sub eax, [startup_block + SB_IMAGE_LINEAR]
        add eax, startup_block
        mov [startup_offset], eax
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
        mov al, [exit_status]
        mov ah, 0x4C
        int 0x21

; ---- protected mode, 32-bit, in the start-up's own segment
        bits 32
enter_image:
        mov ax, SEL_DATA32
        mov ds, ax
        mov es, ax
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
        dw TRANSFER_SIZE                ;   its size
        assert_offset startup_block, SB_TRANSFER_LINEAR
        dd 0                            ;   and its linear address
        assert_offset startup_block, SB_SIZE

image_entry:    dd 0
                dw SEL_CODE32
        align 4
image_stack:    dd 0
image_tls:      dd 0
startup_offset: dd 0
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

msg_needs_386:  db 'TAVIKO needs an 80386 or later processor.', 13, 10, '$'
msg_needs_coprocessor: db 'TAVIKO needs a math coprocessor (an 80387, or an 80486DX or later).', 13, 10, '$'
msg_v86:        db 'TAVIKO needs real mode or a memory manager with VCPI (EMM386, JEMM).', 13, 10, '$'
msg_dpmi_refused: db 'TAVIKO: the DPMI host refused to take the program.', 13, 10, '$'
msg_dpmi_descriptors: db 'TAVIKO: the DPMI host refused the descriptors.', 13, 10, '$'
msg_vcpi_refused: db 'TAVIKO: the memory manager refused the VCPI calls.', 13, 10, '$'
msg_vcpi_controllers: db 'TAVIKO: the interrupt controllers are not at their usual vectors.', 13, 10, '$'
msg_no_memory:  db 'TAVIKO: not enough memory.', 13, 10, '$'
msg_bad_image:  db 'TAVIKO: the program file is damaged.', 13, 10, '$'
msg_no_a20:     db 'TAVIKO: the A20 line cannot be enabled.', 13, 10, '$'

        align 2
rm_stack:       times RM_STACK_SIZE db 0
rm_stack_top:

        align 16
stub_end:

image_paragraph equ (stub_end - start) / 16

        section image follows=stub align=16 vstart=0
image_start:
        incbin IMAGE
image_file_end:
        align 16, db 0
image_file_padded:

; The transfer buffer follows the image's extent in memory.
transfer_paragraph equ image_paragraph + (IMAGE_MEMORY + 15) / 16

file_size equ 32 + image_paragraph * 16 + (image_file_end - image_start)
program_paragraphs equ transfer_paragraph + TRANSFER_SIZE / 16
extra_paragraphs equ (IMAGE_MEMORY + 15) / 16 + TRANSFER_SIZE / 16 - (image_file_end - image_start) / 16 + 1
