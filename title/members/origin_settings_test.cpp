/*
 * Calls the guest entries of the origin member by address on a 32-byte block filled with 0xAA, so
 * a byte that a routine leaves alone still shows the fill. Float constants that the accessors read
 * from the image are planted first, since the scaling results depend on them. The member is then
 * read both through its accessors and straight from memory, so an accessor pair that agrees with
 * itself at a wrong offset is still caught. A last test covers the point list of MemberH and its
 * two readers.
 */
#include "title/members/origin_settings.h"

#include "host/runtime/fpu.h"
#include "title/members/member_h.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

class OriginSettingsTest : public MembersTest {};

TEST_F(OriginSettingsTest, BuiltWithDefaultsAndTheOrigin) {
  // GetFraction24 answers this image constant when its byte is 0, which is what a newly built
  // member holds.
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
  // The padding after +28 keeps the fill, so the constructor writes its fields one by one and does
  // not clear the block.
  EXPECT_EQ(o.pad29[0], 0xAA);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x104466, s)), 0.375);  // fraction 0 reads the default
  // The constructor copies the point: changing the source afterwards leaves the member's x at 11.
  memory::Ref<math::Vec3f>(p).x = 99.0f;
  EXPECT_EQ(o.origin.x, 11.0f);
  // The origin's getter answers an address inside the member (+12), not a copy, so it lasts only
  // as long as the member does.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104451, s)), s + 12);
}

TEST_F(OriginSettingsTest, ValuesTruncateToSixteenBits) {
  const uint32_t s = Filled(32);
  struct Case {
    float value;
    uint16_t stored;
  };
  // The two control words select single and double precision on the x87 and both round to nearest,
  // so the truncation has to come from the conversion itself.
  for (uint16_t cw : {uint16_t(0x07F), uint16_t(0x27F)}) {
    c.fpuControl = cw;
    // 70000 - 65536 leaves 4464; -1.5 drops to -1, whose low 16 bits are 0xFFFF; 479.9 gives 479
    // where rounding would give 480.
    for (const Case& k : {Case{70000.0f, 4464}, Case{-1.5f, 0xFFFF}, Case{479.9f, 479}}) {
      Call<Thiscall, void(uint32_t, float)>(0x1043E4, s, k.value);
      EXPECT_EQ(memory::Ref<OriginSettings>(s).value4, k.stored) << k.value;
      Call<Thiscall, void(uint32_t, float)>(0x10443D, s, k.value);
      // The getter reads the field as unsigned, so a stored -1.5 comes back as 65535.0, not -1.0.
      EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x10442D, s)), double(k.stored));
    }
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OriginSettingsTest, FractionsScaleAtThePrecisionOfTheWord) {
  // The getters multiply the stored byte by the first constant and the setters multiply their
  // argument by the second.
  PlantF32(0x1B4994, 0.01f);
  PlantF32(0x1B59B0, 100.0f);
  const uint32_t s = Filled(32);
  Call<Thiscall, void(uint32_t, float)>(0x1044B9, s, 3.0f);  // 300 keeps its low byte
  // 300 is 0x12C, and its low byte 0x2C is 44: the setter wraps and does not clamp at 255.
  EXPECT_EQ(memory::Ref<OriginSettings>(s).fraction25, 44);
  memory::Ref<OriginSettings>(s).fraction28 = 3;
  c.fpuControl = 0x07F;
  // At single precision the product is rounded to a float before it is returned; at double
  // precision, below, 3 times the widened constant comes back unrounded.
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1044D2, s)), double(float(3 * double(0.01f))));
  c.fpuControl = 0x27F;
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1044D2, s)), 3 * double(0.01f));
}

