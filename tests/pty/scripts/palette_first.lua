-- Changes palette entry 1 before the first frame, so the first present
-- redefines its terminal slot. "q" quits.
SetColor(hOut, 1, "#123456")
FillOutputAttribute(hOut, 0x10, 10, 0, 1)
print("palette ready")
function KeyPressed(repeats, vk, scan, char)
  if char == "q" then Quit() end
end
function Update() Sleep(10) end
