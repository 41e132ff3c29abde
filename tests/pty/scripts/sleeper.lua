-- Shows a line, then sleeps five seconds in one call and quits.
print("cellua is sleeping")

function Update()
  Sleep(5000)
  Quit()
end
