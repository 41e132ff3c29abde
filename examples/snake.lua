-- Snake: steer with the arrow keys (or WASD), eat the diamonds, do not bite
-- yourself or the wall. The game speeds up as the snake grows.
--   cellua examples/snake.lua
-- P pauses, R starts again after a crash, Escape quits. The game pauses by
-- itself when the window loses focus.

local VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 0x1B, 0x25, 0x26, 0x27, 0x28

-- Code page 437 pictures.
local HEAD, BODY, FOOD = string.char(0x02), string.char(0xFE), string.char(0x04)
local BOX = { tl = 0xC9, tr = 0xBB, bl = 0xC8, br = 0xBC, h = 0xCD, v = 0xBA }

local WALL_ATTR, HEAD_ATTR, BODY_ATTR, FOOD_ATTR, TEXT_ATTR, BLANK_ATTR = 0x09, 0x0E, 0x0A, 0x0C, 0x0F, 0x07

local width, height = GetScreenBufferSize(hOut)
-- The playing field inside the wall; row 0 holds the score.
local left, top, right, bottom

local snake          -- cells from head to tail, each { x, y }
local occupied       -- "x,y" -> true for every snake cell
local direction, nextDirection
local food
local score, best = 0, 0
local stepMs, lastStep = 120, 0
local state          -- "playing", "paused" or "over"

local function Put(x, y, char, attr)
  WriteOutputCharacter(hOut, char, x, y)
  FillOutputAttribute(hOut, attr, #char, x, y)
end

local function Key(x, y) return x .. "," .. y end

local function DrawStatus(message)
  local text = string.format(" Score %d   Best %d   %s", score, best, message or "")
  text = text .. string.rep(" ", math.max(0, width - #text))
  Put(0, 0, text:sub(1, width), TEXT_ATTR)
  SetTitle(string.format("Snake - %d", score))
end

local function DrawWall()
  FillOutputCharacter(hOut, " ", width * height, 0, 0)
  FillOutputAttribute(hOut, BLANK_ATTR, width * height, 0, 0)
  local h = string.rep(string.char(BOX.h), right - left + 1)
  Put(left - 1, top - 1, string.char(BOX.tl) .. h .. string.char(BOX.tr), WALL_ATTR)
  Put(left - 1, bottom + 1, string.char(BOX.bl) .. h .. string.char(BOX.br), WALL_ATTR)
  for y = top, bottom do
    Put(left - 1, y, string.char(BOX.v), WALL_ATTR)
    Put(right + 1, y, string.char(BOX.v), WALL_ATTR)
  end
end

local function PlaceFood()
  local free = (right - left + 1) * (bottom - top + 1) - #snake
  if free <= 0 then return end
  repeat
    food = { math.random(left, right), math.random(top, bottom) }
  until not occupied[Key(food[1], food[2])]
  Put(food[1], food[2], FOOD, FOOD_ATTR)
end

local function NewGame()
  width, height = GetScreenBufferSize(hOut)
  left, top, right, bottom = 1, 2, width - 2, height - 2
  DrawWall()
  local cx, cy = math.floor((left + right) / 2), math.floor((top + bottom) / 2)
  snake, occupied = {}, {}
  for i = 0, 3 do
    snake[#snake + 1] = { cx - i, cy }
    occupied[Key(cx - i, cy)] = true
    Put(cx - i, cy, i == 0 and HEAD or BODY, i == 0 and HEAD_ATTR or BODY_ATTR)
  end
  direction, nextDirection = { 1, 0 }, { 1, 0 }
  score, stepMs, lastStep = 0, 120, GetMillis()
  state = "playing"
  PlaceFood()
  DrawStatus()
end

local function Crash()
  state = "over"
  best = math.max(best, score)
  DrawStatus("Crashed!  R plays again, Escape quits")
end

local function Step()
  direction = nextDirection
  local head = snake[1]
  local x, y = head[1] + direction[1], head[2] + direction[2]
  local eating = food and x == food[1] and y == food[2]
  if not eating then
    local tail = table.remove(snake)
    occupied[Key(tail[1], tail[2])] = nil
    Put(tail[1], tail[2], " ", BLANK_ATTR)
  end
  if x < left or x > right or y < top or y > bottom or occupied[Key(x, y)] then
    Crash()
    return
  end
  Put(head[1], head[2], BODY, BODY_ATTR)
  table.insert(snake, 1, { x, y })
  occupied[Key(x, y)] = true
  Put(x, y, HEAD, HEAD_ATTR)
  if eating then
    score = score + 1
    stepMs = math.max(45, stepMs - 4)
    PlaceFood()
    DrawStatus()
  end
end

local turns = {
  [VK_UP] = { 0, -1 }, [VK_DOWN] = { 0, 1 }, [VK_LEFT] = { -1, 0 }, [VK_RIGHT] = { 1, 0 },
  [string.byte("W")] = { 0, -1 }, [string.byte("S")] = { 0, 1 },
  [string.byte("A")] = { -1, 0 }, [string.byte("D")] = { 1, 0 },
}

function KeyPressed(repeats, vk)
  if vk == VK_ESCAPE then
    Quit()
  elseif state == "over" then
    if vk == string.byte("R") then NewGame() end
  elseif vk == string.byte("P") then
    state = state == "paused" and "playing" or "paused"
    DrawStatus(state == "paused" and "Paused: P goes on" or nil)
    lastStep = GetMillis()
  elseif turns[vk] then
    local turn = turns[vk]
    -- No turning back into the neck.
    if turn[1] ~= -direction[1] or turn[2] ~= -direction[2] then nextDirection = turn end
  end
end

function BufferSize()
  NewGame()
end

function Update()
  local now = GetMillis()
  if state == "playing" and now - lastStep >= stepMs then
    lastStep = lastStep + stepMs
    if now - lastStep > stepMs then lastStep = now end
    Step()
  end
  Sleep(5)
end

math.randomseed(GetMillis())
SetCursorVisible(hOut, false)
SetMode(hIn, bit.bor(GetMode(hIn) or 0, 0x0008))  -- window input: follow resizes
NewGame()
