/*
 * Runs the hero's draw routine on a hand-built hero in guest memory and checks which calls it
 * makes and in what order. SetUp plants virtual tables, a two-node attached list and the globals
 * the routine reads, then puts fakes at the addresses it calls. Some fakes append a line to the
 * log, others hand back planted objects or only check arguments. Each test changes a few planted
 * values or fixture members, draws and compares the log. Tests that draw more than once clear the
 * log in between, while the hero's own state carries over.
 */
#include "title/hero/hero_drawing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_interact_prompt.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Made-up code addresses for the virtual members. They only have to differ from each other and
// from the real routine addresses faked below.
constexpr uint32_t kDrawTestComponents = 0x0F4300;
constexpr uint32_t kDrawTestListDraw = 0x0F4310;
constexpr uint32_t kDrawTestRenderPart = 0x0F4320;
constexpr uint32_t kDrawTestPartModel = 0x0F4330;
constexpr uint32_t kDrawTestPartValue = 0x0F4340;
constexpr uint32_t kDrawTestAttached = 0x0F4350;

// The members viewOther, mask and effectTarget are read by the fakes at call time, so a test can
// change them between draws without installing a fake again.
class HeroDrawingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // The table has 42 entries because the highest slot called on the hero is 41. The unused slots
    // stay zero.
    std::vector<uint32_t> slots(42, 0);
    slots[38] = kDrawTestRenderPart;
    slots[41] = kDrawTestComponents;
    const uint32_t vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < 42; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    HeroCharacter& h = Hero(hero);
    h.player = 1;
    h.base.rectAngle = 0x2345;
    h.base.position = {10.0f, 20.0f, 30.0f};
    // The current height (31.5), the saved height (29) and position.z (30) all differ, so the log
    // shows which of them the routine used.
    PlantF32(hero + 96, 31.5f);
    h.previousRootHeight = 29.0f;
    h.model = 0x3000;
    h.powerBeam = 0x4000;
    list = Alloc(32), part = Alloc(16);
    PlantU32(list, MakeVtable({0, 0, 0, 0, 0, 0, kDrawTestListDraw}));
    PlantU32(part, MakeVtable({0, kDrawTestPartModel, 0, kDrawTestPartValue}));
    const uint32_t attachedVt = MakeVtable({0, 0, 0, 0, kDrawTestAttached});
    a = Alloc(16), b = Alloc(16);
    PlantU32(a, attachedVt), PlantU32(b, attachedVt);
    // A node as the fakes read it has the next node at +0 and its value at +12. The next word of
    // n2 is left unset, and the walk is expected to stop there.
    const uint32_t n1 = Alloc(16), n2 = Alloc(16);
    PlantU32(hero + 2032, n1);
    PlantU32(n1, n2), PlantU32(n1 + 12, a), PlantU32(n2 + 12, b);
    PlantU32(0x2C2FA4, 0x7E00);
    PlantU32(0x2C2F70, 1);
    // The view point is three floats in a row, while the direction's parts are 12 bytes apart.
    // With the hero at (10, 20, 30) they give a distance of 4.
    PlantF32(0x44668C, 4.0f), PlantF32(0x446690, 18.0f), PlantF32(0x446694, 33.0f);
    PlantF32(0x4466C0, 0.5f), PlantF32(0x4466CC, 2.0f), PlantF32(0x4466D8, 1.0f);
    // Just above the distance of 4, so the hero counts as behind the view once viewOther is set.
    PlantF32(0x1B5928, 4.5f);
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(0x1E376C, 0x6E);
    PlantF32(0x1BD194, 0.25f);
    PlantU32(0x44A990, 1);
    Fake<Thiscall, uint32_t(uint32_t)>(kDrawTestComponents, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, void(uint32_t)>(kDrawTestListDraw, [this](uint32_t s) { L("components " + H(s)); });
    Fake<Thiscall, uint32_t(uint32_t)>(kDrawTestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kDrawTestPartModel, [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return 0x5000u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kDrawTestPartValue, [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return 0x5003u;
    });
    Fake<Thiscall, void(uint32_t)>(kDrawTestAttached, [this](uint32_t o) { L(o == a ? "attached a" : "attached b"); });
    // Stands in for opening the cursor: the list's first node goes to cursor + 4, the word the
    // draw loop reads. The cursor address is kept so that the next and end fakes can check they
    // get the same one.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5293A, [this](uint32_t cur, uint32_t l, uint32_t, uint32_t) {
          EXPECT_EQ(l, hero + 2032);  // the hero's attached list
          cursor = cur;
          memory::Store32(cur + 4, memory::Load32(l));
          return 0u;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x529B5, [this](uint32_t cur) {
      EXPECT_EQ(cur, cursor);
      // Follows the next link of the current node; after n2 it stores zero and the loop ends.
      memory::Store32(cur + 4, memory::Load32(memory::Load32(cur + 4)));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x5299D, [this](uint32_t cur) {
      EXPECT_EQ(cur, cursor);
    });
    Fake<Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t v) {
      EXPECT_EQ(v, 0x7E00u);
      return viewOther;
    });
    // The prompt's arguments are logged, not checked here, so a test sees both whether it ran and
    // with what.
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(kUpdateInteractPromptAt, [this](uint32_t s, uint32_t p, int32_t m) {
      EXPECT_EQ(s, hero);
      L("prompt " + H(p) + " " + std::to_string(m));
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return mask;
    });
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
      // Logs the two words behind the pointer, which shows that the block handed over holds zeros.
      L("colour " + std::to_string(memory::Load32(v)) + " " + std::to_string(memory::Load32(v + 4)));
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [this](uint32_t out, float x, float y, float z, int32_t angle) {
          // The output address is remembered so that the multiply fake can check that this same
          // matrix is its second operand.
          placement = out;
          L("rotation " + F(x) + " " + F(y) + " " + F(z) + " " + H(uint32_t(angle)));
          return out;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t m, float x, float y, float z, int32_t hd, uint32_t pose, int32_t n, uint32_t out,
                        float s) {
          // Remembered for two later checks: the multiply must write in place over this matrix,
          // and the root matrix must be this one.
          node = out;
          EXPECT_EQ(pose, hero + 164);
          L("node " + H(m) + " " + F(x) + " " + F(y) + " " + F(z) + " " + std::to_string(hd) + " " +
            std::to_string(n) + " " + F(s));
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t x, uint32_t y) {
      EXPECT_EQ(out, node);
      EXPECT_EQ(x, node);
      EXPECT_EQ(y, placement);
      L("multiply");
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1D474, [this](uint32_t s, uint32_t m) {
      EXPECT_EQ(m, node);
      L("root " + H(s));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xE11DD, [this](uint32_t o, uint32_t model, uint32_t drawWord, uint32_t instance, uint32_t shadow) {
          EXPECT_EQ(o, hero);
          L("render part " + H(model) + " " + H(drawWord) + " " + H(instance) + " " + H(shadow));
          return 0u;
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [this](uint32_t handle, uint32_t o) {
      EXPECT_EQ(handle, 0x44AAC4u);
      // The handle matches only the object a test names in effectTarget, which SetUp points at the
      // hero.
      return uint8_t(o == effectTarget);
    });
    Fake<Thiscall, void(uint32_t)>(0x9CB9E, [this](uint32_t s) { L("effect " + H(s)); });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float)>(0x66318, [this](uint32_t s, uint32_t w, int32_t one, float v) {
      L("beam " + H(s) + " " + H(w) + " " + std::to_string(one) + " " + F(v));
    });
    Fake<Cdecl, void()>(0x51491, [this] { L("settings"); });
    effectTarget = hero;
  }
  static std::string H(uint32_t v) {
    char s[16];
    snprintf(s, sizeof s, "%X", v);
    return s;
  }
  static std::string F(float v) {
    char s[32];
    snprintf(s, sizeof s, "%g", double(v));
    return s;
  }
  void L(const std::string& s) { calls.push_back(s); }
  // Goes through the routine's guest address, so the binding and the calling convention are
  // exercised along with the function.
  void Draw() { Call<Thiscall, void(uint32_t)>(kHeroDrawAt, hero); }
  uint32_t hero = 0, list = 0, part = 0, a = 0, b = 0, placement = 0, node = 0, effectTarget = 0, cursor = 0;
  bool viewOther = false;
  // A bit other than the one that triggers the colour call, so a draw with the default mask also
  // shows that an unrelated bit does not set it off.
  uint64_t mask = 0x100000;
  std::vector<std::string> calls;
};

