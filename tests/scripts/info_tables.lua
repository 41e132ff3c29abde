--! size 30x8
-- The information tables: their shapes, and agreement with the single-value
-- getters; what every information function gives without a handle.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

t.eq(SetCursorPosition(hOut, 3, 2), true)
t.eq(SetTextAttribute(hOut, 0x1E), true)

-- Basic information.
local info = GetScreenBufferInfo(hOut)
t.eq(t.keys(info), "Attributes CursorPosition MaximumWindowSize Size Window")
for _, name in ipairs { "Size", "CursorPosition", "MaximumWindowSize" } do t.eq(t.keys(info[name]), "X Y", name) end
t.eq(t.keys(info.Window), "Bottom Left Right Top")
t.same({ GetScreenBufferSize(hOut) }, { 30, 8 })
t.same({ info.Size.X, info.Size.Y }, { 30, 8 })
t.same({ GetCursorPosition(hOut) }, { 3, 2 })
t.same({ info.CursorPosition.X, info.CursorPosition.Y }, { 3, 2 })
t.eq(GetTextAttribute(hOut), 0x1E)
t.eq(info.Attributes, 0x1E)
t.same({ GetScreenBufferRect(hOut) }, { 0, 0, 29, 7 })
t.same({ info.Window.Left, info.Window.Top, info.Window.Right, info.Window.Bottom }, { 0, 0, 29, 7 })
t.same({ info.MaximumWindowSize.X, info.MaximumWindowSize.Y }, { 30, 8 })

-- Extended information: the same five fields and three more.
local ex = GetScreenBufferInfoEx(hOut)
t.eq(t.keys(ex), "Attributes ColorTable CursorPosition FullscreenSupported MaximumWindowSize PopupAttributes Size Window")
for _, name in ipairs { "Size", "CursorPosition", "MaximumWindowSize" } do t.eq(t.keys(ex[name]), "X Y", name) end
t.eq(t.keys(ex.Window), "Bottom Left Right Top")
t.same({ ex.Size.X, ex.Size.Y, ex.CursorPosition.X, ex.CursorPosition.Y, ex.Attributes }, { 30, 8, 3, 2, 0x1E })
t.same({ ex.Window.Left, ex.Window.Top, ex.Window.Right, ex.Window.Bottom }, { GetScreenBufferRect(hOut) })
t.eq(ex.PopupAttributes, GetPopupAttributes(hOut))
t.eq(ex.PopupAttributes, 0xF5)
t.eq(ex.FullscreenSupported, false)
t.eq(GetFullscreenSupported(hOut), false)

-- The palette table: keys 0..15, each an array of red, green, blue.
local palette = GetColor(hOut)
local want = {}
for n = 0, 15 do want[#want + 1] = tostring(n) end
table.sort(want)
t.eq(t.keys(palette), table.concat(want, " "))
t.eq(t.keys(ex.ColorTable), table.concat(want, " "))
for n = 0, 15 do
  t.eq(t.keys(palette[n]), "1 2 3", "entry " .. n)
  t.same(palette[n], { GetColor(hOut, n) }, "entry " .. n)
  t.same(ex.ColorTable[n], { GetColor(hOut, n) }, "entry " .. n)
end
-- The Windows 10 colours (Wine's palette is all zeros).
if not platform.wine then
  t.same(palette[0], { 12, 12, 12 })
  t.same(palette[1], { 0, 55, 218 })
  t.same(palette[14], { 249, 241, 165 })
  t.same(palette[15], { 242, 242, 242 })
end
t.same({ GetColor(hOut, "3") }, palette[3])
t.eq(t.count(GetColor(hOut, 16)), 0)
t.eq(t.count(GetColor(hOut, -1)), 0)
t.eq(t.keys(GetColor(hOut, "red")), table.concat(want, " "))

-- The maximum window is the smaller of the buffer and the largest window.
t.same({ GetLargestWindowSize(hOut) }, { 30, 8 })
t.eq(SetScreenBufferSize(hOut, 50, 20), true)
local max = GetScreenBufferInfo(hOut).MaximumWindowSize
t.same({ max.X, max.Y }, { 30, 8 })
t.eq(SetWindowInfo(hOut, true, 0, 0, 9, 3), true)
t.eq(SetScreenBufferSize(hOut, 12, 20), true)
max = GetScreenBufferInfoEx(hOut).MaximumWindowSize
t.same({ max.X, max.Y }, { 12, 8 })

-- No handle, a number, the input handle: nothing at all, and no error even
-- where the arguments after the handle are wrong.
local functions = {
  GetScreenBufferInfo = GetScreenBufferInfo, GetScreenBufferInfoEx = GetScreenBufferInfoEx,
  GetScreenBufferSize = GetScreenBufferSize, GetCursorPosition = GetCursorPosition,
  GetTextAttribute = GetTextAttribute, GetScreenBufferRect = GetScreenBufferRect,
  GetPopupAttributes = GetPopupAttributes, GetFullscreenSupported = GetFullscreenSupported,
  GetColor = GetColor, SetScreenBufferInfoEx = SetScreenBufferInfoEx, SetColor = SetColor,
}
for name, f in pairs(functions) do
  for _, handle in ipairs { false, 7, hIn } do
    if handle == false then handle = nil end
    local ok, n = pcall(function(...) return t.count(f(...)) end, handle, "not a number", "#ffffff")
    t.ok(ok, name .. " raised " .. tostring(n))
    t.eq(n, 0, name .. " with " .. tostring(handle))
  end
  t.eq(t.count(f()), 0, name .. " with nothing")
end

Quit()