TEST_F(OriginSettingsTest, TornDownAndResetKeepingTheOrigin) {
  std::vector<uint32_t> freed;
  // Stands in for the guest's free routine and records the blocks handed to it.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  const uint32_t s = Filled(32);
  Call<Thiscall, void(uint32_t)>(0x1043A1, s);
  EXPECT_EQ(memory::Load32(s), kOriginSettingsVtable);
  // The plain destructor writes the table pointer and leaves the values after it as they were.
  EXPECT_EQ(memory::Load32(s + 4), 0xAAAAAAAAu);
  // Only bit 0 of the flags asks for the block to be freed, so 2 must free nothing while 3 frees
  // it once.
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    memory::FillGuest(s, 0xAA, 32);
    freed.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106BDC, s, flags)), s);
    EXPECT_EQ(memory::Load32(s), kOriginSettingsVtable);
    EXPECT_EQ(freed, (flags & 1) ? std::vector<uint32_t>{s} : std::vector<uint32_t>{}) << flags;
  }
  memory::FillGuest(s, 0xAA, 32);
  Call<Thiscall, void(uint32_t)>(0x1043A8, s);
  const OriginSettings& o = memory::Ref<OriginSettings>(s);
  // The reset restores the values but not the table pointer, and the origin's x (+12) and z (+20)
  // keep the fill, so it can run on a live member without moving its origin.
  EXPECT_EQ(o.vtable, 0xAAAAAAAAu);
  EXPECT_EQ(o.value4, 72);
  EXPECT_EQ(o.value6, 480);
  EXPECT_EQ(o.angle8, 0x4000);
  EXPECT_EQ(o.value10, 480);
  EXPECT_EQ(memory::Load32(s + 12), 0xAAAAAAAAu);
  EXPECT_EQ(memory::Load32(s + 20), 0xAAAAAAAAu);
  EXPECT_EQ(o.fraction24, 0);
  EXPECT_EQ(o.fraction25, 20);
  EXPECT_EQ(o.byte26, 100);
  EXPECT_EQ(o.byte27, 0);
  EXPECT_EQ(o.fraction28, 0);
  EXPECT_EQ(o.pad29[0], 0xAA);
  EXPECT_EQ(c.esp, kStackTop);
}

// Each accessor reaches its own field: every field holds a distinct value, so a neighbour's
// offset reads or writes the wrong one.
TEST_F(OriginSettingsTest, AccessorsReachTheirOwnFields) {
  // Powers of two keep the scaling exact: the stored 13 reads back as exactly 6.5.
  PlantF32(0x1B4994, 0.5f);
  PlantF32(0x1B59B0, 4.0f);
  const uint32_t s = Filled(32);
  // Refills the block before a setter runs, so a change left by an earlier one cannot hide a stray
  // write.
  auto plant = [&] {
    memory::FillGuest(s, 0xAA, 32);
    OriginSettings& o = memory::Ref<OriginSettings>(s);
    o.value4 = 1001, o.value6 = 2002, o.angle8 = 0x3003, o.value10 = 4004;
    o.fraction24 = 11, o.fraction25 = 13, o.byte26 = 17, o.byte27 = 19, o.fraction28 = 23;
  };
  plant();
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1043D4, s)), 1001.0);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1043F8, s)), 2002.0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10441C, s)), 0x3003u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x1044A3, s)), 6.5);
  c.eax = 0x12345600;  // the byte getters leave the rest of the result register
  // 17 is 0x11: only the low byte of eax is replaced, so a caller must not use the upper 24 bits.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104501, s)), 0x12345611u);
  c.eax = 0x65432100;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10450F, s)), 0x65432113u);

  // Setters: the field named changes, every other byte stays.
  struct Setter {
    // The guest entry to call; isFloat chooses whether f or word is passed, and stored is the
    // value expected in the width bytes from offset.
    uint32_t at;
    bool isFloat;
    float f;
    uint32_t word;
    uint32_t offset, width, stored;
  };
  // With the planted scale of 4, 70.9 becomes 283 and is kept as 27, while 9.5 becomes 38 and
  // fits. The integer setters keep the low 16 or 8 bits of their word.
  const Setter setters[] = {
      {0x104408, true, 70001.75f, 0, 6, 2, 70001 & 0xFFFF},
      {0x104421, false, 0, 0x5A7B8, 8, 2, 0xA7B8},
      {0x10448A, true, 70.9f, 0, 24, 1, 283 & 0xFF},  // 283.6 truncated
      {0x1044E8, true, 9.5f, 0, 28, 1, 38},
      {0x104505, false, 0, 0x1234C5, 26, 1, 0xC5},
      {0x104513, false, 0, 0x9876D7, 27, 1, 0xD7},
  };
  for (const Setter& k : setters) {
    plant();
    std::vector<uint8_t> before(32);
    for (uint32_t i = 0; i < 32; ++i) before[i] = memory::Load8(s + i);
    if (k.isFloat)
      Call<Thiscall, void(uint32_t, float)>(k.at, s, k.f);
    else
      Call<Thiscall, void(uint32_t, uint32_t)>(k.at, s, k.word);
    // The expected value is taken apart in little-endian order: for 0xA7B8 at +8, byte 8 must be
    // 0xB8 and byte 9 0xA7.
    for (uint32_t i = 0; i < 32; ++i) {
      if (i >= k.offset && i < k.offset + k.width)
        EXPECT_EQ(memory::Load8(s + i), uint8_t(k.stored >> (8 * (i - k.offset)))) << Hex(k.at) << " +" << i;
      else
        EXPECT_EQ(memory::Load8(s + i), before[i]) << Hex(k.at) << " +" << i;
    }
  }

  plant();
  const uint32_t p = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {-7.25f, 8.5f, 1234.0f};
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104455, s, p);
  const OriginSettings& o = memory::Ref<OriginSettings>(s);
  EXPECT_EQ(o.origin.x, -7.25f);
  EXPECT_EQ(o.origin.y, 8.5f);
  EXPECT_EQ(o.origin.z, 1234.0f);
  // The fields on either side of the point, +10 and +24, show that the copy stays within its 12
  // bytes.
  EXPECT_EQ(o.value10, 4004);
  EXPECT_EQ(o.fraction24, 11);
  EXPECT_EQ(c.esp, kStackTop);
}

