-- A screen that shows what the window draws: every character of code page
-- 437 in every colour pair, underscore and reverse video, a palette entry
-- changed to an exact colour, and the cursor at half the cell height. With
-- the argument "quit" it ends after drawing (the headless run that makes
-- the reference picture); otherwise it reports "ready" and waits.
local COMMON_LVB_REVERSE_VIDEO, COMMON_LVB_UNDERSCORE = 0x4000, 0x8000
local w, h = GetScreenBufferSize(hOut)
local cells = NewCharInfoBuffer(w, h, 32, 0x07)
for i = 0, 255 do
  -- Characters 0..255 over rows 0..7, each in its own colour pair.
  cells:Set(i % 64, math.floor(i / 64) * 2, i, i)
end
for i = 0, 15 do
  cells:Set(i, 10, string.byte("U"), 0x0F + COMMON_LVB_UNDERSCORE)
  cells:Set(20 + i, 10, string.byte("R"), i + COMMON_LVB_REVERSE_VIDEO)
  cells:Set(40 + i, 10, 0xDB, i)
end
WriteOutput(hOut, cells, 0, 0, 0, 0, w - 1, h - 1)
WriteOutputCharacter(hOut, "cellua window", 2, 20)
SetColor(hOut, 5, 1, 2, 3)
SetColor(hOut, 13, "#FF8000")
SetTitle("cellua \1\3 window")
SetCursorInfo(hOut, 50, true)
SetCursorPosition(hOut, 70, 22)
if ... == "quit" then
  Quit()
else
  debugprint("ready")
end
function Update() Sleep(5) end