// The bit 0x800000 adds the colour call, so this log holds each logged step. Moving any of those
// calls breaks the comparison.
TEST_F(HeroDrawingTest, DrawsEverythingInOrder) {
  mask = 0x800000;
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "components " + H(list), "prompt 0 1", "colour 0 0", "rotation 10 20 29 2345",
                       "node 5000 0 0 0 0 14 1", "multiply", "root 3000", "attached a", "attached b",
                       "render part 5000 5003 3000 0", "effect 44A990", "beam 4000 6E 1 0.25", "settings"}));
  // The log shows 29 as the height used, and here the current 31.5 has been saved for the next
  // draw.
  EXPECT_EQ(Hero(hero).previousRootHeight, 31.5f);
}

TEST_F(HeroDrawingTest, PromptOnlyWhenInputIsIdle) {
  // The third word is 0x2C44C0 + 4 * 1, the entry of player 1, who is the fixture's hero.
  for (uint32_t word : {0x2C44ECu, 0x2C44F4u, 0x2C44C4u}) {
    calls.clear();
    PlantU32(word, 1);
    Draw();
    // With the prompt left out, the rotation moves up to index 1, right after the components. The
    // word is cleared again so that each one is tested alone.
    EXPECT_EQ(calls[1].rfind("rotation", 0), 0u) << H(word);
    PlantU32(word, 0);
  }
  calls.clear();
  PlantU32(0x2C44C0, 1);  // the other player's word
  Draw();
  EXPECT_EQ(calls[1], "prompt 0 1");
  calls.clear();
  PlantU8(0x2C4AA9, 1);
  Draw();
  EXPECT_EQ(calls[1].rfind("rotation", 0), 0u);
}

