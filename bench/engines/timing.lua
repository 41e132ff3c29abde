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

-- Milliseconds per call of f: the count of calls in a batch doubles until a
-- batch takes at least 50 ms (cellua's clock counts whole milliseconds),
-- then the best of `batches` such batches, the least disturbed one being the
-- closest to the engine's own cost.
function M.best(batches, f)
  local function batch(count)
    local start = M.now()
    for _ = 1, count do f() end
    return M.now() - start
  end
  local count = 1
  while batch(count) < 50 do count = count * 2 end
  local best = math.huge
  for _ = 1, batches do
    local each = batch(count) / count
    if each < best then best = each end
  end
  return best
end

return M
