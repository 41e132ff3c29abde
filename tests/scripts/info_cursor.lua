--! size 20x5
-- The cursor, the window and the buffer size, with their failures.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

local function cursor() return { GetCursorInfo(hOut) } end
local function window() return { GetScreenBufferRect(hOut) } end

-- Cursor size and visibility.
t.same(cursor(), { 25, true })
t.eq(GetCursorSize(hOut), 25)
t.eq(GetCursorVisible(hOut), true)
local infoCases = {
  { { 50 }, { 50, true } },                         -- the size alone
  { { nil, false }, { 50, false } },                -- the visibility alone
  { { 30, 1 }, { 30, false } },                     -- 1 is no boolean
  { { "60", true }, { 60, true } },                 -- a numeric string is a size
  { { { Size = "40", Visible = false } }, { 40, false } },
  { { { Visible = 1 } }, { 40, false } },
  { { { Size = "big" } }, { 40, false } },
  { { { Size = 10 }, true }, { 10, false } },       -- argument 3 is not looked at
  { { { Visible = true } }, { 10, true } },
}
for i, case in ipairs(infoCases) do
  t.eq(SetCursorInfo(hOut, unpack(case[1], 1, 2)), true, "SetCursorInfo " .. i)
  t.same(cursor(), case[2], "SetCursorInfo " .. i)
end
for _, size in ipairs { 0, 101, -1 } do
  t.eq(SetCursorInfo(hOut, size), false, "size " .. size)
  t.eq(SetCursorSize(hOut, size), false, "size " .. size)
end
t.same(cursor(), { 10, true })
t.eq(SetCursorSize(hOut, 100), true)
t.eq(SetCursorSize(hOut, 1), true)
t.same(cursor(), { 1, true })
t.raises("bad argument #2 to 'SetCursorSize' (number expected, got no value)", function() SetCursorSize(hOut) end)
t.same(cursor(), { 1, true })

-- Visibility follows Lua truthiness.
local visible = {
  { false, false }, { true, true }, { 0, true }, { "", true }, { nil, false },
}
for _, case in ipairs(visible) do
  t.eq(SetCursorVisible(hOut, case[1]), true)
  t.eq(GetCursorVisible(hOut), case[2], "visibility " .. tostring(case[1]))
end
t.eq(SetCursorVisible(hOut), true)
t.eq(GetCursorVisible(hOut), false)

-- Without a handle the getters and SetCursorInfo give nothing; the two
-- setters that do not test their fetch give false.
for _, f in ipairs { GetCursorInfo, GetCursorSize, GetCursorVisible } do t.eq(t.count(f()), 0) end
t.eq(t.count(SetCursorInfo(nil, 50, true)), 0)
t.same({ SetCursorSize(nil, 50) }, { false })
t.same({ SetCursorVisible(nil, true) }, { false })
t.same({ SetCursorSize(hIn, 50) }, { false })
t.same(cursor(), { 1, false })

-- Buffer size: never smaller than the window.
local sizes = {
  { { 40, 12 }, true, { 40, 12 } },
  { { { X = 50, Y = 14 } }, true, { 50, 14 } },
  { { 19, 14 }, false, { 50, 14 } },
  { { 50, 4 }, false, { 50, 14 } },
  { {}, false, { 50, 14 } },              -- asks for 0 by 0
  { { 65536 + 40, 12 }, true, { 40, 12 } },  -- 16-bit fields wrap
}
for i, case in ipairs(sizes) do
  t.eq(SetScreenBufferSize(hOut, unpack(case[1], 1, 2)), case[2], "size " .. i)
  t.same({ GetScreenBufferSize(hOut) }, case[3], "size " .. i)
  t.same(window(), { 0, 0, 19, 4 }, "size " .. i)
end
t.raises("bad argument #3 to 'SetScreenBufferSize' (number expected, got no value)",
  function() SetScreenBufferSize(hOut, 40) end)
t.eq(SetScreenBufferSize(nil, 40, 12), false)

-- Cursor position: inside the buffer; the window moves just enough to show it.
local positions = {
  { { 5, 3 }, true, { 5, 3 }, { 0, 0, 19, 4 } },
  { { 25, 10 }, true, { 25, 10 }, { 6, 6, 25, 10 } },
  { { { X = 0, Y = 11 } }, true, { 0, 11 }, { 0, 7, 19, 11 } },
  { { 40, 0 }, false, { 0, 11 }, { 0, 7, 19, 11 } },
  { { -1, 0 }, false, { 0, 11 }, { 0, 7, 19, 11 } },
  { {}, true, { 0, 0 }, { 0, 0, 19, 4 } },
}
for i, case in ipairs(positions) do
  t.eq(SetCursorPosition(hOut, unpack(case[1], 1, 2)), case[2], "position " .. i)
  t.same({ GetCursorPosition(hOut) }, case[3], "position " .. i)
  t.same(window(), case[4], "position " .. i)
end
t.eq(SetCursorPosition(hIn, 1, 1), false)

-- The window: absolute or relative (the flag by truthiness), inside the
-- buffer, at most the largest window (20x5 here).
local windows = {
  { { true, 5, 2, 24, 6 }, true, { 5, 2, 24, 6 } },
  { { false, 1, 1, 1, 1 }, true, { 6, 3, 25, 7 } },
  { { nil, { Left = -6, Right = -10 } }, true, { 0, 3, 15, 7 } },
  { { 0, { 0, 0, 9, 3 } }, true, { 0, 0, 9, 3 } },   -- 0 is true: absolute
  { { false }, true, { 0, 0, 9, 3 } },                -- moving by nothing
  { { true }, false, { 0, 0, 9, 3 } },                -- the empty rectangle
  { { true, 0, 0, 20, 4 }, false, { 0, 0, 9, 3 } },   -- wider than the largest
  { { true, 0, 0, 19, 5 }, false, { 0, 0, 9, 3 } },   -- taller than the largest
  { { true, 30, 0, 40, 4 }, false, { 0, 0, 9, 3 } },  -- outside the buffer
  { { true, -1, 0, 9, 3 }, false, { 0, 0, 9, 3 } },
  { { false, 0, 0, 0, 9 }, false, { 0, 0, 9, 3 } },
  { { "yes", 20, 7, 39, 11 }, true, { 20, 7, 39, 11 } },
}
-- Wine takes a one-cell window and windows larger than the largest.
local wineAccepts = { [6] = true, [7] = true, [8] = true }
for i, case in ipairs(windows) do
  if not (platform.wine and wineAccepts[i]) then
    t.eq(SetWindowInfo(hOut, unpack(case[1], 1, 5)), case[2], "window " .. i)
    t.same(window(), case[3], "window " .. i)
  end
end
t.raises("bad argument #6 to 'SetWindowInfo' (number expected, got no value)",
  function() SetWindowInfo(hOut, true, 0, 0, 5) end)
t.eq(SetWindowInfo(nil, true, 0, 0, 5, 3), false)

-- Shrinking the buffer pulls the window and the cursor inside.
t.eq(SetCursorPosition(hOut, 39, 11), true)
t.eq(SetScreenBufferSize(hOut, 30, 8), true)
if not platform.wine then t.same(window(), { 10, 3, 29, 7 }) end  -- Wine moves the window elsewhere
t.same({ GetCursorPosition(hOut) }, { 29, 7 })

Quit()
