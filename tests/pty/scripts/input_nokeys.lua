-- A script for the terminal input tests that defines no KeyPressed, so that
-- Escape ends the run by the host's default rule and other keys do nothing.
print("input ready")
function KeyReleased(repeats, vk) print(string.format("released 0x%02X", vk)) end
function Update() Sleep(10) end
