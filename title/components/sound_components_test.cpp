/*
 * Drives the looping-sound and segment damage components through their guest entry points and
 * tables, while fakes take the engine calls, check their arguments and record what was asked. The
 * fixture supplies an owner, a source object, a model number and a section count. A test attaches
 * a component, steps or deletes it, then compares the component's members with the recorded
 * sounds, hits, section queries and segments. Attach and step both read the tick word at 0x2AFD58,
 * so a test that depends on the tick plants it before the call that should see it.
 */
#include "title/components/sound_components.h"

#include <vector>

#include "title/components/entries.h"
#include "title/components/segment_effects.h"
#include "title/components/test_component_owner.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One recorded hit. The fake receives a low and a high amount, requires them to be equal and keeps
// the single value.
struct Damage {
  uint32_t target, attacker;
  float amount;
  uint32_t kind;
};

class SoundComponentsTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    source = Alloc(88);
    // The render part's table must hold this same entry address in slot 1, which the store of
    // renderVtable + 4 below takes care of; the part is then asked through its table as in a
    // running game.
    Fake<Thiscall, uint32_t(uint32_t)>(RenderSlotAt(1), [this](uint32_t part) {
      EXPECT_EQ(part, render) << "the model is asked of the owner's render part";
      return model;
    });
    memory::Store32(renderVtable + 4, RenderSlotAt(1));
    // A zero model has no sections whatever the member says, so a test clears model to get an
    // owner without sections.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) { return m ? sections : 0; });
    // The eligible sections are marked for the owner's model (which masks it hands is its own).
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t m, uint32_t, uint32_t) {
      EXPECT_EQ(m, model);
      ++sectionBitBuilds;
    });
    // Queries are logged in order, refused ones too, so a test can see which section each draw led
    // to.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t m, uint32_t n) {
      EXPECT_EQ(m, model);
      sectionsTested.push_back(n);
      return uint8_t(eligible);
    });
    // The section number is added to x, so an end's x tells which section it came from: section 3
    // gives x + 3.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t, float x, float y, float z, int32_t, int32_t n, uint32_t out, uint32_t,
                        uint32_t, float) {
          EXPECT_EQ(m, model);
          memory::Ref<Vec3f>(out) = {x + n, y, z};
        });
    // Each draw answers the next of a run of distinct values (mod 8: 3, 0, 5, 2, 7, 4, 1, 6).
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] { return 0x00030003u + 5u * uint32_t(draws++); });
    // The three parts are sums of powers of two, so the floats hold them exactly and the position
    // checks of the spark fake can use plain equality.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.25f, -0.5f, 0.375f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t, uint32_t at, uint32_t v,
                                                                            float preAge) {
      // The spark starts at the owner's position moved by its own direction.
      const Vec3f p = memory::Ref<Vec3f>(at), d = memory::Ref<Vec3f>(v);
      EXPECT_EQ(p.x, ownerPosition.x + d.x);
      EXPECT_EQ(p.y, ownerPosition.y + d.y);
      EXPECT_EQ(p.z, ownerPosition.z + d.z);
      EXPECT_EQ(preAge, 0.0f);
      ++sparks;
    });
    // Lists target, attacker, amount and kind of each hit; an empty list after a step means that
    // no damage was dealt.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          EXPECT_EQ(lo, hi);
          damage.push_back({target, attacker, lo, kind});
        });
    // Segments go to a manager of their own.
    SegmentEffectManagerPointer = Alloc(sizeof(SegmentEffectManager));
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    // Keeps just the x of both ends, which is enough to recognise their sections, and answers a
    // nonzero result for the segment.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float, float, float bx, float, float, int32_t width, int32_t, float, float,
                        uint32_t colour) {
          EXPECT_EQ(width, 200);
          EXPECT_EQ(colour, 0xC87864FFu) << "alpha 200, red 120, green 100, blue 255";
          segmentEnds.push_back({ax, bx});
          ++segments;
          return 1u;
        });
  }
  static constexpr uint32_t RenderSlotAt(uint32_t slot) { return dispatch::TitleEntry(14, 0xAC0 + slot); }

  // The colour goes in as blue 255, green 100, red 120, the order the component takes it in; the
  // segment fake expects the same three packed the other way round, red above green above blue.
  bool AttachDamage(float amount, int32_t duration) {
    return Call<Cdecl, bool(uint32_t, float, int32_t, uint32_t, int32_t, int32_t, int32_t)>(
        kAttachSegmentDamageComponentAt, owner, amount, duration, source, 255, 100, 120);
  }
  // Goes through slot 1 of the component's own table, so the table entry is tested along with the
  // update. The zero is the step record.
  void Step(uint32_t component) { Call<Thiscall, uint8_t(uint32_t, uint32_t)>(Slot(component, 1), component, 0u); }

  // The fakes compare the model number and never read through it, so it needs no storage behind
  // it.
  uint32_t source = 0, model = 0x1000;
  int32_t sections = 8;
  bool eligible = true;
  int draws = 0, sparks = 0, segments = 0, sectionBitBuilds = 0;
  std::vector<Damage> damage;
  std::vector<uint32_t> sectionsTested;
  std::vector<std::pair<float, float>> segmentEnds;  // the x of each segment's two ends
};

