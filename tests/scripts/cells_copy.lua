-- ReadOutput and WriteOutput: argument forms and positions, the rectangle
-- given back, and buffers that never reach the console.
local t = require "check"

-- Only a handle and a buffer: screen cell (0, 0) into buffer cell (0, 0).
WriteOutputCharacter(hOut, "Q", 0, 0)
FillOutputAttribute(hOut, 0x1E, 1, 0, 0)
local b = NewCharInfoBuffer(2, 2, 46, 7)
t.same({ReadOutput(hOut, b)}, {0, 0, 0, 0}, "default region")
t.eq(b:Get(0, 0), "Q\30")
t.eq(b:Get(1, 0), ".\7", "cells outside the region unchanged")

-- Numbers and table forms make the same call.
local w = NewCharInfoBuffer(80, 25, 65, 0x1F)
t.same({WriteOutput(hOut, w, 0, 0, 0, 0, 79, 24)}, {0, 0, 79, 24}, "numbers")
t.same({WriteOutput(hOut, w, {X = 0, Y = 0}, {Left = 0, Top = 0, Right = 79, Bottom = 24})}, {0, 0, 79, 24},
       "tables")
t.same({WriteOutput(hOut, w, {0, 0}, 10, 10, 12, 11)}, {10, 10, 12, 11}, "region numbers at 4 after a table")
t.same({ReadOutput(hOut, b, 1, 1, {79, 24, 80, 30})}, {79, 24, 79, 24}, "region table at 5 after numbers")
t.eq(b:Get(1, 1), "A\31")
t.raises("bad argument #8 to 'WriteOutput' (number expected, got no value)",
         function() WriteOutput(hOut, w, 0, 0, 0, 0, 79) end)

-- The region is clipped to the screen and to the buffer from its coordinate.
local src = NewCharInfoBuffer(3, 2)
for y = 0, 1 do for x = 0, 2 do src:Set(x, y, 65 + y * 3 + x, 1 + y * 3 + x) end end
t.same({WriteOutput(hOut, src, 2, 1, 5, 5, 9, 9)}, {5, 5, 5, 5}, "limited by the buffer from its coordinate")
t.eq(ReadOutputCharacter(hOut, 1, 5, 5), "F")
t.same({WriteOutput(hOut, src, 0, 0, 78, 23, 90, 30)}, {78, 23, 79, 24}, "clipped at the bottom-right corner")
t.eq(ReadOutputCharacter(hOut, 2, 78, 24), "DE")

-- Not a buffer, a buffer with a negative dimension, a failing handle.
t.eq(t.count(ReadOutput(hOut, {})), 0, "table instead of a buffer")
t.eq(t.count(WriteOutput(hOut, hOut, 0, 0, 0, 0, 1, 1)), 0, "handle instead of a buffer")
t.eq(t.count(ReadOutput(hOut)), 0, "no buffer")
WriteOutputCharacter(hOut, "unchanged", 0, 10)
for _, neg in ipairs({NewCharInfoBuffer(-3, 2), NewCharInfoBuffer(3, -2)}) do
  t.eq(t.count(WriteOutput(hOut, neg, 0, 0, 0, 10, 5, 12)), 0, "negative size, write")
  t.eq(t.count(ReadOutput(hOut, neg, 0, 0, 0, 10, 5, 12)), 0, "negative size, read")
end
t.eq(ReadOutputCharacter(hOut, 9, 0, 10), "unchanged")
t.eq(t.count(WriteOutput(nil, w, 0, 0, 0, 0, 1, 1)), 0, "null handle")
t.eq(t.count(ReadOutput(hIn, w, 0, 0, 0, 0, 1, 1)), 0, "input handle")

Quit()
