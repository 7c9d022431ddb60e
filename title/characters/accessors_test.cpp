// The characters' accessors through their own entries: each answers the member its class
// names (its address, or for a pointer member the word it holds), on an object whose every
// word differs, so a neighbouring member would give another answer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "host/testing/guest_test.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type06.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type10.h"

namespace characters {
namespace {

using guest::Thiscall;

class AccessorsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    object = Alloc(2048);
    for (uint32_t i = 0; i < 2048; i += 4) memory::Store32(object + i, 0x70000000u + i);
  }
  uint32_t object = 0;
};

TEST_F(AccessorsTest, EachAnswersItsOwnMember) {
  struct Accessor {
    const char* name;
    uint32_t entry;
    uint32_t offset;
    bool word;  // answers the word the member holds, not its address
  };
  const Accessor accessors[] = {
      {"NpcType01::GetParts", 0x10CFAD, 1144, true},
      {"NpcType06Spawn::GetParts", 0x120BBE, 260, false},
      {"NpcType06Spawn::GetRenderPart", 0x120BC5, 200, false},
      {"NpcType06Spawn::GetHealthRecord", 0x120BCC, 1024, false},
      {"NpcType09::GetMotion", kNpcType09GetMotionAt, uint32_t(offsetof(NpcType09, motion)), false},
      {"NpcType09::GetRenderPart", kNpcType09GetRenderPartAt, uint32_t(offsetof(NpcType09, renderPart)), false},
      {"NpcType09::GetOwnedObjects", kNpcType09GetOwnedObjectsAt, uint32_t(offsetof(NpcType09, ownedObjects)), false},
      {"NpcType09::GetVitals", kNpcType09GetVitalsAt, uint32_t(offsetof(NpcType09, vitals)), false},
      {"NpcType10::GetMotion", kNpcType10GetMotionAt, uint32_t(offsetof(NpcType10, motion)), false},
      {"NpcType10::GetRenderPart", kNpcType10GetRenderPartAt, uint32_t(offsetof(NpcType10, renderPart)), false},
      {"NpcType10::GetOwnedObjects", kNpcType10GetOwnedObjectsAt, uint32_t(offsetof(NpcType10, ownedObjects)), false},
      {"NpcType10::GetVitals", kNpcType10GetVitalsAt, uint32_t(offsetof(NpcType10, vitals)), false},
  };
  for (const Accessor& k : accessors) {
    SCOPED_TRACE(k.name);
    const uint32_t esp = c.esp;
    const uint32_t got = Call<Thiscall, uint32_t(uint32_t)>(k.entry, object);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(got, k.word ? 0x70000000u + k.offset : object + k.offset);
  }
}

// The members the ninth and tenth classes' accessors answer are distinct and in the order
// the classes lay them out: the model first, then motion, render part, owned objects, vitals.
TEST_F(AccessorsTest, TheNinthAndTenthClassesMembersFollowTheirLayout) {
  for (const auto& [name, model, motion, render, owned, vitals] :
       {std::tuple{"NpcType09", kNpcType09GetModelAt, kNpcType09GetMotionAt, kNpcType09GetRenderPartAt,
                   kNpcType09GetOwnedObjectsAt, kNpcType09GetVitalsAt},
        std::tuple{"NpcType10", kNpcType10GetModelAt, kNpcType10GetMotionAt, kNpcType10GetRenderPartAt,
                   kNpcType10GetOwnedObjectsAt, kNpcType10GetVitalsAt}}) {
    SCOPED_TRACE(name);
    uint32_t last = object;
    for (uint32_t entry : {model, motion, render, owned, vitals}) {
      const uint32_t at = Call<Thiscall, uint32_t(uint32_t)>(entry, object);
      EXPECT_GT(at, last);
      last = at;
    }
  }
}

// The idle state's Exit clears its queued one-shot count and nothing else.
TEST_F(AccessorsTest, TheNinthClassesIdleExitClearsItsOneShotCount) {
  const uint32_t state = object + 256;
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(kNpcType09IdleExitAt, state);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 0; i < sizeof(NpcType09IdleState); i += 4)
    EXPECT_EQ(memory::Load32(state + i), i == offsetof(NpcType09IdleState, oneShotFrames) ? 0u : 0x70000000u + 256 + i)
        << i;
}

}  // namespace
}  // namespace characters
