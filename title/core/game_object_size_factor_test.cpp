/*
 * Calls the setter through its entry address on a pattern-filled object, then checks the float,
 * the surrounding bytes and the stack pointer.
 */
#include <cstddef>

#include "host/testing/guest_test.h"
#include "title/core/entries.h"
#include "title/core/game_object.h"

namespace core {
namespace {

using GameObjectSizeFactorTest = testing_guest::GuestTest;

// The setter writes the size factor word and nothing around it, and pops its one argument.
TEST_F(GameObjectSizeFactorTest, StoresTheFactorAlone) {
  // The negative value would expose any clamping.
  for (float value : {1.6f, 0.25f, -3.0f}) {
    SCOPED_TRACE(value);
    const uint32_t object = Alloc(sizeof(GameObject));
    // A non-zero fill also reveals stray zero writes.
    memory::FillGuest(object, 0xA7, sizeof(GameObject));
    const uint32_t esp = c.esp;
    Call<guest::Thiscall, void(uint32_t, float)>(kGameObjectSetSizeFactorAt, object, value);
    EXPECT_EQ(memory::Ref<GameObject>(object).scaleDefault, value);
    // The literal offset catches the field moving from +20, which the member access above would
    // follow.
    EXPECT_EQ(memory::LoadF32(object + 20), value);
    for (uint32_t i = 0; i < sizeof(GameObject); ++i) {
      if (i >= offsetof(GameObject, scaleDefault) && i < offsetof(GameObject, scaleDefault) + 4) continue;
      EXPECT_EQ(memory::Load8(object + i), 0xA7) << i;
    }
    EXPECT_EQ(c.esp, esp);
  }
}

}  // namespace
}  // namespace core
