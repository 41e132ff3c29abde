-- Quit and Pause: the last store before the frame loop's test decides, and
-- the focus default overrides an earlier Quit.
local t = require "check"

local updates, seen = 0, {}
function Update() updates = updates + 1 end

local actions = {
  -- Quit, then a focus record (no SetFocus): the run goes on.
  ["1"] = function() Quit() end,
  -- 0 and "" are true: paused, so Update stops until Pause().
  ["2"] = function() Pause(0) end,
  ["3"] = function() Pause("") end,
  ["4"] = function() Pause() end,
  -- Quit, then focus lost: paused, and the pump waits for the next record.
  ["5"] = function() Quit() end,
  ["6"] = function() Quit() end,
}
function KeyPressed(_, _, _, char)
  seen[char] = updates
  actions[char]()
end

-- Quit then Pause(false) in the main chunk: Running, so the frames run.
Quit()
Pause(false)

-- Checked when the state is closed, after the last frame.
closing = newproxy(true)
getmetatable(closing).__gc = function()
  debugprint("checked at close")
  t.eq(seen["1"], 0, "the first frame ran after Quit(); Pause(false)")
  t.ok(seen["2"] and seen["2"] > seen["1"], "the run went on after Quit and focus gained")
  t.eq(seen["3"], seen["2"], "no Update while paused by Pause(0)")
  t.eq(seen["4"], seen["3"], "no Update while paused by Pause('')")
  t.ok(seen["5"] and seen["5"] > seen["4"], "Update again after Pause()")
  t.eq(seen["6"], seen["5"], "no Update while paused by focus lost after Quit")
  t.eq(updates, seen["6"] + 1, "one Update after the last Quit")
end
