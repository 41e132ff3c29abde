--! size 20x2
-- A cooked read gives a key's character once per repeat, and echoes each.
local t = require "check"

t.eq(Read(hIn), "aaa\r\n")
Quit()