TEST_F(SoundComponentsTest, ALoopSoundComponentHoldsItsLoopUntilDeleted) {
  // Planted before the attach because the constructor copies the tick into both startTick and
  // lastTick.
  PlantU32(0x2AFD58, 77);
  uint32_t target = Alloc(88);
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kAttachLoopSoundComponentAt, owner, 180u, target)));
  ASSERT_EQ(attached.size(), 1u);
  Ptr<LoopSoundComponent> k = attached[0];
  EXPECT_EQ(TypeOf(attached[0]), 0x1DD7C4u);  // the image's type record of the class
  EXPECT_EQ(k->counter, 0);
  EXPECT_EQ(k->value, 180u);
  EXPECT_EQ(k->startTick, 77u);
  EXPECT_EQ(k->lastTick, 77u);
  EXPECT_EQ(k->target, target);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].emitter, owner);
  EXPECT_EQ(held, std::vector<int32_t>{k->sound});
  // A second attach finds the first and changes nothing.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kAttachLoopSoundComponentAt, owner, 5u, 0u)));
  EXPECT_EQ(k->value, 180u);
  EXPECT_EQ(played.size(), 1u);
  Delete(attached[0]);
  EXPECT_EQ(stopped, std::vector<int32_t>{101});
  // Deleting clears the handle to the second object too. The member is read after the delete, so
  // this check relies on the storage still being readable.
  EXPECT_EQ(k->target, 0u);
  EXPECT_EQ(deleted, std::vector<uint32_t>{attached[0]});
}

// The constructor starts the sound before the owner's list has accepted the component. A refusal
// therefore has to undo it: one sound played, one stopped, one component deleted, and the attach
// answers false.
TEST_F(SoundComponentsTest, ARefusedComponentIsDeletedAndStopsItsSound) {
  refuseAdds = true;
  EXPECT_FALSE(AttachDamage(1.0f, 10));
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_EQ(deleted.size(), 1u);
}

