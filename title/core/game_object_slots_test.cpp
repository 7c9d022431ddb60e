// The base game object's table: each slot its callers call answers from the record, as they
// rely on, and the setters go through the base's own routines.
#include <bit>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/core/hero_copy.h"

namespace core {
namespace {

using guest::Thiscall;

constexpr uint32_t kSlotsBaseTable = 0x1B9F3C;
constexpr uint32_t kSlotsMoveAt = 0x5D8CE, kSlotsRadiusAt = 0x5A1CB, kSlotsDestroyAt = 0x5D7EA, kSlotsFreeAt = 0x558D4,
                   kSlotsHeadingAt = 0x5A186;

class GameObjectSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kSlotsBaseTable);
    testing_guest::PlantDeclaredEntries(kSlotsBaseTable);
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
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSlotsHeadingAt, [this](uint32_t self, uint32_t v) {
      calls.push_back("heading " + std::to_string(self - object) + " " + std::to_string(v));
    });
  }
  uint32_t BaseSlotAt(uint32_t n) const { return memory::Load32(kSlotsBaseTable + 4 * n); }

  uint32_t object = 0;
  std::vector<std::string> calls;
};

// An impact's two sides ask each object for its impact kind (slot 11) and variant (slot 13), with
// no argument: a plain record keeps none, so the kind is the one an unmatched name gets (3) and
// the variant the first; the record is left as it was, and each logs once.
TEST_F(GameObjectSlotsTest, TheImpactKindIsTheUnnamedOneAndTheVariantTheFirst) {
  std::vector<uint8_t> before(88), after(88);
  ASSERT_TRUE(memory::CopyFromGuest(before.data(), object, 88));
  const uint32_t esp = c.esp;
  for (int twice = 0; twice < 2; ++twice) {
    c.eax = 0xA5A5A5A5;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(BaseSlotAt(11), object)), 3);
    c.eax = 0xA5A5A5A5;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(BaseSlotAt(13), object)), 0);
  }
  EXPECT_EQ(c.esp, esp);
  ASSERT_TRUE(memory::CopyFromGuest(after.data(), object, 88));
  EXPECT_EQ(after, before);
  EXPECT_EQ(StandInLines("core::SlotImpactKind<kBaseTable>"), 1u);
  EXPECT_EQ(StandInLines("core::SlotImpactVariant<kBaseTable>"), 1u);
}

TEST_F(GameObjectSlotsTest, QueriesAnswerFromTheRecord) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(1), object)), object + 56);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(BaseSlotAt(3), object)), 0x9AB4u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(5), object)), 3.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(7), object)), 7.25);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(15), object)), 1.75);
  // No blocker bits, the pair may collide, and no member but the render part.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(19), object)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(24), object, object)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(37), object)), 0u);
  // The animation member is the null game object's (0xE5B2F answers the static null member
  // 0x1E5730 whatever object asks).
  std::vector<uint32_t> asked;
  Fake<Thiscall, uint32_t(uint32_t)>(0xE5B2F, [&asked](uint32_t self) {
    asked.push_back(self);
    return 0x1E5730u;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(35), object)), 0x1E5730u);
  EXPECT_EQ(asked, std::vector<uint32_t>{object});
  // The render part is the empty one of the render part's class: no model, no parts, no colours.
  const uint32_t part = Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(38), object);
  ASSERT_EQ(part, EmptyRenderPart.kAddress);
  EXPECT_EQ(memory::Load32(part), 0x1B9FF4u);
  for (uint32_t at = 4; at < 48; at += 4) EXPECT_EQ(memory::Load32(part + at), 0u) << at;
  EXPECT_EQ(StandInLines("core::SlotPosition<kBaseTable>"), 1u);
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

