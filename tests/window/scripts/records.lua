-- Writes every input callback to the debugger output, one line each, for
-- the window tests to compare: "down|up repeat vk scan char state" (numbers
-- in hex, the character as its byte), "move x y", "press b", "release b",
-- "wheel delta", "size w h", "focus 0|1". The first argument is the input
-- mode to set ("mouse": mouse and window input, quick edit off); "small"
-- makes the console window 40x10 cells.
local mode = ...
if mode == "mouse" then
  SetMode(hIn, 0x0001 + 0x0008 + 0x0010 + 0x0080)
else
  SetMode(hIn, 0x0001 + 0x0008 + 0x0080)
end

local function Key(kind, repeats, vk, scan, char, state)
  debugprint(string.format("%s %d %02X %02X %02X %04X", kind, repeats, vk, scan, char:byte(), state))
end

function KeyPressed(...) Key("down", ...) end
function KeyReleased(...) Key("up", ...) end
function MouseMoved(x, y) debugprint("move " .. x .. " " .. y) end
function MousePressed(b) debugprint("press " .. b) end
function MouseReleased(b) debugprint("release " .. b) end
function MouseWheel(d) debugprint("wheel " .. d) end
function BufferSize(w, h) debugprint("size " .. w .. " " .. h) end
function SetFocus(f) debugprint("focus " .. (f and 1 or 0)) end

if mode == "small" then SetWindowInfo(hOut, true, 0, 0, 39, 9) end

local w, h = GetScreenBufferSize(hOut)
local font = GetCurrentFont(hOut, false)
local lw, lh = GetLargestWindowSize(hOut)
debugprint(string.format("ready %d %d font %d %d largest %d %d", w, h, font.Size.X, font.Size.Y, lw, lh))

function Update() Sleep(5) end
