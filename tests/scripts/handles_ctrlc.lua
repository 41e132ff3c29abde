--! status 130
--! env ASAN_OPTIONS=detect_leaks=0
-- Ctrl+C during a cooked Read, with processed input on, ends the program
-- (killed by SIGINT, which the shell reports as status 130).
Read(hIn)
debugprint("FAIL Read returned after Ctrl+C\n")
Quit()
