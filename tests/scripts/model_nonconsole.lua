-- On Windows, without a console (standard streams redirected) the standard
-- handles are files: console output fails with the invalid-handle error and
-- shows nowhere, input is never pending, debugger output still reaches
-- standard error. On POSIX such a run ends with "no terminal"
-- (host_startup.sh).
--! env CELLUA_HEADLESS=
--! only wine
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
