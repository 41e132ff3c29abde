# Lua 5.1.5 and LuaBitOp for the Windows build, compiled from Debian's source
# packages. tools/fetch-windows-deps.sh fetches them into the build tree at
# configure time; their own Makefiles do not cross-build, so the library
# sources are compiled here (not lua.c or luac.c). The result is the static
# library cellua_lua, as the POSIX build's package-provided one.
set(CELLUA_DEPS_DIR ${CMAKE_BINARY_DIR}/deps)
execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/fetch-windows-deps.sh ${CELLUA_DEPS_DIR}
                RESULT_VARIABLE cellua_fetch_status)
if(NOT cellua_fetch_status EQUAL 0)
  message(FATAL_ERROR "Fetching the Windows dependencies failed (see above)")
endif()
file(READ ${CELLUA_DEPS_DIR}/VERSIONS cellua_dep_versions)
string(STRIP "${cellua_dep_versions}" cellua_dep_versions)
string(REPLACE "\"" "" cellua_dep_versions "${cellua_dep_versions}")
string(REPLACE "\n" ", " cellua_dep_versions "${cellua_dep_versions}")
message(STATUS "Windows dependencies: ${cellua_dep_versions}")
string(REGEX MATCH "LuaBitOp ([0-9.]+)" cellua_bitop_match "${cellua_dep_versions}")
set(CELLUA_BITOP_VERSION "${CMAKE_MATCH_1}")

set(CELLUA_LUA_DIR ${CELLUA_DEPS_DIR}/lua5.1/src)
set(cellua_lua_modules
    lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable ltm
    lundump lvm lzio
    lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
list(TRANSFORM cellua_lua_modules PREPEND ${CELLUA_LUA_DIR}/)
list(TRANSFORM cellua_lua_modules APPEND .c)

add_library(cellua_lua STATIC ${cellua_lua_modules} ${CELLUA_DEPS_DIR}/luabitop/bit.c)
target_include_directories(cellua_lua SYSTEM PUBLIC ${CELLUA_LUA_DIR})
set_target_properties(cellua_lua PROPERTIES C_STANDARD 99)
