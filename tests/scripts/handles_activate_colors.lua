--! size 20x3
-- A new buffer takes the colours of the buffer shown when it is created:
-- its blank cells too, not only the text it is written with.
warning("yellow")  -- hOut's text attribute becomes 0x0E
local scene = CreateScreenBuffer()
Write(scene, "scene")
SetActiveScreenBuffer(scene)
Quit()
