/*
 * Tests the build-up component from attach to its end, and the factory of the timed appearance
 * component. The real routines run on an owner made in guest memory; its member objects and the
 * title routines around them are fakes that check which object they are called on and log their
 * arguments. Tests steer the outcome through fields of the fixture such as health, setting,
 * sections and draws, then compare the logs. AttachL must come before L and UpdateL, which take
 * the first component on the owner's list; Active skips the waiting phase by setting the mode
 * directly.
 */
#include "title/components/build_up_components.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "title/components/component_classes.h"
#include "title/components/debris_burst.h"
#include "title/components/entries.h"
#include "title/components/kind_holder_component.h"
#include "title/components/override_components.h"
#include "title/components/particle_fountain.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/components/tint_component.h"
#include "title/core/game_object.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

// Gives each fake its own address. Numbers up to 15 serve the slots of the member objects and the
// owner's plain answers; from 16 on they serve the owner's member slots, 16 + slot - 35, so slot
// 40 becomes 21.
constexpr uint32_t BuildUpFake(uint32_t k) { return dispatch::TitleEntry(14, 0xCB8 + k); }
constexpr uint32_t kBuildUpTestGameTick = 0x2AFD58;

// One logged companion attach. first is kept as the raw bits of a float, as the routine receives
// it, so the tests compare it by bit_cast.
struct BuildUpTypedC {
  uint32_t owner, first;
  float value;
  uint32_t second, key;
  bool operator==(const BuildUpTypedC&) const = default;
};

