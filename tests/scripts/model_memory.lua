-- Memory running out, in an address space of 60 MB: a console call that
-- cannot get its memory fails as Windows fails it and leaves the console as
-- it was, Lua's own allocations raise Lua's memory error, and the run goes on.
--! memory 60000
--! only posix
local t = require "check"
local noMemory = "Not enough memory resources are available to process this command.\r\n"

-- A buffer too large for what is left keeps its size and its cells.
WriteOutputCharacter(hOut, "kept", 0, 0)
t.eq(SetScreenBufferSize(hOut, 4096, 4096), false)
t.eq(GetLastError(), noMemory)
t.eq(SetScreenBufferInfoEx(hOut, {Size = {X = 4096, Y = 4096}, Attributes = 0x1E}), false)
t.eq(GetLastError(), noMemory)
t.same({GetScreenBufferSize(hOut)}, {80, 25})
t.eq(GetTextAttribute(hOut), 0x07, "the failed write changed nothing")
t.eq(ReadOutputCharacter(hOut, 4, 0, 0), "kept")

-- Lua's memory: strings and cell buffers.
t.raises("not enough memory", string.rep, "x", 2 ^ 27)
t.raises("not enough memory", NewCharInfoBuffer, 8000, 8000)

-- Growing created buffers until the memory runs out: one call fails, and
-- every buffer made before it still works.
local made, failed = {}, false
for _ = 1, 64 do
  local h = CreateScreenBuffer()
  if not h then
    failed = true
    break
  end
  made[#made + 1] = h
  if not SetScreenBufferSize(h, 2000, 2000) then
    failed = true
    break
  end
end
t.ok(failed, "no call ran out of memory")
t.eq(GetLastError(), noMemory)
for i, h in ipairs(made) do
  t.eq(WriteOutputCharacter(h, "ok", 0, 0), 2, "buffer " .. i)
  t.eq(CloseHandle(h), true, "buffer " .. i)
end

-- With the memory back, the same calls succeed.
t.eq(SetScreenBufferSize(hOut, 1000, 1000), true)
t.same({GetScreenBufferSize(hOut)}, {1000, 1000})
t.eq(ReadOutputCharacter(hOut, 4, 0, 0), "kept")
t.eq(#string.rep("x", 2 ^ 20), 2 ^ 20)
Quit()
