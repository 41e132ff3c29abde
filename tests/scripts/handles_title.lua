--! args alpha beta
-- Console titles: the original one is the command line.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

local script = debug.getinfo(1, "S").source:sub(2)
local original = GetOriginalTitle()
if not platform.wine then  -- no original title
  t.eq(type(original), "string")
  t.ok(original:find(script, 1, true), "the original title names the script: " .. tostring(original))
  t.eq(original:sub(-11), " alpha beta")
  t.eq(GetTitle(), original, "the title starts as the original")
end

t.eq(SetTitle("Space Game"), true)
t.eq(GetTitle(), "Space Game")
t.eq(SetTitle("left\0right"), true)
t.eq(GetTitle(), "left", "the title ends at a zero byte")
t.eq(SetTitle(42), true)
t.eq(GetTitle(), "42")
-- Called from a Lua function (not a tail call), so the message names it.
t.raises("bad argument #1 to 'SetTitle' (string expected, got table)", function() local ok = SetTitle({}) return ok end)
t.raises("bad argument #1 to 'SetTitle' (string expected, got no value)", function() local ok = SetTitle() return ok end)
t.eq(GetTitle(), "42", "a failed call changes nothing")

t.eq(SetTitle(""), true)
t.eq(GetTitle(), nil, "an empty title gives nothing")

-- A title longer than the 256-byte buffer comes back cut to the buffer.
local long = string.rep("0123456789", 30)
t.eq(SetTitle(long), true)
t.eq(GetTitle(), long:sub(1, 255))
t.eq(GetOriginalTitle(), original, "setting the title keeps the original")
Quit()
