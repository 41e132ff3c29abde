-- What each A function gives under code page 437 and under 65001 (UTF-8),
-- for tests/scripts/codepage_437.lua and codepage_utf8.lua: the same calls,
-- the result each code page gives. Rows 0..5 of a 20x8 console are used.
local t = require "check"
local platform = require "platform"

return function(codepage)
  local utf8 = codepage == 65001
  local function want(cp437, cp65001, got, what) t.eq(got, utf8 and cp65001 or cp437, what) end
  -- What Wine's console gets wrong under 65001 (docs/platforms.md) is not
  -- checked there.
  local function wantw(cp437, cp65001, got, what)
    if not (utf8 and platform.wine) then want(cp437, cp65001, got, what) end
  end
  local function cursor()
    local info = GetScreenBufferInfo(hOut)
    return info.CursorPosition.X, info.CursorPosition.Y
  end

  -- Write: the count is the bytes given; UTF-8 takes a cell per character.
  want(9, 9, Write(hOut, "caf\195\169 \226\152\186"), "Write count")
  want(9, 6, (cursor()), "cursor after Write")
  local row = "caf\195\169 \226\152\186    "
  wantw(row, row, ReadOutputCharacter(hOut, 13, 0, 0), "ReadOutputCharacter of the row")

  -- A character cut between two writes is put together again.
  Write(hOut, "\r\n\195")
  Write(hOut, "\169!")
  wantw("\195\169! ", "\195\169! ", ReadOutputCharacter(hOut, 4, 0, 1), "a character over two writes")

  -- WriteOutputCharacter: a wide character takes two cells.
  wantw(6, 6, WriteOutputCharacter(hOut, "\230\151\165\230\156\172", 0, 2), "WriteOutputCharacter count")
  wantw("\230\151\165\230\156\172", "\230\151\165\230\156\172", ReadOutputCharacter(hOut, 6, 0, 2),
    "ReadOutputCharacter of two wide characters")
  wantw("   ", "\230\156\172", ReadOutputCharacter(hOut, 3, utf8 and 2 or 6, 2),
    "a wide character's leading half starts the read")

  -- FillOutputCharacter and cell buffers: one byte a cell; under UTF-8 a
  -- byte of 0x80 or more alone is no character.
  FillOutputCharacter(hOut, "\195", 2, 0, 3)
  wantw("\195\195 ", "\239\191\189", ReadOutputCharacter(hOut, 3, 0, 3), "FillOutputCharacter of 0xC3")
  local cells = NewCharInfoBuffer(3, 1, 32, 7)
  cells:Set(0, 0, 65, 7)
  cells:Set(1, 0, 0xE9, 7)
  WriteOutput(hOut, cells, 0, 0, 0, 4, 2, 4)
  wantw("A\233   ", "A\239\191\189 ", ReadOutputCharacter(hOut, 5, 0, 4), "WriteOutput of A and 0xE9")
  ReadOutput(hOut, cells, 0, 0, 0, 0, 2, 0)
  want("\99\97\102", "caf", cells:Get(0, 0):sub(1, 1) .. cells:Get(1, 0):sub(1, 1) .. cells:Get(2, 0):sub(1, 1),
    "ReadOutput of caf")
  ReadOutput(hOut, cells, 0, 0, 3, 0, 5, 0)
  wantw("\195\169 ", "? ?", cells:Get(0, 0):sub(1, 1) .. cells:Get(1, 0):sub(1, 1) .. cells:Get(2, 0):sub(1, 1),
    "ReadOutput of the cells of \195\169, a blank and \226\152\186")

  -- Titles pass as bytes either way.
  SetTitle("caf\195\169")
  wantw("caf\195\169", "caf\195\169", GetTitle(), "GetTitle")

  -- Reads: typed é (char=é in the input) comes back in the code page. The
  -- raw Read takes the two that are there; the third comes later.
  SetCursorPosition(hOut, 0, 5)
  want("\130\r\n", "\195\169\r\n", Read(hIn), "a cooked Read of é")
  local mode = GetMode(hIn)
  SetMode(hIn, 0)
  want("\130\130", "\195\169\195\169", Read(hIn), "a raw Read of é twice")
  SetMode(hIn, mode)

  -- print and the error report below write through Write: the screen dump
  -- (codepage_*.screen) shows them.
  print("na\195\175ve \226\134\146")

  -- The key records' characters: é once as 0x82, or its two UTF-8 bytes in
  -- two records.
  local chars = {}
  function KeyPressed(_, _, _, char) chars[#chars + 1] = char end
  local frames = 0
  function Update()
    frames = frames + 1
    -- An error report is printed text too.
    if frames == 1 then error("f\195\164il", 0) end
    if #chars == 0 and GetMillis() < 10000 then return Sleep(10) end
    wantw("\130", "\195\169", table.concat(chars), "KeyPressed characters")
    wantw(1, 2, #chars, "KeyPressed calls")
    Quit()
  end
end
