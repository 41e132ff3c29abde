-- Conway's Game of Life: each character cell shows two cells of the board,
-- one above the other (the half blocks of code page 437), so an 80x25
-- console holds an 80x48 board that wraps around at its edges.
--   cellua examples/life.lua            Escape quits
-- Space pauses and goes on, N steps once while paused, R fills the board at
-- random, C clears it, G puts back the glider gun it starts with. With the
-- mouse on, a click sets a cell and a right click clears it. + and - change
-- the speed.

local ENABLE_MOUSE_INPUT, ENABLE_QUICK_EDIT_MODE, ENABLE_EXTENDED_FLAGS = 0x0010, 0x0040, 0x0080
local VK_ESCAPE, VK_SPACE = 0x1B, 0x20
local UPPER, LOWER, BOTH, NONE = 0xDF, 0xDC, 0xDB, 0x20
local LIFE_ATTR, STATUS_ATTR = 0x0A, 0x70

local width, height = GetScreenBufferSize(hOut)
local cols, rows = width, (height - 1) * 2  -- the bottom row is the status line
local board, counts = {}, {}
local generation, paused, stepMs, lastStep = 0, false, 60, 0
local mouseX, mouseY = 0, 0
local screen = NewCharInfoBuffer(width, height - 1)

local function Index(x, y) return (y % rows) * cols + (x % cols) + 1 end

local function Clear()
  for i = 1, cols * rows do board[i] = false end
  generation = 0
end

-- The Gosper glider gun, a glider stream's source, drawn from its rows.
local GUN = {
  "........................O",
  "......................O.O",
  "............OO......OO............OO",
  "...........O...O....OO............OO",
  "OO........O.....O...OO",
  "OO........O...O.OO....O.O",
  "..........O.....O.......O",
  "...........O...O",
  "............OO",
}

local function Place(pattern, left, top)
  for dy, line in ipairs(pattern) do
    for dx = 1, #line do
      if line:sub(dx, dx) == "O" then board[Index(left + dx - 1, top + dy - 1)] = true end
    end
  end
end

local function Start()
  Clear()
  Place(GUN, 2, 2)
  Place({ ".O", "..O", "OOO" }, 60, 30)         -- a glider
  Place({ ".OO", "OO", ".O" }, 60, 12)          -- the R-pentomino
end

local function Randomize()
  for i = 1, cols * rows do board[i] = math.random() < 0.3 end
  generation = 0
end

-- One generation: count the neighbours of every cell, then apply the rules.
local function Step()
  for i = 1, cols * rows do counts[i] = 0 end
  for y = 0, rows - 1 do
    for x = 0, cols - 1 do
      if board[y * cols + x + 1] then
        for dy = -1, 1 do
          for dx = -1, 1 do
            if dx ~= 0 or dy ~= 0 then
              local i = Index(x + dx, y + dy)
              counts[i] = counts[i] + 1
            end
          end
        end
      end
    end
  end
  for i = 1, cols * rows do
    local n = counts[i]
    board[i] = n == 3 or (n == 2 and board[i])
  end
  generation = generation + 1
end

local function Draw()
  local alive = 0
  for y = 0, height - 2 do
    for x = 0, cols - 1 do
      local top, bottom = board[(2 * y) * cols + x + 1], board[(2 * y + 1) * cols + x + 1]
      if top then alive = alive + 1 end
      if bottom then alive = alive + 1 end
      local char = top and (bottom and BOTH or UPPER) or (bottom and LOWER or NONE)
      screen:Set(x, y, char, LIFE_ATTR)
    end
  end
  WriteOutput(hOut, screen, 0, 0, 0, 0, width - 1, height - 2)
  local status = string.format(" Life   generation %d   %d alive   %s   Space N R C G +/- Esc",
                               generation, alive, paused and "paused " or string.format("%d ms", stepMs))
  status = (status .. string.rep(" ", width)):sub(1, width)
  WriteOutputCharacter(hOut, status, 0, height - 1)
  FillOutputAttribute(hOut, STATUS_ATTR, width, 0, height - 1)
end

local function SetCell(alive)
  if mouseY < height - 1 then
    -- A click sets the upper cell of the character.
    board[Index(mouseX, mouseY * 2)] = alive
    Draw()
  end
end

function KeyPressed(count, vk, scan, char)
  local key = char:upper()
  if vk == VK_ESCAPE then Quit()
  elseif vk == VK_SPACE then paused = not paused
  elseif key == "N" and paused then Step()
  elseif key == "R" then Randomize()
  elseif key == "C" then Clear()
  elseif key == "G" then Start()
  elseif char == "+" then stepMs = math.max(0, stepMs - 20)
  elseif char == "-" then stepMs = math.min(1000, stepMs + 20)
  end
  Draw()
end

function MouseMoved(x, y) mouseX, mouseY = x, y end
function MousePressed(button) if button <= 1 then SetCell(button == 0) end end

function Update()
  local now = GetMillis()
  if not paused and now - lastStep >= stepMs then
    lastStep = now
    Step()
    Draw()
  end
  Sleep(5)
end

math.randomseed(GetMillis())
SetMode(hIn, bit.bor(bit.band(GetMode(hIn), bit.bnot(ENABLE_QUICK_EDIT_MODE)), ENABLE_MOUSE_INPUT,
                     ENABLE_EXTENDED_FLAGS))
SetCursorVisible(hOut, false)
SetTitle("Life")
Start()
Draw()
