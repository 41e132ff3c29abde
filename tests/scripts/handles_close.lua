--! size 20x3
-- Closing handles, the standard ones included, and what fails afterwards.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

t.eq(CloseHandle(), false)
t.eq(CloseHandle(42), false)

local spare = CreateScreenBuffer()
t.eq(CloseHandle(spare), true)
t.eq(CloseHandle(spare), false, "closing twice")
t.eq(GetMode(spare), nil)
t.eq(Write(spare, "lost"), 0)

Write(hOut, "before closing")
t.eq(CloseHandle(hOut), true)
t.eq(Write(hOut, "lost"), 0)
t.eq(GetMode(hOut), nil)
t.eq(SetMode(hOut, 3), false)
t.eq(SetActiveScreenBuffer(hOut), false)
if not platform.wine then t.eq(GetLastError(), "The handle is invalid.\r\n") end  -- system texts
print("nowhere to go")

t.eq(CloseHandle(hIn), true)
t.eq(Read(hIn), nil)
t.eq(GetMode(hIn), nil)

-- The console itself lives on, and still shows the closed handle's buffer.
local fresh = CreateScreenBuffer()
t.ok(fresh, "a buffer can still be created")
t.eq(Write(fresh, "fresh"), 5)
Quit()
