// The console model's core operations: text output, handles and their
// errors, message texts, the input queue and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/model/model.h"

namespace {

class ModelCore : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelInit({10, 3}, nullptr);
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    in = GetStdHandle(STD_INPUT_HANDLE);
  }

  model::ScreenBuffer &Active() { return *model::TheConsole().active; }

  std::string Row(int y) {
    std::string row;
    for (int x = 0; x < Active().size.X; x++) row += Active().At(x, y).Char.AsciiChar;
    return row;
  }

  void Write(const std::string &text) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleA(out, text.data(), DWORD(text.size()), &written, nullptr));
    EXPECT_EQ(written, text.size());
  }

  HANDLE out = nullptr;
  HANDLE in = nullptr;
};

std::string Pad(const std::string &s) { return s + std::string(10 - s.size(), ' '); }

struct OutputCase {
  const char *text;
  std::vector<std::string> rows;
  COORD cursor;
};

TEST_F(ModelCore, ProcessedOutputOnTenByThree) {
  const OutputCase cases[] = {
      {"ab\bc", {"ac", "", ""}, {2, 0}},
      {"\b\bx", {"x", "", ""}, {1, 0}},
      {"a\tb", {"a       b", "", ""}, {9, 0}},
      {"\t\tz", {"", "z", ""}, {1, 1}},
      {"abc\rX", {"Xbc", "", ""}, {1, 0}},
      {"ab\ncd", {"ab", "cd", ""}, {2, 1}},
      {"0123456789AB", {"0123456789", "AB", ""}, {2, 1}},
      {"0123456789", {"0123456789", "", ""}, {0, 1}},
      {"1\n2\n3\n4", {"2", "3", "4"}, {1, 2}},
      {"1\n2\n3\n", {"2", "3", ""}, {0, 2}},
      {"a\ab", {"ab", "", ""}, {2, 0}},
  };
  for (const OutputCase &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    Write(c.text);
    for (int y = 0; y < 3; y++) EXPECT_EQ(Row(y), Pad(c.rows[size_t(y)])) << "row " << y;
    EXPECT_EQ(Active().cursor.X, c.cursor.X);
    EXPECT_EQ(Active().cursor.Y, c.cursor.Y);
  }
}

TEST_F(ModelCore, WritesWithCurrentAttributesAndScrollKeepsThem) {
  ASSERT_TRUE(SetConsoleTextAttribute(out, 0x1E));
  Write("a\n");
  ASSERT_TRUE(SetConsoleTextAttribute(out, 0x2F));
  Write("b\n");
  ASSERT_TRUE(SetConsoleTextAttribute(out, 0x4C));
  Write("c\nd");
  EXPECT_EQ(Row(0), Pad("b"));
  EXPECT_EQ(Active().At(0, 0).Attributes, 0x2F);
  EXPECT_EQ(Active().At(0, 1).Attributes, 0x4C);
  EXPECT_EQ(Active().At(1, 0).Attributes, 0x07);  // untouched cell of the first fill
  EXPECT_EQ(Active().At(5, 2).Attributes, 0x4C);  // the row scrolled in
}

// Scrolling turns the ring of stored rows; a run across rows, a fill and a
// resize see the rows in buffer order, however far the ring has turned.
TEST_F(ModelCore, ScrolledRowsReadInBufferOrder) {
  for (int lines = 2; lines <= 8; lines++) {
    SCOPED_TRACE(lines);
    SetUp();
    for (int i = 0; i < lines; i++) Write("line " + std::to_string(i) + "\n");
    const std::string above = Pad("line " + std::to_string(lines - 2)),
                      last = Pad("line " + std::to_string(lines - 1));
    char run[30] = {};
    DWORD done = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterA(out, run, 30, {0, 0}, &done));
    ASSERT_EQ(done, 30u);
    EXPECT_EQ(std::string(run, 30), above + last + Pad(""));
    ASSERT_TRUE(FillConsoleOutputCharacterA(out, '#', 12, {5, 0}, &done));
    EXPECT_EQ(Row(0), above.substr(0, 5) + "#####");
    EXPECT_EQ(Row(1), "#######" + last.substr(7));
    ASSERT_TRUE(SetConsoleScreenBufferSize(out, {12, 4}));
    EXPECT_EQ(Row(0), above.substr(0, 5) + "#####  ");
    EXPECT_EQ(Row(1), "#######" + last.substr(7) + "  ");
    EXPECT_EQ(Row(2), std::string(12, ' '));
    EXPECT_EQ(Row(3), std::string(12, ' '));
  }
}

