-- Logs every input record on the debugger output (standard error), one line
-- each, for the real-terminal tests:
--   D|U vk scan char state   a key going down or up (hexadecimal)
--   M x y / P b / R b / W amount   mouse moved, button pressed, released, wheel
-- Raw keys (Ctrl+C is a key), mouse input on, quick edit off.
local ENABLE_MOUSE_INPUT, ENABLE_EXTENDED_FLAGS = 0x0010, 0x0080
SetMode(hIn, ENABLE_MOUSE_INPUT + ENABLE_EXTENDED_FLAGS)
SetTextAttribute(hOut, 0x07)
Write(hOut, "keylog ready\r\n")
debugprint("ready")

local function Key(kind, vk, scan, char, state)
  debugprint(string.format("%s %02X %02X %02X %04X", kind, vk, scan, char:byte(), state))
end
function KeyPressed(count, vk, scan, char, state) Key("D", vk, scan, char, state) end
function KeyReleased(count, vk, scan, char, state) Key("U", vk, scan, char, state) end
function MouseMoved(x, y) debugprint(string.format("M %d %d", x, y)) end
function MousePressed(button) debugprint("P " .. button) end
function MouseReleased(button) debugprint("R " .. button) end
function MouseWheel(amount) debugprint("W " .. amount) end
function SetFocus(focused) end
function Update() Sleep(2) end
