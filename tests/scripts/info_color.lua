--! size 30x8
-- GetColor and SetColor: the colour forms, clamping, the palette walk, and
-- the window, which SetColor leaves as it was.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md
-- Wine's palette is all zeros and ignores writes, and SetColor fails there
-- (Wine takes the window's far edges as inclusive): under Wine only the
-- argument errors and the window are checked.

local function color(n) return { GetColor(hOut, n) } end
local function window() return { GetScreenBufferRect(hOut) } end

local full = { 0, 0, 29, 7 }
t.same(window(), full)

-- Text colours: up to three two-digit hexadecimal numbers after "#".
local texts = {
  { "#FF8000", { 255, 128, 0 } },
  { "#00", { 0, 128, 0 } },       -- red only
  { "#abCD", { 171, 205, 0 } },   -- red and green, either case
  { "#1", { 1, 205, 0 } },        -- one digit is a number too
  { "#zz0000", { 1, 205, 0 } },   -- the first number fails: nothing
  { "ff8000", { 1, 205, 0 } },    -- no number sign: nothing
  { "#102030extra", { 16, 32, 48 } },
}
if not platform.wine then  -- Wine: no palette
  for _, case in ipairs(texts) do
    t.eq(SetColor(hOut, 1, case[1]), true, case[1])
    t.same(color(1), case[2], case[1])
  end
end

-- Three numbers, clamped; numeric strings count as numbers after the first.
local numbers = {
  { { 300, -5, 7 }, { 255, 0, 7 } },
  { { 1, "2", 3 }, { 1, 2, 3 } },
  { { 2 ^ 40, -2 ^ 40, 128 }, { 255, 0, 128 } },
  { { 9, 9 }, { 255, 0, 128 } },  -- two numbers: no colour
}
if not platform.wine then  -- Wine: no palette
  t.eq(SetColor(hOut, 2, 255, 0, 128), true)
  for i, case in ipairs(numbers) do
    t.eq(SetColor(hOut, 2, unpack(case[1])), true, "numbers " .. i)
    t.same(color(2), case[2], "numbers " .. i)
  end
end
t.raises("bad argument #4 to 'SetColor' (number expected, got string)", function() SetColor(hOut, 2, 1, "x", 3) end)
t.raises("bad argument #3 to 'SetColor' (number expected, got nil)", function() SetColor(hOut, 2, nil, 1, 1) end)
if not platform.wine then  -- Wine: no palette, so nothing to keep
  t.same(color(2), { 255, 0, 128 })
end

-- Tables: items 1..3, then fields R, G, B, which win; non-numbers are skipped.
local tables = {
  { { 10, 20, 30, B = 40 }, { 10, 20, 40 } },
  { { R = 5 }, { 5, 20, 40 } },
  { { "7", true, 1e9 }, { 7, 20, 255 } },
  { { R = -1, G = 256, B = "x" }, { 0, 255, 255 } },
  { setmetatable({}, { __index = { R = 1, G = 2, B = 3 } }), { 1, 2, 3 } },
  { setmetatable({}, { __index = { 9, 9, 9 } }), { 1, 2, 3 } },  -- items are read raw
}
if not platform.wine then  -- Wine: no palette
  for i, case in ipairs(tables) do
    t.eq(SetColor(hOut, 3, case[1]), true, "table " .. i)
    t.same(color(3), case[2], "table " .. i)
  end
end

-- Indexes: numeric strings work; outside 0..15 nothing changes, yet the
-- write takes place and succeeds.
local before
if not platform.wine then  -- Wine: no palette
  t.eq(SetColor(hOut, "4", "#040404"), true)
  t.same(color(4), { 4, 4, 4 })
  before = GetColor(hOut)
  for _, index in ipairs { 16, -1, 2 ^ 32 } do
    t.eq(SetColor(hOut, index, "#ffffff"), true, "index " .. index)
  end
  for n = 0, 15 do t.same(color(n), before[n], "entry " .. n) end
end
t.raises("bad argument #2 to 'SetColor' (number expected, got no value)", function() SetColor(hOut) end)
t.raises("bad argument #2 to 'SetColor' (number expected, got string)", function() SetColor(hOut, "red", "#ffffff") end)

-- The palette walk: keys that are numbers 0..15 (a numeric string too), each
-- with any colour form but a bare number.
if not platform.wine then  -- Wine: no palette
  t.eq(SetColor(hOut, {
    [0] = "#102030",
    [15] = { 1, 2, 3 },
    [16] = "#ffffff",
    [-1] = "#ffffff",
    name = "#ffffff",
    [5] = 200,
    ["7"] = { G = 77 },
  }), true)
  local want = {}
  for n = 0, 15 do want[n] = before[n] end
  want[0] = { 16, 32, 48 }
  want[15] = { 1, 2, 3 }
  want[7] = { before[7][1], 77, before[7][3] }
  for n = 0, 15 do t.same(color(n), want[n], "walk entry " .. n) end
end

-- SetColor leaves the window as it was.
t.same(window(), full)

Quit()
