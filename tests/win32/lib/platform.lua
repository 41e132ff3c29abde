-- Script tests of the Windows build, run under Wine (see
-- tests/scripts/lib/platform.lua).
return { name = "wine", wine = true }
