# The sizes of varnex.ico: the window icons of 100 % to 250 % scaling, and the picture of the
# "About" page (89 x 97 pixels at 96 DPI).
set(VARNEX_ICO_SIZES 16 20 24 32 40 48 64 96 128)
