; KEYS.COM TEXT: puts TEXT and an Enter into the keyboard buffer (int 16h
; AH=05h), as if typed; at most 14 characters fit beside the Enter.
        org 0x100
        mov si, 0x81
.next:
        lodsb
        cmp al, 0x0D
        je .enter
        cmp al, ' '
        je .next
        mov cl, al
        xor ch, ch
        mov ah, 0x05
        int 0x16
        jmp .next
.enter:
        mov cx, 0x1C0D
        mov ah, 0x05
        int 0x16
        mov ax, 0x4C00
        int 0x21