class MemberHTest : public MembersTest {};

TEST_F(MemberHTest, PointListsKeepSixteenAndMarkTheRest) {
  // Half is added before a coordinate is truncated to an integer, and -1 marks an entry without a
  // point.
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B47FC, -1.0f);
  const uint32_t h = Filled(152);
  const uint32_t pts = Alloc(12 * 20);
  for (int i = 0; i < 20; ++i) memory::Ref<math::Vec3f>(pts + 12 * i) = {10.0f * i + 1.25f, -3.0f * i, 7.0f};
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x1037F4, h, pts, 20);
  const MemberH& m = memory::Ref<MemberH>(h);
  // 1.25 + 0.5 truncates to 1. For the last kept point, 151.75 gives 151, and -45 + 0.5 is -44.5,
  // which truncates towards zero to -44.
  EXPECT_EQ(m.points[0].x, 1);
  EXPECT_EQ(m.points[15].x, 151);
  EXPECT_EQ(m.points[15].y, -44);
  EXPECT_EQ(m.coolDown, 0);
  // A shorter list must overwrite the old tail: entries 3 to 15 still hold points from the first
  // call until they are marked.
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x1037F4, h, pts, 3);
  EXPECT_EQ(m.points[2].x, 21);
  EXPECT_EQ(m.points[2].y, -5);
  for (int i = 3; i < 16; ++i) EXPECT_EQ(m.points[i].x, -1) << i;
  const uint32_t out = Filled(8);
  // Index 16 lies past the last entry, 15, and is answered with -1 in both coordinates.
  memory::Ref<MemberH>(h).index = 16;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103919, h, out);
  EXPECT_EQ(memory::LoadF32(out), -1.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -1.0f);
  // With index 1 this reader answers entry 2, the one after the index: its x is 21, where entry 1
  // would give 11.
  memory::Ref<MemberH>(h).index = 1;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103967, h, out);
  EXPECT_EQ(memory::LoadF32(out), 21.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -5.0f);  // -6 + 0.5 truncated
}

}  // namespace
}  // namespace members
