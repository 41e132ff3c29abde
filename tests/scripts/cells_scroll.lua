--! size 10x4
-- ScrollScreenBuffer: the positions of its arguments in common call shapes,
-- the clip rectangle or none, and the fill cell.
local t = require "check"

local start = {"abcdefghij", "klmnopqrst", "uvwxyzABCD", "EFGHIJKLMN"}

local function draw()
  for y, row in ipairs(start) do WriteOutputCharacter(hOut, row, 0, y - 1) end
  FillOutputAttribute(hOut, 7, -1)
end

local function screen()
  local rows = {}
  for y = 0, 3 do rows[#rows + 1] = ReadOutputCharacter(hOut, 10, 0, y) end
  return table.concat(rows, "|")
end

local cases = {
  {"four numbers, nil, two numbers, two numbers",
   {0, 1, 9, 3, nil, 0, 0, 46, 0x1F, n = 9},
   "klmnopqrst|uvwxyzABCD|EFGHIJKLMN|.........."},
  {"tables for everything",
   {{0, 0, 9, 3}, {Left = 0, Top = 0, Right = 4, Bottom = 3}, {X = 0, Y = 1}, {Char = 46, Attrib = 7}, n = 4},
   ".....fghij|abcdepqrst|klmnozABCD|uvwxyJKLMN"},
  {"table, nil, table, string", {{0, 0, 9, 0}, nil, {2, 0}, "*\7", n = 4}, "**abcdefgh|" .. start[2] .. "|" ..
   start[3] .. "|" .. start[4]},
  {"only the scroll rectangle", {{0, 1, 9, 1}, n = 1}, "klmnopqrst|" .. string.rep("\0", 10) .. "|" .. start[3] ..
   "|" .. start[4]},
  {"clip of four numbers between rectangle table and destination",
   {{0, 0, 9, 3}, 0, 0, 9, 1, 0, 1, 46, 7, n = 9},
   "..........|abcdefghij|" .. start[3] .. "|" .. start[4]},
  {"destination and fill inside the clip only",
   {{2, 0, 9, 3}, {2, 1, 3, 2}, {0, 0}, "+", n = 4},
   "abcdefghij|klopopqrst|uvyzyzABCD|EFGHIJKLMN"},
}

for _, c in ipairs(cases) do
  draw()
  t.eq(ScrollScreenBuffer(hOut, unpack(c[2], 1, c[2].n)), true, c[1])
  t.eq(screen(), c[3], c[1])
end

-- The fill cell's attribute, and character 0 attribute 0 by default.
draw()
ScrollScreenBuffer(hOut, 0, 1, 9, 3, nil, 0, 0, 46, 0x1F)
t.eq(ReadOutputAttribute(hOut, 10, 0, 3), string.rep("\31", 10))
t.eq(ReadOutputAttribute(hOut, 10, 0, 2), string.rep("\7", 10))
draw()
ScrollScreenBuffer(hOut, {0, 1, 9, 1})
t.eq(ReadOutputAttribute(hOut, 10, 0, 1), string.rep("\0", 10))

-- A destination given at the clip position is read as the clip's first two
-- numbers.
t.raises("bad argument #8 to 'ScrollScreenBuffer' (number expected, got no value)",
         function() ScrollScreenBuffer(hOut, 0, 0, 9, 0, 0, 1) end)

t.eq(ScrollScreenBuffer(nil, {0, 0, 1, 1}), false, "null handle")
t.eq(ScrollScreenBuffer(hIn, {0, 0, 1, 1}), false, "input handle")
Quit()
