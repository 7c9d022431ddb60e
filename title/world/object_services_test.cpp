/*
 * Calls small world routines by guest address and checks their results, the memory they leave and,
 * in several cases, that the stack pointer is back at its start. Constants and globals are planted
 * at the addresses the routines read, so each expected number can be worked out by hand. Fake
 * replaces a callee by address and records its arguments, which lets a wrapper be judged by what
 * it passes on. Plants and fakes must be in place before the Call that uses them.
 */
#include "title/world/object_services.h"

#include "title/core/object_system.h"
#include "title/world/object_handles.h"
#include "title/world/small_world_routines.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class ObjectServicesTest : public WorldTest {};

// Each call steps the seed once: state * 1664525 + 1013904223, (state >> 16) * K.
TEST_F(ObjectServicesTest, RandomFloatStepsTheSeedOncePerCall) {
  PlantF32(0x1B4954, 1.0f / 65536.0f);
  core::ObjectSeedState = 1;
  // A marker value: the draw must leave xmm0 alone, so returning the result through that register
  // would fail the check below.
  c.xmm0.f[0] = 7.5f;
  EXPECT_EQ((Call<Cdecl, double()>(0xD9E5F)), double(0x3C88) / 65536.0);  // 1 -> 0x3C88596C
  EXPECT_EQ(uint32_t(core::ObjectSeedState), 0x3C88596Cu);
  EXPECT_EQ(c.xmm0.f[0], 7.5f);
  EXPECT_EQ((Call<Cdecl, double()>(0xD9E5F)), double(0x5E88) / 65536.0);  // -> 0x5E8885DB (wraps)
  EXPECT_EQ(uint32_t(core::ObjectSeedState), 0x5E8885DBu);
}

// The product rounds to the thread's precision.
TEST_F(ObjectServicesTest, RandomFloatRoundsAtTwentyFourBits) {
  PlantF32(0x1B4954, 0.1f);
  core::ObjectSeedState = 0;  // -> 0x3C6EF35F, draw 0x3C6E
  // Precision control 00 selects 24-bit results. The 14-bit draw times a 24-bit float fits a
  // double exactly, so the expected value is rounded just once, by the float cast.
  c.fpuControl = 0x07F;
  const double got = Call<Cdecl, double()>(0xD9E5F);
  EXPECT_EQ(got, double(float(15470.0 * double(0.1f))));
}

TEST_F(ObjectServicesTest, HandleIsFreeOrTargets) {
  const uint32_t a = MakeObject().address, b = MakeObject().address, h = Alloc(4);
  auto ask = [&](uint32_t object) { return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0xD9E41, object, h); };
  EXPECT_EQ(ask(a), 1u);
  // With an empty handle the object is only compared with 0, so a number that was never made into
  // an object also answers 1.
  EXPECT_EQ(ask(0x44F340), 1u);
  EXPECT_EQ(ask(0), 0u);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, a);
  EXPECT_EQ(ask(a), 1u);
  EXPECT_EQ(ask(b), 0u);
  EXPECT_EQ(ask(0), 0u);
}

TEST_F(ObjectServicesTest, DrawNowPassesBothWords) {
  std::vector<uint32_t> got;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, [&](uint32_t o, uint32_t a, uint32_t b) {
    got = {o, a, b};
  });
  Call<Thiscall, void(uint32_t)>(0xD9277, 0x3456780u);
  EXPECT_EQ(got, (std::vector<uint32_t>{0x3456780u, 1, 1}));
  EXPECT_EQ(c.esp, kStackTop);
}

// Three draws of the title's generator make the cube point that is normalised into out.
TEST_F(ObjectServicesTest, RandomUnitDirectionTakesThreeDraws) {
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B3D70, 1.0f);
  // Doubling and subtracting 1 maps the draws to 0.5, -0.5 and 0. Three different values also
  // prove that the draws fill x, y and z in that order.
  const float draws[] = {0.75f, 0.25f, 0.5f};
  int n = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return draws[n++]; });
  std::vector<float> seen;
  const uint32_t out = Alloc(12);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t result) {
    for (uint32_t i = 0; i < 3; ++i) seen.push_back(memory::LoadF32(v + 4 * i));
    memory::StoreF32(result, 42.0f);
    return result;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE2573, out)), out);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, -0.5f, 0.0f}));
  EXPECT_EQ(memory::LoadF32(out), 42.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ObjectServicesTest, AmbientListResetAndBodyState) {
  AmbientEffectCount = 7;
  PlantU32(kAmbientEffectHeads, 0x1234);
  Call<Cdecl, void()>(0xE2A22);
  EXPECT_EQ(uint32_t(AmbientEffectCount), 0u);
  // Only the count is reset; the head entry keeps its old value.
  EXPECT_EQ(memory::Load32(kAmbientEffectHeads), 0x1234u);

  const uint32_t s = Alloc(160);
  memory::FillGuest(s, 0xAB, 160);
  std::vector<uint32_t> cleared;
  Fake<Thiscall, uint32_t(uint32_t)>(0x112A4, [&](uint32_t m) {
    cleared.push_back(m);
    memory::FillGuest(m, 0, 36);
    return m;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE2A2A, s)), s);
  EXPECT_EQ(cleared, (std::vector<uint32_t>{s + 68, s + 104}));
  EXPECT_EQ(memory::Load32(s), 0xABABABABu);
  // The fake clears bytes 68 to 139, so the routine itself must zero 4 to 67 and 140 to 151. The
  // 0xAB fill shows that the words at 0 and 152 stay untouched.
  for (uint32_t off = 4; off < 152; off += 4) EXPECT_EQ(memory::Load32(s + off), 0u) << off;
  EXPECT_EQ(memory::Load32(s + 152), 0xABABABABu);
}

}  // namespace
}  // namespace world
