; The image's side of the DOS start-up: its header, its entry, the calls
; into the start-up (real-mode interrupts and the exit) and the interrupt
; entry points of its IDT.

%include "startup.inc"

        bits 32

        section .text.dos_header progbits alloc exec
        global dos_image_header
        extern __tls_pointer
        extern __stack_top
        global _start
dos_image_header:
        db 'TAVI'
        assert_offset dos_image_header, HDR_ENTRY
        dd _start
        assert_offset dos_image_header, HDR_TLS
        dd __tls_pointer
        assert_offset dos_image_header, HDR_STACK
        dd __stack_top
        assert_offset dos_image_header, HDR_SIZE

        section .data
        global dos_startup_block
        global dos_stack_limit
        extern __stack_reserve
        align 4
dos_startup_block: dd 0
; The image's data selector, for the DPMI exception handlers.
        global dos_data_selector
dos_data_selector: dd 0
; Below this the stack counts as exhausted; the last 4 KB are left for
; saying so.
dos_stack_limit: dd __stack_reserve

        section .text
        global dos_exit
        global dos_call_real
        global dos_isr_table
        extern __bss_start
        extern __stack_bottom
        extern DosRuntimeMain
        extern DosCpuException
        extern DosStackExhausted

; Entered from the start-up: EAX = the start-up block, interrupts disabled.
_start:
        cld
        mov ebx, eax
        mov edi, __bss_start
        mov ecx, __stack_bottom
        sub ecx, edi
        xor eax, eax
        rep stosb
        mov [dos_startup_block], ebx
        mov [dos_data_selector], ds
        fninit
        push ebx
        call DosRuntimeMain
        push eax
        call dos_exit

; void dos_exit(int status): ends the program.
dos_exit:
        mov eax, [esp + 4]
        mov ecx, [dos_startup_block]
        cli
        jmp far [ecx + SB_EXIT]

; void dos_call_real(int vector, RealModeRegisters* registers)
dos_call_real:
        cmp esp, [dos_stack_limit]
        jb stack_exhausted
        push ebp
        push ebx
        push esi
        push edi
        mov eax, [esp + 20]
        mov edx, [esp + 24]
        mov ecx, [dos_startup_block]
        pushfd
        cli
        call far [ecx + SB_CALL_REAL]
        popfd
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret

; The stack is checked at every call of DOS or the BIOS and at every
; hardware interrupt.
stack_exhausted:
        call DosStackExhausted

; Interrupt entry points: each pushes its vector.
%assign vector 0
%rep 256
isr_ %+ vector:
        push dword vector
        jmp interrupt_common
%assign vector vector + 1
%endrep

; Hardware interrupts (and the NMI) go down to their real-mode handlers. Vectors 8 to 15
; are shared by the master PIC's lines and by CPU exceptions: the PIC's
; in-service register tells which (9 and 15 are never raised by a 386 with
; a coprocessor, and a spurious IRQ 7 is not in service).
interrupt_common:
        pushad
        cld
        mov eax, [esp + 32]
        cmp eax, 0x70
        jb .not_slave
        cmp eax, 0x77
        jbe .irq
        jmp .exception
.not_slave:
        cmp eax, 2
        je .irq
        cmp eax, 9
        je .irq
        cmp eax, 15
        je .irq
        cmp eax, 8
        jb .exception
        cmp eax, 15
        ja .exception
        mov ecx, eax
        sub ecx, 8
        mov al, 0x0B                    ; OCW3: read the in-service register
        out 0x20, al
        in al, 0x20
        movzx edx, al
        mov al, 0x0A                    ; and the request register again
        out 0x20, al
        bt edx, ecx
        jc .irq
.exception:
        push esp
        call DosCpuException
        add esp, 4
        popad
        add esp, 4
        iretd
.irq:
        cmp esp, [dos_stack_limit]
        jb stack_exhausted
        mov ebx, [esp + 32]
        sub esp, R_SIZE
        mov edi, esp
        mov ecx, R_SIZE / 4
        xor eax, eax
        rep stosd
        mov word [esp + 32], 0x0002
        push esp
        push ebx
        call dos_call_real
        add esp, 8 + R_SIZE
        popad
        add esp, 4
        iretd

; Exception handlers under a DPMI host, which calls them on a stack of its
; own with [ESP] = the way back to it (EIP, CS), the error code, EIP, CS,
; EFLAGS, ESP and SS of the faulting code. They switch to a stack of the
; image, give the frame to DosEmulateInstruction and return to the host
; at the instruction after (CMOVcc carried out); any other exception
; resumes at dpmi_fatal, which reports it.
        global dos_dpmi_exception_table
        extern DosEmulateInstruction
%macro dpmi_exception 1
dpmi_exception_%1:
        push dword %1
        jmp dpmi_exception_common
%endmacro
dpmi_exception 0
dpmi_exception 6
dpmi_exception 12
dpmi_exception 13
dpmi_exception 14

; The host's frame lies past FS, ES, DS (12 bytes), the registers (32)
; and the vector (4).
DPMI_FRAME      equ 48
dpmi_exception_common:
        pushad
        push ds
        push es
        push fs
        mov ax, ss
        mov fs, ax
        mov eax, [cs:dos_data_selector]
        mov ds, ax
        mov es, ax
        cld
        lea esi, [esp + 12]
        mov edi, dpmi_frame
        mov ecx, 9
.copy:
        mov eax, [fs:esi]
        stosd
        add esi, 4
        loop .copy
        mov eax, [fs:esi + 24]
        mov [dpmi_frame + 12], eax
        cmp dword [dpmi_frame + 32], 10
        jb .no_error_code
        mov eax, [fs:esi + 8]
        stosd
.no_error_code:
        mov eax, [fs:esi + 12]
        stosd
        mov eax, [fs:esi + 16]
        stosd
        mov eax, [fs:esi + 20]
        stosd
        mov [dpmi_host_stack], esp
        mov [dpmi_host_stack + 4], fs
        mov eax, [cs:dos_data_selector]
        mov ss, ax
        mov esp, dpmi_stack_top
        push dpmi_frame
        call DosEmulateInstruction
        add esp, 4
        lss esp, [dpmi_host_stack]
        test eax, eax
        jz .fatal
        mov esi, dpmi_frame
        lea edi, [esp + 12]
        mov ecx, 8
.back:
        lodsd
        mov [ss:edi], eax
        add edi, 4
        loop .back
        mov eax, [dpmi_frame + 36]
        mov [esp + DPMI_FRAME + 12], eax
        jmp .return
.fatal:
        mov dword [esp + DPMI_FRAME + 12], dpmi_fatal
        mov eax, cs
        mov [esp + DPMI_FRAME + 16], eax
.return:
        pop fs
        pop es
        pop ds
        popad
        add esp, 4
        retf

dpmi_fatal:
        mov eax, [cs:dos_data_selector]
        mov ds, ax
        mov es, ax
        push dpmi_frame
        call DosCpuException

        section .bss
        align 4
dpmi_frame:     resd 13
dpmi_host_stack: resd 2
dpmi_stack:     resb 2048
dpmi_stack_top:

        section .rodata
        align 4
dos_dpmi_exception_table:
        dd 0, dpmi_exception_0, 6, dpmi_exception_6, 12, dpmi_exception_12
        dd 13, dpmi_exception_13, 14, dpmi_exception_14, -1, 0
dos_isr_table:
%assign vector 0
%rep 256
        dd isr_ %+ vector
%assign vector vector + 1
%endrep

        section .note.GNU-stack noalloc noexec nowrite progbits
