-- Cell buffers: creation forms, the metatable, and Get/Set bounds and forms.
local t = require "check"

-- Creation: size and fill forms.
local b = NewCharInfoBuffer(80, 25)
t.eq(b:Get(0, 0), "\0\0", "default fill")
t.eq(b:Get(79, 24), "\0\0", "last cell")
t.eq(NewCharInfoBuffer(80, 25, 32, 7):Get(5, 5), " \7", "fill from numbers at 3 and 4")
t.eq(NewCharInfoBuffer({X = 80, Y = 25}, {Char = 32, Attrib = 0x1F}):Get(79, 24), " \31", "fill table at 2")
t.eq(NewCharInfoBuffer(80, 25, "A"):Get(1, 1), "A\0", "one-byte fill string")
t.eq(NewCharInfoBuffer({3, 2}, "BC"):Get(2, 1), "BC", "two-byte fill string after a size table")
t.raises("bad argument #2 to 'NewCharInfoBuffer' (number expected, got no value)",
         function() NewCharInfoBuffer(80) end)

-- The metatable.
local mt = getmetatable(b)
t.eq(mt.__type, "CHAR_INFO_Buffer")
t.eq(b.__type, "CHAR_INFO_Buffer", "__index is the metatable")
t.eq(mt, getmetatable(NewCharInfoBuffer(1, 1)), "one metatable for all buffers")
t.eq(b.Nothing, nil)
t.raises("attempt to index", function() b.X = 1 end)

-- Buffers without cells: no size, a zero or a negative dimension.
local empties = {NewCharInfoBuffer(), NewCharInfoBuffer(0, 5), NewCharInfoBuffer(-3, 2), NewCharInfoBuffer(2, -3),
                 NewCharInfoBuffer(-1, -1)}
for i, e in ipairs(empties) do
  t.eq(type(e), "userdata", "empty buffer " .. i)
  t.eq(t.count(e:Get(0, 0)), 0, "Get on empty buffer " .. i)
  t.eq(t.count(e:Set(0, 0, "A")), 0, "Set on empty buffer " .. i)
end

-- Get bounds; a missing coordinate is (0, 0).
b = NewCharInfoBuffer(80, 25, 46, 7)
for _, at in ipairs({{80, 0}, {0, 25}, {-1, 0}, {0, -1}, {65535, 0}}) do
  t.eq(t.count(b:Get(at[1], at[2])), 0, "Get outside at " .. at[1] .. "," .. at[2])
end
b:Set(0, 0, "Z")
t.eq(b:Get(), "Z\7", "Get without a coordinate")
t.eq(b:Get({X = 0, Y = 0}), "Z\7", "Get with a coordinate table")
b:Set(65536 + 3, 0, "W")
t.eq(b:Get(3, 0), "W\7", "coordinates keep their low 16 bits")

-- Set forms: only what the cell form supplies changes.
b = NewCharInfoBuffer(4, 2, 46, 7)
t.eq(t.count(b:Set(0, 0, "A")), 0, "Set returns nothing")
t.eq(b:Get(0, 0), "A\7", "one-byte string changes only the character")
b:Set({0, 0}, 66, 7)
t.eq(b:Get(0, 0), "B\7", "numbers at 3 and 4 after a coordinate table")
b:Set(0, 0, {Attrib = 0x4F})
t.eq(b:Get(0, 0), "BO", "table with only Attrib")
b:Set(1, 0, "A\159")
t.eq(b:Get(1, 0), "A\159", "attribute byte from a string is 0..255")
b:Set({X = 3, Y = 1}, {Char = 0x141, Attrib = 0x1F})
t.eq(b:Get(3, 1), "A\31", "character keeps its low 8 bits")
b:Set(2, 1, 0x43, 0x1234)
t.eq(b:Get(2, 1), "C\52", "Get gives only the attribute's low byte")

-- Outside the buffer Set reads no cell argument; inside, the same call raises
-- after storing the character.
t.eq(t.count(b:Set(100, 0, 65)), 0, "out-of-range Set with half a numbers form")
t.eq(t.count(b:Set(0, 5, {Char = true})), 0, "out-of-range Set with a bad table")
t.raises("bad argument #4 to 'Set' (number expected, got no value)", function() b:Set(0, 1, 65) end)
t.eq(b:Get(0, 1), "A\7", "character stored before the attribute was read")
t.raises("bad argument #-2 to 'Set' (number expected, got string)", function() b:Set(0, 0, {Char = "x"}) end)

-- Anything but a cell buffer as self.
t.eq(t.count(mt.Get({}, 0, 0)), 0)
t.eq(t.count(mt.Set(hOut, 0, 0, "A")), 0)
t.eq(t.count(mt.Get(nil)), 0)
local replaced = NewCharInfoBuffer(2, 2)
debug.setmetatable(replaced, {})
t.eq(t.count(mt.Get(replaced, 0, 0)), 0, "buffer whose metatable was replaced")
t.eq(t.count(WriteOutput(hOut, replaced, 0, 0, 0, 0, 1, 1)), 0)

Quit()
