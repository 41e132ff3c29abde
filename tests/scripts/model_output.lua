-- Text written through the console with processed output: backspace, tab,
-- carriage return and bell, wrapping at the row end and scrolling at the
-- bottom, every cell in the attribute of the text that wrote it.
--! size 12x4
print("abc\bX\tY")
print("0123456789ABCD")
print("one\rtw\ao")
print("x")
Quit()
