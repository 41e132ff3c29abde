-- Every failing callback and Update is reported with its own heading and
-- the run goes on; a failing MouseMoved does not stop the same record's
-- button and wheel callbacks. A table error value shows as (null), a number
-- as its string form.
function KeyPressed() error("k", 0) end
function KeyReleased() error({}) end
function MouseMoved() error(42, 0) end
function MousePressed() error("p", 0) end
function MouseWheel() error("w", 0) end
function MouseReleased() error("r", 0) end
function BufferSize() error("s", 0) end
function SetFocus() error("f", 0) end

local updates = 0
function Update()
  updates = updates + 1
  if updates == 2 then Quit() end
  error("u" .. updates, 0)
end
