-- What print, warning and debugprint write: pieces through tostring,
-- separated by tabs, cut at a zero byte, never read as a format, cut at
-- 4095 characters on the console only.
local t = require "check"

-- Scrolls off everything but its last 5 characters before the cut.
print(string.rep("\n", 4090) .. "abcdefghij")
debugprint(string.rep("d", 4100) .. "end")

print(1, nil, true)
print()
print("ab\0cd", "x")
debugprint("ab\0cd", "x")
print("%s %d %% %n")
print(setmetatable({}, { __tostring = function() return "T" end }))

local real = tostring
tostring = function(v) return "<" .. type(v) .. ">" end
print(1, "s")
tostring = 5
local ok, err = pcall(print, "a")
print()
tostring = real
t.ok(not ok and err:find("attempt to call a number value", 1, true), "print with tostring = 5: " .. tostring(err))

-- A piece without a string form stops the line after the earlier pieces.
t.raises("'tostring' must return a string to 'print'", print, 1,
  setmetatable({}, { __tostring = function() return {} end }))
print("|")

-- warning converts each piece once per pass: debugger first, then console.
local count = 0
local counted = setmetatable({}, { __tostring = function() count = count + 1 return "n" .. count end })
warning(counted, 2)
t.eq(count, 2, "__tostring calls")
Quit()
