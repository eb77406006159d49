; The start-up's checks of the machine and the A20 line in real mode:
; included by start.asm. Each returns with CF clear, or with CF set and DX
; at the message with which the program refuses to run.

        bits 16

; A 386 or later: an 8086 keeps FLAGS bits 12-15 set, a 286 in real mode
; keeps them clear.
check_processor:
        pushf
        pop cx
        mov ax, cx
        and ax, 0x0FFF
        push ax
        popf
        pushf
        pop ax
        and ax, 0xF000
        cmp ax, 0xF000
        je .needs_386
        mov ax, cx
        or ax, 0xF000
        push ax
        popf
        pushf
        pop ax
        push cx
        popf
        test ax, 0xF000
        jz .needs_386
        clc
        ret
.needs_386:
        mov dx, msg_needs_386
        stc
        ret

; A coprocessor: not emulated (EM clear), and FNSTSW after FNINIT stores a
; zero status word.
check_coprocessor:
        smsw ax
        test al, 4
        jnz .needs_coprocessor
        fninit
        mov word [fpu_status], 0x5A5A
        fnstsw [fpu_status]
        cmp word [fpu_status], 0
        jne .needs_coprocessor
        clc
        ret
.needs_coprocessor:
        mov dx, msg_needs_coprocessor
        stc
        ret

; The A20 line: left as it is when already on, else by the BIOS, the
; keyboard controller or the fast gate, checked after each.
enable_a20:
        cmp byte [startup_block + SB_MODE], MODE_RAW
        jne .done
        call a20_test
        jnz .done
        mov ax, 0x2401
        int 0x15
        call a20_test
        jnz .done
        call a20_keyboard_controller
        call a20_test
        jnz .done
        in al, 0x92
        or al, 2
        and al, 0xFE
        out 0x92, al
        call a20_test
        jnz .done
        mov dx, msg_no_a20
        stc
        ret
.done:
        clc
        ret

; ZF clear when the A20 line is on: the word at linear 200h (the vector of
; int 80h) and the one a megabyte above it stay apart while it changes.
a20_test:
        push ds
        push es
        push cx
        xor ax, ax
        mov ds, ax
        dec ax
        mov es, ax
        push word [0x200]
        mov cx, 32
.compare:
        inc word [0x200]
        mov ax, [es:0x210]
        cmp ax, [0x200]
        jne .apart
        loop .compare
.apart:
        pop word [0x200]
        pop cx
        pop es
        pop ds
        ret

; The keyboard controller's output port with the A20 bit set; every wait
; gives up after 64K polls, so that a machine without one goes on.
a20_keyboard_controller:
        call kbc_wait
        mov al, 0xD1
        out 0x64, al
        call kbc_wait
        mov al, 0xDF
        out 0x60, al
        call kbc_wait
        ret

kbc_wait:
        xor cx, cx
.poll:
        in al, 0x64
        test al, 2
        loopnz .poll
        ret

