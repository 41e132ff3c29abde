-- Values that carry the cell-buffer metatable without being a cell buffer
-- (the debug library hands it to anything) are no cell buffer: the methods
-- and the rectangle copies give nothing and the host goes on.
local t = require "check"

local bufferMt = debug.getregistry().CHAR_INFO_Buffer
local handleMt = debug.getmetatable(hOut)
local real = NewCharInfoBuffer(4, 2, 65, 7)

local function checkNoBuffer(v, what)
  t.eq(t.count(bufferMt.Get(v, 0, 0)), 0, what .. ": Get")
  t.eq(t.count(bufferMt.Set(v, 0, 0, 66, 7)), 0, what .. ": Set")
  t.eq(t.count(WriteOutput(hOut, v, 0, 0, 0, 0, 3, 1)), 0, what .. ": WriteOutput")
  t.eq(t.count(ReadOutput(hOut, v, 0, 0, 0, 0, 3, 1)), 0, what .. ": ReadOutput")
end

-- A full userdata with an empty block.
local proxy = newproxy()
debug.setmetatable(proxy, bufferMt)
t.eq(getmetatable(proxy), getmetatable(real), "the forgery looks like a buffer")
checkNoBuffer(proxy, "empty proxy")
t.eq(t.count(proxy:Get(0, 0)), 0, "method call on the empty proxy")

-- A light userdata: every handle shares the metatable it gets.
debug.setmetatable(hOut, bufferMt)
checkNoBuffer(hOut, "light userdata")
t.eq(t.count(hOut:Get(0, 0)), 0, "method call on a handle")
debug.setmetatable(hOut, handleMt)

-- Values of other types.
for _, v in ipairs({1, "AB", {}, print, coroutine.create(function() end)}) do checkNoBuffer(v, type(v)) end

-- A real buffer still works after all this.
t.same({WriteOutput(hOut, real, 0, 0, 0, 0, 3, 1)}, {0, 0, 3, 1}, "real buffer")
t.eq(real:Get(3, 1), "A\7")
Quit()
