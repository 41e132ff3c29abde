-- Without a console (no CELLUA_HEADLESS, standard streams redirected) the
-- standard handles are files: console output fails with the invalid-handle
-- error and shows nowhere, input is never pending, debugger output still
-- reaches standard error. (The dump settings are emptied too: without
-- CELLUA_HEADLESS they would be warned about.)
--! env CELLUA_HEADLESS=
--! env CELLUA_SCREEN=
--! env CELLUA_ATTRS=
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md
print("not shown")
if not platform.wine then t.eq(GetLastError(), "The handle is invalid.\r\n") end  -- system texts
local frames = 0
function Update()
  frames = frames + 1
  if frames == 3 then
    debugprint("three frames")
    Quit()
  end
end
