--! size 20x3
-- Write sends every byte, takes numbers as text, and writes in the colour the
-- host's last output left.
local t = require "check"

t.eq(Write(hOut, "a\0b"), 3, "a zero byte is written too")
t.eq(Write(hOut, 42), 2)
t.eq(Write(hOut, "\r\n"), 2)
t.eq(Write(nil, "x"), 0, "a failed write counts nothing")
t.eq(Write({}, "x"), 0)
-- Called from a Lua function (not a tail call), so the message names it.
t.raises("bad argument #2 to 'Write' (string expected, got no value)", function() local n = Write(hOut) return n end)
t.raises("bad argument #2 to 'Write' (string expected, got table)", function() local n = Write(hOut, {}) return n end)

warning("w")
t.eq(Write(hOut, "Y"), 1)
Quit()
