// Descriptor operations that powers 9 and 26 override: the use test that refuses a hero in
// high-word state 0x40 or carrying a protecting component with the power's own byte set, and
// power 26's activation test that hands both arguments to the base.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "title/powers/power09.h"
#include "title/powers/power26.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kBaseTestFlag4At = 0x69C83;
constexpr uint32_t kBaseCanActivateAt = 0x69D94;
constexpr uint32_t kProtectingType = 0x1DE0DC;
constexpr uint32_t kComponentListAt = 0x0F7B00;
constexpr uint32_t kListFindAt = 0x0F7B10;

class DescriptorOverridesTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    list = Alloc(16);
    memory::Store32(list, Table({0, 0, kListFindAt}));
    component = AllocFilled(32, 0);
    memory::Store32(memory::Load32(hero) + 4 * 41, kComponentListAt);
    Fake<Thiscall, uint32_t(uint32_t)>(kComponentListAt, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kListFindAt, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      finds.push_back(type);
      return carries ? component : 0u;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(kBaseTestFlag4At, [this](uint32_t self, uint32_t h) {
      base.push_back({self, h});
      return baseAnswer;
    });
  }

  uint32_t list = 0, component = 0;
  bool carries = false;
  uint8_t baseAnswer = 1;
  std::vector<std::pair<uint32_t, uint32_t>> base;
  std::vector<uint32_t> finds;
};

struct Override {
  const char* name;
  uint32_t entry;
  uint32_t descriptor;
  uint32_t ownByte;    // the component byte that refuses
  uint32_t otherByte;  // the other power's byte, which does not
};
const Override kOverrides[] = {
    {"Power09", kPower09TestFlag4At, kPower09Descriptor, 13, 14},
    {"Power26", kPower26TestFlag4At, kPower26Descriptor, 14, 13},
};

TEST_F(DescriptorOverridesTest, TestFlag4RefusesAStateOrAProtectedHeroElseAsksTheBase) {
  for (const Override& k : kOverrides) {
    SCOPED_TRACE(k.name);
    auto ask = [&](uint32_t h) {
      base.clear();
      finds.clear();
      const uint32_t esp = c.esp;
      const uint8_t r = Call<Thiscall, uint8_t(uint32_t, uint32_t)>(k.entry, k.descriptor, h);
      EXPECT_EQ(c.esp, esp);
      return r;
    };
    // No hero: only the base answers.
    for (uint8_t answer : {uint8_t(0), uint8_t(1)}) {
      baseAnswer = answer;
      EXPECT_EQ(ask(0), answer);
      EXPECT_EQ(base, (std::vector<std::pair<uint32_t, uint32_t>>{{k.descriptor, 0}}));
      EXPECT_TRUE(finds.empty());
    }
    baseAnswer = 1;
    // High-word state 0x40 refuses before the components are searched.
    heroMask = (uint64_t(0x40) << 32) | 0x100000;
    EXPECT_EQ(ask(hero), 0u);
    EXPECT_TRUE(base.empty());
    EXPECT_TRUE(finds.empty());
    // The neighbouring high bits and the whole low word do not.
    heroMask = (uint64_t(0xBF) << 32) | 0xFFFFFFFF;
    carries = false;
    EXPECT_EQ(ask(hero), 1u);
    EXPECT_EQ(finds, std::vector<uint32_t>{kProtectingType});
    EXPECT_EQ(base, (std::vector<std::pair<uint32_t, uint32_t>>{{k.descriptor, hero}}));
    // A protecting component refuses only with the power's own byte set.
    carries = true;
    memory::FillGuest(component, 0, 32);
    memory::Store8(component + k.otherByte, 1);
    baseAnswer = 0;
    EXPECT_EQ(ask(hero), 0u) << "the base's answer";
    EXPECT_EQ(base.size(), 1u);
    baseAnswer = 1;
    EXPECT_EQ(ask(hero), 1u);
    memory::Store8(component + k.ownByte, 0x80);
    EXPECT_EQ(ask(hero), 0u);
    EXPECT_TRUE(base.empty());
    EXPECT_EQ(finds, std::vector<uint32_t>{kProtectingType});
  }
}

TEST_F(DescriptorOverridesTest, PowerTwentySixsCanActivatePassesBothArgumentsToTheBase) {
  std::vector<std::pair<uint32_t, int32_t>> asked;
  uint8_t answer = 0;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kBaseCanActivateAt, [&](uint32_t self, uint32_t h, int32_t level) {
    EXPECT_EQ(self, kPower26Descriptor);
    asked.push_back({h, level});
    return answer;
  });
  for (uint8_t a : {uint8_t(1), uint8_t(0)}) {
    answer = a;
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kPower26CanActivateAt, kPower26Descriptor, hero, 3)),
              a);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, int32_t>>{{hero, 3}, {hero, 3}}));
}

}  // namespace
}  // namespace powers
