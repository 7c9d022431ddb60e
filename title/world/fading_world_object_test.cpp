/*
 * Drives the fading object's constructor, damage, draw and deleting destructor at their guest
 * addresses against fakes that log each call with its arguments. The fixture plants constants and
 * a light vector with exact binary values, so positions and levels can be compared as text. Build
 * makes an object with known points and height; the draw test then sets up its render part and
 * checks the whole call sequence. That test draws the same object three times, so its steps depend
 * on their order.
 */
#include "title/world/fading_world_object.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class FadingWorldObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // Copies 64 slots of the fixture's table, so each virtual call the class makes on itself
    // reaches a stub the fixture knows.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kFadingWorldObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B4E84, 0.5f);
    PlantF32(0x1B4E60, 0.25f);
    PlantU32(0x2AFD54, 0x7A5E0);
    // The vertical part is -4 so that the draw test's height of 4 gives a scale of exactly 1; the
    // negative sign also exercises the absolute value in the division.
    memory::Ref<math::Vec3f>(0x2AFD78) = {1.0f, -2.0f, -4.0f};
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("world " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          // Both halves of the mask start non-zero, so the test can tell adding bits from
          // overwriting the mask.
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("world.dtor " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      Log("short68 " + Hex(o) + " " + Hex(v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      Log("living " + Hex(o) + " " + Hex(r) + " " + Num(memory::LoadF32(r + 8)));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t w) {
      // The matrix buffer must arrive zeroed, and the log says so in words. Its address is
      // remembered so that the draw log can print W in place of a stack address that may vary.
      bool zero = true;
      for (uint32_t k = 0; k < 48; ++k) zero = zero && memory::Load8(w + k) == 0;
      Log("attached " + Hex(o) + (zero ? " zeroed" : " unset"));
      world = w;
    });
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
      Log("offsets " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
          std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
    });
    // Returns a fixed 0.75 whatever the point, so the logged arguments prove the ray and the later
    // "word" entry proves that the result is passed on.
    Fake<Cdecl, double(uint32_t, float, float, float)>(0x7863F, [this](uint32_t l, float x, float y, float z) {
      Log("cell " + Hex(l) + " " + Num(x) + " " + Num(y) + " " + Num(z));
      return 0.75;
    });
    Fake<Cdecl, void(float)>(0x50BD3, [this](float f) { Log("word " + Num(f)); });
    Fake<Cdecl, void()>(0x50D2E, [this] { Log("byte25"); });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t l) { Log("level " + std::to_string(l)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x5779D, [this](uint32_t m, uint32_t s, float x, float y, float z, uint32_t f,
                                                uint32_t w, uint32_t p, uint32_t lo, uint32_t hi) {
      // The log prints the flag ahead of the coordinates, unlike the call's own argument order;
      // keep this in mind when reading the expected string.
      Log("draw " + Hex(m) + " " + Hex(s) + " " + Hex(f) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
          (w == world ? "W" : Hex(w)) + " " + Hex(p) + " " + Hex(lo) + " " + Hex(hi));
      return 0u;
    });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      Log("reset");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { Log("load"); });
    // Both fade routines have the same signature, so one loop installs them under different names.
    // The name is captured as a string of its own because the lambda outlives the loop.
    for (const auto& [at, name] : {std::pair{0xCF5D6u, "fadeA"}, std::pair{0xCF65Cu, "fadeB"}})
      Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t)>(
          at, [this, name = std::string(name)](uint32_t part, int32_t r, int32_t g, int32_t b, int32_t a) {
            Log(name + " " + Hex(part) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) +
                " " + std::to_string(a));
          });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kFadingWorldObjectSize);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFB748, self, 0x1C0101,
                                                                                           1.0f, 2.0f, 3.0f, 0x77)),
              self);
    AdoptObject(self);
    // Stored again after AdoptObject, so the object carries this class's table whatever that
    // helper left in the first word.
    memory::Store32(self, kFadingWorldObjectVtable);
    // Points of 6 and the planted 4 make a strength of 10, and a height of 4 with the planted 0.5
    // makes a lift of 2.
    Mem(Obj(self).hitPoints).current = 6.0f;
    Obj(self).height = 4.0f;
    return self;
  }
  uint32_t world = 0;
};

