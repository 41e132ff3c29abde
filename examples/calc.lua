-- A line tool built on Read: a calculator. Type an expression and Enter;
-- the console's own line editing (Backspace, the arrows, Home, End, Insert)
-- works while you type, and the answer comes in colour.
--   cellua examples/calc.lua            an empty line or "quit" ends it
-- Every math function works without "math." (sqrt(2), pi, floor(7 / 2));
-- "ans" is the last answer, and "x = ..." keeps a value under a name.

local PROMPT_ATTR, INPUT_ATTR, ANSWER_ATTR, ERROR_ATTR, TITLE_ATTR = 0x0B, 0x0F, 0x0A, 0x0C, 0x1F

local names = setmetatable({}, { __index = math })

local function Say(text, attr)
  SetTextAttribute(hOut, attr)
  Write(hOut, text)
end

-- A chunk that sees only the math functions and the names kept so far.
local function Evaluate(line)
  local name, expression = line:match("^%s*([%a_][%w_]*)%s*=%s*(.-)%s*$")
  local chunk, err = loadstring("return " .. (expression or line), "input")
  if not chunk then return nil, err:gsub("^%[string \"input\"%]:1: ", "") end
  setfenv(chunk, names)
  local ok, value = pcall(chunk)
  if not ok then return nil, tostring(value):gsub("^input:1: ", "") end
  if type(value) ~= "number" then return nil, "not a number: " .. tostring(value) end
  names.ans = value
  if name then names[name] = value end
  return value, name and name .. " "
end

local function Show(value)
  if value == math.floor(value) and math.abs(value) < 2 ^ 53 then return string.format("%d", value) end
  return string.format("%.10g", value)
end

local width = GetScreenBufferSize(hOut)
local title = " calc: an expression per line, Enter shows its value "
-- A row written to its end already moves the cursor on: one line feed more
-- leaves one blank row.
Say(title .. string.rep(" ", math.max(0, width - #title)) .. "\n", TITLE_ATTR)
while true do
  Say("> ", PROMPT_ATTR)
  SetTextAttribute(hOut, INPUT_ATTR)
  local line = Read(hIn)
  if not line then break end
  line = line:gsub("[\r\n]+$", "")
  if line:match("^%s*$") or line:match("^%s*quit%s*$") then break end
  local value, detail = Evaluate(line)
  if value then
    Say("  " .. (detail or "") .. "= " .. Show(value) .. "\n", ANSWER_ATTR)
  else
    Say("  " .. detail .. "\n", ERROR_ATTR)
  end
end
SetTextAttribute(hOut, 0x07)
Quit()
