-- A full-screen script with a faulty key handler: every frame it paints the
-- whole window, so the in-console report of an error is covered at once.
-- "e" fails in KeyPressed, "x" fails with another message, "d" writes a
-- debugger line, "q" quits; the top line counts the keys. Argument "update"
-- makes Update fail every frame, before it reaches its Sleep.
local mode = ...
local width, height = GetScreenBufferSize(hOut)
local row = string.rep("#", width)
local keys = 0

function KeyPressed(repeats, vk, scan, char)
  keys = keys + 1
  if char == "q" then Quit() end
  if char == "d" then debugprint("debugprint " .. keys) end
  if char == "e" then
    local player = nil
    player.x = 1  -- the bug
  end
  if char == "x" then error("second kind") end
end

function Update()
  for y = 0, height - 1 do WriteOutputCharacter(hOut, row, 0, y) end
  WriteOutputCharacter(hOut, "fullscreen ready, keys " .. keys, 0, 0)
  if mode == "update" then error("update fails") end
  Sleep(10)
end
