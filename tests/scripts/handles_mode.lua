--! size 20x3
-- Console modes of the input and output handles.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

t.eq(GetMode(hIn), 0x1F7)
t.eq(GetMode(hOut), 0x3)
t.eq(GetMode(), nil)
t.eq(GetMode({}), nil)

for _, h in ipairs({hIn, hOut}) do
  local mode = GetMode(h)
  t.eq(SetMode(h, mode), true, "setting the mode read")
  t.eq(GetMode(h), mode)
end

if not platform.wine then  -- Wine takes undefined bits and echo without line input
  t.eq(SetMode(hIn, 0x10000), false, "unknown input bit")
  t.eq(GetLastError(), "The parameter is incorrect.\r\n")
  t.eq(SetMode(hIn, 0x4), false, "echo without line input")
  t.eq(SetMode(hOut, 0x20), false, "unknown output bit")
  t.eq(GetMode(hIn), 0x1F7, "a refused mode changes nothing")
  t.eq(GetMode(hOut), 0x3)
end

-- Called from a Lua function (not a tail call), so the message names it.
t.raises("bad argument #2 to 'SetMode' (number expected, got no value)", function() local ok = SetMode(hIn) return ok end)
t.raises("bad argument #2 to 'SetMode' (number expected, got string)", function() local ok = SetMode(hIn, "raw") return ok end)
t.eq(GetMode(hIn), 0x1F7)
t.eq(SetMode(nil, 0), false)
t.eq(SetMode(hIn, "496"), true, "a numeric string is a number")
t.eq(GetMode(hIn), 0x1F0)

-- Raw keys with the mouse: extended flags turn quick edit off.
t.eq(SetMode(hIn, bit.bor(0x10, 0x80)), true)
t.eq(GetMode(hIn), 0x90)
-- Without extended flags, insert mode and quick edit keep their values.
t.eq(SetMode(hIn, 0x1), true)
if not platform.wine then  -- Wine's mode word replaces insert and quick edit
  t.eq(GetMode(hIn), 0x81)
end

-- Output modes: without processed output control characters are cells.
t.eq(SetMode(hOut, 0), true)
Write(hOut, "a\r\nb")
t.eq(SetMode(hOut, 3), true)
Write(hOut, "\r\nc\td")
Quit()
