// The base game object's table: each slot its callers call answers from the record, as they
// rely on, and the setters go through the base's own routines.
#include <bit>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/core/game_object.h"
#include "title/core/hero_copy.h"

namespace core {
namespace {

using guest::Thiscall;

constexpr uint32_t kSlotsBaseTable = 0x1B9F3C;
constexpr uint32_t kSlotsMoveAt = 0x5D8CE, kSlotsRadiusAt = 0x5A1CB, kSlotsDestroyAt = 0x5D7EA, kSlotsFreeAt = 0x558D4;

class GameObjectSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kSlotsBaseTable);
    object = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(object);
    g.vtable = kSlotsBaseTable;
    g.rectAngle = 0x9AB4;
    g.word8 = 3.5f;
    g.objectHeight = 7.25f;
    g.scaleDefault = 1.75f;
    g.position = {11.0f, -22.0f, 33.0f};
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSlotsMoveAt, [this](uint32_t self, uint32_t p) {
      calls.push_back("move " + std::to_string(self - object) + " " + std::to_string(memory::LoadF32(p)));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSlotsRadiusAt, [this](uint32_t self, uint32_t v) {
      calls.push_back("radius " + std::to_string(self - object) + " " + std::to_string(std::bit_cast<float>(v)));
    });
    Fake<Thiscall, void(uint32_t)>(kSlotsDestroyAt, [this](uint32_t self) {
      calls.push_back("destroy " + std::to_string(self - object));
    });
    Fake<guest::Cdecl, void(uint32_t)>(kSlotsFreeAt, [this](uint32_t a) {
      calls.push_back("free " + std::to_string(a - object));
    });
  }
  uint32_t BaseSlotAt(uint32_t n) const { return memory::Load32(kSlotsBaseTable + 4 * n); }

  uint32_t object = 0;
  std::vector<std::string> calls;
};

TEST_F(GameObjectSlotsTest, QueriesAnswerFromTheRecord) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(1), object)), object + 56);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(BaseSlotAt(3), object)), 0x9AB4u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(5), object)), 3.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(7), object)), 7.25);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(15), object)), 1.75);
  // No blocker bits, the pair may collide, and no member of any kind.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(19), object)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(24), object, object)), 0u);
  for (uint32_t n : {35u, 37u, 38u}) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(n), object)), 0u) << n;
  EXPECT_EQ(StandInLines("SlotPosition<kBaseTable>"), 1u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameObjectSlotsTest, SettersAndTheDestructorGoThroughTheBaseRoutines) {
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 44.5f);
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(0), object, to);
  Call<Thiscall, void(uint32_t, float)>(BaseSlotAt(4), object, 2.75f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(20), object, 0u)), object);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(20), object, 1u)), object);
  // The steps that do nothing take their arguments and leave the record as it is.
  std::vector<uint8_t> before(88), after(88);
  ASSERT_TRUE(memory::CopyFromGuest(before.data(), object, 88));
  Call<Thiscall, void(uint32_t)>(BaseSlotAt(22), object);
  Call<Thiscall, void(uint32_t)>(BaseSlotAt(23), object);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(BaseSlotAt(25), object, 2u, object);
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(26), object, to);
  // The saved record's own state: none written, 0 bytes.
  const uint32_t record = Alloc(16);
  memory::FillGuest(record, 0x5A, 16);
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(27), object, record)), 0u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::Load8(record + i), 0x5A) << i;
  ASSERT_TRUE(memory::CopyFromGuest(after.data(), object, 88));
  EXPECT_EQ(after, before);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 44.500000", "radius 0 2.750000", "destroy 0", "destroy 0",
                                             "free 0"}));
}

// The operations the power classes call on any game object: the heading setter goes through the
// base's indexed setter with the heading's low 16 bits; the small state is 0 and the members are
// none. Each logs once.
TEST_F(GameObjectSlotsTest, TheCommonOperationsAnswerNothingDoneAndLogOnce) {
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t self, uint32_t v) {
    calls.push_back("heading " + std::to_string(self - object) + " " + std::to_string(v));
  });
  std::vector<uint8_t> before(88), after(88);
  ASSERT_TRUE(memory::CopyFromGuest(before.data(), object, 88));
  const uint32_t esp = c.esp;
  for (int run = 0; run < 2; ++run) {
    Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(2), object, 0x12345678u);
    for (uint32_t n : {9u, 34u, 39u, 40u, 41u}) {
      c.eax = 0xA5A5A5A5;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(n), object)), 0u) << n;
    }
    EXPECT_EQ(c.esp, esp);
  }
  ASSERT_TRUE(memory::CopyFromGuest(after.data(), object, 88));
  EXPECT_EQ(after, before);
  EXPECT_EQ(calls, (std::vector<std::string>{"heading 0 22136", "heading 0 22136"}));
  for (const char* name : {"GameObjectSetHeadingStandIn", "GameObjectSmallStateStandIn", "GameObjectNoMotionMember",
                           "GameObjectNoCallbackHolder", "GameObjectNoHitPoints", "GameObjectNoComponentList"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace core
