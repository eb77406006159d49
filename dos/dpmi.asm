; The start-up under a DPMI host (CWSDPMI, HDPMI, a Windows DOS box):
; included by start.asm. The host takes the program into protected mode
; as a 32-bit client; the start-up asks it for descriptors in place of its
; own GDT (the image's code, data and thread pointer, the start-up's 32-bit
; code) and carries CallReal through the host's real-mode call service
; (int 31h AX=0300h). The image installs its exception handlers with the
; host (runtime.asm). Only DPMI 0.9 calls are used.

        bits 16

; CF clear when a host is there that takes 32-bit clients (int 2Fh
; AX=1687h); its entry and the paragraphs of its data are kept.
find_dpmi:
        mov ax, 0x1687
        int 0x2F
        test ax, ax
        jnz .none
        test bl, 1
        jz .none
        mov [dpmi_entry], di
        mov [dpmi_entry + 2], es
        mov [dpmi_paragraphs], si
        clc
        ret
.none:
        stc
        ret

; The host's data: in the real-mode part, behind the transfer buffer.
set_up_dpmi:
        mov ax, cs
        add ax, fixed_paragraphs
        mov [dpmi_host_segment], ax
        clc
        ret

; Into protected mode through the host, the descriptors, then on to the
; image. The PSP's environment, which the host turns into a selector, is
; put back as the segment the program reads (and the selector again at the
; exit).
dpmi_enter:
        mov es, [psp_segment]
        mov ax, [es:0x2C]
        mov [environment_segment], ax
        mov es, [dpmi_host_segment]
        mov ax, 1
        call far [dpmi_entry]
        jnc .entered
        mov dx, msg_dpmi_refused
        jmp refuse
.entered:
        mov [dpmi_psp_selector], es
        mov [dpmi_stub_data], ds
        mov ax, [es:0x2C]
        mov [dpmi_environment_selector], ax
        mov ax, [environment_segment]
        mov [es:0x2C], ax
        mov ax, cs
        and al, 3
        shl al, 5
        mov [dpmi_privilege], al
        push ds                         ; the block above 1 MB: of the
        pop es                          ; largest free one (AX=0500h,
        mov edi, dpmi_regs              ; its first field), fit_memory's
        mov ax, 0x0500
        int 0x31
        mov eax, [dpmi_regs]
        call fit_memory
        jb .no_memory
        mov cx, ax
        shr eax, 16
        mov bx, ax
        mov ax, 0x0501
        int 0x31
        jnc .memory
.no_memory:
        mov dx, msg_no_extended
        jmp dpmi_refuse
.memory:
        mov [dpmi_memory_handle], di
        mov [dpmi_memory_handle + 2], si
        mov ax, bx
        shl eax, 16
        mov ax, cx
        call set_image_linear
        mov ebx, [image_loaded_linear]
        sub ebx, eax
        mov [dpmi_copy_source], ebx
        xor ax, ax                      ; four descriptors
        mov cx, 4
        int 0x31
        jc .failed
        mov [sel_code32], ax
        mov bx, ax
        mov ax, 0x0003
        int 0x31
        mov si, ax
        add bx, si
        mov [sel_data32], bx
        add bx, si
        mov [sel_tls], bx
        add bx, si
        mov [sel_stub32], bx

        mov edx, [startup_block + SB_IMAGE_LINEAR]
        mov ecx, 0xFFFFFFFF
        mov bx, [sel_code32]
        mov ax, 0xC09A
        call dpmi_descriptor
        jc .failed
        mov bx, [sel_data32]
        mov ax, 0xC092
        call dpmi_descriptor
        jc .failed
        add edx, [image_tls]
        mov bx, [sel_tls]
        call dpmi_descriptor
        jc .failed
        mov edx, [startup_block + SB_STUB_LINEAR]
        mov ecx, 0xFFFF
        mov bx, [sel_stub32]
        mov ax, 0x409A
        call dpmi_descriptor
        jc .failed

        mov dword [startup_block + SB_CALL_REAL], dpmi_call_real
        mov ax, [sel_stub32]
        mov [startup_block + SB_CALL_REAL + 4], ax
        mov dword [startup_block + SB_EXIT], dpmi_exit
        mov [startup_block + SB_EXIT + 4], ax
        mov eax, [image_entry]
        mov [dpmi_image_entry], eax
        mov ax, [sel_code32]
        mov [dpmi_image_entry + 4], ax
        mov ax, [sel_stub32]
        mov [dpmi_enter_image_pointer + 2], ax
        jmp far [dpmi_enter_image_pointer]
.failed:
        mov dx, msg_dpmi_descriptors
        jmp dpmi_refuse