TEST_F(ModelCore, OutputModeWithoutProcessingOrWrapping) {
  Active().outputMode = 0;
  Write("a\tb\ncdefghijklm");
  EXPECT_EQ(Row(0), std::string("a\tb\ncdefgm"));
  EXPECT_EQ(Active().cursor.X, 9);
  EXPECT_EQ(Active().cursor.Y, 0);

  SetUp();
  Active().outputMode = ENABLE_PROCESSED_OUTPUT;
  Write("0123456789AB\nx");
  EXPECT_EQ(Row(0), "012345678B");
  EXPECT_EQ(Row(1), Pad("x"));

  SetUp();
  Active().outputMode = ENABLE_WRAP_AT_EOL_OUTPUT;
  Write("\r\n345678901");
  EXPECT_EQ(Row(0), "\r\n34567890");
  EXPECT_EQ(Row(1), Pad("1"));
}

TEST_F(ModelCore, WindowFollowsTheCursor) {
  model::ScreenBuffer *tall = model::NewScreenBuffer({10, 6}, {0, 0, 9, 2});
  HANDLE h = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, tall, -1});
  DWORD n;
  ASSERT_TRUE(WriteConsoleA(h, "1\n2\n3\n4", 7, &n, nullptr));
  EXPECT_EQ(tall->window.Top, 1);
  EXPECT_EQ(tall->window.Bottom, 3);
}

TEST_F(ModelCore, FailuresSetTheLastError) {
  HANDLE closed = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, &Active(), -1});
  ASSERT_TRUE(CloseHandle(closed));
  HANDLE readOnly = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ, &Active(), -1});
  HANDLE writeOnly = model::NewHandle({model::ObjectKind::Screen, GENERIC_WRITE, &Active(), -1});
  HANDLE inputWriteOnly = model::NewHandle({model::ObjectKind::Input, GENERIC_WRITE, nullptr, -1});
  HANDLE unknown = reinterpret_cast<HANDLE>(uintptr_t(0x4000));
  INPUT_RECORD r{};
  DWORD n = 0;
  struct Case {
    const char *what;
    std::function<BOOL()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"write null", [&] { return WriteConsoleA(nullptr, "x", 1, &n, nullptr); }, ERROR_INVALID_HANDLE},
      {"write unknown", [&] { return WriteConsoleA(unknown, "x", 1, &n, nullptr); }, ERROR_INVALID_HANDLE},
      {"write closed", [&] { return WriteConsoleA(closed, "x", 1, &n, nullptr); }, ERROR_INVALID_HANDLE},
      {"write input", [&] { return WriteConsoleA(in, "x", 1, &n, nullptr); }, ERROR_INVALID_HANDLE},
      {"write read-only", [&] { return WriteConsoleA(readOnly, "x", 1, &n, nullptr); }, ERROR_ACCESS_DENIED},
      {"write no text", [&] { return WriteConsoleA(out, nullptr, 1, &n, nullptr); }, ERROR_INVALID_PARAMETER},
      {"attribute input", [&] { return SetConsoleTextAttribute(in, 7); }, ERROR_INVALID_HANDLE},
      {"attribute write-only", [&] { return SetConsoleTextAttribute(writeOnly, 7); }, ERROR_ACCESS_DENIED},
      {"attribute bit 0x2000", [&] { return SetConsoleTextAttribute(out, 0x2007); }, ERROR_INVALID_PARAMETER},
      {"count output", [&] { return GetNumberOfConsoleInputEvents(out, &n); }, ERROR_INVALID_HANDLE},
      {"count write-only", [&] { return GetNumberOfConsoleInputEvents(inputWriteOnly, &n); },
       ERROR_ACCESS_DENIED},
      {"count no result", [&] { return GetNumberOfConsoleInputEvents(in, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"read output", [&] { return ReadConsoleInputA(out, &r, 1, &n); }, ERROR_INVALID_HANDLE},
      {"read write-only", [&] { return ReadConsoleInputA(inputWriteOnly, &r, 1, &n); }, ERROR_ACCESS_DENIED},
      {"read no count", [&] { return ReadConsoleInputA(in, &r, 1, nullptr); }, ERROR_INVALID_PARAMETER},
      {"queue into output", [&] { return WriteConsoleInputA(out, &r, 1, &n); }, ERROR_INVALID_HANDLE},
      {"close null", [&] { return CloseHandle(nullptr); }, ERROR_INVALID_HANDLE},
      {"close closed", [&] { return CloseHandle(closed); }, ERROR_INVALID_HANDLE},
      {"bad std handle", [&] { return BOOL(GetStdHandle(DWORD(-5)) != INVALID_HANDLE_VALUE); },
       ERROR_INVALID_HANDLE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ModelCore, FileStandardHandlesAreNoConsole) {
  model::ModelSetFileStdHandles();
  HANDLE fileOut = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE fileIn = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_NE(fileOut, nullptr);
  DWORD n = 0;
  EXPECT_FALSE(WriteConsoleA(fileOut, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetConsoleTextAttribute(fileOut, 7));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetNumberOfConsoleInputEvents(fileIn, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(fileOut));
}

TEST_F(ModelCore, ClosingHandlesFreesBuffersNotActive) {
  model::ScreenBuffer *extra = model::NewScreenBuffer({4, 2}, {0, 0, 3, 1});
  HANDLE a = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, extra, -1});
  HANDLE b = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, extra, -1});
  auto &buffers = model::TheConsole().buffers;
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_EQ(buffers.size(), 2u);
  EXPECT_TRUE(CloseHandle(b));
  EXPECT_EQ(buffers.size(), 1u);

  // The standard output handles go, the active buffer stays.
  EXPECT_TRUE(CloseHandle(out));
  EXPECT_TRUE(CloseHandle(GetStdHandle(STD_ERROR_HANDLE)));
  EXPECT_EQ(buffers.size(), 1u);
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);  // the stored value, now closed
  DWORD n;
  EXPECT_FALSE(WriteConsoleA(out, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(in));
  EXPECT_FALSE(CloseHandle(in));
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
}

