-- Rectangle copies and scrolls at the edges of the screen buffer, as
-- Microsoft documents them: a region clipped at the top-left shifts into the
-- cell buffer, a copy of nothing succeeds with Right and Bottom one before
-- Left and Top, and an empty clip rectangle changes nothing. (Wine's console
-- differs on each of these.)
local t = require "check"

local src = NewCharInfoBuffer(3, 2)
for y = 0, 1 do for x = 0, 2 do src:Set(x, y, 65 + y * 3 + x, 7) end end
WriteOutputCharacter(hOut, "abc")

t.same({WriteOutput(hOut, src, 0, 0, -2, -1, 3, 2)}, {0, 0, 0, 0}, "region before the top-left corner")
t.eq(ReadOutputCharacter(hOut, 2, 0, 0), "Fb", "shifted into the buffer")

t.same({WriteOutput(hOut, src, 0, 0, 90, 30, 95, 35)}, {90, 30, 89, 29}, "outside the screen")
t.same({WriteOutput(hOut, src, 0, 0, 5, 5, 4, 7)}, {5, 5, 4, 4}, "inverted region")
t.same({ReadOutput(hOut, src, 3, 0, 0, 0, 2, 2)}, {0, 0, -1, -1}, "coordinate outside the buffer")
t.same({WriteOutput(hOut, NewCharInfoBuffer(0, 5), 0, 0, 0, 0, 5, 5)}, {0, 0, -1, -1}, "buffer without cells")
t.eq(src:Get(0, 0), "A\7", "nothing read into the buffer")

-- A clip table with only Top and Bottom keeps Left 32767 and Right -32768.
t.eq(ScrollScreenBuffer(hOut, {0, 0, 79, 24}, {Top = 0, Bottom = 10}, {0, 1}, "*"), true, "empty clip")
t.eq(ReadOutputCharacter(hOut, 3, 0, 0), "Fbc", "nothing scrolled")
t.eq(ReadOutputCharacter(hOut, 1, 0, 1), " ", "nothing filled")
Quit()
