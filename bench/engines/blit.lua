-- A sprite blit: a 16x8 sprite with transparent cells (character 0) copied
-- cell by cell with buffer:Get and buffer:Set onto a 240x67 frame, 200
-- sprites a frame, then the frame shown with WriteOutput. A plain
-- interpreter runs the same code on a cell buffer written in Lua.
local timing = require "timing"

local W, H, SW, SH = 240, 67, 16, 8
local SPRITES = 200

local New, Show = NewCharInfoBuffer, function() end
if timing.console then
  Show = function(frame) WriteOutput(hOut, frame, 0, 0, 0, 0, W - 1, H - 1) end
else
  -- Cells as two-byte strings in a table: Get and Set of the string and the
  -- numbers forms only, as this benchmark uses them.
  local Buffer = {}
  Buffer.__index = Buffer
  function Buffer:Get(x, y)
    if x < 0 or x >= self.w or y < 0 or y >= self.h then return nil end
    return self[y * self.w + x]
  end
  function Buffer:Set(x, y, c, a)
    if x < 0 or x >= self.w or y < 0 or y >= self.h then return end
    if type(c) == "number" then c = string.char(c % 256, a % 256) end
    self[y * self.w + x] = c
  end
  New = function(w, h, c, a)
    local b = setmetatable({w = w, h = h}, Buffer)
    local cell = string.char(c, a)
    for i = 0, w * h - 1 do b[i] = cell end
    return b
  end
end

local frame = New(W, H, 32, 0x07)
local sprite = New(SW, SH, 0, 0)
for y = 0, SH - 1 do
  for x = 0, SW - 1 do
    if (x - 7.5) ^ 2 / 64 + (y - 3.5) ^ 2 / 16 < 1 then sprite:Set(x, y, 65 + (x + y) % 26, 0x1E) end
  end
end

local function blit(px, py)
  for y = 0, SH - 1 do
    for x = 0, SW - 1 do
      local cell = sprite:Get(x, y)
      if cell:byte(1) ~= 0 then frame:Set(px + x, py + y, cell) end
    end
  end
end

local t = 0
local function draw()
  t = t + 1
  for i = 1, SPRITES do blit((i * 37 + t) % (W - SW), (i * 11 + t) % (H - SH)) end
  Show(frame)
end

local ms = timing.best(10, draw)
timing.report(string.format("blit %.2f us per sprite (%d cells), %.3f ms per frame", ms * 1000 / SPRITES,
                            SW * SH, ms))
if Quit then Quit() end
