--! size 20x5
-- The largest window, the font, the command history, the selection and the
-- text attribute.
local t = require "check"
local platform = require "platform"  -- Wine's faults: docs/platforms.md

-- The largest window comes back as two numbers, even without a handle.
t.same({ GetLargestWindowSize(hOut) }, { 20, 5 })
t.same({ GetLargestWindowSize() }, { 0, 0 })
t.same({ GetLargestWindowSize(hIn) }, { 0, 0 })

-- The font: an index and the cell size in pixels, whatever the flag.
for _, flag in ipairs { false, true, 0 } do
  local font = GetCurrentFont(hOut, flag)
  t.eq(t.keys(font), "Font Size")
  t.eq(t.keys(font.Size), "X Y")
  if not platform.wine then  -- the font size
    t.same({ font.Font, font.Size.X, font.Size.Y }, { 0, 8, 16 }, "flag " .. tostring(flag))
  end
end
t.eq(t.keys(GetCurrentFont(hOut)), "Font Size")
t.eq(t.count(GetCurrentFont()), 0)
t.eq(t.count(GetCurrentFont(hIn, true)), 0)

-- Wine has no history and selection calls: they fail, as on Windows
-- before Vista.
if platform.wine then
  t.eq(t.count(GetHistoryInfo()), 0)
  t.eq(t.count(SetHistoryInfo({})), 0, "a setter whose read fails")
  t.eq(t.count(GetSelectionInfo()), 0)
else
  -- History: read, merge, write.
  local function history()
    local h = GetHistoryInfo()
    return { h.HistoryBufferSize, h.NumberOfHistoryBuffers, h.Flags }
  end
  t.eq(t.keys(GetHistoryInfo()), "Flags HistoryBufferSize NumberOfHistoryBuffers")
  t.same(history(), { 50, 4, 0 })
  local merges = {
    { { HistoryBufferSize = 100 }, { 100, 4, 0 } },
    { { NumberOfHistoryBuffers = "8", Flags = 1 }, { 100, 8, 1 } },
    { {}, { 100, 8, 1 } },
    { 5, { 100, 8, 1 } },           -- not a table: written back unchanged
    { nil, { 100, 8, 1 } },
    { { HistoryBufferSize = -1 }, { 4294967295, 8, 1 } },  -- unsigned, never negative
    { { HistoryBufferSize = 2 ^ 32 + 7, Flags = 0 }, { 7, 8, 0 } },
  }
  for i, case in ipairs(merges) do
    t.eq(SetHistoryInfo(case[1]), true, "merge " .. i)
    t.same(history(), case[2], "merge " .. i)
  end
  t.raises("bad argument #-1 to 'SetHistoryInfo' (number expected, got string)",
    function() SetHistoryInfo { HistoryBufferSize = "many" } end)
  t.raises("bad argument #-1 to 'SetHistoryInfo' (number expected, got boolean)",
    function() SetHistoryInfo { HistoryBufferSize = 9, Flags = true } end)
  t.same(history(), { 7, 8, 0 })

  -- No selection.
  local selection = GetSelectionInfo()
  t.eq(t.keys(selection), "Flags Selection SelectionAnchor")
  t.eq(t.keys(selection.SelectionAnchor), "X Y")
  t.eq(t.keys(selection.Selection), "Bottom Left Right Top")
  t.eq(selection.Flags, 0)
  t.same({ selection.SelectionAnchor.X, selection.SelectionAnchor.Y }, { 0, 0 })
  local s = selection.Selection
  t.same({ s.Left, s.Top, s.Right, s.Bottom }, { 0, 0, 0, 0 })
end

-- The text attribute: a number (16 bits), the first byte of a string, or 0.
local attributes = {
  { 0x1E, 0x1E }, { 0x10007, 7 }, { "A", 65 }, { "\200x", 200 }, { "", 0 }, { nil, 0 }, { true, 0 },
}
for _, case in ipairs(attributes) do
  t.eq(SetTextAttribute(hOut, case[1]), true)
  t.eq(GetTextAttribute(hOut), case[2], "attribute " .. tostring(case[1]))
end
t.eq(SetTextAttribute(nil, 7), false)
t.eq(SetTextAttribute(hIn, 7), false)

Quit()
