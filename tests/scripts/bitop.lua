-- The bit library: opened as "bit", and tohex with a digit count of -2^31
-- (whose negation overflows) gives eight upper-case digits on every build.
local t = require "check"

t.eq(type(bit), "table", "bit library")
t.eq(package.loaded.bit, bit, "registered as a module")
local cases = {
  { bit.tohex(1, -2147483648), "00000001" },
  { bit.tohex(0xabcdef, -2147483648), "00ABCDEF" },
  { bit.tohex(-1, -2147483648), "FFFFFFFF" },
  { bit.tohex(255, -2), "FF" },
  { bit.tohex(255), "000000ff" },
  { bit.tohex(0x12345678, 2147483647), "12345678" },
  { bit.band(0xff, 0x0f), 15 },
  { bit.tobit(2 ^ 32 + 1), 1 },
  { bit.lshift(1, 31), -2147483648 },
}
for i, c in ipairs(cases) do t.eq(c[1], c[2], "case " .. i) end
Quit()
