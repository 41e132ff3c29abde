// The registration table lists the console functions under their global
// names, in the order scripts and documentation rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "host/host.h"

namespace {

const char *const kOrder[] = {
    "Quit",
    "Pause",
    "Sleep",
    "GetMillis",
    "GetLastError",
    "NewCharInfoBuffer",
    "CloseHandle",
    "ReadOutput",
    "WriteOutput",
    "ReadOutputCharacter",
    "ReadOutputAttribute",
    "WriteOutputCharacter",
    "WriteOutputAttribute",
    "FillOutputCharacter",
    "FillOutputAttribute",
    "GetScreenBufferInfo",
    "GetScreenBufferInfoEx",
    "GetScreenBufferSize",
    "GetCursorPosition",
    "GetTextAttribute",
    "GetScreenBufferRect",
    "GetPopupAttributes",
    "GetFullscreenSupported",
    "GetColor",
    "SetScreenBufferInfoEx",
    "SetColor",
    "GetLargestWindowSize",
    "GetCursorInfo",
    "GetCursorSize",
    "GetCursorVisible",
    "GetCurrentFont",
    "GetHistoryInfo",
    "SetHistoryInfo",
    "GetSelectionInfo",
    "SetActiveScreenBuffer",
    "SetScreenBufferSize",
    "SetCursorPosition",
    "SetCursorInfo",
    "SetCursorSize",
    "SetCursorVisible",
    "ScrollScreenBuffer",
    "SetWindowInfo",
    "SetTextAttribute",
    "GetTitle",
    "GetOriginalTitle",
    "SetTitle",
    "CreateScreenBuffer",
    "GetMode",
    "Read",
    "SetMode",
    "Write",
};

int PositionOf(const char *name) {
  for (size_t i = 0; i < std::size(kOrder); i++)
    if (strcmp(kOrder[i], name) == 0) return int(i);
  return -1;
}

TEST(Registration, RowsFollowTheListOrder) {
  int last = -1;
  size_t rows = 0;
  for (const luaL_Reg *row = ConsoleFunctions; row->name; row++, rows++) {
    int position = PositionOf(row->name);
    EXPECT_GE(position, 0) << row->name << " is not a console function";
    EXPECT_GT(position, last) << row->name << " is out of order";
    EXPECT_NE(row->func, nullptr) << row->name;
    if (position > last) last = position;
  }
  EXPECT_GT(rows, 0u);
}

// Every console function is registered.
TEST(Registration, HasEveryFunction) {
  size_t rows = 0;
  while (ConsoleFunctions[rows].name) rows++;
  EXPECT_EQ(rows, std::size(kOrder));
}

}  // namespace