// An owner whose members answer the build-up's questions: the animation member (35) gives the
// AI state holder (6) and the animation source (7), the attachment member (37) its flags (2, 3)
// and parent handle (5), the render part (38) the model (1) and colour (9), and the values
// member (40) its slot 9.
class BuildUpComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // Plants the two classes that the build-up code looks up on an owner besides its own, so that
    // they can be found by type record.
    image_class_testing::PlantImageComponentClass(*this, kKindHolderComponentVtable, kKindHolderComponentType);
    image_class_testing::PlantImageComponentClass(*this, kTypedComponentMVtable, kTypedComponentMType);
    PlantF32(0x1B4990, 0.4f);  // the image's fade-in factor
    parentHandle = Alloc(4);
    model = Alloc(16);
    const uint32_t anim = Object({{6, BuildUpFake(0)}, {7, BuildUpFake(1)}});
    // Slot 6 raises the AI flag and slot 7 takes it back; separate logs keep the two apart.
    const uint32_t holder = Object({{6, BuildUpFake(2)}, {7, BuildUpFake(15)}});
    const uint32_t source = Object({{10, BuildUpFake(3)}});
    const uint32_t attachment = Object({{2, BuildUpFake(4)}, {3, BuildUpFake(5)}, {5, BuildUpFake(6)}});
    const uint32_t render = Object({{1, BuildUpFake(7)}, {7, BuildUpFake(12)}, {9, BuildUpFake(8)}});
    const uint32_t values = Object({{9, BuildUpFake(9)}});
    const std::map<uint32_t, uint32_t> members = {{35, anim}, {37, attachment}, {38, render}, {40, values}};
    // Each member's slot checks that it is asked of that member, the owner's of the current owner.
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(0), [anim, holder](uint32_t self) {
      EXPECT_EQ(self, anim);
      return holder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(1), [anim, source](uint32_t self) {
      EXPECT_EQ(self, anim);
      return source;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(BuildUpFake(2), [this, holder](uint32_t self, uint32_t o,
                                                                                      uint32_t f) {
      EXPECT_EQ(self, holder);
      aiFlags.push_back({o, f});
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(BuildUpFake(15), [this, holder](uint32_t self, uint32_t o,
                                                                                       uint32_t f) {
      EXPECT_EQ(self, holder);
      aiFlagsCleared.push_back({o, f});
    });
    // The pose, asked with the shared zero vector by value and the heading -0x4000.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        BuildUpFake(3), [this, source](uint32_t self, float x, float y, float z, int32_t heading) {
          EXPECT_EQ(self, source);
          poses.push_back({x, y, z, float(heading)});
          // An arbitrary pose value that the section-point fake expects to be handed, which ties
          // the two calls together.
          return 0x5E5E0u;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(4), [this, attachment](uint32_t self) {
      EXPECT_EQ(self, attachment);
      // Reads the same field that slot 3 writes, so a test sees the flags after the read and write
      // back.
      return attachFlags;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(BuildUpFake(5), [this, attachment](uint32_t self, uint32_t f) {
      EXPECT_EQ(self, attachment);
      attachFlags = f;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(6), [this, attachment](uint32_t self) {
      EXPECT_EQ(self, attachment);
      return parentHandle;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(7), [this, render](uint32_t self) {
      EXPECT_EQ(self, render);
      return model;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(8), [render](uint32_t self) {
      EXPECT_EQ(self, render);
      return 0x44332211u;
    });
    Fake<Thiscall, double(uint32_t)>(BuildUpFake(9), [this, values](uint32_t self) {
      EXPECT_EQ(self, values);
      return health;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(10), [this](uint32_t self) {
      EXPECT_EQ(self, owner);
      return 0x1234u;
    });
    Fake<Thiscall, double(uint32_t)>(BuildUpFake(11), [this](uint32_t self) {
      EXPECT_EQ(self, owner);
      return 2.0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BuildUpFake(12), [render](uint32_t self) {
      EXPECT_EQ(self, render);
      return 0x77u;
    });
    for (const auto& [slot, member] : members) {
      const uint32_t at = BuildUpFake(16 + slot - 35);
      const uint32_t value = member;
      // Captures this, not the owner's address, so the check follows owner when NextOwner replaces
      // it.
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, value](uint32_t self) {
        EXPECT_EQ(self, owner);
        return value;
      });
    }
    DressOwner();

    // The mask routines work on the object's own two words, so a test can set a state bit directly
    // and see bits the component sets.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t o, uint32_t lo, uint32_t hi) {
      memory::Ref<core::GameObject>(o).stateMaskLow = lo;
      memory::Ref<core::GameObject>(o).stateMaskHigh = hi;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [](uint32_t object, int32_t, uint32_t, uint32_t target, uint32_t) {
          // The source type is ignored: the cast succeeds only on an exact match of the type
          // record and otherwise yields 0.
          return component_testing::TypeRecordOf(object) == target ? object : 0u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x339CB, [this](uint32_t o, uint32_t first, float value, uint32_t second, uint32_t key) {
          // Only logged, nothing is attached, so the owner's list holds just the components the
          // tests really make.
          typedC.push_back({o, first, value, second, key});
          return true;
        });
    Fake<Cdecl, bool(uint32_t, float)>(kAttachTypedComponentGAt, [this](uint32_t o, float level) {
      EXPECT_EQ(o, owner);
      typedG.push_back(level);
      return true;
    });
    Fake<Cdecl, bool(uint32_t, int32_t)>(kAttachBurstEffectComponentAt, [this](uint32_t o, int32_t limit) {
      EXPECT_EQ(o, owner);
      bursts.push_back(limit);
      return true;
    });
    Fake<Cdecl, double()>(0x22EB4, [this]() { return setting; });
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return sections;
    });
    // The values repeat in turn, and drawCount also tells whether the particle code got as far as
    // drawing.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return draws[drawCount++ % draws.size()]; });
    // The section point is the index along x; the world matrix moves it by (100, 200, 300).
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n, uint32_t out,
                        uint32_t, uint32_t, float scale) {
          EXPECT_EQ(m, model);
          EXPECT_EQ(pose, 0x5E5E0u);
          EXPECT_EQ(heading, -0x4000);
          EXPECT_EQ(scale, 2.0f);
          EXPECT_EQ(x + y + z, 0.0f);
          // Putting the section index into x lets a test read from an emitted particle which
          // section was picked.
          memory::Ref<math::Vec3f>(out) = {float(n), 0.0f, 0.0f};
        });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, owner);
      // Three rows of the identity and then the translation, so index 5 comes out at x = 105.
      const float w[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 200, 300};
      for (int i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, w[i]);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
      // The input is copied before the output is written, because the component passes one address
      // for both.
      const math::Vec3f p = memory::Ref<math::Vec3f>(v);
      math::Vec3f r;
      float* rr = &r.x;
      for (int k = 0; k < 3; ++k)
        rr[k] = p.x * memory::LoadF32(m + 4 * k) + p.y * memory::LoadF32(m + 12 + 4 * k) +
                p.z * memory::LoadF32(m + 24 + 4 * k) + memory::LoadF32(m + 36 + 4 * k);
      memory::Ref<math::Vec3f>(out) = r;
      return out;
    });
    // Each particle's direction is the next unit vector drawn, each distinct.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      // Counted up before use, so the first vector has x = 0.125 and the second 0.25.
      memory::Ref<math::Vec3f>(out) = {0.125f * float(++units), -0.25f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                         float preAge) {
      EXPECT_EQ(def, kBuildUpPulseDef);
      EXPECT_EQ(preAge, 0.0f);
      const math::Vec3f d = memory::Ref<math::Vec3f>(v);
      // Compares with the latest vector drawn, so each particle has to be emitted before the next
      // direction is drawn.
      EXPECT_EQ((std::vector<float>{d.x, d.y, d.z}), (std::vector<float>{0.125f * float(units), -0.25f, 1.0f}));
      emitted.push_back(memory::Ref<math::Vec3f>(p).x);
    });
  }

  // Points the current owner's table at the members and names it.
  void DressOwner() {
    for (uint32_t slot : {35u, 37u, 38u, 40u}) memory::Store32(ownerTable + 4 * slot, BuildUpFake(16 + slot - 35));
    memory::Store32(ownerTable + 4 * 3, BuildUpFake(10));
    memory::Store32(ownerTable + 4 * 5, BuildUpFake(11));
    memory::Store32(ownerTable + 4 * 15, BuildUpFake(11));
    // A name that is not among the forced ones, so the step counts given to AttachL hold by
    // default.
    memory::Ref<core::GameObject>(owner).name = AllocString("Grunt");
  }
  // A fresh owner for the next case of a table, with the records cleared.
  void NextOwner() {
    // The name and slots have to be set again for the new object. The logs for the AI flags, poses
    // and particles are not cleared here and keep growing.
    owner = MakeOwner();
    DressOwner();
    typedC.clear();
    typedG.clear();
    bursts.clear();
    freed.clear();
    allocated.clear();
  }
  // Builds a guest object whose first word points at a table with the given slots filled in, which
  // is all that a virtual call needs.
  uint32_t Object(std::initializer_list<std::pair<uint32_t, uint32_t>> slots) {
    const uint32_t o = Alloc(16);
    const uint32_t table = Alloc(4 * 48);
    for (const auto& [slot, at] : slots) memory::Store32(table + 4 * slot, at);
    memory::Store32(o, table);
    return o;
  }
  bool AttachL(int32_t steps, uint32_t level) {
    return Call<Cdecl, bool(uint32_t, float, int32_t, uint32_t)>(kAttachTypedComponentLAt, owner, 0.5f, steps, level);
  }
  // Relies on the newest component being first on the list: in the threshold test a kind holder
  // was attached earlier and is still there.
  TypedComponentL& L() { return memory::Ref<TypedComponentL>(Attached(owner).at(0)); }
  uint8_t UpdateL(uint32_t tick) {
    // The tick matters only while the component waits, where one divisible by 6 makes the build-up
    // decay; active tests may pass any number.
    memory::Store32(kBuildUpTestGameTick, tick);
    const uint32_t l = Attached(owner).at(0);
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(memory::Load32(l) + 4), l, 0u);
  }
  // A component in its active mode with `remaining` steps left of `total`.
  void Active(int32_t total, int32_t remaining) {
    ASSERT_TRUE(AttachL(total, 0));
    L().mode = 1;
    L().remaining = remaining;
  }

  uint32_t parentHandle = 0, model = 0, attachFlags = 0;
  double health = 10.0, setting = 0.0;
  int32_t sections = 0;
  std::vector<uint32_t> draws{5};
  size_t drawCount = 0;
  int units = 0;
  std::vector<std::vector<uint32_t>> aiFlags, aiFlagsCleared;
  std::vector<std::vector<float>> poses;
  std::vector<BuildUpTypedC> typedC;
  std::vector<float> typedG, emitted;
  std::vector<int32_t> bursts;
};