// The heading setter keeps the low 16 bits through the indexed setter, the scale and height
// setters store what the scale and height queries then answer, and nothing else touches the record.
TEST_F(GameObjectSlotsTest, TheHeadingAndScaleSettersKeepWhatTheQueriesRead) {
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(2), object, 0x1234C0DEu);
  Call<Thiscall, void(uint32_t, float)>(BaseSlotAt(14), object, 2.625f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(object + 20), 2.625f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(15), object)), 2.625);
  EXPECT_EQ(memory::LoadF32(object + 8), 3.5f);
  EXPECT_EQ(memory::LoadF32(object + 12), 7.25f);
  Call<Thiscall, void(uint32_t, float)>(BaseSlotAt(6), object, 9.125f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(object + 12), 9.125f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(BaseSlotAt(7), object)), 9.125);
  EXPECT_EQ(memory::LoadF32(object + 20), 2.625f);
  EXPECT_EQ(calls, (std::vector<std::string>{"heading 0 " + std::to_string(0xC0DEu)}));
  EXPECT_EQ(StandInLines("core::SlotSetHeading<kBaseTable>"), 1u);
  EXPECT_EQ(StandInLines("core::SlotSetScale<kBaseTable>"), 1u);
  EXPECT_EQ(StandInLines("core::SlotSetHeight<kBaseTable>"), 1u);
}

// The impact kind and the two integers a definition hands on, the reset, the route outcome, a
// hit, the notice sent around a point and a script's one-word operation change nothing; the knock-back selector is the plain one (0); a hit of the object's own
// applies to no target; the members a plain record does not hold answer 0. Each logs once.
TEST_F(GameObjectSlotsTest, TheNoticesChangeNothingAndTheMissingMembersAnswerNone) {
  const uint32_t other = Alloc(88);
  memory::FillGuest(other, 0x6B, 88);
  memory::FillGuest(object + 73, 0x3C, 7);
  std::vector<uint8_t> before(88), after(88), otherAfter(88);
  ASSERT_TRUE(memory::CopyFromGuest(before.data(), object, 88));
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, int32_t)>(BaseSlotAt(10), object, 7);
  Call<Thiscall, void(uint32_t, int32_t)>(BaseSlotAt(8), object, 0x3C5A);
  Call<Thiscall, void(uint32_t, int32_t)>(BaseSlotAt(12), object, -0x2B17);
  Call<Thiscall, void(uint32_t, uint32_t, float, float, float, float, uint32_t)>(BaseSlotAt(30), object, 0x71u, 4.5f,
                                                                                -6.0f, 7.5f, 8.25f, other);
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(33), object, 0x1D2Eu);
  Call<Thiscall, void(uint32_t)>(BaseSlotAt(21), object);
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(28), object, 1u);
  Call<Thiscall, void(uint32_t, uint32_t)>(BaseSlotAt(29), object, other);
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(BaseSlotAt(42), object, other)), 0u);
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(9), object)), 0u);  // the whole word: a size class too
  for (uint32_t n : {34u, 36u, 39u, 40u, 41u, 43u}) {
    c.eax = 0xA5A5A5A5;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(BaseSlotAt(n), object)), 0u) << n;
  }
  EXPECT_EQ(c.esp, esp);
  ASSERT_TRUE(memory::CopyFromGuest(after.data(), object, 88));
  ASSERT_TRUE(memory::CopyFromGuest(otherAfter.data(), other, 88));
  EXPECT_EQ(after, before);
  EXPECT_EQ(otherAfter, std::vector<uint8_t>(88, 0x6B));
  EXPECT_TRUE(calls.empty());
  for (const char* name : {"core::SlotKnockBackSelector<kBaseTable>", "core::SlotSetImpactKind<kBaseTable>",
                           "core::SlotDefinitionValue8<kBaseTable>", "core::SlotDefinitionValue12<kBaseTable>",
                           "core::SlotAreaNotice<kBaseTable>", "core::SlotScriptOperation<kBaseTable>",
                           "core::SlotReset<kBaseTable>", "core::SlotRouteOutcome<kBaseTable>", "core::SlotTakeHit<kBaseTable>",
                           "core::SlotLetsDamage<kBaseTable>", "core::SlotNoMotionMember<kBaseTable>",
                           "core::SlotNoLinkMember<kBaseTable>", "core::SlotNoScriptHolder<kBaseTable>",
                           "core::SlotNoValueObject<kBaseTable>", "core::SlotNoComponentList<kBaseTable>",
                           "core::SlotNoSpawnListener<kBaseTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace core
