--! size 20x8
-- The A functions under the default code page 437: every byte is a cell
-- (lib/codepage_cases.lua; the same under 65001 in codepage_utf8.lua).
require "codepage_cases"(437)
