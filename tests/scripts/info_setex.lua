--! size 30x8
-- SetScreenBufferInfoEx: read, merge, write; the window's far edges count
-- as exclusive in the write, as they do on Windows.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

local function window() return { GetScreenBufferRect(hOut) } end
local function restore() t.eq(SetWindowInfo(hOut, true, 0, 0, 29, 7), true) end
-- Under Wine the window after a write goes unchecked: Wine takes the far
-- edges as inclusive.

-- The table that the get gave, written back: the same record, the window one
-- cell smaller each way.
local info = GetScreenBufferInfoEx(hOut)
local palette = GetColor(hOut)
t.eq(SetScreenBufferInfoEx(hOut, info), true)
if not platform.wine then t.same(window(), { 0, 0, 28, 6 }) end
t.same({ GetScreenBufferSize(hOut) }, { 30, 8 })
t.same({ GetCursorPosition(hOut) }, { 0, 0 })
t.eq(GetTextAttribute(hOut), info.Attributes)
t.eq(GetPopupAttributes(hOut), info.PopupAttributes)
for n = 0, 15 do t.same({ GetColor(hOut, n) }, palette[n], "entry " .. n) end
t.eq(SetScreenBufferInfoEx(hOut, GetScreenBufferInfoEx(hOut)), true)
if not platform.wine then t.same(window(), { 0, 0, 27, 5 }) end
restore()

-- An empty table writes back what was read.
t.eq(SetScreenBufferInfoEx(hOut, {}), true)
if not platform.wine then t.same(window(), { 0, 0, 28, 6 }) end
restore()

-- Each field on its own. Wine checks the cursor against the old size, and
-- refuses the whole window given with exclusive far edges (inclusive there).
if not platform.wine then
  t.eq(SetScreenBufferInfoEx(hOut, { Size = { 40, 10 }, CursorPosition = { X = 35, Y = 9 }, Window = { 2, 1, 12, 6 } }), true)
  t.same({ GetScreenBufferSize(hOut) }, { 40, 10 })
  t.same({ GetCursorPosition(hOut) }, { 35, 9 })
  t.same(window(), { 2, 1, 11, 5 })
  t.eq(SetScreenBufferInfoEx(hOut, { Size = { X = 30, Y = 8 }, Window = { Left = 0, Top = 0, Right = 30, Bottom = 8 } }), true)
  t.same({ GetScreenBufferSize(hOut) }, { 30, 8 })
  t.same(window(), { 0, 0, 29, 7 })
  t.same({ GetCursorPosition(hOut) }, { 29, 7 })  -- pulled inside the smaller buffer

  local attributes = {
    { 7 + 2 ^ 16, 7 },
    { -1, 65535 },
    { "30", 30 },
    { 0x1E, 0x1E },
  }
  for _, case in ipairs(attributes) do
    t.eq(SetScreenBufferInfoEx(hOut, { Attributes = case[1], PopupAttributes = case[1], Window = { 0, 0, 30, 8 } }), true)
    t.eq(GetTextAttribute(hOut), case[2], "attributes " .. tostring(case[1]))
    t.eq(GetPopupAttributes(hOut), case[2], "popup attributes " .. tostring(case[1]))
  end

  -- Only the ColorTable field reaches the palette, by the palette walk.
  palette = GetColor(hOut)
  t.eq(SetScreenBufferInfoEx(hOut, { ColorTable = { [2] = "#00ff00", [3] = 5 }, Window = { 0, 0, 30, 8 } }), true)
  palette[2] = { 0, 255, 0 }
  for n = 0, 15 do t.same({ GetColor(hOut, n) }, palette[n], "entry " .. n) end
  t.eq(SetScreenBufferInfoEx(hOut, { [2] = "#ff0000", ColorTable = "#ff0000", Window = { 0, 0, 30, 8 } }), true)
  for n = 0, 15 do t.same({ GetColor(hOut, n) }, palette[n], "entry " .. n) end
end

-- A number where a coordinate or rectangle table belongs changes nothing.
t.eq(SetScreenBufferInfoEx(hOut, { Size = 40, CursorPosition = 1, Window = 3, MaximumWindowSize = 2 }), true)
t.same({ GetScreenBufferSize(hOut) }, { 30, 8 })
if not platform.wine then  -- the cursor from the cases Wine skips above; the window
  t.same({ GetCursorPosition(hOut) }, { 29, 7 })
  t.same(window(), { 0, 0, 28, 6 })
end
restore()

-- Errors are raised before anything is written.
local errors = {
  { "attempt to index", nil },
  { "attempt to index", 5 },
  { "bad argument #-1 to 'SetScreenBufferInfoEx' (number expected, got boolean)", { Attributes = true } },
  { "bad argument #-1 to 'SetScreenBufferInfoEx' (number expected, got string)", { PopupAttributes = "x" } },
  { "bad argument #-1 to 'SetScreenBufferInfoEx' (number expected, got string)",
    { Size = { 50, 20 }, Window = { X = 1, Left = "far" } } },
}
for _, case in ipairs(errors) do
  t.raises(case[1], function() SetScreenBufferInfoEx(hOut, case[2]) end)
  t.same(window(), { 0, 0, 29, 7 }, case[1])
  t.same({ GetScreenBufferSize(hOut) }, { 30, 8 }, case[1])
end
t.raises("attempt to index", function() SetScreenBufferInfoEx(hOut) end)

-- A record the console refuses: false, and nothing changes.
t.eq(SetScreenBufferInfoEx(hOut, { Size = { 0, 8 } }), false)
t.same({ GetScreenBufferSize(hOut) }, { 30, 8 })
t.same(window(), { 0, 0, 29, 7 })

Quit()
