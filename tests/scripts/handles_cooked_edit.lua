--! size 30x6
-- The editing keys of a cooked read: each line of the input edits one line
-- (see the comments there) and the lines read are these.
local t = require "check"

local lines = {
  "aXbc",
  "bc",
  "abcde",
  "bd",
  "one Ytwo ZXthree",
  "XYZcd",
  "ok",
  "bcd",
  "ac",
  "<<0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVW",
}
for i, want in ipairs(lines) do
  t.eq(Read(hIn), want .. "\r\n", "line " .. i)
end
Quit()
