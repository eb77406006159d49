; The start-up under a V86 monitor with VCPI (EMM386, JEMM386, JEMMEX):
; included by start.asm. The monitor runs DOS in virtual 8086 mode, so the
; start-up cannot clear or set PE itself; it asks the VCPI server to switch
; (int 67h AX=DE0Ch on the way up, a far call to the server's protected-mode
; entry on the way down), with a page directory of its own whose first
; table is the server's map of the first 4 MB, the server's three
; descriptors at SEL_VCPI of its GDT and a TSS. The image does not know the
; difference: the same selectors, the same IDT, the same way down.

        bits 16

; CF clear when an EMM with VCPI is there: int 67h points into a device
; named EMMXXXX0 (EMMQXXX0 when it offers no EMS) and AX=DE00h answers.
find_vcpi:
        xor ax, ax
        mov es, ax
        mov es, [es:0x67 * 4 + 2]
        cmp dword [es:0x0E], 'XXX0'
        jne .none
        cmp dword [es:0x0A], 'EMMX'
        je .emm
        cmp dword [es:0x0A], 'EMMQ'
        jne .none
.emm:
        mov ax, 0xDE00
        int 0x67
        test ah, ah
        jnz .none
        clc
        ret
.none:
        stc
        ret

; The paging structures (in the real-mode part, behind the transfer
; buffer), the server's descriptors and entry, and the switch structure
; and frame. CF set and DX = message when the server refuses.
set_up_vcpi:
        mov ax, cs
        add ax, fixed_paragraphs + 0xFF
        xor al, al
        mov [page_directory_segment], ax
        mov es, ax
        xor di, di
        xor ax, ax
        mov cx, 0x1800                  ; the directory and two tables
        cld
        rep stosw
        mov ax, es
        add ax, 0x100
        mov es, ax
        xor di, di
        mov si, gdt + SEL_VCPI
        mov ax, 0xDE01
        int 0x67
        test ah, ah
        jnz .refused
        mov [vcpi_entry], ebx

        mov cx, [page_directory_segment]
        shr cx, 8
        mov es, [page_directory_segment]
        xor bx, bx
.table:                                 ; the server's table, then ours
        inc cx
        mov ax, 0xDE06                  ; a page table's physical address
        int 0x67
        test ah, ah
        jnz .refused
        or dl, 7                        ; present, writable, user
        mov [es:bx], edx
        add bx, 4
        cmp bx, 8
        jb .table
        sub cx, 2
        mov ax, 0xDE06                  ; the page directory's
        int 0x67
        test ah, ah
        jnz .refused
        mov [vcpi_switch + VS_CR3], edx

        mov ax, 0xDE0A                  ; the interrupt controllers' vectors
        int 0x67
        test ah, ah
        jnz .refused
        cmp bx, 0x08
        jne .controllers
        cmp cx, 0x70
        jne .controllers

        mov eax, [startup_block + SB_STUB_LINEAR]
        lea ebx, [eax + gdtr]
        mov [vcpi_switch + VS_GDTR], ebx
        lea ebx, [eax + startup_block + SB_IDTR]
        mov [vcpi_switch + VS_IDTR], ebx
        lea ebx, [eax + vcpi_frame]
        mov [vcpi_frame_linear], ebx
        mov di, gdt + SEL_TSS
        lea eax, [eax + tss]
        call set_base
        mov ax, cs
        mov [vcpi_frame + VF_CS], ax
        mov [vcpi_frame + VF_SS], ax
        mov [vcpi_frame + VF_ES], ax
        mov [vcpi_frame + VF_DS], ax
        mov [vcpi_frame + VF_FS], ax
        mov [vcpi_frame + VF_GS], ax
        clc
        ret
.controllers:
        mov dx, msg_vcpi_controllers
        stc
        ret
.refused:
        mov dx, msg_vcpi_refused
        stc
        ret

; The block above 1 MB: as many of the server's free pages (int 67h
; AX=DE03h) as fit_memory takes, each (AX=DE04h) an entry of our page
; table, which maps linear VCPI_LINEAR on. CF set and DX = message when
; the server has too few.
take_vcpi_pages:
        mov byte [memory_kind], MEMORY_VCPI
        mov ax, 0xDE03
        int 0x67
        test ah, ah
        jnz .none
        cmp edx, MEMORY_PAGES
        jb .few
        mov edx, MEMORY_PAGES
.few:
        mov eax, edx
        shl eax, 12
        call fit_memory
        jb .none
        shr eax, 12
        mov cx, ax
        mov es, [page_directory_segment]
        mov di, 0x2000
.page:
        push cx
        mov ax, 0xDE04
        int 0x67
        pop cx
        test ah, ah
        jnz .none
        or dl, 7
        mov [es:di], edx
        add di, 4
        loop .page
        clc
        ret
.none:
        mov dx, msg_no_extended
        stc
        ret

; Frees every page of our page table (int 67h AX=DE05h).
release_vcpi_pages:
        mov es, [page_directory_segment]
        mov di, 0x2000
.page:
        mov edx, [es:di]
        test edx, edx
        jz .done
        and dx, 0xF000
        mov ax, 0xDE05
        int 0x67
        add di, 4
        cmp di, 0x3000
        jb .page
.done:
        ret

; Real (V86) mode, interrupts off: up to protected mode at EBX (an offset
; in SEL_STUB32). The TSS is marked available again, since the server
; loads TR on every switch.
vcpi_up:
        cli
        mov [vcpi_switch + VS_EIP], ebx
        and byte [gdt + SEL_TSS + 5], 0xFD
        mov esi, [startup_block + SB_STUB_LINEAR]
        add esi, vcpi_switch
        mov ax, 0xDE0C
        int 0x67

        bits 32

; Protected mode, interrupts off, ES = SEL_DATA16: down to V86 mode at
; rm_entry, on the start-up's real-mode stack.
vcpi_down:
        mov ax, SEL_FLAT
        mov ds, ax
        mov ss, ax
        mov esp, [es:vcpi_frame_linear]
        mov ax, 0xDE0C
        call far [es:vcpi_entry]

        bits 16

; ---- data
VS_CR3  equ 0
VS_GDTR equ 4
VS_IDTR equ 8
VS_LDTR equ 12
VS_TR   equ 14
VS_EIP  equ 16
VS_CS   equ 20
        align 4
vcpi_switch:
        dd 0, 0, 0
        dw 0, SEL_TSS
        dd 0
        dw SEL_STUB32

VF_EIP  equ 0
VF_CS   equ 4
VF_ESP  equ 12
VF_SS   equ 16
VF_ES   equ 20
VF_DS   equ 24
VF_FS   equ 28
VF_GS   equ 32
        align 4
vcpi_frame:
        dd rm_entry, 0, 0x0002, rm_stack_top, 0, 0, 0, 0, 0
vcpi_frame_linear: dd 0
vcpi_entry:     dd 0
                dw SEL_VCPI
page_directory_segment: dw 0
        align 4
tss:    times 104 db 0
