; EAT.COM KB: stays resident with all of the largest free block but KB
; kilobytes, so that the programs run after it find a largest free block
; of KB kilobytes. Ends with status 1 when there is not that much.
        org 0x100
        mov si, 0x81
        xor bx, bx
.digit:
        lodsb
        cmp al, ' '
        je .digit
        sub al, '0'
        jb .parsed
        cmp al, 9
        ja .parsed
        imul bx, bx, 10
        xor ah, ah
        add bx, ax
        jmp .digit
.parsed:
        shl bx, 6                       ; paragraphs to leave free
        mov ax, [2]                     ; the segment past our block
        mov dx, cs
        sub ax, dx                      ; our block's paragraphs
        sub ax, bx
        jbe .too_little
        dec ax                          ; the free block's own header
        cmp ax, 0x20
        jb .too_little
        push ax
        mov es, [0x2C]                  ; the environment goes back
        mov ah, 0x49
        int 0x21
        pop dx
        mov ax, 0x3100
        int 0x21
.too_little:
        mov ax, 0x4C01
        int 0x21
