-- A script for the terminal tests. Shows a line and waits; the key "q"
-- quits, "w" prints a line 95 cells wide, "p" makes colour 1 #123456 and "d"
-- gives it its default back, "f" prints the font and largest window sizes,
-- "t" sets a title with an escape in it, "m" asks for window input (sizes
-- are then printed), "b" shows a second buffer and "n" the first again,
-- "r" turns processed input off (Ctrl+C is then a key), "s" makes the buffer
-- 120x50 and "i" prints the window and the buffer size. Argument "quit"
-- ends the run at once, "error" fails the main chunk, "panic" ends the run
-- through the Lua panic.
local how = ...
print("cellua pty ready")
if how == "error" then error("deliberate failure") end
if how == "quit" then Quit() end
if how == "panic" then
  -- Looking up Update fails outside every protected call: the Lua panic.
  setmetatable(_G, {__index = function(_, name) if name == "Update" then error("no Update") end end})
  return
end

local other

function BufferSize(x, y) print(string.format("size %dx%d", x, y)) end

function KeyPressed(repeats, vk, scan, char)
  if char == "q" then Quit() end
  if char == "w" then print(string.rep("=", 95)) end
  if char == "p" then SetColor(hOut, 1, "#123456") end
  if char == "d" then SetColor(hOut, 1, "#0037da") end
  if char == "t" then SetTitle("game \27]2;owned\7 title") end
  if char == "m" then SetMode(hIn, bit.bor(GetMode(hIn), 0x0008)) end
  if char == "b" then
    other = other or CreateScreenBuffer()
    WriteOutputCharacter(other, "the other buffer", 2, 3)
    SetActiveScreenBuffer(other)
  end
  if char == "n" then SetActiveScreenBuffer(hOut) end
  if char == "r" then SetMode(hIn, bit.band(GetMode(hIn), bit.bnot(0x0001))) end
  if char == "\3" then print("ctrl-c key") end
  if char == "s" then SetScreenBufferSize(hOut, 120, 50) end
  if char == "i" then
    local left, top, right, bottom = GetScreenBufferRect(hOut)
    local x, y = GetScreenBufferSize(hOut)
    print(string.format("window %d %d %d %d buffer %dx%d", left, top, right, bottom, x, y))
  end
  if char == "f" then
    local font = GetCurrentFont(hOut)
    local x, y = GetLargestWindowSize(hOut)
    print(string.format("font %dx%d largest %dx%d", font.Size.X, font.Size.Y, x, y))
  end
end

function Update() Sleep(10) end
