-- The smallest cellua script: print a greeting and end the run.
--   cellua examples/hello.lua [name]
local name = ... or "world"
print("Hello, " .. name .. "!")
print("cellua runs " .. _VERSION .. " with the console API.")
Quit()
