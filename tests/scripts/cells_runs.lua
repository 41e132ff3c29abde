-- Runs of characters and attributes: forms and positions, rows wrapping,
-- short runs at the buffer end, negative and huge counts, fills.
local t = require "check"

-- Writes and reads wrap rows and stop at the buffer end (80x25 = 2000 cells).
t.eq(WriteOutputCharacter(hOut, string.rep("y", 3000)), 2000, "write short at the end")
t.eq(WriteOutputCharacter(hOut, "ABCDEFGHIJ", 75, 0), 10)
t.eq(ReadOutputCharacter(hOut, 10, 75, 0), "ABCDEFGHIJ", "read across a row end")
t.eq(ReadOutputCharacter(hOut, 5, {X = 0, Y = 1}), "FGHIJ", "coordinate table")
t.eq(ReadOutputCharacter(hOut, "3", 75, 0), "ABC", "numeric string count")
t.eq(ReadOutputCharacter(hOut, 1), "y", "default coordinate")
t.eq(WriteOutputCharacter(hOut, "0123456789", 75, 24), 5, "write short at the end")
t.eq(ReadOutputCharacter(hOut, 10, 75, 24), "01234", "read short at the end")

-- Negative and huge counts read to the buffer end; 2^32 is a count of 0.
t.eq(ReadOutputCharacter(hOut, -1, 0, 24), "yyyyy" .. string.rep("y", 70) .. "01234")
t.eq(#ReadOutputCharacter(hOut, 2 ^ 31, 70, 24), 10)
t.eq(#ReadOutputCharacter(hOut, -5), 2000)
t.eq(#ReadOutputAttribute(hOut, -1, 0, 0), 2000)
t.eq(ReadOutputCharacter(hOut, 2 ^ 32, 0, 0), "")
t.eq(ReadOutputCharacter(hOut, 0), "")

-- A start outside the buffer handles no cell.
t.eq(ReadOutputCharacter(hOut, 5, 80, 0), "")
t.eq(ReadOutputAttribute(hOut, 5, 0, -1), "")
t.eq(WriteOutputCharacter(hOut, "zz", 0, 25), 0)
t.eq(FillOutputAttribute(hOut, 1, 5, -1, 0), 0)

-- Required arguments, and failing handles.
t.raises("bad argument #2 to 'ReadOutputCharacter' (number expected, got no value)",
         function() ReadOutputCharacter(hOut) end)
t.raises("bad argument #2 to 'ReadOutputAttribute' (number expected, got string)",
         function() ReadOutputAttribute(hOut, "x") end)
t.raises("bad argument #2 to 'WriteOutputCharacter' (string expected, got table)",
         function() WriteOutputCharacter(hOut, {}) end)
t.raises("bad argument #2 to 'WriteOutputAttribute' (string expected, got nil)",
         function() WriteOutputAttribute(hOut, nil) end)
t.raises("bad argument #3 to 'FillOutputCharacter' (number expected, got no value)",
         function() FillOutputCharacter(hOut, "a") end)
t.raises("bad argument #3 to 'FillOutputAttribute' (number expected, got boolean)",
         function() FillOutputAttribute(hOut, 7, true) end)
t.eq(t.count(ReadOutputCharacter(nil, 5)), 0, "null handle")
t.eq(t.count(ReadOutputAttribute(hIn, 5)), 0, "input handle")
t.eq(t.count(WriteOutputCharacter(hIn, "a")), 0)
t.eq(t.count(WriteOutputAttribute(nil, "a")), 0)
t.eq(t.count(FillOutputCharacter(nil, "a", 1)), 0)
t.eq(t.count(FillOutputAttribute(nil, 7, 1)), 0)

-- Text: a number in its text form, zero bytes as they are.
t.eq(WriteOutputCharacter(hOut, 42, 0, 2), 2)
t.eq(ReadOutputCharacter(hOut, 3, 0, 2), "42y")
t.eq(WriteOutputCharacter(hOut, "a\0b", 0, 3), 3)
t.eq(ReadOutputCharacter(hOut, 3, 0, 3), "a\0b")

-- Attributes travel as their low byte.
t.eq(WriteOutputAttribute(hOut, "\31\159", 0, 4), 2)
t.eq(ReadOutputAttribute(hOut, 2, 0, 4), "\31\159")
t.eq(WriteOutputAttribute(hOut, 7, 0, 5), 1, "a number in its text form")
t.eq(ReadOutputAttribute(hOut, 1, 0, 5), "7")
t.eq(ReadOutputCharacter(hOut, 1, 0, 5), "y", "attributes leave characters alone")
t.eq(FillOutputAttribute(hOut, 0x00F0, 1, 0, 6), 1)
t.eq(ReadOutputAttribute(hOut, 1, 0, 6), "\240")
t.eq(FillOutputAttribute(hOut, 0x80F0, 1, 0, 6), 1)
t.eq(ReadOutputAttribute(hOut, 1, 0, 6), "\240", "high-byte flags are not given back")
t.eq(WriteOutputAttribute(hOut, "\1\2\3\4\5\6", 77, 7), 6)
t.eq(ReadOutputAttribute(hOut, 6, 77, 7), "\1\2\3\4\5\6", "attributes across a row end")
t.eq(WriteOutputAttribute(hOut, "\1\2\3\4", 78, 24), 2)
t.eq(ReadOutputAttribute(hOut, 9, 78, 24), "\1\2", "attributes short at the end")

-- Fills: the character from a string's first byte or a number's low byte,
-- 0 from anything else; negative counts fill to the buffer end.
t.eq(FillOutputCharacter(hOut, "#", 2, 0, 8), 2)
t.eq(FillOutputCharacter(hOut, 35 + 256, 2, 2, 8), 2)
t.eq(FillOutputCharacter(hOut, "65", 1, 4, 8), 1)
t.eq(ReadOutputCharacter(hOut, 5, 0, 8), "####6")
t.eq(FillOutputCharacter(hOut, nil, 2, 0, 8), 2)
t.eq(FillOutputCharacter(hOut, {}, 1, 2, 8), 1)
t.eq(ReadOutputCharacter(hOut, 4, 0, 8), "\0\0\0#")
t.eq(FillOutputCharacter(hOut, "-", -1, 0, 20), 400)
t.eq(FillOutputAttribute(hOut, 0x1F, -1, 0, 24), 80)
t.eq(FillOutputAttribute(hOut, "\20", 100, 40, 24), 40)
t.eq(ReadOutputAttribute(hOut, 2, 39, 24), "\31\20")
t.eq(ReadOutputCharacter(hOut, 3, 0, 24), "---", "attribute fills leave characters alone")
t.eq(FillOutputCharacter(hOut, "x", 2 ^ 32 + 3, 0, 9), 3, "counts keep their low 32 bits")

Quit()
