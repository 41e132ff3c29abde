--! size 20x4
-- Read in cooked mode (echo, backspace, Enter) and in raw mode, from
-- scripted keys.
local t = require "check"

t.eq(Read(hOut), nil, "an output handle cannot be read")
t.eq(Read(), nil)

-- Typed "hix", backspace, an arrow key and a mouse click, Enter.
t.eq(Read(hIn), "hi\r\n")
-- Without echo the typing does not show.
t.eq(SetMode(hIn, 0x3), true)
t.eq(Read(hIn), "q\r\n")
-- Raw: the characters that are there, without waiting for Enter.
t.eq(SetMode(hIn, 0), true)
t.eq(Read(hIn), "rs\r")
Quit()
