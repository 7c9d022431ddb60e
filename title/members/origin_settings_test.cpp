#include "title/members/origin_settings.h"

#include "host/runtime/fpu.h"
#include "title/members/member_h.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class OriginSettingsTest : public MembersTest {};

TEST_F(OriginSettingsTest, BuiltWithDefaultsAndTheOrigin) {
  PlantF32(0x1B49E0, 0.375f);
  const uint32_t s = Filled(32), p = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {11.0f, -22.0f, 33.0f};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106B98, s, p)), s);
  const OriginSettings& o = memory::Ref<OriginSettings>(s);
  EXPECT_EQ(o.vtable, kOriginSettingsVtable);
  EXPECT_EQ(o.value4, 72);
  EXPECT_EQ(o.value6, 480);
  EXPECT_EQ(o.angle8, 0x4000);
  EXPECT_EQ(o.value10, 480);
  EXPECT_EQ(o.origin.y, -22.0f);
  EXPECT_EQ(o.fraction25, 20);
  EXPECT_EQ(o.byte26, 100);
  EXPECT_EQ(o.pad29[0], 0xAA);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x104466, s)), 0.375);  // fraction 0 reads the default
  memory::Ref<math::Vec3f>(p).x = 99.0f;
  EXPECT_EQ(o.origin.x, 11.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104451, s)), s + 12);
}

TEST_F(OriginSettingsTest, ValuesTruncateToSixteenBits) {
  const uint32_t s = Filled(32);
  struct Case {
    float value;
    uint16_t stored;
  };
  for (uint16_t cw : {uint16_t(0x07F), uint16_t(0x27F)}) {
    c.fpuControl = cw;
    for (const Case& k : {Case{70000.0f, 4464}, Case{-1.5f, 0xFFFF}, Case{479.9f, 479}}) {
      Call<Thiscall, void(uint32_t, float)>(0x1043E4, s, k.value);
      EXPECT_EQ(memory::Ref<OriginSettings>(s).value4, k.stored) << k.value;
      Call<Thiscall, void(uint32_t, float)>(0x10443D, s, k.value);
      EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x10442D, s)), double(k.stored));
    }
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OriginSettingsTest, FractionsScaleAtThePrecisionOfTheWord) {
  PlantF32(0x1B4994, 0.01f);
  PlantF32(0x1B59B0, 100.0f);
  const uint32_t s = Filled(32);
  Call<Thiscall, void(uint32_t, float)>(0x1044B9, s, 3.0f);  // 300 keeps its low byte
  EXPECT_EQ(memory::Ref<OriginSettings>(s).fraction25, 44);
  memory::Ref<OriginSettings>(s).fraction28 = 3;
  c.fpuControl = 0x07F;
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1044D2, s)), double(float(3 * double(0.01f))));
  c.fpuControl = 0x27F;
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1044D2, s)), 3 * double(0.01f));
}

class MemberHTest : public MembersTest {};

TEST_F(MemberHTest, PointListsKeepSixteenAndMarkTheRest) {
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B47FC, -1.0f);
  const uint32_t h = Filled(152);
  const uint32_t pts = Alloc(12 * 20);
  for (int i = 0; i < 20; ++i) memory::Ref<math::Vec3f>(pts + 12 * i) = {10.0f * i + 1.25f, -3.0f * i, 7.0f};
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x1037F4, h, pts, 20);
  const MemberH& m = memory::Ref<MemberH>(h);
  EXPECT_EQ(m.points[0].x, 1);
  EXPECT_EQ(m.points[15].x, 151);
  EXPECT_EQ(m.points[15].y, -44);
  EXPECT_EQ(m.coolDown, 0);
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x1037F4, h, pts, 3);
  EXPECT_EQ(m.points[2].x, 21);
  EXPECT_EQ(m.points[2].y, -5);
  for (int i = 3; i < 16; ++i) EXPECT_EQ(m.points[i].x, -1) << i;
  const uint32_t out = Filled(8);
  memory::Ref<MemberH>(h).index = 16;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103919, h, out);
  EXPECT_EQ(memory::LoadF32(out), -1.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -1.0f);
  memory::Ref<MemberH>(h).index = 1;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103967, h, out);
  EXPECT_EQ(memory::LoadF32(out), 21.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -5.0f);  // -6 + 0.5 truncated
}

}  // namespace
}  // namespace members