TEST_F(BuildUpComponentTest, AttachBuildsOnceThenRefreshes) {
  ASSERT_TRUE(AttachL(40, 80));
  // The guest stack pointer must be back at its start, or the routine left something on the stack.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(L().remaining, 40);
  EXPECT_EQ(L().threshold, 10);
  EXPECT_EQ(L().buildUp, 1u);
  EXPECT_FALSE(AttachL(25, 80));
  EXPECT_EQ(Attached(owner).size(), 1u);
  EXPECT_EQ(allocated.size(), 1u);
  EXPECT_EQ(L().remaining, 25);
  // A refresh restarts remaining but keeps total from the attach.
  EXPECT_EQ(L().total, 40);
  // The attach starts the build-up at 1 and a refresh adds 2.
  EXPECT_EQ(L().buildUp, 3u);
}

// The component carries the image's type record of its class, by which the hero powers, the
// kind holder and the world objects look for it; an attached one found there is refreshed.
TEST_F(BuildUpComponentTest, TheComponentIsFoundByTheImagesTypeRecord) {
  ASSERT_TRUE(AttachL(40, 80));
  const uint32_t l = Attached(owner).at(0);
  EXPECT_EQ(component_testing::TypeRecordOf(l), 0x1DD828u);
  const uint32_t list = owner + 88;
  // Searches the owner's component list, 88 bytes into the object, through the lookup routine
  // itself and not the fixture's helper.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, list, 0x1DD828u)), l);
  EXPECT_FALSE(AttachL(25, 80));
  EXPECT_EQ(L().remaining, 25);
}

