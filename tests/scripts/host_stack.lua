-- A failing Update, frame after frame, leaves the host's stack as it was:
-- memory in use stays flat.
local t = require "check"

local frames, before = 0, nil
function Update()
  frames = frames + 1
  if frames == 100 then
    collectgarbage("collect")
    before = collectgarbage("count")
  elseif frames == 3100 then
    collectgarbage("collect")
    local growth = collectgarbage("count") - before
    t.ok(growth < 8, string.format("memory grew by %.1f KB over 3000 failing frames", growth))
    Quit()
  end
  error("x", 0)
end
