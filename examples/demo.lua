-- cellua demo: a frame of box-drawing characters, the 16 console colours, a
-- few lines of text and a ball that bounces, drawn off-screen in a cell
-- buffer and copied to the console once a frame.
--
--   cellua examples/demo.lua            Escape quits
--   cellua examples/demo.lua 5          ... or it quits by itself after 5 seconds
local seconds = tonumber((...))

-- Code page 437 box drawing: double lines.
local H_LINE, V_LINE = 0xCD, 0xBA
local TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = 0xC9, 0xBB, 0xC8, 0xBC
local BALL, SHADE = 0x02, 0xB0

local width, height = GetScreenBufferSize(hOut)
local start = GetMillis()
local screen

local function Text(x, y, text, attr)
  for i = 1, #text do
    screen:Set(x + i - 1, y, text:byte(i), attr)
  end
end

local function Frame()
  local attr = 0x0B
  for x = 1, width - 2 do
    screen:Set(x, 0, H_LINE, attr)
    screen:Set(x, height - 1, H_LINE, attr)
  end
  for y = 1, height - 2 do
    screen:Set(0, y, V_LINE, attr)
    screen:Set(width - 1, y, V_LINE, attr)
  end
  screen:Set(0, 0, TOP_LEFT, attr)
  screen:Set(width - 1, 0, TOP_RIGHT, attr)
  screen:Set(0, height - 1, BOTTOM_LEFT, attr)
  screen:Set(width - 1, height - 1, BOTTOM_RIGHT, attr)
  Text(3, 0, " cellua demo ", 0x0E)
end

-- Each colour as a background swatch with its number, and as a foreground.
local function Colours(y)
  for i = 0, 15 do
    local fg = i < 8 and 0x0F or 0x00
    Text(3 + i * 4, y, string.format(" %X  ", i), i * 16 + fg)
    Text(3 + i * 4, y + 1, "\219\219\219", i)
  end
end

local function Ball(now, top)
  local bottom = height - 3
  local w, h = width - 4, bottom - top
  if w < 2 or h < 1 then return end
  local t = now / 1000
  local x = math.floor(math.abs((t * 20) % (2 * (w - 1)) - (w - 1)))
  local y = math.floor(math.abs((t * 9) % (2 * h) - h))
  for sx = 2, width - 3 do screen:Set(sx, bottom + 1, SHADE, 0x08) end
  screen:Set(2 + x, top + y, BALL, 0x0C)
end

local function Draw()
  local now = GetMillis() - start
  screen = NewCharInfoBuffer(width, height, 32, 0x07)
  Frame()
  Text(3, 2, "Lua scripts drawing with console cells, shown in your terminal.", 0x07)
  Text(3, 3, "Press Escape to quit.", 0x0A)
  Colours(5)
  Text(3, 8, string.format("%6.1f s", now / 1000), 0x0F)
  Ball(now, 10)
  WriteOutput(hOut, screen, 0, 0, 0, 0, width - 1, height - 1)
  if seconds and now >= seconds * 1000 then Quit() end
end

-- Called when the terminal (and with it the buffer) changes size; only with
-- window input on, which is set below.
function BufferSize(x, y)
  width, height = x, y
end

function Update()
  Draw()
  Sleep(16)
end

SetMode(hIn, bit.bor(GetMode(hIn) or 0, 0x0008))
SetCursorVisible(hOut, false)
Draw()
