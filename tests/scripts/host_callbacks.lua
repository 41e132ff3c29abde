-- Each callback with its arguments, in record order, from scripted input.
local t = require "check"

local log = {}
local function record(...)
  local parts = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    if type(v) == "string" then
      v = '"' .. v:gsub("[^%w%p ]", function(c) return string.format("\\%03d", c:byte()) end) .. '"'
    end
    parts[i] = tostring(v)
  end
  log[#log + 1] = table.concat(parts, " ")
end

function KeyPressed(rep, vk, scan, char, state)
  record("down", rep, vk, scan, char, state)
  if vk == 0x51 then Quit() end
end
function KeyReleased(...) record("up", ...) end
function MouseMoved(...) record("moved", ...) end
function MousePressed(...) record("pressed", ...) end
function MouseReleased(...) record("released", ...) end
function MouseWheel(...) record("wheel", ...) end
function BufferSize(...) record("size", ...) end
function SetFocus(...) record("focus", ...) end

local want = {
  [["down" 2 65 30 "a" 16]],
  [["up" 1 65 30 "a" 0]],
  [["down" 1 37 75 "\000" 256]],
  [["down" 1 130 0 "\233" -2147483648]],
  [["down" 1 27 1 "\027" 0]],
  [["moved" 3 4]],
  [["pressed" 0]],
  [["pressed" 1]],
  [["moved" 5 6]],
  [["released" 0]],
  [["wheel" 65416]],
  [["moved" 7 8]],
  [["released" 1]],
  [["wheel" 120]],
  [["pressed" 0]],
  [["size" 100 30]],
  [["focus" false]],
  [["focus" true]],
  [["down" 1 81 0 "q" 0]],
}

local updates = 0
function Update()
  updates = updates + 1
  if updates == 1 then
    t.eq(#log, #want, "records dispatched in the first frame")
    for i = 1, math.max(#log, #want) do t.eq(log[i], want[i], "record " .. i) end
  else
    t.ok(false, "Update called again after Quit")
  end
end
