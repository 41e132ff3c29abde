-- Conway's Life on a 240x67 torus. Under cellua every generation is drawn
-- into a cell buffer with buffer:Set, one call a cell, and shown with
-- WriteOutput; a plain interpreter computes the generations only.
--   CELLUA_HEADLESS=240x67 cellua life.lua     luajit life.lua
local timing = require "timing"

local W, H = 240, 67
local cur, nxt = {}, {}

-- A fixed pseudo-random start, the same on every engine.
local seed = 12345
for i = 0, W * H - 1 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  cur[i] = seed % 7 < 2 and 1 or 0
  nxt[i] = 0
end

local function step(from, to)
  for y = 0, H - 1 do
    local up, row, down = ((y - 1) % H) * W, y * W, ((y + 1) % H) * W
    for x = 0, W - 1 do
      local l, r = (x - 1) % W, (x + 1) % W
      local n = from[up + l] + from[up + x] + from[up + r] + from[row + l] + from[row + r] + from[down + l] +
                from[down + x] + from[down + r]
      to[row + x] = (n == 3 or (n == 2 and from[row + x] == 1)) and 1 or 0
    end
  end
end

local draw = function() end
if timing.console then
  local buffer = NewCharInfoBuffer(W, H, 32, 0)
  draw = function(cells)
    for y = 0, H - 1 do
      local row = y * W
      for x = 0, W - 1 do
        if cells[row + x] == 1 then
          buffer:Set(x, y, 219, 0x0A)
        else
          buffer:Set(x, y, 32, 0x00)
        end
      end
    end
    WriteOutput(hOut, buffer, 0, 0, 0, 0, W - 1, H - 1)
  end
end

local function generation()
  step(cur, nxt)
  cur, nxt = nxt, cur
  draw(cur)
end

timing.report(string.format("life %.3f ms per generation", timing.best(10, generation)))
if Quit then Quit() end
