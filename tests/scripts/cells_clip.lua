--! size 40x10
-- WriteOutput and ReadOutput of a full 80x25 frame on a smaller screen
-- buffer give back the rectangle actually copied.
local t = require "check"

local frame = NewCharInfoBuffer(80, 25, 66, 0x2E)
t.same({WriteOutput(hOut, frame, 0, 0, 0, 0, 79, 24)}, {0, 0, 39, 9}, "write clipped")
t.eq(ReadOutputCharacter(hOut, -1), string.rep("B", 400), "every screen cell written")

local back = NewCharInfoBuffer(80, 25, 46, 7)
t.same({ReadOutput(hOut, back, 0, 0, 0, 0, 79, 24)}, {0, 0, 39, 9}, "read clipped")
t.eq(back:Get(39, 9), "B.", "read inside the screen")
t.eq(back:Get(40, 9), ".\7", "buffer cells without screen data unchanged")
t.eq(back:Get(39, 10), ".\7")

t.same({WriteOutput(hOut, frame, 0, 0, 35, 8, 114, 32)}, {35, 8, 39, 9}, "offset region clipped")
Quit()
