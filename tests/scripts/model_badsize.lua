-- A console size that is not COLSxROWS stops the run before the script.
--! size 80by25
--! status 1
debugprint("FAIL the script ran")
