; POWEROFF.COM: flushes DOS's buffers and ends the QEMU machine through its
; isa-debug-exit device (port F4h); QEMU then exits with status 1.
        org 0x100
        mov ah, 0x0D
        int 0x21
        mov dx, 0xF4
        xor al, al
        out dx, al
        cli
.halt:  hlt
        jmp .halt
