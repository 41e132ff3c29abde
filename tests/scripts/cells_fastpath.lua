-- Get and Set at the edges of number conversion: truncation toward zero, the
-- low bits kept, coordinates outside the buffer, every cell form. The same
-- results on every engine; on LuaJIT each call is repeated so that the
-- compiled methods, not only the interpreted ones, give them.
local t = require "check"

local FILL = ".\7"
local REPEAT = 100

-- Every cell of b but the one at (x, y) still holds the fill.
local function onlyChanged(b, x, y)
  for cy = 0, 24 do
    for cx = 0, 79 do
      if (cx ~= x or cy ~= y) and b:Get(cx, cy) ~= FILL then return false end
    end
  end
  return true
end

-- { Set's arguments, the cell that changes (nil: none), what Get gives there }
local sets = {
  { { 0, 0, 65, 7 }, { 0, 0 }, "A\7" },
  { { 79.9, 24.9, 66, 0x1F }, { 79, 24 }, "B\31" },
  { { -0.5, -0.9, 67, 7 }, { 0, 0 }, "C\7" },
  { { 3, 0, 0x141, 0x12345 }, { 3, 0 }, "AE" },
  { { 4, 0, -1, -1 }, { 4, 0 }, "\255\255" },
  { { 5, 0, 2 ^ 31 - 1, 7 }, { 5, 0 }, "\255\7" },
  { { 6, 0, 2 ^ 31, 0x4F }, { 6, 0 }, "\0O" },
  { { 7, 0, -2 ^ 31 - 1, 7 }, { 7, 0 }, "\255\7" },
  { { 13, 0, 75.7, 7.9 }, { 13, 0 }, "K\7" },
  { { 14, 0, -0.5, 7 }, { 14, 0 }, "\0\7" },
  { { 65536 + 8, 0, 68, 7 }, { 8, 0 }, "D\7" },
  { { 8 - 65536, 65536 + 2, 69, 7 }, { 8, 2 }, "E\7" },
  { { 32767, 0, 65, 7 } },
  { { 32768, 0, 65, 7 } },
  { { 80, 0, 65 } },
  { { 0, 25, 65, 7 } },
  { { -1, 0, 65, 7 } },
  { { 9, 0, "" } },
  { { 9, 0, "F" }, { 9, 0 }, "F\7" },
  { { 10, 0, "GH" }, { 10, 0 }, "GH" },
  { { 11, 0, "I\0xyz" }, { 11, 0 }, "I\0" },
  { { 12, 0, true } },
  { { 12, 0, nil, 7 } },
  { { 12, 0, { Char = 74 } }, { 12, 0 }, "J\7" },
  { { { 15, 1 }, 75, 0x2F }, { 15, 1 }, "K/" },
  { { { X = 16, Y = 1 }, "LM" }, { 16, 1 }, "LM" },
}
for i, case in ipairs(sets) do
  local args, at, want = case[1], case[2], case[3]
  local b = NewCharInfoBuffer(80, 25, FILL)
  for _ = 1, REPEAT do
    if not t.eq(t.count(b:Set(unpack(args, 1, table.maxn(args)))), 0, "Set case " .. i .. " returns") then break end
  end
  if at then
    t.eq(b:Get(at[1], at[2]), want, "Set case " .. i)
    t.ok(onlyChanged(b, at[1], at[2]), "Set case " .. i .. " changes one cell")
  else
    t.ok(onlyChanged(b), "Set case " .. i .. " changes nothing")
  end
end

-- { Get's arguments, what it gives (nil: nothing) }
local b = NewCharInfoBuffer(80, 25, FILL)
b:Set(0, 0, "ab")
b:Set(79, 24, "yz")
local gets = {
  { { 79.9, 24.9 }, "yz" },
  { { -0.5, -0.5 }, "ab" },
  { {}, "ab" },
  { { 65536, 0 }, "ab" },
  { { { 79, 24 } }, "yz" },
  { { 80, 0 } },
  { { 0, 25 } },
  { { -1, 0 } },
  { { 32768, 0 } },
}
for i, case in ipairs(gets) do
  for _ = 1, REPEAT do
    local got = { b:Get(unpack(case[1], 1, table.maxn(case[1]))) }
    if not t.same(got, { case[2] }, "Get case " .. i) then break end
  end
end

-- Errors name the method and the script's own line, however the call went.
local here = "cells_fastpath%.lua:%d+: "
local errors = {
  { "bad argument #4 to 'Set' %(number expected, got no value%)", function() b:Set(0, 1, 65) end },
  { "bad argument #2 to 'Get' %(number expected, got no value%)", function() b:Get(0) end },
  { "bad argument #2 to 'Set' %(number expected, got string%)", function() b:Set(0, "y", 65, 7) end },
  { "bad argument #%-2 to 'Set' %(number expected, got boolean%)", function() b:Set(0, 0, { Attrib = true }) end },
  { "bad argument #3 to 'Set' %(number expected, got no value%)", function() getmetatable(b).Set(b, 0) end },
}
for i, case in ipairs(errors) do
  for _ = 1, REPEAT do
    local ok, err = pcall(case[2])
    local shown = not ok and tostring(err):match("^[^\n]*" .. here .. case[1] .. "$")
    if not t.ok(shown, "error case " .. i .. ": " .. tostring(err)) then break end
  end
end
-- Where Get and Set are Lua functions over the C methods (LuaJIT), seeded
-- random calls give what the C methods give: the same results, the same
-- errors, the same cells afterwards.
local mt = getmetatable(b)
if debug.getinfo(mt.Set, "S").what == "Lua" then
  local function upvalue(f, name)
    for i = 1, math.huge do
      local n, v = debug.getupvalue(f, i)
      if n == nil then return nil end
      if n == name then return v end
    end
  end
  local CGet, CSet = upvalue(mt.Get, "CGet"), upvalue(mt.Set, "CSet")
  t.ok(CGet and CSet, "the C methods behind the Lua ones")
  local pool = {
    0, 1, 2, 7, -1, 0.5, -0.5, 0.99, 7.9, 8, 3, 4, -0.99, 32767, 32768, -32768, -32769, 65536 + 3, 65535,
    2 ^ 31 - 1, 2 ^ 31, -2 ^ 31, -2 ^ 31 - 1, 2 ^ 53, 1e300, -1e300, 1 / 0, -1 / 0, 255, 256, 0x141, 0x12345,
    "", "A", "AB", "ABC", "5", " 3 ", "0x2", {}, { 1, 2 }, { X = 3, Y = 1 }, { Char = 66 }, { Attrib = 0x1F },
    { Char = "x" }, true, false,
  }
  local seed = 20240611
  local function random(k) -- 0 .. k - 1, from the generator's high bits
    seed = (seed * 1103515245 + 12345) % 2147483648
    return math.floor(seed / 65536) % k
  end
  local function pick() return pool[random(#pool + 1) + 1] end -- one past the pool: nil
  local function cells(buffer)
    local all = {}
    for y = 0, 3 do
      for x = 0, 7 do all[#all + 1] = CGet(buffer, x, y) end
    end
    return table.concat(all)
  end
  local function pack(...) return { n = select("#", ...), ... } end
  local function same(a, b) return a[1] == b[1] and a[2] == b[2] and a.n == b.n end
  local function show(args)
    local shown = {}
    for k = 1, args.n do shown[k] = type(args[k]) == "string" and ("%q"):format(args[k]) or tostring(args[k]) end
    return "(" .. table.concat(shown, ", ") .. ")"
  end
  for _ = 1, 20000 do
    local n = random(6)
    local args = { n = n }
    for k = 1, n do args[k] = pick() end
    local fast, slow = NewCharInfoBuffer(8, 4, FILL), NewCharInfoBuffer(8, 4, FILL)
    local got = pack(pcall(mt.Set, fast, unpack(args, 1, n)))
    local want = pack(pcall(CSet, slow, unpack(args, 1, n)))
    if not (same(got, want) and cells(fast) == cells(slow)) then
      t.ok(false, "random Set" .. show(args) .. ": " .. tostring(got[2]) .. " / " .. tostring(want[2]))
      break
    end
    got = pack(pcall(mt.Get, fast, unpack(args, 1, n)))
    want = pack(pcall(CGet, fast, unpack(args, 1, n)))
    if not same(got, want) then
      t.ok(false, "random Get" .. show(args) .. ": " .. tostring(got[2]) .. " / " .. tostring(want[2]))
      break
    end
  end
end
Quit()
