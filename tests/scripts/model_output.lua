-- Text written through the console with processed output: backspace, tab,
-- carriage return and bell, and wrapping at the row end, every cell in the
-- attribute of the text that wrote it.
--! size 12x6
print("abc\bX\tY")
print("0123456789ABCD")
print("one\rtw\ao")
print("x")
Quit()
