-- What both engine benchmarks share: a clock, a report line, and whether the
-- console is there. Under cellua the console functions are globals and
-- reports go to the debugger output; under a plain interpreter there is no
-- console and reports go to standard output.
local M = {}

M.console = NewCharInfoBuffer ~= nil
M.report = debugprint or print

-- Milliseconds from some fixed point: process CPU time where os exists,
-- cellua's performance counter otherwise.
if os and os.clock then
  M.now = function() return os.clock() * 1000 end
else
  M.now = GetMillis
end

-- The best of `batches` runs of `count` calls of f, as milliseconds per call:
-- the least disturbed batch is the closest to the engine's own cost.
function M.best(batches, count, f)
  local best = math.huge
  for _ = 1, batches do
    local start = M.now()
    for _ = 1, count do f() end
    local each = (M.now() - start) / count
    if each < best then best = each end
  end
  return best
end

return M
