-- Fills the window with rows of box-drawing characters (three bytes each in
-- UTF-8), so that the rows left on the normal screen at exit are more than a
-- pty holds unread, then shows "filled" and waits; "q" quits.
local width, height = GetScreenBufferSize(hOut)
for _ = 1, height - 2 do print(string.rep("\205", width - 1)) end
print("filled")

function KeyPressed(repeats, vk, scan, char)
  if char == "q" then Quit() end
end

function Update() Sleep(10) end
