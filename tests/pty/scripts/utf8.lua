-- For the terminal test of code page 65001: prints UTF-8 text with wide
-- characters, then what is typed until Enter; "q" quits.
print("caf\195\169 \226\152\186 \226\134\146 na\195\175ve \230\151\165\230\156\172!")
print("cellua pty ready")
local typed = ""
function KeyPressed(_, _, _, char)
  if char == "q" then Quit() end
  if char == "\r" then print("typed " .. typed) typed = "" else typed = typed .. char end
end
function Update() Sleep(10) end
