-- Paint with the mouse: the left button paints in the chosen colour, the
-- right button erases. Click a swatch on the top row (or type 0-9, A-F) to
-- choose a colour; R, G and B raise the chosen colour's red, green or blue
-- (SetColor: every cell in that colour changes at once, as on a real
-- console), Shift+R/G/B lower them, X puts the whole palette back.
-- F1 shows the help page, a second screen buffer; any key comes back.
--   cellua examples/paint.lua            Escape quits

local ENABLE_MOUSE_INPUT, ENABLE_QUICK_EDIT_MODE, ENABLE_EXTENDED_FLAGS = 0x0010, 0x0040, 0x0080
local VK_ESCAPE, VK_F1 = 0x1B, 0x70
local SHIFT = 0x0010
local BLOCK, SPACE = 0xDB, 0x20
local STATUS_ATTR, CANVAS_ATTR = 0x70, 0x07
local TOP = 2  -- first canvas row: row 0 holds the swatches, row 1 the status

local width, height = GetScreenBufferSize(hOut)
local colour = 15
local mouseX, mouseY = -1, -1
local painting, erasing = false, false
local original = GetColor(hOut)  -- the palette table, to put back with X
local help                       -- the help page's screen buffer, made on first use

local function Text(h, x, y, text, attr)
  WriteOutputCharacter(h, text, x, y)
  FillOutputAttribute(h, attr, #text, x, y)
end

-- The status row: the chosen colour, a sample of it and its value.
local function Status()
  local r, g, b = GetColor(hOut, colour)
  local head = string.format(" colour %X ", colour)
  local text = head .. "   " .. string.format("#%02x%02x%02x   F1 help   Esc quits", r, g, b)
  Text(hOut, 0, 1, text .. string.rep(" ", math.max(0, width - #text)), STATUS_ATTR)
  WriteOutputCharacter(hOut, string.char(BLOCK, BLOCK), #head, 1)
  FillOutputAttribute(hOut, STATUS_ATTR - STATUS_ATTR % 16 + colour, 2, #head, 1)
end

-- Sixteen swatches across the top row, the chosen one marked.
local function Swatches()
  local w = math.floor(width / 16)
  for i = 0, 15 do
    local mark = i == colour and "\16" .. string.rep(" ", w - 2) .. "\17" or string.rep(" ", w)
    Text(hOut, i * w, 0, mark, i * 16 + (i == 0 and 15 or 0))
  end
end

local function Choose(i)
  colour = i
  Swatches()
  Status()
end

local function Paint(x, y)
  if y < TOP or x < 0 or x >= width or y >= height then return end
  if painting then
    WriteOutputCharacter(hOut, string.char(BLOCK), x, y)
    FillOutputAttribute(hOut, colour, 1, x, y)
  elseif erasing then
    WriteOutputCharacter(hOut, string.char(SPACE), x, y)
    FillOutputAttribute(hOut, CANVAS_ATTR, 1, x, y)
  end
end

local function ShowHelp()
  if not help then
    help = CreateScreenBuffer()
    local lines = {
      "Paint - help",
      "",
      "  Left button       paint in the chosen colour",
      "  Right button      erase",
      "  Top row, 0-9 A-F  choose a colour",
      "  R G B             more red, green or blue in the chosen colour",
      "  Shift+R G B       less of it",
      "  X                 every colour back as it was",
      "  F1                this page",
      "  Escape            quit",
      "",
      "Changing a colour changes every cell painted in it: the console's",
      "16 colours are a palette, and SetColor redefines one entry.",
      "",
      "Press any key to go back to the picture.",
    }
    FillOutputAttribute(help, 0x1F, width * height, 0, 0)
    for i, line in ipairs(lines) do Text(help, 2, i, line, i == 1 and 0x1E or 0x1F) end
    SetCursorVisible(help, false)
  end
  SetActiveScreenBuffer(help)
end


local function Adjust(component, step)
  local rgb = { GetColor(hOut, colour) }
  rgb[component] = math.max(0, math.min(255, rgb[component] + step))
  SetColor(hOut, colour, rgb[1], rgb[2], rgb[3])
  Status()
end

local onHelp = false

function KeyPressed(count, vk, scan, char, ctrl)
  if onHelp then
    onHelp = false
    SetActiveScreenBuffer(hOut)
    return
  end
  local lower = bit.band(ctrl, SHIFT) ~= 0
  local key = char:upper()
  if vk == VK_ESCAPE then
    Quit()
  elseif vk == VK_F1 then
    onHelp = true
    ShowHelp()
  elseif key:match("^[0-9A-F]$") then
    Choose(tonumber(key, 16))
  elseif key == "R" or key == "G" or key == "B" then
    Adjust(({ R = 1, G = 2, B = 3 })[key], lower and -32 or 32)
  elseif key == "X" then
    SetColor(hOut, original)
    Status()
  end
end

function MouseMoved(x, y)
  mouseX, mouseY = x, y
  Paint(x, y)
end

function MousePressed(button)
  if mouseY == 0 and button == 0 then
    Choose(math.min(15, math.floor(mouseX / math.floor(width / 16))))
    return
  end
  painting, erasing = button == 0, button == 1
  Paint(mouseX, mouseY)
end

function MouseReleased(button)
  if button == 0 then painting = false end
  if button == 1 then erasing = false end
end

function Update() Sleep(10) end

-- Mouse records reach the script only with mouse input on and quick edit off.
SetMode(hIn, bit.bor(bit.band(GetMode(hIn), bit.bnot(ENABLE_QUICK_EDIT_MODE)), ENABLE_MOUSE_INPUT,
                     ENABLE_EXTENDED_FLAGS))
SetCursorVisible(hOut, false)
SetTitle("Paint")
FillOutputCharacter(hOut, " ", width * height, 0, 0)
FillOutputAttribute(hOut, CANVAS_ATTR, width * height, 0, 0)
Choose(colour)
