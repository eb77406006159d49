; ROW25.COM: puts the BIOS cursor on row 25, column 1, and ends; as COMSPEC
; it is a child that leaves the cursor on the last row.
        org 0x100
        mov ah, 0x02
        xor bh, bh
        mov dx, 0x1800
        int 0x10
        mov ax, 0x4C00
        int 0x21
