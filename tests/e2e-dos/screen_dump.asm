; SCRDUMP.COM: writes the text screen to standard output: 4000 bytes of
; video memory (80x25 cells of character and attribute; B000h in mode 7,
; else B800h), then the BIOS cursor's row and column (0-based) and the
; video mode, one byte each.
        org 0x100
        mov ax, 0xB800
        push ds
        mov bx, 0x40
        mov ds, bx
        cmp byte [0x49], 7
        pop ds
        jne .colour
        mov ax, 0xB000
.colour:
        push ds
        mov ds, ax
        xor dx, dx
        mov cx, 4000
        mov bx, 1
        mov ah, 0x40
        int 0x21
        pop ds
        mov ah, 0x03
        xor bh, bh
        int 0x10
        mov [cursor], dh
        mov [cursor + 1], dl
        mov ah, 0x0F
        int 0x10
        mov [cursor + 2], al
        mov dx, cursor
        mov cx, 3
        mov bx, 1
        mov ah, 0x40
        int 0x21
        mov ax, 0x4C00
        int 0x21
cursor: db 0, 0, 0
