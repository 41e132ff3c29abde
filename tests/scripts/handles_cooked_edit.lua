--! size 30x6
-- The editing keys of a cooked read: each line of the input edits one line
-- (see the comments there) and the lines read are these.
local t = require "check"
local platform = require "platform"

local lines = {
  "aXbc",
  "bc",
  "abcde",
  "bd",
  "one Ytwo ZXthree",
  "XYZcd",
  { "ok", nowine = true },  -- Wine's editor ignores Escape (docs/platforms.md)
  "bcd",
  "a",
  "<<0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVW",
}
for i, want in ipairs(lines) do
  local got = Read(hIn)
  if type(want) == "string" then
    t.eq(got, want .. "\r\n", "line " .. i)
  elseif not platform.wine then
    t.eq(got, want[1] .. "\r\n", "line " .. i)
  end
end
Quit()
