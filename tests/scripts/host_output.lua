-- Each kind of host output in its own colour: print bright white, warning
-- bright yellow, error reports bright red, the panic handler bright
-- magenta; debugprint leaves the console alone. The run ends in the panic
-- handler: an __index on the globals table fails during the frame loop's
-- own lookup of Update, outside any protected call.
--! status 1
--! env ASAN_OPTIONS=detect_leaks=0
print("print")
warning("warning")
debugprint("debug")

local frames = 0
function Update()
  frames = frames + 1
  if frames == 1 then error("report", 0) end
  Update = nil
  setmetatable(_G, { __index = function(_, name)
    if name == "Update" then error("panic", 0) end
  end })
end
