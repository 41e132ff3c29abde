-- Which console a script test runs on. This is the POSIX build's own; the
-- Windows build's tests run under Wine, whose run puts tests/win32/lib first
-- on the module path with a platform.lua of its own. A case that Wine's
-- console gets wrong is skipped with `if not platform.wine then ... end`,
-- and docs/platforms.md says why.
return { name = "posix", wine = false }