// Two separate rules are checked. The game tick itself decides whether there is a hit: start 5,
// tick 125 has run 120 ticks but 125 is no multiple of 15, so nothing happens. The ticks since the
// start decide the kind: 15 to 135 is 120 and adds 0x4000000, while 15 to 45 is 30 and leaves
// 0x40.
TEST_F(SoundComponentsTest, SegmentDamageHitsOnlyOnTicksThatAreMultiplesOf15) {
  struct Case {
    uint32_t startTick, tick;
    bool hits;
    uint32_t kind;
  } cases[] = {{0, 30, true, 0x40}, {0, 31, false, 0}, {0, 120, true, 0x4000040}, {5, 125, false, 0},
               {15, 135, true, 0x4000040}, {15, 45, true, 0x40}};
  for (const Case& k : cases) {
    // The owner holds one such component at a time, so without this the next attach would find the
    // previous case's component and answer false.
    attached.clear();
    damage.clear();
    PlantU32(0x2AFD58, k.startTick);
    ASSERT_TRUE(AttachDamage(2.0f, 100));
    // The first plant fixed the start tick during the attach; this one sets the tick that the
    // update sees.
    PlantU32(0x2AFD58, k.tick);
    Step(attached[0]);
    ASSERT_EQ(damage.size(), k.hits ? 1u : 0u) << k.tick;
    if (!k.hits) continue;
    EXPECT_EQ(damage[0].target, owner);
    EXPECT_EQ(damage[0].attacker, source);
    EXPECT_EQ(damage[0].kind, k.kind) << k.tick;
  }
  // The update asks the owner for its render part, position, heading, scale and model object.
  for (uint32_t slot : {1u, 3u, 15u, 35u, 38u, 41u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
}

TEST_F(SoundComponentsTest, TheSegmentJoinsTwoSectionsDrawnApart) {
  ASSERT_TRUE(AttachDamage(2.0f, 10));
  Step(attached[0]);
  // The first two draws pick sections 3 and 0 of the eight, A then B.
  EXPECT_EQ(sectionsTested, (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(sectionBitBuilds, 1);
  // Each end is its section's point, which follows the owner: offset again by its position.
  ASSERT_EQ(segmentEnds.size(), 1u);
  // The owner's position counts twice, once in the section's point and once in the segment's own
  // offset, and the section number 3 comes on top.
  EXPECT_EQ(segmentEnds[0].first, 2 * ownerPosition.x + 3);
  EXPECT_EQ(segmentEnds[0].second, 2 * ownerPosition.x + 0);
  EXPECT_EQ(sparks, 1);  // the third draw is not a tenth
}

// The count is taken down before it is tested, so durations of 1, 0 and -4 all get one update, and
// 3 gets three.
TEST_F(SoundComponentsTest, SegmentDamageRunsForItsDurationThenDeletesItself) {
  struct Case {
    int32_t duration;
    int updates;
  } cases[] = {{1, 1}, {0, 1}, {-4, 1}, {3, 3}};
  for (const Case& k : cases) {
    attached.clear();
    deleted.clear();
    segments = 0;
    ASSERT_TRUE(AttachDamage(2.0f, k.duration));
    int n = 0;
    // The limit of 10 ends the loop even if the component never deletes itself; the comparison of
    // n then fails instead of the test hanging.
    while (deleted.empty() && n < 10) {
      Step(attached[0]);
      ++n;
    }
    EXPECT_EQ(n, k.updates) << k.duration;
    EXPECT_EQ(segments, k.updates) << k.duration;  // a one-frame segment on every update
  }
}

// Tick 15 would normally deal damage, and 50 steps would remain. The state bit 0x800000 suppresses
// the hit and ends the component in the same update.
TEST_F(SoundComponentsTest, AnOwnerBeingRemovedEndsTheComponentAfterOneMoreUpdate) {
  PlantU32(0x2AFD58, 15);
  ASSERT_TRUE(AttachDamage(2.0f, 50));
  memory::Store32(owner + 80, 0x800000);
  Step(attached[0]);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(deleted, std::vector<uint32_t>{attached[0]});
}

// With no sections the update leaves before the countdown: a duration of 1 survives three steps
// with its counter still 1 and no random number drawn.
TEST_F(SoundComponentsTest, AnOwnerWithoutSectionsNeitherCountsDownNorEnds) {
  model = 0;
  ASSERT_TRUE(AttachDamage(2.0f, 1));
  EXPECT_EQ(TypeOf(attached[0]), 0x1DD86Cu);  // the image's type record of the class
  EXPECT_FALSE(AttachDamage(2.0f, 1));        // found there: one per owner
  for (int i = 0; i < 3; ++i) Step(attached[0]);
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(Ptr<SegmentDamageComponent>(attached[0])->counter, 1);
  EXPECT_EQ(draws, 0);
}

// Each end of the segment gets five tries, hence 10 draws. Tick 15 is a multiple of 15, yet
// without two sections there is no hit, segment or spark; the counter still goes from 2 to 1.
TEST_F(SoundComponentsTest, NoEligibleSectionGivesUpAfterFiveDrawsEachAndStillCountsDown) {
  eligible = false;
  PlantU32(0x2AFD58, 15);
  ASSERT_TRUE(AttachDamage(2.0f, 2));
  Step(attached[0]);
  EXPECT_EQ(draws, 10);
  EXPECT_EQ(segments + sparks, 0);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(Ptr<SegmentDamageComponent>(attached[0])->counter, 1);
}

}  // namespace
}  // namespace components
