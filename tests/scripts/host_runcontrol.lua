-- Sleep's arguments, the millisecond clock and the last-error text.
local t = require "check"

local start = GetMillis()
t.ok(start >= 0 and start < 10000, "GetMillis counts from just before loading: " .. start)

-- Not tail calls, so the messages carry the function's name.
t.raises("bad argument #1 to 'Sleep' (number expected, got table)", function() Sleep({}) end)
t.raises("bad argument #1 to 'Sleep' (number expected, got no value)", function() Sleep() end)
t.raises("bad argument #1 to 'Sleep' (number expected, got string)", function() Sleep("soon") end)
t.same({ Sleep(-1) }, {}, "a negative sleep returns at once")
t.same({ Sleep(0) }, {})

local before = GetMillis()
Sleep("15")
t.ok(GetMillis() - before >= 15, "Sleep('15') sleeps 15 ms")

local last = GetMillis()
for _ = 1, 10000 do
  local now = GetMillis()
  if now < last then t.ok(false, "GetMillis went back from " .. last .. " to " .. now) break end
  last = now
end

t.same({ Pause(false) }, {}, "Pause returns nothing")
t.same({ Quit() }, {}, "Quit returns nothing")
