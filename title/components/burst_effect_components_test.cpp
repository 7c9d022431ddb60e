/*
 * Calls both burst factories at their guest entry points on a fake owner and checks which effects,
 * debris, sounds and puffs come out. SetUp puts fakes in place of the routines a burst calls, and
 * these append their arguments to lists in the fixture. Each test prepares the random draws,
 * section count, state mask or mode flag, calls AttachBurst and reads the lists. The lists grow
 * across calls within a test, so they are cleared wherever a later run is to be judged alone.
 */
#include "title/components/burst_effect_components.h"

#include <cmath>
#include <deque>
#include <vector>

#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;

// Marker values only: the fakes return, compare and record them, so nothing has to be stored at
// these addresses.
constexpr uint32_t kBurstTestModel = 0x7000;
constexpr uint32_t kBurstTestPose = 0x7100;

struct BurstCompositeCall {
  int32_t count;
  math::Vec3f at, direction;
};
// `at` tells which of the two debris routines was called. The heading, the unused argument and the
// push-out are not recorded.
struct BurstDebrisCall {
  uint32_t at, model, pose;
  math::Vec3f position;
  int32_t count;
  float scale;
};

class BurstEffectComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    core::GameObject& o = memory::Ref<core::GameObject>(owner);
    o.position = {10.0f, 20.0f, 30.0f};
    o.drawHeight = 73;
    o.rectHalfSize[0] = 4.0f;
    o.rectHalfSize[1] = 2.0f;
    render = Alloc(16);
    // Slot 1 of the render part yields the model, matching the second of the two slot calls in
    // RunOneShot.
    memory::Store32(render, MakeVtable({0, ComponentTestEntry(40)}));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(40), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      return kBurstTestModel;
    });
    // Slots 3, 5, 7, 35 and 38 answer as heading, radius, height, animation pose and render part.
    OwnerSlot(3, ComponentTestEntry(41));
    OwnerSlot(5, ComponentTestEntry(42));
    OwnerSlot(7, ComponentTestEntry(43));
    OwnerSlot(35, ComponentTestEntry(44));
    OwnerSlot(38, ComponentTestEntry(45));
    // The owner's slots, each asked of the owner.
    Fake<Thiscall, uint16_t(uint32_t)>(ComponentTestEntry(41), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return uint16_t(0);
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(42), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 3.0;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(43), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 8.0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(44), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return kBurstTestPose;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(45), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return render;
    });
    // Any other model has no sections, so asking about the wrong one would show up as a wrong
    // debris count.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) { return m == kBurstTestModel ? sectionEnd : 0; });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    // Once the queue is empty, each draw is 0x8000: fraction 0.5, hence no sideways offset and no
    // rim. The value is repeated in the upper half, so a caller that forgot to mask to 16 bits
    // would get a wildly wrong number.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() {
      uint32_t v = 0x8000;
      if (!randoms.empty()) {
        v = randoms.front();
        randoms.pop_front();
      }
      return (v << 16) | v;
    });
    // Angles are 16-bit with 32768 as half a turn, so 0x4000 is a quarter turn and 0xC000 wraps to
    // minus a quarter.
    auto turn = [](int32_t a) { return double(int16_t(a)) * 3.14159265358979 / 32768.0; };
    Fake<Cdecl, double(int32_t)>(0x3748B, [turn](int32_t a) { return std::cos(turn(a)); });
    Fake<Cdecl, double(int32_t)>(0x37520, [turn](int32_t a) { return std::sin(turn(a)); });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
        0x41365, [this](int32_t n, float x, float y, float z, float vx, float vy, float vz) {
          composites.push_back({n, {x, y, z}, {vx, vy, vz}});
        });
    for (uint32_t at : {0x3FA8Eu, 0x3FBADu})
      Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t, int32_t, float, float)>(
          at, [this, at](uint32_t model, uint32_t pose, float x, float y, float z, int32_t, uint32_t, int32_t n,
                         float scale, float) { debris.push_back({at, model, pose, {x, y, z}, n, scale}); });
    // Returns the item's own address, which lets the recorded sound be compared directly with
    // kBurstSoundItem.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          sounds.push_back(item);
          soundAt = {x, y, z};
          soundVolume = volume;
          return 0;
        });
    Fake<Cdecl, void(uint32_t, float)>(kSpawnPuffEffectAt, [this](uint32_t p, float size) {
      puffs.push_back(memory::Ref<math::Vec3f>(p));
      puffSize = size;
    });
  }
  void OwnerSlot(uint32_t slot, uint32_t at) { memory::Store32(ownerTable + 4 * slot, at); }
  // Goes through the guest address instead of the C++ function, so argument passing and stack
  // cleanup are exercised as well.
  bool AttachBurst(uint32_t at, int32_t limit) { return Call<Cdecl, bool(uint32_t, int32_t)>(at, owner, limit); }

  uint32_t render = 0;
  int32_t sectionEnd = 0;
  std::deque<uint32_t> randoms;
  std::vector<BurstCompositeCall> composites;
  std::vector<BurstDebrisCall> debris;
  std::vector<uint32_t> sounds;
  math::Vec3f soundAt{};
  float soundVolume = 0.0f;
  std::vector<math::Vec3f> puffs;
  float puffSize = 0.0f;
};

