--! size 40x8
-- The history of cooked reads and its keys: each line of the input is one
-- read (see the comments there), giving these lines in turn.
local t = require "check"
local platform = require "platform"

local function expect(lines)
  for _, want in ipairs(lines) do
    t.eq(Read(hIn), want .. "\r\n", "line read")
  end
end

expect {
  "one", "two", "three",
  "three",
  "two",
  "one",
  "two", "three",
  "three", "three",
  "x",
  "hello world", "Jello world", "Jello ", "def",
  "\26",
  "two",
  "def", "one!", "y",
  "z", "z",
}

-- Wine has no SetConsoleHistoryInfo (docs/platforms.md): there the reads
-- are made but not checked.
local settable = SetHistoryInfo({ HistoryBufferSize = 2 })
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