TEST_F(BuildUpComponentTest, AttachRefusesAMarkedOwnerAndForcesStepsByName) {
  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0x40;
  EXPECT_FALSE(AttachL(40, 80));
  // The refusal comes before the allocation, so nothing is left to free.
  EXPECT_TRUE(allocated.empty());
  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0;
  for (uint32_t k : {0u, 1u}) {
    NextOwner();
    // The names are matched without regard to case.
    std::string name = memory::ReadGuestCString(kBuildUpForcedNames + 16 * k, 16);
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    memory::Ref<core::GameObject>(owner).name = AllocString(name.c_str());
    ASSERT_TRUE(AttachL(40, 80));
    EXPECT_EQ(L().remaining, 60);
    // The result is false because this call only refreshes; the 12 steps asked for become 60 all
    // the same.
    EXPECT_FALSE(AttachL(12, 80));
    EXPECT_EQ(L().remaining, 60);
  }
}

// Threshold 10: build-up 1, 3, 5 (half: the first companion), 7, 9, 11 (the second companion,
// the kind holder goes, active); then refreshes only restart the steps.
TEST_F(BuildUpComponentTest, RefreshesAttachCompanionsAtHalfAndFullThreshold) {
  for (bool factorBit : {false, true}) {
    SCOPED_TRACE(factorBit);
    NextOwner();
    memory::Ref<core::GameObject>(owner).stateMaskHigh = factorBit ? 0x10 : 0;
    auto point = Alloc(12);
    // Attached first so that there is a holder to be removed at the full threshold.
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        kAttachKindHolderComponentAt, owner, 7, 1.0f, point, 0u, 0u)));
    const uint32_t holder = Attached(owner)[0];
    ASSERT_TRUE(AttachL(40, 80));
    const float first = factorBit ? kFountainFadeIn() : kBuildUpTitleScaleB();
    const float second = factorBit ? 0.0f : kFountainFadeIn();
    // Two refreshes take the build-up from 1 to 5, half of the threshold of 10.
    for (int i = 0; i < 2; ++i) AttachL(40, 80);
    EXPECT_EQ(L().buildUp, 5u);
    ASSERT_EQ(typedC.size(), 1u);
    EXPECT_EQ(typedC[0], (BuildUpTypedC{owner, std::bit_cast<uint32_t>(1.0f), first, 5, 1}));
    // On to 7 and 9: past half but still below the threshold, so no further companion is logged.
    for (int i = 0; i < 2; ++i) AttachL(40, 80);
    EXPECT_EQ(typedC.size(), 1u);
    EXPECT_EQ(L().mode, 0);
    // Cleared so that the list afterwards shows only what the deciding refresh frees.
    freed.clear();
    AttachL(40, 80);
    EXPECT_EQ(L().buildUp, 11u);
    EXPECT_EQ(L().mode, 1);
    ASSERT_EQ(typedC.size(), 2u);
    EXPECT_EQ(typedC[1], (BuildUpTypedC{owner, std::bit_cast<uint32_t>(first), second, 30, 1}));
    EXPECT_EQ(freed, std::vector<uint32_t>{holder});
    EXPECT_EQ(Attached(owner).size(), 1u);
    // In active mode only the remaining steps change; the build-up stays at 11 and no companion is
    // added.
    AttachL(17, 80);
    EXPECT_EQ(L().buildUp, 11u);
    EXPECT_EQ(L().remaining, 17);
    EXPECT_EQ(typedC.size(), 2u);
  }
}