// Either class runs 15 + (one draw % 10) composite effects, throws min(sections, limit) debris
// pieces through its own debris routine at scale 1.0, and leaves nothing behind: the first
// class also plays its sound once at the owner.
TEST_F(BurstEffectComponentTest, ABurstRunsItsEffectsAndLeavesNothing) {
  // The rows cover both sides of the minimum and the remainder: draw 9 gives 24 passes and 40
  // sections are cut to 30; draw 3 gives 18 passes and 12 sections are cut to 5.
  struct Case {
    uint32_t attach;
    uint32_t countDraw;
    int32_t end, limit;
    int passes, count, debrisCount;
    uint32_t debrisAt;
    bool sound;
  } cases[] = {
      {kAttachBurstEffectComponentAt, 0, 7, 30, 15, 10, 7, 0x3FA8E, true},
      {kAttachBurstEffectComponentAt, 9, 40, 30, 24, 10, 30, 0x3FA8E, true},
      {kAttachBurstEffectComponentAt, 0xFFFF, 0, 30, 20, 10, 0, 0x3FA8E, true},
      {kAttachBurstEffectComponentBAt, 3, 12, 5, 18, 2, 5, 0x3FBAD, false},
      {kAttachBurstEffectComponentBAt, 0, 0, 30, 15, 2, 0, 0x3FBAD, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.passes);
    composites.clear();
    debris.clear();
    sounds.clear();
    allocated.clear();
    freed.clear();
    // Only the pass count is queued; later draws fall back to 0x8000.
    randoms = {k.countDraw};
    sectionEnd = k.end;
    // The guest stack pointer must come back unchanged, or a frame or the arguments were left
    // behind.
    const uint32_t esp = c.esp;
    EXPECT_TRUE(AttachBurst(k.attach, k.limit));
    EXPECT_EQ(c.esp, esp);
    ASSERT_EQ(composites.size(), size_t(k.passes));
    for (const BurstCompositeCall& e : composites) {
      EXPECT_EQ(e.count, k.count);
      EXPECT_EQ(e.direction.x, 0.0f);
      EXPECT_GE(e.at.z, 30.0f);
    }
    // One debris call is expected even in the rows where its count is 0.
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(debris[0].at, k.debrisAt);
    EXPECT_EQ(debris[0].model, kBurstTestModel);
    EXPECT_EQ(debris[0].pose, kBurstTestPose);
    EXPECT_EQ(debris[0].count, k.debrisCount);
    EXPECT_EQ(debris[0].scale, 1.0f);
    EXPECT_EQ(debris[0].position.x, 10.0f);
    EXPECT_EQ(sounds.size(), k.sound ? 1u : 0u);
    if (k.sound) {
      EXPECT_EQ(sounds[0], kBurstSoundItem);
      EXPECT_EQ(soundAt.z, 30.0f);
      EXPECT_EQ(soundVolume, 1.0f);
    }
    // One bare base's storage, freed again; nothing attached or left unattached.
    EXPECT_EQ(allocated, std::vector<uint32_t>{12});
    EXPECT_EQ(freed.size(), 1u);
    EXPECT_TRUE(Attached(owner).empty());
    EXPECT_EQ(RegistryList.Get(), 0u);
  }
}

