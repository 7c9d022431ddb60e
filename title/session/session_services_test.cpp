/*
 * Calls the session services through their guest entry addresses and checks what they leave in
 * guest memory. The stack pointer must come back to its start after the calls, and the steps
 * around the menu scene must leave the running effect alone.
 */
#include "title/session/session_services.h"

#include "host/testing/guest_test.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace session {
namespace {

using guest::Cdecl;

class SessionServicesTest : public testing_guest::GuestTest {};

TEST_F(SessionServicesTest, TheGammaFactorIsOne) {
  EXPECT_EQ((Call<Cdecl, float()>(platform::kGammaFactorAt)), 1.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SessionServicesTest, AScreenEffectTakesThePlaceOfTheOneThatRuns) {
  Call<Cdecl, void(float, float, float)>(script::kStartScreenEffectAt, 12.0f, 34.0f, 0.75f);
  EXPECT_EQ(c.esp, kStackTop);
  ScreenEffect e = memory::Ref<ScreenEffect>(kCurrentScreenEffect);
  EXPECT_EQ(e.a, 12.0f);
  EXPECT_EQ(e.b, 34.0f);
  EXPECT_EQ(e.c, 0.75f);
  EXPECT_EQ(e.active, 1u);
  Call<Cdecl, void(float, float, float)>(script::kStartScreenEffectAt, -1.0f, 2.0f, 3.5f);
  // The second start has to replace all three values, with nothing kept of 12, 34 and 0.75.
  e = memory::Ref<ScreenEffect>(kCurrentScreenEffect);
  EXPECT_EQ(e.a, -1.0f);
  EXPECT_EQ(e.b, 2.0f);
  EXPECT_EQ(e.c, 3.5f);
}

TEST_F(SessionServicesTest, ThePresentationStepsTakeTheSessionWordOnly) {
  memory::Ref<ScreenEffect>(kCurrentScreenEffect) = {1.0f, 2.0f, 3.0f, 1};
  // A known EBX and a running effect are planted first, so the checks below show that neither step
  // disturbs them.
  c.ebx = 0x4455;
  Call<Cdecl, void(uint32_t)>(script::kPresentationEnterAt, 1u);
  Call<Cdecl, void(uint32_t)>(script::kPresentationLeaveAt, 0u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 0x4455u);
  EXPECT_EQ(memory::Ref<ScreenEffect>(kCurrentScreenEffect).active, 1u);
}

}  // namespace
}  // namespace session
