-- A script with callbacks and no Update: it has nothing to do until a key.
print("idle ready")
function KeyPressed(repeats, vk, scan, char)
  if char == "q" then Quit() end
  print("key " .. char)
end