TEST_F(FadingWorldObjectTest, ConstructionAndOnlyFlaggedHits) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kFadingWorldObjectVtable);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x222u);
  EXPECT_TRUE(Called("short68 " + Hex(self) + " 0"));
  const uint32_t record = Alloc(36);
  memory::StoreF32(record + 8, 1000.0f);
  // 0xFD has every bit set except 0x02, which shows that this one bit decides and that no other
  // can stand in for it.
  for (uint8_t bits : {0x00, 0x01, 0xFD}) {
    memory::Store8(record + 19, bits);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xFB793, self, record);
    EXPECT_TRUE(calls.empty()) << int(bits);
  }
  memory::Store8(record + 19, 0x02);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFB793, self, record);
  // The 1000 placed in the record is gone: the strength passed on is worked out from the object's
  // points.
  EXPECT_EQ(calls, (std::vector<std::string>{"living " + Hex(self) + " " + Hex(record) + " 10"}));  // value 6 + 4
}

TEST_F(FadingWorldObjectTest, DrawFlashesOnceLightsByTheFloorCellAndFades) {
  const uint32_t self = Build();
  PartOf(self).colourA = 0x80332211;
  PartOf(self).floorHeight = 1.0f;
  PartOf(self).model = 0x40DE;
  PartOf(self).drawWord = 0x5EC;
  // The two halves of the part mask differ, 9 low and 7 high, so a swap would show at the end of
  // the draw entry.
  PartOf(self).explicitSelected = true;
  PartOf(self).explicitMask = 0x0000000700000009ull;
  Mem(poseObject).animation = 0xA111;
  // Set directly in the object after Build, so the first draw below finds a flash waiting.
  Game(self).stateMaskLow |= 0x400000;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFB7C6, self);
  // P.z = 3 + 0.5 x 4; h = (3 - 1) + 2 = 4; K = 4 / 4 = 1: S = (1 - 1, 2 + 2)
  const std::string o = Hex(self), part = Hex(Obj(self).part);
  // The mask entry shows the flash bit gone and the rest kept, 10000 and 222. The model is drawn
  // at the lifted z of 5, and alpha 0x80 gives 128 x 0.5 x 0.25 = level 16.
  EXPECT_EQ(calls, (std::vector<std::string>{"script.prepare " + o + " " + o, "components.prepare " + o,
                                             "attached " + o + " zeroed", "mask " + o + " 10000 222",
                                             "offsets 255 255 255 0", "cell 7A5E0 0 4 1", "word 0.75", "byte25",
                                             "level 16", "draw 40DE 5EC 1 1 2 5 W A111 9 7", "reset", "load",
                                             "offsets 0 0 0 0", "fadeA " + part + " -2 -2 -2 -2",
                                             "fadeB " + part + " -2 -2 -2 -2"}));
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFB7C6, self);
  // With the flash used up, the part's own colour appears. It is still the full 17, 34, 51 after
  // one draw because the faked fades only log and never lower it.
  EXPECT_EQ(Matching("offsets "), (std::vector<std::string>{"offsets 17 34 51 0", "offsets 0 0 0 0"}));
  // With no flash waiting, the shadow flag takes precedence over the part's colour, which is still
  // set.
  PartOf(self).shadowFlags = 0x04;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFB7C6, self);
  EXPECT_EQ(Matching("offsets "), (std::vector<std::string>{"offsets 200 200 200 0", "offsets 0 0 0 0"}));
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1012B9, self, 1)), self);
  // Destruction has to come before the release, and both must receive the same address.
  EXPECT_EQ(calls, (std::vector<std::string>{"world.dtor " + Hex(self), "free " + Hex(self)}));
  // The word can still be read because the faked free leaves the memory alone.
  EXPECT_EQ(memory::Load32(self), kFadingWorldObjectVtable);
}

}  // namespace
}  // namespace world