TEST_F(BuildUpComponentTest, WaitingBuildUpDecaysEverySixTicksAndEndsBelowZero) {
  ASSERT_TRUE(AttachL(40, 80));  // build-up 1
  // 7 % 6 is 1, so nothing decays. At 12 the build-up goes from 1 to 0, which is not yet the end;
  // 13 changes nothing, and 18 takes it below zero and ends the component.
  EXPECT_EQ(UpdateL(7), 1);
  EXPECT_EQ(L().buildUp, 1u);
  EXPECT_EQ(UpdateL(12), 1);
  EXPECT_EQ(L().buildUp, 0u);
  EXPECT_EQ(UpdateL(13), 1);
  EXPECT_EQ(UpdateL(18), 0);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(aiFlagsCleared, (std::vector<std::vector<uint32_t>>{{owner, 8}}));  // undone by the destructor
  EXPECT_TRUE(emitted.empty());
}

// Toward (60, 90, 255, 72) while more than 15 steps remain, back over the last 15; the factor
// is clamped at 1 and the result truncated toward zero.
TEST_F(BuildUpComponentTest, ActiveColourFadesTowardTheTargetAndBack) {
  // 20 steps in and later set to 85 or more, total - remaining never equals 30 here, so the
  // reaction stays out of this test. With no sections there are no particles either.
  Active(100, 80);
  // The start colour is the render part's answer 0x44332211 taken apart from the low byte up: 17,
  // 34, 51, 68.
  EXPECT_EQ(L().startColour[0], 0x11u);
  L().auxWord = 0;
  EXPECT_EQ(UpdateL(1), 1);
  EXPECT_EQ(L().auxWord, 1u);
  EXPECT_EQ(std::vector<uint32_t>(L().currentColour, L().currentColour + 4), (std::vector<uint32_t>{17, 34, 51, 68}));
  // 1000 times the rate is far above 1, so this reaches the clamp and the exact target.
  L().auxWord = 1000;
  UpdateL(2);
  EXPECT_EQ(std::vector<uint32_t>(L().currentColour, L().currentColour + 4), (std::vector<uint32_t>{60, 90, 255, 72}));
  EXPECT_EQ(L().auxWord, 1001u);
  // 15 is no longer more than the window, so the fade back begins, with a factor of 0 that leaves
  // the target unchanged.
  L().remaining = 15;
  UpdateL(3);
  EXPECT_EQ(std::vector<uint32_t>(L().currentColour, L().currentColour + 4), (std::vector<uint32_t>{60, 90, 255, 72}));
  // 5 steps into the last 15 the factor is 5/15 of the way back: 60 + (17 - 60) / 3 = 45.67,
  // truncated (the stand-in rate is 1/15)
  L().remaining = 10;
  UpdateL(4);
  EXPECT_EQ(L().currentColour[0], 45u);
  EXPECT_EQ(L().currentColour[3], 70u);  // 72 + (68 - 72) / 3 = 70.67
  // the last step: back to the owner's own colour, and the component ends
  L().remaining = 0;
  L().auxWord = 5;
  L().startColour[2] = 0;  // 255 down to 0 at factor min(15 * rate, 1)
  // Taken before the update, since afterwards the component is no longer on the list and L() would
  // fail.
  const uint32_t l = Attached(owner)[0];
  const TypedComponentL& t = memory::Ref<TypedComponentL>(l);
  // Repeats the component's arithmetic, with the product rounded to float before the clamp, so
  // that the expected channel follows the rate.
  const double g = std::min(double(float(15.0 * double(kBuildUpFadeRate()))), 1.0);
  EXPECT_EQ(UpdateL(5), 1);
  EXPECT_EQ(t.currentColour[2], uint32_t(int32_t((0 - 255) * g + 255)));
  // The forward count is not advanced during the fade back.
  EXPECT_EQ(t.auxWord, 5u);
  EXPECT_TRUE(Attached(owner).empty());
}

