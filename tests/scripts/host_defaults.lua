-- The Escape and focus defaults, which apply while the script defines no
-- KeyPressed or SetFocus.
local t = require "check"

local updates, log = 0, {}
function KeyReleased(_, vk) log[#log + 1] = vk .. "@" .. updates end
function MouseMoved(x, y) log[#log + 1] = "moved@" .. updates end
function Update() updates = updates + 1 end

-- Checked when the state is closed, after the last frame.
closing = newproxy(true)
getmetatable(closing).__gc = function()
  debugprint("checked at close")
  t.eq(table.concat(log, " "), "65@0 66@0 27@" .. (updates - 1) .. " moved@" .. (updates - 1))
  t.ok(updates >= 2, "Update ran after focus came back")
end