TEST_F(HeroDrawingTest, HeroBehindTheViewIsNotDrawn) {
  // d = (10-4)*0.5 + (20-18)*2 + (30-33)*1 = 4
  viewOther = true;
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"components " + H(list)}));
  // The early return must not touch the saved height, or the next placing would use the wrong one.
  EXPECT_EQ(Hero(hero).previousRootHeight, 29.0f);
  calls.clear();
  // A limit equal to the distance of 4 draws the hero, because the test is a strict less-than. The
  // eleven lines are the full log without the prompt and the colour.
  PlantF32(0x1B5928, 4.0f);
  Draw();
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[1], "rotation 10 20 29 2345");
}

TEST_F(HeroDrawingTest, WhatEachSwitchLeavesOut) {
  // Offset 979 is the hide byte. The render part, effect and beam drop out, while the model is
  // still placed and the settings call still ends the draw.
  PlantU8(hero + 979, 1);
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"components " + H(list), "prompt 0 1", "rotation 10 20 29 2345",
                                             "node 5000 0 0 0 0 14 1", "multiply", "root 3000", "attached a",
                                             "attached b", "settings"}));
  PlantU8(hero + 979, 0);
  // Models are placed only with the first word zero and the second nonzero. Both failing pairs
  // also suppress the colour call, although the mask asks for it.
  for (const auto& [off, on] : {std::pair{1u, 1u}, std::pair{0u, 0u}}) {
    calls.clear();
    PlantU32(0x2C2FA8, off), PlantU32(0x2C2F70, on);
    mask = 0x800000;
    Draw();
    EXPECT_EQ(calls[2], "attached a");
  }
  PlantU32(0x2C2FA8, 0), PlantU32(0x2C2F70, 1);
  calls.clear();
  // Without a model the colour call remains, but the matrix steps vanish and the render part gets
  // 0 as its instance. The effect is skipped because its handle names another object.
  Hero(hero).model = 0;
  Hero(hero).powerBeam = 0;
  effectTarget = 0x1234;
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"components " + H(list), "prompt 0 1", "colour 0 0", "attached a",
                                             "attached b", "render part 5000 5003 0 0", "settings"}));
  calls.clear();
  effectTarget = hero;
  // The other half of the effect's condition: the handle matches again, but the effect's word is
  // zero.
  PlantU32(0x44A990, 0);
  mask = 0;
  Draw();
  EXPECT_EQ(calls.back(), "settings");
  EXPECT_EQ(calls[calls.size() - 2], "render part 5000 5003 0 0");
}

}  // namespace
}  // namespace hero
