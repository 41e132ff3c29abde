-- A panic whose message cannot be printed (tostring itself fails) still
-- ends the process with status 1 instead of failing again without end.
--! status 1
--! env ASAN_OPTIONS=detect_leaks=0
tostring = function() error("tostring fails", 0) end
setmetatable(_G, { __index = function(_, name)
  if name == "Update" then error("panic", 0) end
end })
