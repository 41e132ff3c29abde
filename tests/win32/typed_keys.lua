-- Keys typed into the terminal reach a script that polls for input, as the
-- frame loop does: pty-run types "q" into Wine's console (again later,
-- should Wine start slowly), and only a key record of Q with the character
-- "q" ends the run. Anything else leaves it running until the test's time
-- is up.
function KeyPressed(_, vk, _, char)
  if vk == 0x51 and char == "q" then Quit() end
end
function Update() Sleep(10) end
