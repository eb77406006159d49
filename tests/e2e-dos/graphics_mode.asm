; GRAPHICS.COM: switches the display to graphics mode 13h (320x200, 256
; colours) and ends; as COMSPEC it is a child that changes the display mode.
        org 0x100
        mov ax, 0x0013
        int 0x10
        mov ax, 0x4C00
        int 0x21
