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

        section .rodata
        align 4
dos_isr_table:
%assign vector 0
%rep 256
        dd isr_ %+ vector
%assign vector vector + 1
%endrep

        section .note.GNU-stack noalloc noexec nowrite progbits
