--! size 100x50
-- Reads of more cells than a first temporary block holds: counts around
-- 4096 and reads to the end of a 5000-cell screen buffer.
local t = require "check"

local digits = {}
for i = 0, 4999 do digits[#digits + 1] = string.char(48 + i % 10) end
local all = table.concat(digits)
t.eq(WriteOutputCharacter(hOut, all), 5000)
local attrs = string.rep("\1\2\3\4\5", 1000)
t.eq(WriteOutputAttribute(hOut, attrs), 5000)

for _, count in ipairs({4095, 4096, 4097, 4999, 5000, 5001, 8192, -1, 2 ^ 31}) do
  local want = count > 0 and count < 5000 and count or 5000
  local chars, attrsRead = ReadOutputCharacter(hOut, count), ReadOutputAttribute(hOut, count)
  t.eq(#chars, want, "characters, count " .. count)
  t.ok(chars == all:sub(1, #chars), "characters as written, count " .. count)
  t.eq(#attrsRead, want, "attributes, count " .. count)
  t.ok(attrsRead == attrs:sub(1, #attrsRead), "attributes as written, count " .. count)
end
t.ok(ReadOutputCharacter(hOut, -1, 0, 9) == all:sub(901), "from row 9 to the end")
t.eq(#ReadOutputAttribute(hOut, 4200, 99, 8), 4101, "short at the end")
Quit()
