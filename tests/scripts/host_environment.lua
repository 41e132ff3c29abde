-- The environment a script starts in: its arguments, the libraries, the
-- host's globals, and Quit in the main chunk ending the run before any
-- input is pumped or Update is called.
--! args a b
local t = require "check"

local args = { n = select("#", ...), ... }
t.same(args, { n = 2, "a", "b" }, "varargs")
t.eq(arg, nil, "no global arg table")

for _, name in ipairs { "coroutine", "package", "table", "string", "math", "debug", "bit" } do
  t.eq(type(_G[name]), "table", name)
end
t.eq(io, nil, "io")
t.eq(os, nil, "os")
t.eq(require "bit", bit, "require bit")
-- The same libraries on every engine: LuaJIT's jit and ffi stay out.
t.eq(jit, nil, "jit")
for _, name in ipairs { "jit", "jit.opt", "jit.util", "jit.profile", "ffi" } do
  t.ok(not pcall(require, name), "require " .. name)
end

for _, name in ipairs { "print", "warning", "debugprint", "Quit", "Pause", "Sleep", "GetMillis", "GetLastError" } do
  t.eq(type(_G[name]), "function", name)
end

-- HANDLE values.
t.eq(type(hOut), "userdata")
t.eq(type(hIn), "userdata")
t.ok(hOut ~= hIn, "distinct standard handles")
t.eq(getmetatable(hOut).__type, "HANDLE")
t.eq(getmetatable(hOut), getmetatable(hIn))
t.ok(tostring(hOut):match("^[0-9A-F]+$") and #tostring(hOut) == 8, "tostring(hOut) " .. tostring(hOut))
t.raises("attempt to index", function() local x = hOut.x return x end)

-- bit.tohex: a count of -2^31 (however it is written) gives eight upper-case
-- digits; every other count behaves as LuaBitOp documents.
local tohex = {
  { { 1, -2147483648 }, "00000001" },
  { { 0xABC, 2147483648 }, "00000ABC" },
  { { 1, "-2147483648" }, "00000001" },
  { { 255 }, "000000ff" },
  { { 255, -2 }, "FF" },
  { { 0x1234, 2 }, "34" },
  { { -1, 9 }, "ffffffff" },
  { { 0x12345678, 16 }, "12345678" },
  { { 0x12345678, -254 }, "12345678" },
  { { 1, -2147483647 }, "00000001" },
}
for _, case in ipairs(tohex) do
  local a = case[1]
  t.eq(bit.tohex(unpack(a)), case[2], "bit.tohex(" .. table.concat(a, ", ") .. ")")
end
-- Not tail calls, so the messages carry the function's name.
t.raises("bad argument #1 to 'tohex' (number expected, got no value)", function() local s = bit.tohex() return s end)
t.raises("bad argument #2 to 'tohex' (number expected, got table)", function() local s = bit.tohex(1, {}) return s end)

-- Quit in the main chunk: the loop ends before its first frame.
function Update() t.ok(false, "Update called after Quit in the main chunk") end
function KeyPressed() t.ok(false, "input pumped after Quit in the main chunk") end
Quit()