TEST_F(BuildUpComponentTest, ActiveReactsOnceThirtyStepsInAndThrowsTwoParticlesPerStep) {
  sections = 10;
  draws = {0x10023, 0xFFFF0007};  // indices 0x23 % 10 = 5 and 7
  // 29 steps in: the first update comes just before the reaction and the second falls on it.
  Active(50, 21);
  attachFlags = 4;
  UpdateL(1);
  EXPECT_TRUE(aiFlags.empty());
  EXPECT_EQ(emitted, (std::vector<float>{105.0f, 107.0f}));
  UpdateL(2);  // total - remaining = 30
  EXPECT_EQ(aiFlags, (std::vector<std::vector<uint32_t>>{{owner, 8}}));
  // Bit 0 was added to the 4 that was already there.
  EXPECT_EQ(attachFlags, 5u);
  EXPECT_EQ(typedG, std::vector<float>{kBurstLevel()});
  UpdateL(3);
  // At 31 the equality no longer holds, so the reaction does not repeat.
  EXPECT_EQ(aiFlags.size(), 1u);
  // Three updates with two particles each, one draw per particle.
  EXPECT_EQ(drawCount, 6u);
  EXPECT_EQ(poses, (std::vector<std::vector<float>>(6, {0.0f, 0.0f, 0.0f, -0x4000})));
  // no particles without model points, or once the owner carries 0x200000
  sections = 0;
  UpdateL(4);
  sections = 10;
  memory::Ref<core::GameObject>(owner).stateMaskLow = 0x200000;
  UpdateL(5);
  // Still 6: both updates returned before the random source was asked.
  EXPECT_EQ(drawCount, 6u);
  EXPECT_EQ(emitted.size(), 6u);
}

