-- Every kind of line of the record file reaches the script as written, the
-- records after a wait no sooner than it says.
local t = require "check"
local platform = require "platform"
local seen = {}
local function log(...) seen[#seen + 1] = table.concat({...}, " ") end

function KeyPressed(repeats, vk, scan, char, state)
  log("down", repeats, vk, scan, string.byte(char), state)
  if vk == 0x1B then
    t.same(seen, {
      "down 2 65 30 97 16",
      "up 1 65 0 0 0",
      "down 1 186 0 130 0",
      "moved 5 6",
      "pressed 0",
      "wheel 65416",
      "size 100 40",
      "focus false",
      "focus true",
      "down 1 27 0 0 0",
    })
    Quit()
  end
end
function KeyReleased(repeats, vk, scan, char, state) log("up", repeats, vk, scan, string.byte(char), state) end
function MouseMoved(x, y) log("moved", x, y) end
function MousePressed(b) log("pressed", b) end
function MouseReleased(b) log("released", b) end
function MouseWheel(amount) log("wheel", amount) end
function BufferSize(x, y) log("size", x, y) end
function SetFocus(focus)
  log("focus", tostring(focus))
  -- Due times count from the console's creation, GetMillis from a moment
  -- later (just before the script is loaded), hence the small allowance.
  -- Under Wine the feeder's clock starts when the process is loaded, before
  -- the DLLs and Lua are set up, which takes longer on a loaded machine.
  local allowance = platform.wine and 75 or 5
  if focus then t.ok(GetMillis() >= 150 - allowance, "the focus record came before its wait was over") end
end
