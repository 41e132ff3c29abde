--! size 20x3
-- Activating a created buffer shows it; host output still goes to hOut.
local t = require "check"

local scene = CreateScreenBuffer()
Write(scene, "scene line 1\r\nscene line 2")
t.eq(WriteOutputCharacter(scene, "cells", 0, 2), 5)
t.eq(FillOutputAttribute(scene, 0x1F, 5, 0, 2), 5)
t.eq(SetActiveScreenBuffer(scene), true)
print("printed while the scene is shown")
t.eq(SetActiveScreenBuffer(hIn), false, "the input buffer cannot be shown")
t.eq(SetActiveScreenBuffer(), false)
t.eq(SetActiveScreenBuffer(42), false)

-- A closed buffer can no longer be shown; the one shown stays.
local other = CreateScreenBuffer()
t.eq(CloseHandle(other), true)
t.eq(SetActiveScreenBuffer(other), false)
Quit()
