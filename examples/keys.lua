-- Input inspector: shows every console input record as it arrives, with all
-- of its fields: keys (down and up), mouse, focus and buffer size.
--   cellua examples/keys.lua
-- F2 switches mouse input on and off, F3 processed input (with it on, Ctrl+C
-- ends the program; with it off, Ctrl+C is a key). Escape twice quits.

local ENABLE_PROCESSED_INPUT = 0x0001
local ENABLE_WINDOW_INPUT = 0x0008
local ENABLE_MOUSE_INPUT = 0x0010
local ENABLE_QUICK_EDIT_MODE = 0x0040
local ENABLE_EXTENDED_FLAGS = 0x0080

local VK_ESCAPE, VK_F2, VK_F3 = 0x1B, 0x71, 0x72

local TITLE_ATTR, STATUS_ATTR, RULE_ATTR = 0x1F, 0x0B, 0x08
local KEY_DOWN_ATTR, KEY_UP_ATTR, MOUSE_ATTR, OTHER_ATTR = 0x0F, 0x07, 0x0A, 0x0E
local HEADER_ROWS = 3

local width, height = GetScreenBufferSize(hOut)
local log = {}  -- { text, attr } lines, oldest first
local mouseX, mouseY = "-", "-"
local focus = "?"
local lastWasEscape = false

local stateNames = {
  { 0x0001, "RALT" }, { 0x0002, "LALT" }, { 0x0004, "RCTRL" }, { 0x0008, "LCTRL" },
  { 0x0010, "SHIFT" }, { 0x0020, "NUM" }, { 0x0040, "SCROLL" }, { 0x0080, "CAPS" },
  { 0x0100, "ENH" },
}

local function StateText(state)
  local names = {}
  for _, entry in ipairs(stateNames) do
    if bit.band(state, entry[1]) ~= 0 then names[#names + 1] = entry[2] end
  end
  return table.concat(names, " ")
end

-- Shows a character byte as itself when printable, else by its code.
local function CharText(char)
  local code = char:byte()
  if code >= 0x20 and code < 0x7F then return string.format("'%s'  ", char) end
  return string.format("0x%02X", code)
end

local function Pad(text, size)
  if #text >= size then return text:sub(1, size) end
  return text .. string.rep(" ", size - #text)
end

local function PutLine(y, text, attr)
  WriteOutputCharacter(hOut, Pad(text, width), 0, y)
  FillOutputAttribute(hOut, attr, width, 0, y)
end

local function DrawHeader()
  local mode = GetMode(hIn) or 0
  PutLine(0, " cellua input inspector   F2 mouse  F3 processed input  Esc Esc quit", TITLE_ATTR)
  PutLine(1, string.format(" mode 0x%04X  mouse %s  processed %s  size %dx%d  focus %s  mouse at %s,%s",
    mode, bit.band(mode, ENABLE_MOUSE_INPUT) ~= 0 and "on " or "off",
    bit.band(mode, ENABLE_PROCESSED_INPUT) ~= 0 and "on " or "off",
    width, height, focus, mouseX, mouseY), STATUS_ATTR)
  PutLine(2, string.rep(string.char(0xC4), width), RULE_ATTR)
end

local function DrawLog()
  local rows = height - HEADER_ROWS
  local first = math.max(1, #log - rows + 1)
  for row = 0, rows - 1 do
    local line = log[first + row]
    if line then
      PutLine(HEADER_ROWS + row, line[1], line[2])
    else
      PutLine(HEADER_ROWS + row, "", 0x07)
    end
  end
end

local function Log(attr, format, ...)
  log[#log + 1] = { string.format(format, ...), attr }
  while #log > 500 do table.remove(log, 1) end
  DrawHeader()
  DrawLog()
end

local function SwitchMode(bits)
  local mode = GetMode(hIn) or 0
  if bit.band(mode, bits) ~= 0 then
    mode = bit.band(mode, bit.bnot(bits))
  else
    mode = bit.bor(mode, bits)
  end
  SetMode(hIn, mode)
end

local function KeyLine(kind, attr, repeats, vk, scan, char, state)
  Log(attr, "%-13s vk 0x%02X  scan 0x%02X  char %s  state 0x%04X %-24s repeat %d",
    kind, vk, scan, CharText(char), state, StateText(state), repeats)
end

function KeyPressed(repeats, vk, scan, char, state)
  KeyLine("KeyPressed", KEY_DOWN_ATTR, repeats, vk, scan, char, state)
  if vk == VK_ESCAPE then
    if lastWasEscape then Quit() end
    lastWasEscape = true
    return
  end
  lastWasEscape = false
  if vk == VK_F2 then SwitchMode(ENABLE_MOUSE_INPUT) end
  if vk == VK_F3 then SwitchMode(ENABLE_PROCESSED_INPUT) end
  DrawHeader()
end

function KeyReleased(repeats, vk, scan, char, state)
  KeyLine("KeyReleased", KEY_UP_ATTR, repeats, vk, scan, char, state)
end

function MouseMoved(x, y)
  mouseX, mouseY = x, y
  Log(MOUSE_ATTR, "%-13s x %d  y %d", "MouseMoved", x, y)
end

function MousePressed(button)
  Log(MOUSE_ATTR, "%-13s button %d  at %s,%s", "MousePressed", button, mouseX, mouseY)
end

function MouseReleased(button)
  Log(MOUSE_ATTR, "%-13s button %d  at %s,%s", "MouseReleased", button, mouseX, mouseY)
end

function MouseWheel(amount)
  local notches = (amount >= 0x8000 and amount - 0x10000 or amount) / 120
  Log(MOUSE_ATTR, "%-13s amount %d (%+d notches)", "MouseWheel", amount, notches)
end

function BufferSize(x, y)
  width, height = x, y
  Log(OTHER_ATTR, "%-13s %d x %d", "BufferSize", x, y)
end

function SetFocus(focused)
  focus = focused and "yes" or "no"
  Log(OTHER_ATTR, "%-13s %s", "SetFocus", tostring(focused))
end

function Update()
  Sleep(15)
end

-- Mouse input needs quick-edit off, which takes the extended-flags bit.
local mode = GetMode(hIn) or 0
mode = bit.band(mode, bit.bnot(ENABLE_QUICK_EDIT_MODE))
SetMode(hIn, bit.bor(mode, ENABLE_MOUSE_INPUT, ENABLE_WINDOW_INPUT, ENABLE_EXTENDED_FLAGS))
SetCursorVisible(hOut, false)
DrawHeader()
DrawLog()
