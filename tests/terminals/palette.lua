-- Changes two palette entries and fills the window with them, for the
-- real-terminal palette test: the left half in entry 1 (blue), the right
-- half in entry 4 (red). Escape ends the run.
SetColor(hOut, 1, "#123456")
SetColor(hOut, 4, "#a1b2c3")
local width, height = GetScreenBufferSize(hOut)
local half = math.floor(width / 2)
for y = 0, height - 1 do
  FillOutputAttribute(hOut, 0x10, half, 0, y)
  FillOutputAttribute(hOut, 0x40, width - half, half, y)
end
SetCursorInfo(hOut, 25, false)
debugprint("ready")
function Update() Sleep(10) end