; 16-bit protected mode, DX = message (ended by '$'): written on standard
; error through the host's real-mode call, then the program ends with
; status 255.
dpmi_refuse:
        push ds
        pop es
        mov di, dx
        mov cx, -1
        mov al, '$'
        cld
        repne scasb
        not cx
        dec cx
        movzx ecx, cx
        mov [dpmi_regs + R_ECX], ecx
        movzx edx, dx
        mov [dpmi_regs + R_EDX], edx
        mov dword [dpmi_regs + R_EBX], 2
        mov dword [dpmi_regs + R_EAX], 0x4000
        mov ax, [rm_jump_segment]
        mov [dpmi_regs + R_DS], ax
        mov edi, dpmi_regs
        mov bx, 0x21
        xor cx, cx
        mov ax, 0x0300
        int 0x31
        mov ax, 0x4CFF
        int 0x21

; BX = selector, EDX = base, ECX = limit, AL = access byte (its privilege
; level is the client's), AH = G and D bits. CF set when the host refuses.
dpmi_descriptor:
        push edx
        push ecx
        push ax
        mov cx, dx
        shr edx, 16
        xchg cx, dx                     ; CX:DX = base
        mov ax, 0x0007
        int 0x31
        pop ax
        pop ecx
        pop edx
        jc .done
        push edx
        push ecx
        push ax
        mov cl, al
        or cl, [dpmi_privilege]
        mov ch, ah
        mov ax, 0x0009
        int 0x31
        pop ax
        pop ecx
        pop edx
        jc .done
        push edx
        push ecx
        push ax
        mov dx, cx
        shr ecx, 16                     ; CX:DX = limit
        mov ax, 0x0008
        int 0x31
        pop ax
        pop ecx
        pop edx
.done:
        ret

        bits 32

; The image is copied from where it was loaded to the host's block: the
; data segment's 4 GB limit reaches the first megabyte by wrapping around.
dpmi_enter_image:
        mov ax, [cs:sel_data32]
        mov ds, ax
        mov es, ax
        mov esi, [cs:dpmi_copy_source]
        xor edi, edi
        mov ecx, image_file_paragraphs * 4
        cld
        rep movsd
        mov fs, ax
        mov ss, ax
        mov esp, [cs:image_stack]
        mov gs, [cs:sel_tls]
        mov eax, [cs:startup_offset]
        jmp far [cs:dpmi_image_entry]

; CallReal: AL = vector, EDX = register set (image offset), by a 32-bit far
; call. The host issues the interrupt in real mode on a stack of its own.
dpmi_call_real:
        push ds
        push es
        movzx ebx, al
        mov es, [cs:dpmi_stub_data]
        mov esi, edx
        mov edi, dpmi_regs
        mov ecx, R_SIZE
        cld
        rep movsb
        mov dword [es:dpmi_regs + DR_IP], 0
        mov dword [es:dpmi_regs + DR_SP], 0
        xor ecx, ecx
        mov edi, dpmi_regs
        mov ax, 0x0300
        int 0x31
        jnc .called
        or byte [es:dpmi_regs + R_FLAGS], 1
.called:
        mov ax, ds
        push es
        pop ds
        mov es, ax
        mov esi, dpmi_regs
        mov edi, edx
        mov ecx, R_SIZE
        rep movsb
        pop es
        pop ds
        sti
        retf

; Exit: AL = status. Never returns. The image's stack goes with the
; host's block: the start-up's real-mode stack serves.
dpmi_exit:
        mov ss, [cs:dpmi_stub_data]
        mov esp, rm_stack_top
        push eax
        mov es, [cs:dpmi_psp_selector]
        mov ax, [cs:dpmi_environment_selector]
        mov [es:0x2C], ax
        mov di, [cs:dpmi_memory_handle]
        mov si, [cs:dpmi_memory_handle + 2]
        mov ax, 0x0502
        int 0x31
        pop eax
        mov ah, 0x4C
        int 0x21

        bits 16

; ---- data
DR_IP   equ 0x2A                        ; CS:IP and SS:SP of the host's structure
DR_SP   equ 0x2E
        align 4
dpmi_regs:      times 0x32 db 0
dpmi_image_entry: dd 0
                dw 0
dpmi_enter_image_pointer: dw dpmi_enter_image, 0
dpmi_entry:     dd 0
dpmi_copy_source: dd 0                  ; the image as loaded, from the block
dpmi_memory_handle: dd 0
dpmi_paragraphs: dw 0
dpmi_host_segment: dw 0
dpmi_psp_selector: dw 0
dpmi_stub_data: dw 0
dpmi_environment_selector: dw 0
environment_segment: dw 0
sel_code32:     dw 0
sel_data32:     dw 0
sel_tls:        dw 0
sel_stub32:     dw 0
dpmi_privilege: db 0
