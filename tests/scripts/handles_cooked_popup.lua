--! status 1
--! size 30x8
-- F7 during a cooked read lists the commands in a box drawn in the popup
-- attributes, the chosen one in their inverse. The input ends while the list
-- is shown, so the screen is dumped with it.
SetScreenBufferInfoEx(hOut, { PopupAttributes = 0x5F })
for _ = 1, 3 do Write(hOut, "> ") Read(hIn) end
Write(hOut, "> ")
Read(hIn)
debugprint("FAIL the read returned")
