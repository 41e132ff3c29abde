// The run's error reports as the terminal shows them after the run: kinds
// and counts, the screenful limit, and text made safe for a terminal.
#include "platform/posix/reports.h"

#include <gtest/gtest.h>

namespace {

struct Reports : ::testing::Test {
  void SetUp() override { reports::Clear(); }
  void TearDown() override { reports::Clear(); }
};

TEST_F(Reports, NothingWithoutAReport) { EXPECT_EQ(reports::Summary(80, 25, true), ""); }

TEST_F(Reports, EachKindOnceInTheOrderFirstSeenWithItsCount) {
  for (int i = 0; i < 24910; i++) reports::Keep("Lua script Update error:\ngame.lua:3: boom\n");
  reports::Keep("Lua script KeyPressed error:\ngame.lua:9: other\n");
  reports::Keep("Lua script Update error:\ngame.lua:3: boom\n");
  EXPECT_EQ(reports::Total(), 24912u);
  EXPECT_EQ(reports::Summary(80, 25, false),
            "Lua script Update error:\r\ngame.lua:3: boom\r\n(reported 24,911 times)\r\n"
            "Lua script KeyPressed error:\r\ngame.lua:9: other\r\n(reported once)\r\n");
  EXPECT_EQ(reports::Summary(80, 25, true).substr(0, 5), "\x1b[91m");
  EXPECT_EQ(reports::Summary(80, 25, true).substr(reports::Summary(80, 25, true).size() - 4), "\x1b[0m");
}

// Rows less one for the shell's prompt; a line wider than the terminal
// counts the rows it wraps to; the rest is counted on the last line.
TEST_F(Reports, AtMostAScreenful) {
  reports::Keep("first\n");
  reports::Keep(std::string(100, 'w') + "\n");  // two rows at 80 columns
  reports::Keep("third\n");
  reports::Keep("third\n");
  EXPECT_EQ(reports::Summary(80, 7, false),
            "first\r\n(reported once)\r\n" + std::string(100, 'w') +
                "\r\n(reported once)\r\n(and 2 other reports; CELLUA_DEBUG=FILE keeps them all)\r\n");
}

// The first kind shows even when it is longer than the screen: its first
// lines and its count.
TEST_F(Reports, ALongFirstReportIsCut) {
  reports::Keep("a\nb\nc\nd\ne\nf\n");
  EXPECT_EQ(reports::Summary(80, 5, false), "a\r\nb\r\nc\r\n(reported once)\r\n");
}

TEST_F(Reports, ControlsAndMalformedUtf8ShowAsQuestionMarks) {
  const struct {
    const char *text;
    const char *shown;
  } cases[] = {
      {"esc \x1b]2;owned\a\n", "esc ?]2;owned?"},
      {"tab\tkept\n", "tab\tkept"},
      {"utf-8 \xc3\xa9 \xe2\x95\x94\n", "utf-8 \xc3\xa9 \xe2\x95\x94"},
      {"lone \xe9 byte\n", "lone ? byte"},
      {"c1 \xc2\x9b control\n", "c1 ?? control"},
      {"overlong \xc0\xaf\n", "overlong ??"},
      {"cr\r\n", "cr?"},
  };
  for (const auto &c : cases) {
    reports::Clear();
    reports::Keep(c.text);
    EXPECT_EQ(reports::Summary(80, 25, false), std::string(c.shown) + "\r\n(reported once)\r\n") << c.text;
  }
}

}  // namespace