TEST_F(BuildUpComponentTest, DefeatEndsTheRunWithABurstWhenTheSettingAllows) {
  // Each case gives the owner's state and value, the setting, and whether the run should end in
  // one update. The last one shows that a value of exactly 0 is not a defeat.
  struct Case {
    uint32_t stateLow;
    double health, setting;
    bool ends;
  } cases[] = {
      {0x800000, 10.0, 0.0, true},
      {0, -0.5, 0.0, true},
      {0, -0.5, 2.0, false},  // the setting is above the factor: nothing happens
      {0, 0.0, 0.0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stateLow + k.health);
    NextOwner();
    // With 50 steps remaining the count cannot end the run, so only the defeat can; 50 steps in is
    // also clear of the reaction.
    Active(100, 50);
    memory::Ref<core::GameObject>(owner).stateMaskLow = k.stateLow;
    health = k.health;
    setting = k.setting;
    EXPECT_EQ(UpdateL(1), 1);
    EXPECT_EQ(Attached(owner).empty(), k.ends);
    EXPECT_EQ(bursts, k.ends ? std::vector<int32_t>{25} : std::vector<int32_t>{});
    // The bit that stops further particles is raised on the owner only when the burst happens, and
    // outlasts the component.
    EXPECT_EQ((memory::Ref<core::GameObject>(owner).stateMaskLow & 0x200000) != 0, k.ends);
  }
}

// Adds the fakes that attaching the timed appearance component needs. Both write to one log with a
// leading 0 for the tag and 1 for the start, so their order can be checked.
class BuildUpTypedMTest : public BuildUpComponentTest {
 protected:
  void SetUp() override {
    BuildUpComponentTest::SetUp();
    Fake<Cdecl, bool(uint32_t, uint32_t)>(kAttachIntValueComponentAt, [this](uint32_t o, uint32_t v) {
      steps.push_back({0, o, v});
      return true;
    });
    Fake<Thiscall, void(uint32_t)>(kTypedComponentMStartAt, [this](uint32_t m) { steps.push_back({1, m, 0}); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t r) {
      // Clears the whole record, so the component's script reference starts out empty.
      memory::FillGuest(r, 0, sizeof(ScriptRefWithWord));
      return r;
    });
  }
  bool AttachM(float a, float b) {
    return Call<Cdecl, bool(uint32_t, float, float)>(kAttachTypedComponentMAt, owner, a, b);
  }
  std::vector<std::vector<uint32_t>> steps;
};

TEST_F(BuildUpTypedMTest, AttachReplacesAKindHolderThenTagsAndStarts) {
  auto point = Alloc(12);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t)>(
      kAttachKindHolderComponentAt, owner, 7, 1.0f, point, 0u, 0u)));
  const uint32_t holder = Attached(owner)[0];
  ASSERT_TRUE(AttachM(12.75f, 3.0f));
  EXPECT_EQ(c.esp, kStackTop);
  ASSERT_EQ(Attached(owner).size(), 1u);
  const uint32_t m = Attached(owner)[0];
  // The one component left is the new one, so the kind holder was removed.
  EXPECT_NE(m, holder);
  // The duration is cut to whole steps, 12.75 to 12, while the second value is kept as a float.
  EXPECT_EQ(memory::Ref<TypedComponentM>(m).duration, 12);
  EXPECT_EQ(memory::Ref<TypedComponentM>(m).sizeFactor, 3.0f);
  // The owner is tagged with 2 first, and then the component just attached is started.
  EXPECT_EQ(steps, (std::vector<std::vector<uint32_t>>{{0, owner, 2}, {1, m, 0}}));
  // a second one is refused
  EXPECT_FALSE(AttachM(5.0f, 3.0f));
  EXPECT_EQ(Attached(owner).size(), 1u);
}

TEST_F(BuildUpTypedMTest, AttachRefusesDefeatedOrMarkedOwners) {
  // One bit from each half of the state mask, each enough on its own for a refusal.
  for (auto [lo, hi] : {std::pair{0x800000u, 0u}, std::pair{0u, 0x40u}}) {
    memory::Ref<core::GameObject>(owner).stateMaskLow = lo;
    memory::Ref<core::GameObject>(owner).stateMaskHigh = hi;
    EXPECT_FALSE(AttachM(5.0f, 3.0f));
  }
  EXPECT_TRUE(allocated.empty());
  // A refused owner is neither tagged nor is anything started.
  EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace components
