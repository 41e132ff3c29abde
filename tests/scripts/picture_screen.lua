--! size 32x12
--! only posix
-- A known screen as a picture (picture_screen.png, compared pixel for
-- pixel): all 256 glyphs of code page 437, the 16 colours on their
-- complements, a palette entry changed with SetColor, reverse video,
-- underscore, and the cursor at half height.
for row = 0, 7 do
  local s = ""
  for col = 0, 31 do s = s .. string.char(row * 32 + col) end
  WriteOutputCharacter(hOut, s, 0, row)
end
local colours = ""
for i = 0, 15 do colours = colours .. string.char(i * 16 + (15 - i)) end
WriteOutputCharacter(hOut, "0123456789ABCDEF", 0, 8)
WriteOutputAttribute(hOut, colours, 0, 8)
SetColor(hOut, 5, "#FF8000")
FillOutputAttribute(hOut, 0x5F, 6, 17, 8)
WriteOutputCharacter(hOut, "orange", 17, 8)
SetCursorPosition(hOut, 0, 10)
SetTextAttribute(hOut, 0x1E + 0x4000)
Write(hOut, "reverse")
SetTextAttribute(hOut, 0x07)
Write(hOut, " ")
SetTextAttribute(hOut, 0x0A + 0x8000)
Write(hOut, "under_score")
SetTextAttribute(hOut, 0x07)
SetCursorInfo(hOut, 50, true)
SetCursorPosition(hOut, 2, 11)
Quit()
