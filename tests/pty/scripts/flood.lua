-- Draws a counter as fast as it can for half a second, never waiting, then
-- writes the final count and waits: by then the screen must show it all.
local start = GetMillis()
local n = 0

function Update()
  n = n + 1
  WriteOutputCharacter(hOut, string.format("%8d", n), 0, 0)
  if GetMillis() - start > 500 then
    WriteOutputCharacter(hOut, string.format("done %8d", n), 0, 1)
    Sleep(3000)
    Quit()
  end
end
