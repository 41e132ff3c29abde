--! size 20x8
--! env CELLUA_CODEPAGE=65001
-- The A functions under code page 65001 (UTF-8), as `cellua --codepage
-- 65001` gives them (lib/codepage_cases.lua; 437 in codepage_437.lua).
require "codepage_cases"(65001)
