// The shared keyboard table: every key of a US 104-key keyboard once, each
// found again by the code Windows names it with.
#include "platform/posix/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using keys::Block;

TEST(Keys, EveryKeyOfA104KeyKeyboardOnceAndTheKeypadAgainWithoutNumLock) {
  int physical = 0, numLockOff = 0;
  std::set<std::pair<WORD, bool>> names;
  std::set<std::pair<WORD, WORD>> places;  // scan code and the E0 prefix
  for (const keys::PhysicalKey &k : keys::AllKeys()) {
    (k.block == Block::kKeypadNumLockOff ? numLockOff : physical)++;
    EXPECT_TRUE(names.insert({k.sideVk, k.key.enhanced}).second) << k.name;
    if (k.block != Block::kKeypadNumLockOff) {
      EXPECT_TRUE(places.insert({k.key.scan, k.key.enhanced}).second) << k.name;
    }
    EXPECT_EQ(keys::FindKey(k.sideVk, k.key.enhanced), &k) << k.name;
  }
  EXPECT_EQ(physical, 104);
  EXPECT_EQ(numLockOff, 11);
}

struct Case {
  WORD vk;
  bool enhanced;
  WORD scan;
  unsigned char ch;
};

// A sample from each block, and the codes that name two keys.
constexpr Case kCases[] = {
    {VK_RETURN, false, 0x1C, 0x0D}, {VK_RETURN, true, 0x1C, 0x0D}, {VK_SHIFT, false, 0x2A, 0},
    {VK_RSHIFT, false, 0x36, 0},    {VK_CONTROL, true, 0x1D, 0},   {VK_MENU, true, 0x38, 0},
    {VK_HOME, true, 0x47, 0},       {VK_HOME, false, 0x47, 0},     {VK_NUMPAD7, false, 0x47, '7'},
    {VK_DIVIDE, true, 0x35, '/'},   {VK_OEM_2, false, 0x35, '/'},  {VK_F12, false, 0x58, 0},
    {VK_NUMLOCK, true, 0x45, 0},    {VK_PAUSE, false, 0x45, 0},    {VK_SNAPSHOT, true, 0x37, 0},
};

TEST(Keys, FindKeyGivesTheScanCodeAndCharacterWindowsGives) {
  for (const Case &c : kCases) {
    const keys::PhysicalKey *k = keys::FindKey(c.vk, c.enhanced);
    ASSERT_NE(k, nullptr) << c.vk;
    EXPECT_EQ(k->key.scan, c.scan) << k->name;
    EXPECT_EQ(k->key.ch, c.ch) << k->name;
  }
  EXPECT_EQ(keys::FindKey(VK_F1, true), nullptr);
}

}  // namespace
