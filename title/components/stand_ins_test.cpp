// The component stand-ins: attach routines attach nothing and answer that they did not, the
// constructor and the update leave their object as they find it, and each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives the tests an owner filled with a known byte, so a routine that writes to it is noticed
// wherever in those bytes the write lands.
class ComponentStandInsTest : public testing_guest::StandInTest {
 protected:
  // An owner whose bytes show any store.
  uint32_t Owner() {
    const uint32_t owner = Alloc(64);
    // The fill length must equal the allocation and the range that Untouched scans. A larger
    // buffer here would leave its tail unchecked.
    memory::FillGuest(owner, 0x5A, 64);
    return owner;
  }
  bool Untouched(uint32_t owner) const {
    for (uint32_t at = owner; at < owner + 64; ++at)
      if (memory::Load8(at) != 0x5A) return false;
    return true;
  }
};

TEST_F(ComponentStandInsTest, AttachRoutinesAttachNothing) {
  const uint32_t owner = Owner();
  // Two rounds are needed for the log check: each routine runs twice, yet one line per name is
  // expected.
  for (int twice = 0; twice < 2; ++twice) {
    // Each call repeats the signature and calling convention its routine is registered with. The
    // values after the owner are arbitrary, because the routines ignore them.
    Call<Cdecl, void(uint32_t, int32_t, float)>(0x30208, owner, 3, 0.0f);
    Call<Cdecl, void(uint32_t)>(0x30D21, owner);
    Call<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x338CB, owner, 2, 0.0f, 1u);
    Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x36784, owner, 2, 0x7000u);
    Call<Cdecl, void(uint32_t)>(0x35E58, owner);
    Call<Cdecl, void(uint32_t)>(0x357C0, owner);
    Call<Cdecl, void(uint32_t)>(kAttachTypedComponentQAt, owner);
    Call<Cdecl, void(uint32_t, float)>(kAttachTypedComponentUAt, owner, 2.5f);
    Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kAttachTypedComponentWAt, owner, 4, 5);
    Call<Cdecl, void(uint32_t, int32_t)>(kAttachTypedComponentZAt, owner, 6);
    // This one takes its object as a Thiscall receiver, unlike the Cdecl calls around it.
    Call<Thiscall, void(uint32_t)>(kTypedComponentMFadeStepAt, owner);
    Call<Cdecl, void(uint32_t)>(kEmitPointsWithSoundAtAt, owner);
  }
  EXPECT_TRUE(Untouched(owner));
  // The log is searched by registered routine name, so renaming a routine means changing its
  // string here too.
  for (const char* name : {"MeleeHeroSixEffect", "AttachStandIdleComponent", "AttachCarriedTrailComponent",
                           "AttachTrailForHero", "AttachJetComponent", "AttachTypedComponentMOfCharacters",
                           "AttachTypedComponentQ", "AttachTypedComponentU", "AttachTypedComponentW",
                           "AttachTypedComponentZ", "TypedComponentMFadeStep", "EmitPointsWithSoundAt"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

TEST_F(ComponentStandInsTest, AnswersSendTheCallersDownTheirNothingDonePath) {
  const uint32_t owner = Owner();
  // The answer is an 8-bit value, so it is called as uint8_t and only the low byte counts.
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, float, float, float, int32_t, float, float, float, float, uint32_t,
                                 uint32_t, uint32_t)>(0x33AE2, owner, 0x9000u, 1.0f, 2.0f, 3.0f, 4, 1.0f, 0.5f, 0.25f,
                                                       0.0f, 0x7FFFu, 0x20C8C8C8u, 0x10FFFFFFu)),
            0);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, int32_t)>(kArenaAttachHeldEffectAt, owner, 0x9100u,
                                                                          0x9200u, 900)));
  // The constructor answers the component it was given; the update keeps the component (al 1).
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x31F30, owner, 0x7100u)), owner);
  // Answering 1 matters to an updating caller: it keeps the component in place even though the
  // update did nothing.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x33550, owner, 0x7200u)), 1);
  // Checked after all four calls, so it covers the constructor and the update, which receive the
  // owner block as their own object.
  EXPECT_TRUE(Untouched(owner));
  for (const char* name : {"AttachSpriteComponent", "AttachHeldEffectComponent",
                           "TypedComponentMOfCharactersConstruct", "ShrinkBurstComponentUpdate"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace components
