-- A paused script waits for input that the record file never gives: the run
-- ends with status 1 and a message instead of hanging, and the screen is
-- still written.
--! status 1
--! size 10x2
print("waiting")
Pause(true)
function Update() debugprint("FAIL Update ran while paused") end
