--! size 40x8
-- The history of cooked reads and its keys: each line of the input is one
-- read (see the comments there), giving these lines in turn.
local t = require "check"
local platform = require "platform"

-- Wine's line editor has only Up, Down and F8 of the history keys
-- (docs/platforms.md): the lines marked `nowine` are read but not checked
-- there, nor those after the history has gone another way.
local function expect(lines)
  for i, want in ipairs(lines) do
    local got = Read(hIn)
    if type(want) == "table" then
      if not (platform.wine and want.nowine) then t.eq(got, want[1] .. "\r\n", "read " .. i) end
    else
      t.eq(got, want .. "\r\n", "read " .. i)
    end
  end
end
local function nowine(line) return { line, nowine = true } end

expect {
  "one", "two", "three",
  "three",
  "two",
  nowine "one",
  "two", "three",
  nowine "three", nowine "three",
  nowine "x",
  "hello world",
}
expect {
  nowine "Jello world", nowine "Jello ", nowine "Jell", nowine "def",
  nowine "\26",
  nowine "two",
  nowine "def", nowine "one!", nowine "y",
  nowine "z", nowine "z",
}

-- Wine has no SetConsoleHistoryInfo (docs/platforms.md): there the reads
-- are made but not checked.
local settable = SetHistoryInfo({ HistoryBufferSize = 2 }) == true
t.eq(settable, not platform.wine)
local function expectIf(lines)
  if settable then return expect(lines) end
  for _ = 1, #lines do Read(hIn) end
end
expectIf { "p", "q", "r", "q" }
SetHistoryInfo({ HistoryBufferSize = 3, Flags = 1 })
expectIf { "m", "n", "m", "n" }
SetHistoryInfo({ Flags = 0 })
expectIf { "m", "n", "m", "m" }
Quit()
