; XMSEAT.COM KB: allocates all of the largest free XMS block but KB
; kilobytes and ends, leaving the block allocated (XMS blocks outlive the
; program that took them), so that the programs run after it find a
; largest free block of KB kilobytes, as with a RAM disk or a disk cache.
; Ends with status 1 when there is no XMS driver or it refuses.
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
        mov di, bx                      ; the kilobytes to leave
        mov ax, 0x4300
        int 0x2F
        cmp al, 0x80
        jne .failed
        mov ax, 0x4310
        int 0x2F
        mov [xms_entry], bx
        mov [xms_entry + 2], es
        mov ah, 0x08
        xor bl, bl
        call far [xms_entry]
        sub ax, di
        jbe .done
        mov dx, ax
        mov ah, 0x09
        call far [xms_entry]
        test ax, ax
        jz .failed
.done:
        mov ax, 0x4C00
        int 0x21
.failed:
        mov ax, 0x4C01
        int 0x21

xms_entry: dd 0
