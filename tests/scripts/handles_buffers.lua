--! size 20x3
-- Created screen buffers are separate and stay hidden until activated.
local t = require "check"

local a = CreateScreenBuffer()
local b = CreateScreenBuffer()
t.eq(type(a), "userdata")
t.eq(getmetatable(a).__type, "HANDLE")
t.ok(a ~= b, "two buffers, two handles")
t.ok(tostring(a) ~= tostring(b), "two handles print differently")
t.ok(a ~= hOut and b ~= hOut, "hOut stays the standard buffer")
t.eq(GetMode(a), 3, "a new buffer has the default output mode")

-- Writing into hidden buffers leaves the shown one alone.
t.eq(Write(a, "in buffer a"), 11)
t.eq(Write(b, "in buffer b"), 11)
Write(hOut, "standard buffer")
Quit()