INPUT_RECORD Key(WORD vk) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  return r;
}

TEST_F(ModelCore, InputQueueKeepsOrder) {
  INPUT_RECORD records[3] = {Key(1), Key(2), Key(3)};
  DWORD n = 0;
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(WriteConsoleInputA(in, records, 2, &n));
  EXPECT_EQ(n, 2u);
  ASSERT_TRUE(WriteConsoleInputA(in, records + 2, 1, &n));
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 3u);

  INPUT_RECORD got[4]{};
  ASSERT_TRUE(ReadConsoleInputA(in, got, 2, &n));
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[0].Event.KeyEvent.wVirtualKeyCode, 1);
  EXPECT_EQ(got[1].Event.KeyEvent.wVirtualKeyCode, 2);
  ASSERT_TRUE(ReadConsoleInputA(in, got, 4, &n));
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(got[0].Event.KeyEvent.wVirtualKeyCode, 3);
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 0u);
}

TEST(FormatMessage, SystemTexts) {
  struct Case {
    DWORD code;
    const char *text;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
      {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
      {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    char buffer[1024] = {};
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(length, strlen(c.text));
  }
}

TEST(FormatMessage, BufferSizeInsertsAndUnknownCodes) {
  const char *text = "The handle is invalid.\r\n";
  DWORD length = DWORD(strlen(text));
  char buffer[64];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 6, 0, buffer, length, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 6, 0, buffer, length + 1, nullptr), length);
  EXPECT_STREQ(buffer, text);

  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 54321, 0, buffer, sizeof buffer, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));

  char big[256] = {};
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 317, 0, big, sizeof big, nullptr), 0u);
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  EXPECT_GT(FormatMessageA(flags, nullptr, 317, 0, big, sizeof big, nullptr), 0u);
  EXPECT_NE(strstr(big, "message number 0x%1 in the message file for %2.\r\n"), nullptr);
}

TEST(Clock, CounterAdvancesAcrossSleep) {
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  QueryPerformanceCounter(&before);
  Sleep(5);
  QueryPerformanceCounter(&after);
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 5);
}

TEST(DebugOutput, GoesToRedirectedStandardError) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("one ");
  OutputDebugStringA(nullptr);
  OutputDebugStringA("two\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one two\n");
}

}  // namespace
