--! size 20x3
-- Created screen buffers are separate and stay hidden until activated.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

local a = CreateScreenBuffer()
local b = CreateScreenBuffer()
t.eq(type(a), "userdata")
t.eq(getmetatable(a).__type, "HANDLE")
t.ok(a ~= b, "two buffers, two handles")
t.ok(tostring(a) ~= tostring(b), "two handles print differently")
t.ok(a ~= hOut and b ~= hOut, "hOut stays the standard buffer")
t.eq(GetMode(a), 3, "a new buffer has the default output mode")
t.same({GetScreenBufferSize(a)}, {20, 3})
t.same({GetCursorPosition(a)}, {0, 0})

-- A new buffer is as large as the shown window, not the shown buffer, and
-- takes its text attribute and palette.
t.eq(SetScreenBufferSize(hOut, 30, 10), true)
t.eq(SetWindowInfo(hOut, true, 5, 4, 24, 6), true)
t.eq(SetTextAttribute(hOut, 0x1E), true)
t.eq(SetColor(hOut, 1, "#102030"), true)
local c = CreateScreenBuffer()
if not platform.wine then  -- a new buffer's size; the palette
  t.same({GetScreenBufferSize(c)}, {20, 3})
  t.same({GetScreenBufferRect(c)}, {0, 0, 19, 2})
  t.same({GetColor(c, 1)}, {16, 32, 48})
end
t.eq(GetTextAttribute(c), 0x1E)
t.eq(SetWindowInfo(hOut, true, 0, 0, 19, 2), true)
t.eq(SetTextAttribute(hOut, 0x07), true)

-- Writing into hidden buffers leaves the shown one alone.
t.eq(Write(a, "in buffer a"), 11)
t.eq(Write(b, "in buffer b"), 11)
Write(hOut, "standard buffer")
Quit()
