-- Assertions for script tests. A failed check writes "FAIL ..." to the
-- debugger output (standard error under the test runner), which fails the
-- test, and goes on so one run reports every failure.
local M = { failures = 0 }

local function where()
  local info = debug.getinfo(3, "Sl")
  return info.short_src .. ":" .. (info.currentline or 0)
end

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

function M.ok(cond, msg)
  if not cond then
    M.failures = M.failures + 1
    debugprint("FAIL " .. where() .. ": " .. (msg or "check failed"))
  end
  return cond
end

function M.eq(got, want, msg)
  if got ~= want then
    M.failures = M.failures + 1
    debugprint("FAIL " .. where() .. ": " .. (msg or "") .. " got " .. show(got) .. ", want " .. show(want))
    return false
  end
  return true
end

-- Checks the results of a call: t.same({f(...)}, {1, 2}) compares each one
-- and the count.
function M.same(got, want, msg)
  local n = math.max(#got, #want, got.n or 0, want.n or 0)
  for i = 1, n do
    if got[i] ~= want[i] then
      M.failures = M.failures + 1
      debugprint("FAIL " .. where() .. ": " .. (msg or "") .. " result " .. i .. " got " .. show(got[i]) ..
                 ", want " .. show(want[i]))
      return false
    end
  end
  return true
end

-- Checks that f raises an error whose message contains `pattern` (plain).
function M.raises(pattern, f, ...)
  local ok, err = pcall(f, ...)
  if ok then
    M.failures = M.failures + 1
    debugprint("FAIL " .. where() .. ": no error, want one containing " .. show(pattern))
    return false
  end
  if not string.find(tostring(err), pattern, 1, true) then
    M.failures = M.failures + 1
    debugprint("FAIL " .. where() .. ": error " .. show(tostring(err)) .. ", want one containing " .. show(pattern))
    return false
  end
  return true
end

-- How many values a call gives: t.count(f(...)).
function M.count(...) return select("#", ...) end

-- A table's keys, sorted and joined by spaces, to compare its shape.
function M.keys(tbl)
  local list = {}
  for k in pairs(tbl) do list[#list + 1] = tostring(k) end
  table.sort(list)
  return table.concat(list, " ")
end

return M
