-- A script for the terminal tests. Shows a line and waits; the key "q"
-- quits, "w" prints a line 95 cells wide, "p" makes colour 1 #123456 and "d"
-- gives it its default back, "f" prints the font and largest window sizes. Argument "quit" ends the run at once, "error"
-- fails the main chunk.
local how = ...
print("cellua pty ready")
if how == "error" then error("deliberate failure") end
if how == "quit" then Quit() end

function KeyPressed(repeats, vk, scan, char)
  if char == "q" then Quit() end
  if char == "w" then print(string.rep("=", 95)) end
  if char == "p" then SetColor(hOut, 1, "#123456") end
  if char == "d" then SetColor(hOut, 1, "#0037da") end
  if char == "f" then
    local font = GetCurrentFont(hOut)
    local x, y = GetLargestWindowSize(hOut)
    print(string.format("font %dx%d largest %dx%d", font.Size.X, font.Size.Y, x, y))
  end
end

function Update() Sleep(10) end
