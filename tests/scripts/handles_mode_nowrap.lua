--! size 20x3
-- Output without wrapping: the last cell of the row takes every further
-- character.
local t = require "check"

t.eq(SetMode(hOut, 1), true)
t.eq(Write(hOut, "0123456789ABCDEFGHIJKLMNO"), 25)
Quit()
