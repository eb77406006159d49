; MCBLIST.COM: lists DOS's memory control blocks, one line each
; ("MCB segment owner paragraphs", hex), after a line "SELF psp PARENT psp".
; Run with a switch in its command tail (as COMSPEC, by a program that
; starts it with "/C ...") it writes C:\MCB.TXT, so that what its parent
; holds while it runs can be read; else it writes to standard output.
        org 0x100
        mov bx, 1
        mov si, 0x81
.scan:
        lodsb
        cmp al, 13
        je .opened
        cmp al, '/'
        jne .scan
        mov ah, 0x3C
        xor cx, cx
        mov dx, file_name
        int 0x21
        jc .done
        mov bx, ax
.opened:
        mov [handle], bx
        mov si, text_self
        call put_text
        mov ax, cs
        call put_hex
        mov si, text_parent
        call put_text
        mov ax, [0x16]
        call put_hex
        call put_line
        mov ah, 0x52
        int 0x21
        mov ax, [es:bx - 2]
.block:
        mov es, ax
        mov si, text_mcb
        call put_text
        mov ax, es
        call put_hex
        mov al, ' '
        call put_char
        mov ax, [es:1]
        call put_hex
        mov al, ' '
        call put_char
        mov ax, [es:3]
        call put_hex
        call put_line
        cmp byte [es:0], 'M'
        jne .last
        mov ax, es
        add ax, [es:3]
        inc ax
        jmp .block
.last:
        mov bx, [handle]
        cmp bx, 1
        je .done
        mov ah, 0x3E
        int 0x21
.done:
        mov ax, 0x4C00
        int 0x21

; SI = NUL-terminated text.
put_text:
        lodsb
        test al, al
        jz .end
        call put_char
        jmp put_text
.end:   ret

put_line:
        mov al, 13
        call put_char
        mov al, 10
        jmp put_char

; AX as four hex digits.
put_hex:
        push ax
        mov cx, 4
.nibble:
        rol ax, 4
        push ax
        and al, 15
        add al, '0'
        cmp al, '9'
        jbe .print
        add al, 7
.print: call put_char
        pop ax
        loop .nibble
        pop ax
        ret

; AL = one character.
put_char:
        push ax
        push bx
        push cx
        push dx
        mov [char], al
        mov ah, 0x40
        mov bx, [handle]
        mov cx, 1
        mov dx, char
        int 0x21
        pop dx
        pop cx
        pop bx
        pop ax
        ret

file_name:   db 'C:\MCB.TXT', 0
text_self:   db 'SELF ', 0
text_parent: db ' PARENT ', 0
text_mcb:    db 'MCB ', 0
handle:      dw 1
char:        db 0