// The effects stay on the owner's body: with the rectangle bit inside its collision rectangle,
// without it within its radius, and never lower than its position nor higher than its size
// byte allows.
TEST_F(BurstEffectComponentTest, TheEffectsStayOnTheOwner) {
  // A fixed seed makes each run repeat the same sequence. 200 draws are enough for both masks: at
  // most 1 + 24 * 3 = 73 by radius and 1 + 24 * 4 = 97 by rectangle, 170 together.
  uint32_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    state = state * 1664525u + 1013904223u;
    randoms.push_back(state >> 16);
  }
  for (uint32_t mask : {0u, 0x2000u}) {
    composites.clear();
    memory::Ref<core::GameObject>(owner).stateMaskLow = mask;
    ASSERT_TRUE(AttachBurst(kAttachBurstEffectComponentAt, 30));
    ASSERT_GE(composites.size(), 15u);
    for (const BurstCompositeCall& e : composites) {
      const float dx = e.at.x - 10.0f, dy = e.at.y - 20.0f;
      if (mask) {
        EXPECT_LE(std::fabs(dx), 4.0f);
        EXPECT_LE(std::fabs(dy), 2.0f);
      } else {
        // Each axis is bounded on its own, since the radial scatter fills a square.
        EXPECT_LE(std::fabs(dx), 3.0f * kBurstSpreadScale());
        EXPECT_LE(std::fabs(dy), 3.0f * kBurstSpreadScale());
      }
      EXPECT_GE(e.at.z, 30.0f);
      // With a height scale of 0.1 the ceiling is 37.3; the small margin absorbs float rounding.
      EXPECT_LE(e.at.z, 30.0f + 73.0f * kBurstHeightScale() + 1e-4f);
    }
  }
}

// With the mode flag set the factory only puffs above the owner and makes nothing; a failed
// allocation spawns nothing either.
TEST_F(BurstEffectComponentTest, TheModeFlagAndAFailedAllocationMakeNoBurst) {
  GlobalModeByte.Set(1);
  EXPECT_FALSE(AttachBurst(kAttachBurstEffectComponentAt, 30));
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_EQ(puffs[0].x, 10.0f);
  EXPECT_EQ(puffs[0].z, float(30.0 + 8.0 * double(kBurstPuffLift())));
  EXPECT_EQ(puffSize, kBurstPuffSize());
  EXPECT_TRUE(allocated.empty());
  EXPECT_TRUE(composites.empty());
  // The second class makes no test of the flag.
  EXPECT_TRUE(AttachBurst(kAttachBurstEffectComponentBAt, 30));
  EXPECT_FALSE(composites.empty());

  // The flag has to be cleared first, or the first factory would return false from its puff path
  // without ever trying to allocate.
  GlobalModeByte.Set(0);
  composites.clear();
  failAllocations = true;
  for (uint32_t at : {kAttachBurstEffectComponentAt, kAttachBurstEffectComponentBAt}) {
    EXPECT_FALSE(AttachBurst(at, 30));
  }
  EXPECT_TRUE(composites.empty());
  EXPECT_EQ(debris.size(), 1u);  // only the second class's earlier run
}

}  // namespace
}  // namespace components
