-- The frame loop looks Update up by name every frame and calls it only when
-- it is a function; the host never restores globals the script replaced.
local t = require "check"

local calls = {}
local function called(name) calls[#calls + 1] = name end

local replaced = function() end
hOut, print = 5, replaced

local function C()
  called("C")
  t.eq(hOut, 5, "hOut stays replaced")
  t.eq(print, replaced, "print stays replaced")
  Quit()
end
local callable = setmetatable({}, { __call = function() called("table") end })
local function B()
  called("B")
  Update = callable
end
local function A()
  called("A")
  Update = B
end

-- No Update in the main chunk: the loop pumps input until a callback sets one.
function KeyPressed(_, _, _, char)
  called("key" .. char)
  Update = char == "1" and A or C
end

-- Checked when the state is closed, after the last frame.
closing = newproxy(true)
getmetatable(closing).__gc = function()
  debugprint("checked at close")
  t.eq(table.concat(calls, " "), "key1 A B key2 C")
end
