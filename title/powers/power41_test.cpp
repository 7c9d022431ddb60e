/*
 * Runs the power's guest routines by address against a faked host. The fixture plants the
 * constants they read, replaces the functions they call with lambdas that check arguments and log
 * the rest, and builds a hero, a target and their helper objects with small hand-made tables. A
 * test sets the inputs (candidates, missing, dueMarker, slotActive, GameTick), calls Create,
 * Update or Glow, then compares the logs and the instance's fields. The logs live for a whole
 * test, so a test that loops over cases has to clear the ones it compares exactly. Marker handles
 * are numbered from the length of markerTimes, which ties that log to dueMarker.
 */
#include "title/powers/power41.h"

#include <cmath>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Offset in a test object where the fixture keeps its motion object. The slot 34 fake reads this
// word, so an object without one hands back whatever the word holds.
constexpr uint32_t kP41TestMotionWord = 200;

// Holds the inputs that steer the fakes and the logs they fill. Checks inside the fakes cover
// arguments that are the same in all the tests; arguments that vary are logged and compared by the
// test itself.
class Power41Test : public PowerClassFixture {
 protected:
  // The base fixture has to be set up first, since the code below already uses its hero,
  // objectTable and allocator.
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The expected numbers in the tests follow from these values. They are all exact in binary, as
    // are the products the tests form from them, so floats can be compared with plain equality.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B49C0, 0.25f},
                                                                       {0x1B7B10, 12.0f},
                                                                       {0x1B4A74, 3.0f},
                                                                       {0x1BFE8C, 0.375f},
                                                                       {0x1B49B8, 0.125f},
                                                                       {0x1B5920, 128.0f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B4944, 2.0f},
                                                                       {0x1B8490, 8.0f},
                                                                       {0x1B8438, 3.0f},
                                                                       {0x1B478C, 4.0f}})
      PlantF32(at, v);
    // Two item ids, told apart by their last digit so that a test can make either one missing.
    // 0x5A1 is the animation that the tests see pushed.
    PlantU32(0x1E4700, 0x5A0);
    PlantU32(0x1E46FC, 0x5A1);
    PlantU32(kPower41InstanceVtable + 4, PowerTestEntry(50));
    // Stands in for the base constructor. It stores kind 1 on purpose: the tests expect 3
    // afterwards, which proves that the power's own constructor writes the field. startTick is the
    // current tick, so elapsed time counts from Create.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        0x6A792, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
          HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(self);
          b.level = level;
          b.owner = owner;
          b.descriptor = d;
          b.kind = 1;
          b.startTick = state::GameTick;
          return self;
        });
    // A found item comes back as its id plus 0x100000, so a resolved item can't be confused with a
    // raw id: 0x5A1 gives 0x1005A1. The id in missing gives 0, the answer for an item that isn't
    // there.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      EXPECT_EQ(pack, 0x9ACCu);
      return item == missing ? 0u : item + 0x100000;
    });
    // The hero's render part with its colour, and its slot-41 object's value.
    const uint32_t part = Alloc(16);
    // The nine zeros put the colour getter in slot 9 and the setter in slot 10.
    memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(64), PowerTestEntry(65)}));
    memory::Store32(hero + power_testing::kObjRenderPart, part);
    // The four bytes all differ, so a test can see that the fade replaces the top byte alone:
    // 0x11223344 becomes 0x40223344.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(64), [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x11223344u;
    });
    // Logs the whole colour word; the tests look at the last entry after an Update.
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(65), [this, part](uint32_t r, uint32_t v) {
      EXPECT_EQ(r, part);
      colours.push_back(v);
    });
    // Twelve zeros place the fake in slot 12. It logs the value the power sets at creation and the
    // one it puts back on destruction.
    memory::Store32(hero + power_testing::kObjList,
                    MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(62)}));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(62), [this](uint32_t, float v) { values.push_back(v); });
    // This stat is the value that the slot 12 call receives at creation.
    SetStat(0x932C4, 1.75f);
    SetStat(0x9338C, 0.5f);
    SetStat(0x93454, 0.5f);
    // Motion members and turning, through object slots 34 and 47.
    memory::Store32(objectTable + 4 * 34, PowerTestEntry(70));
    // Hands back the object's own motion word, so the target yields the motion object built below.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(70),
                                       [](uint32_t o) { return memory::Load32(o + kP41TestMotionWord); });
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(71));
    // Logs the point the hero is turned towards, which the tests expect to be the target's
    // position, not a direction.
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        PowerTestEntry(71), [this](uint32_t o, uint32_t zero, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0u);
          turns.push_back({x, y, z});
        });
    motion = Alloc(8);
    // Slot 4 receives the new velocity and slot 5 reads the current one.
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, PowerTestEntry(72), PowerTestEntry(73)}));
    // The result goes through the out pointer, whose address is also returned. The three
    // components differ so that a swapped axis would show in the push.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(73), [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    // The first number of an entry is 1 when the pushed object is the target and 0 otherwise,
    // which lets one row of floats hold both the object and the vector.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(72), [this](uint32_t m, uint32_t o, uint32_t v) {
      EXPECT_EQ(m, motion);
      const Vec3f w = memory::Ref<Vec3f>(v);
      pushes.push_back({float(o == target), w.x, w.y, w.z});
    });
    // The target's model controller: its flag object's slots 6 (add) and 7 (remove).
    flagObject = Alloc(8);
    memory::Store32(flagObject, MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(74), PowerTestEntry(75)}));
    for (const uint32_t k : {74u, 75u})
      Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(k), [this, k](uint32_t, uint32_t o,
                                                                                       uint32_t flag) {
        // An entry reads added or removed, object, flag: {1, target, 8} sets flag 8 on the target
        // and {0, target, 8} takes it off again.
        controller.push_back({k == 74 ? 1u : 0u, o, flag});
      });
    // The flag object is reached in two steps, from the target's behaviour word to this object and
    // through its slot 6.
    ai = Alloc(8);
    memory::Store32(ai, MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(76)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(76), [this](uint32_t a) {
      EXPECT_EQ(a, ai);
      return flagObject;
    });
    // The hero stands at (10, 20, 30), so the target is straight above it by 2. The unit direction
    // is then exactly (0, 0, 1) and the push changes z alone.
    target = MakeObject(10.0f, 20.0f, 32.0f);
    memory::Store32(target + kP41TestMotionWord, motion);
    memory::Store32(target + power_testing::kObjBehaviour, ai);
    // The hero's companion cue.
    companion = Alloc(48);
    memory::Store32(companion, 0x1BDE40);
    // The new cue must take over the rate but not the range: the tests expect 2.5 there and 0 for
    // both low and high, so 40 and 90 would give away a copy of the whole cue.
    memory::Ref<PowerCue>(companion).rate = 2.5f;
    memory::Ref<PowerCue>(companion).low = 40;
    memory::Ref<PowerCue>(companion).high = 90;
    memory::Store32(hero + 2044, companion);

    // Writes candidates into the hero's hit list at +432, where the power looks for its target
    // after the search. The arguments are all turned into floats so that one row can be compared
    // at once.
    Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        0x7E4F0, [this](uint32_t self, uint32_t a, float distance, uint8_t height, float range, uint32_t ma,
                        uint32_t mb, uint8_t require) {
          EXPECT_EQ(self, hero);
          collected.push_back({float(a), distance, float(height), range, float(ma), float(mb), float(require)});
          FillHits(hero + 432, candidates);
        });
    // Logs the calls made with the hero; the tests expect one when a target was found and none
    // without.
    Fake<Thiscall, uint32_t(uint32_t)>(0xDFBC9, [this](uint32_t h) {
      aims.push_back(h);
      return 0u;
    });
    // The player is part of the hero at +164, and just the clip varies, so that is what gets
    // logged.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(blend, 0.25f);
          EXPECT_EQ(flags, 0x806u);
          pushed.push_back(clip);
          return 0u;
        });
    // The length has to be asked for after the push and for the same clip. With 20 ticks and a
    // start at 2000 the power's end time is 2020. The result travels in xmm0, hence the special
    // convention.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_FALSE(pushed.empty());
      if (!pushed.empty()) EXPECT_EQ(clip, pushed.back()) << "the length of the animation just pushed";
      return 20.0f;
    });
    // The time is logged before the handle is made, so the first marker after an empty log is
    // 0x10001 + 1 = 0x10002 and the second 0x10003. A test that creates again and wants these
    // handles must clear markerTimes first.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(clip, 0x5A1u + 0x100000);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(t);
      return 0x10001u + uint32_t(markerTimes.size());
    });
    // Answers 0 for the marker a test has made due and 2 for any other, so 0 means reached. One
    // marker at most is due at a time.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, 0x5A1u + 0x100000);
          EXPECT_EQ(consume, 1u);
          tested.push_back(handle);
          return handle == dueMarker ? 0u : 2u;
        });
    // Attaching the lasting component. The fixed arguments are checked here and the object is
    // logged.
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t o, float f, int32_t a, uint32_t attacker, int32_t b, int32_t cc, int32_t d) {
          EXPECT_EQ(f, 0.0f);
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(std::vector<int32_t>({a, b, cc, d}), std::vector<int32_t>({180, 255, 100, 120}));
          segments.push_back(o);
          return true;
        });
    // While this answers true for the hero's player, the first marker gives no rumble.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return slotActive;
    });
    // Maps the player to a port that differs from it, 1 to 7, so a rumble sent to the player
    // number itself would be noticed.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 6; });
    Fake<Cdecl, void(int32_t, float)>(0x5DF36, [this](int32_t port, float strength) {
      rumbles.push_back({float(port), strength});
    });
    // Normalizes the vector in place and also writes it to the result, so a caller may read either
    // one. The input must not have zero length.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / n, d.y / n, d.z / n};
      memory::Ref<Vec3f>(result) = d;
      return result;
    });
    // The colour must be the one the cue carries. The three arguments joined by the or are all
    // expected to be 0; the size changes with time and is logged.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x9C349, [this](uint32_t o, int32_t mode, uint32_t colour, float size, uint32_t pair, uint32_t offset) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(uint32_t(mode) | pair | offset, 0u);
          EXPECT_EQ(colour, 0xDE7E0D0Eu);
          glowSizes.push_back(size);
        });
  }
  // Goes through the power's CreateInstance, so allocation and construction are both exercised.
  // Position and heading get different marker values, 0x1111 and 0x2222, and the level is 2.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB940D, descriptor, 2, hero,
                                                                                     0x1111, 0x2222);
  }
  // The four numbers after the instance are arbitrary and differ from one another.
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB8F47, p, 1, 2, 3, 4); }
  void Glow(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xB8CA1, p); }
  Power41Instance& P(uint32_t at) { return memory::Ref<Power41Instance>(at); }
  // Turns logged sounds back into raw ids by taking off the 0x100000 of the pack fake, and checks
  // on the way that each was played at (10, 20, 30) with volume 1.
  std::vector<uint32_t> Items(const std::vector<power_testing::ClassSound>& s) {
    std::vector<uint32_t> out;
    for (const auto& e : s) {
      EXPECT_EQ(std::vector<float>({e.x, e.y, e.z, e.volume}), std::vector<float>({10.0f, 20.0f, 30.0f, 1.0f}));
      out.push_back(e.item - 0x100000);
    }
    return out;
  }

  // The first two steer the fakes: missing is the item id that is not found, dueMarker the marker
  // handle that counts as reached. The other words are guest addresses filled in by SetUp.
  uint32_t missing = 0, dueMarker = 0, motion = 0, flagObject = 0, ai = 0, target = 0, companion = 0;
  // True suppresses the rumble of the first marker.
  bool slotActive = false;
  std::vector<uint32_t> candidates, aims, pushed, tested, segments, colours;
  std::vector<float> markerTimes, values, glowSizes;
  std::vector<std::vector<float>> collected, turns, pushes, rumbles;
  std::vector<std::vector<uint32_t>> controller;
};

// Checks the descriptor, then a creation with two candidates, then one with none, then a failed
// allocation.
TEST_F(Power41Test, ConstructionTakesTheFirstTargetMarksItAndChargesTheStat) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB8C62, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 41u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 1);
  EXPECT_EQ(Descriptor(descriptor).vtable, 0x1BFE34u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], 0) << k;

  // A second candidate shows that the head of the list is taken.
  const uint32_t other = MakeObject();
  candidates = {target, other};
  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 112u);
  EXPECT_EQ(P(p).base.vtable, 0x1BFE94u);
  EXPECT_EQ(P(p).base.kind, 3);
  EXPECT_EQ(pushed, std::vector<uint32_t>{0x5A1 + 0x100000});
  // Start tick 2000 plus the 20 ticks of the animation.
  EXPECT_EQ(P(p).base.word36, 2020u);
  // The third number follows the hero's byte at +978, still 0 here and 1 in the second creation
  // below.
  EXPECT_EQ(collected, (std::vector<std::vector<float>>{{0.0f, 12.0f, 0.0f, 3.0f, 0.0f, 16.0f, 0.0f}}));
  EXPECT_EQ(P(p).target, target);
  EXPECT_EQ(aims, std::vector<uint32_t>{hero});
  const PowerCue& cue = P(p).cue;
  EXPECT_EQ(cue.vtable, 0x1BDE40u);
  EXPECT_EQ(cue.target, target);
  EXPECT_EQ(cue.rate, 2.5f);  // copied from the hero's companion
  EXPECT_EQ(cue.low, 0);
  EXPECT_EQ(cue.high, 0);
  EXPECT_EQ(cue.colour, 0xDE7E0D0Eu);
  EXPECT_EQ(cue.level, 222.0f);
  EXPECT_EQ(P(p).animation, 0x5A1u + 0x100000);
  // The attach marker lies at 0.375 and the hit marker at 1.0, and they are requested in that
  // order, which fixes their handles.
  EXPECT_EQ(markerTimes, (std::vector<float>{0.375f, 1.0f}));
  EXPECT_EQ(P(p).attachMarker, 0x10002u);
  EXPECT_EQ(P(p).hitMarker, 0x10003u);
  EXPECT_EQ(Items(soundsAt), std::vector<uint32_t>{0x1BFE78});
  EXPECT_EQ(values, std::vector<float>{1.75f});

  // The other name, and the search told so.
  memory::Store8(hero + 978, 1);
  missing = 0x5A0;
  candidates = {};
  const uint32_t q = Create();
  EXPECT_EQ(collected.back()[2], 1.0f);
  EXPECT_EQ(P(q).target, 0u);
  // Still the one call from the first creation.
  EXPECT_EQ(aims.size(), 1u);

  // With no memory CreateInstance returns 0 and constructs nothing.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

// Follows one power through its whole life twice, the second time with the player's slot active
// and another random draw, which changes the rumble and the damage kind.
TEST_F(Power41Test, TheMarkersAttachThenStrikeAndPushAndThePowerEndsWithTheAnimation) {
  for (const auto& [active, draw, kind] :
       std::vector<std::tuple<bool, float, uint32_t>>{{false, 0.5f, 0x8080060}, {true, 0.25f, 0x8080860}}) {
    SCOPED_TRACE(active);
    slotActive = active;
    // The random value that the instance draws in this pass.
    instanceFloats = {draw};
    candidates = {target};
    rumbles.clear();
    // Clearing this log makes both passes receive the handles 0x10002 and 0x10003.
    markerTimes.clear();
    damage.clear();
    procs.clear();
    pushes.clear();
    controller.clear();
    segments.clear();
    endCalls.clear();
    soundsAt.clear();
    turns.clear();
    // The first pass leaves the tick at 2020, so it goes back before the next instance takes its
    // start tick.
    state::GameTick = 2000;
    const uint32_t p = Create();

    state::GameTick = 2004;
    // The first pass leaves 0x10003 due. The new instance gets the same handle, so without this
    // reset its blow would fall in the first Update.
    dueMarker = 0;
    Update(p);
    EXPECT_EQ(colours.back(), 0x40223344u);  // half of 128 after 4 ticks at 0.125
    EXPECT_EQ(turns, (std::vector<std::vector<float>>{{10.0f, 20.0f, 32.0f}}));
    EXPECT_EQ(P(p).cue.high, 0);  // no ramp before the first marker
    EXPECT_TRUE(segments.empty());

    dueMarker = 0x10002;
    Update(p);
    EXPECT_EQ(P(p).attachMarker, 0u);
    EXPECT_EQ(segments, std::vector<uint32_t>{target});
    EXPECT_EQ(controller, (std::vector<std::vector<uint32_t>>{{1, target, 8}}));
    EXPECT_EQ(rumbles, (active ? std::vector<std::vector<float>>{} : std::vector<std::vector<float>>{{7.0f, 0.25f}}));
    EXPECT_EQ(memory::Load8(hero + 980), 1);
    EXPECT_EQ(memory::Load8(hero + 985), 1);
    // The ramp starts in the same Update that handles the marker and adds 5 to both words.
    EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({5, 5}));
    // The marker is still due, but attachMarker is 0 by now, so nothing is attached twice and just
    // the ramp moves on.
    Update(p);
    EXPECT_EQ(segments.size(), 1u);
    EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({10, 10}));

    dueMarker = 0x10003;
    // One tick before the end time, so the blow can be seen apart from the end of the power.
    state::GameTick = 2019;
    Update(p);
    EXPECT_EQ(P(p).hitMarker, 0u);
    EXPECT_EQ(memory::Load8(hero + 980), 0);
    EXPECT_EQ(memory::Load8(hero + 985), 0);
    EXPECT_EQ(controller.back(), (std::vector<uint32_t>{0, target, 8}));
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].target, target);
    EXPECT_EQ(damage[0].attacker, hero);
    EXPECT_EQ(damage[0].minimum, 8.0f);
    EXPECT_EQ(damage[0].maximum, 12.0f);  // 8 x (1 + 0.5)
    EXPECT_EQ(damage[0].kind, kind);
    EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{target, hero, descriptor + 260}}));
    EXPECT_EQ(Items(soundsAt), (std::vector<uint32_t>{0x1BFE78, 0x1BFEAC}));
    // Away from the hero (straight up, 2 below the target) by 4, added to the velocity (1, 2, 3).
    EXPECT_EQ(pushes, (std::vector<std::vector<float>>{{1.0f, 1.0f, 2.0f, 7.0f}}));
    EXPECT_TRUE(endCalls.empty());

    // At 2020 itself the power ends, so the end time is inclusive. The marker is still due, yet
    // the blow is not repeated because hitMarker is 0.
    state::GameTick = 2020;
    Update(p);
    EXPECT_EQ(damage.size(), 1u);
    EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  }
}

// The first case sets bit 0x40 in the high state word, which keeps off the flags, the proc and the
// push. The second sets 0x800000 in the low word, which stops the push alone. The damage lands in
// both.
TEST_F(Power41Test, AShieldedTargetKeepsItsFlagsProcAndPlaceAndAnUnpushableOneItsPlace) {
  for (const auto& [low, high, flagged] :
       std::vector<std::tuple<uint32_t, uint32_t, bool>>{{0, 0x40, false}, {0x800000, 0, true}}) {
    SCOPED_TRACE(high);
    memory::Store32(target + power_testing::kObjStateLow, low);
    memory::Store32(target + power_testing::kObjStateHigh, high);
    candidates = {target};
    controller.clear();
    procs.clear();
    damage.clear();
    pushes.clear();
    markerTimes.clear();
    instanceFloats = {0.5f};
    const uint32_t p = Create();
    dueMarker = 0x10002;
    Update(p);
    dueMarker = 0x10003;
    Update(p);
    // Two entries when flagged: flag 8 added at the first marker and removed at the second.
    EXPECT_EQ(controller.size(), flagged ? 2u : 0u);
    EXPECT_EQ(procs.size(), flagged ? 1u : 0u);
    EXPECT_EQ(damage.size(), 1u);
    EXPECT_TRUE(pushes.empty());
  }
}

// Both markers are still handled and the hero's bytes still go up and down, while everything aimed
// at a target is left out.
TEST_F(Power41Test, WithoutATargetTheMarkersBytesSoundsAndRampStillRun) {
  candidates = {};
  const uint32_t p = Create();
  EXPECT_TRUE(aims.empty());
  EXPECT_EQ(P(p).cue.target, 0u);
  dueMarker = 0x10002;
  Update(p);
  EXPECT_TRUE(turns.empty());
  EXPECT_TRUE(segments.empty());
  EXPECT_TRUE(rumbles.empty());
  EXPECT_EQ(memory::Load8(hero + 980), 1);
  // Without a target the cue's range words keep what the allocation held (a negative word);
  // the ramp still raises them, and the cue's levels take a low below 0 as 0.
  constexpr int32_t kFillWord = int32_t(kFillByte * 0x01010101u);
  EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({0, kFillWord + 5}));
  dueMarker = 0x10003;
  Update(p);
  EXPECT_EQ(memory::Load8(hero + 985), 0);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(Items(soundsAt), std::vector<uint32_t>{0x1BFE78});  // no hit sound without a target
  // The ramp stops once the second word reaches 255.
  P(p).cue.low = 200;
  // The step is 5, but the second word is capped: 254 gives 255, not 259. The next Update then
  // leaves both alone, so the first stays at 205.
  P(p).cue.high = 254;
  Update(p);
  EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({205, 255}));
  Update(p);
  EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({205, 255}));
}

// With the animation lookup giving 0, the constructor skips the push, the length and the markers.
// Both marker fields stay 0, the value that also means handled, and the end time equals the start
// tick.
TEST_F(Power41Test, AMissingAnimationIsNotPushedHasNoMarkersAndEndsAtOnce) {
  missing = 0x5A1;
  candidates = {target};
  instanceFloats = {0.5f};
  const uint32_t p = Create();
  EXPECT_TRUE(pushed.empty());
  EXPECT_TRUE(markerTimes.empty());
  EXPECT_EQ(P(p).attachMarker, 0u);
  EXPECT_EQ(P(p).hitMarker, 0u);
  EXPECT_EQ(P(p).base.word36, 2000u);
  state::GameTick = 2001;
  Update(p);
  // Neither stage runs: no component, rumble, controller flag, blow, proc, hit sound or push,
  // and the hero's bytes are never raised.
  EXPECT_TRUE(tested.empty());
  EXPECT_TRUE(segments.empty());
  EXPECT_TRUE(rumbles.empty());
  EXPECT_TRUE(controller.empty());
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(procs.empty());
  EXPECT_TRUE(pushes.empty());
  EXPECT_EQ(Items(soundsAt), std::vector<uint32_t>{0x1BFE78});
  EXPECT_EQ(memory::Load8(hero + 980), 0);
  EXPECT_EQ(memory::Load8(hero + 985), 0);
  // The cue ramps as it does once the first marker is handled; the power ends with its
  // zero-length animation.
  EXPECT_EQ(std::vector<int32_t>({P(p).cue.low, P(p).cue.high}), std::vector<int32_t>({5, 5}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

// With t = elapsed ticks x 0.125, the top colour byte is 128 x min(t, 1) and the glow size is 3 +
// 8t up to t = 1, then 3 + 8(2 - t) until t = 2. After 14 ticks t is 1.75, so the byte stays 0x80
// and the size is 3 + 8 x 0.25 = 5. No target is needed for either.
TEST_F(Power41Test, TheFadeClampsAndTheGlowRisesAndFalls) {
  const uint32_t p = Create();
  for (const auto& [tick, colour, size] : std::vector<std::tuple<int32_t, uint32_t, float>>{
           {2000, 0x00223344, 3.0f},
           {2004, 0x40223344, 0.5f * 8 + 3},
           {2008, 0x80223344, 1.0f * 8 + 3},
           {2014, 0x80223344, 0.25f * 8 + 3},   // 1.75: falling back, 2 - 1.75
           {2016, 0x80223344, 0.0f * 8 + 3},    // 2.0: at the end, still on the way down
           {2017, 0x80223344, 3.0f}}) {        // past the end: no glow
    SCOPED_TRACE(tick);
    state::GameTick = tick;
    Update(p);
    EXPECT_EQ(colours.back(), colour);
    Glow(p);
    EXPECT_EQ(glowSizes.back(), size);
  }
}

// Also covers the cue's default constructor at the end.
TEST_F(Power41Test, TheDestructorClearsTheHeroBytesRestoresTheValueAndReleasesTheTarget) {
  candidates = {target};
  const uint32_t p = Create();
  // The three bytes are raised by hand, so the zeros afterwards can come from the destructor
  // alone.
  for (const uint32_t b : {979u, 980u, 985u}) memory::Store8(hero + b, 1);
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB943C, p, 1);
  for (const uint32_t b : {979u, 980u, 985u}) EXPECT_EQ(memory::Load8(hero + b), 0) << b;
  EXPECT_EQ(values, (std::vector<float>{1.75f, 1.0f}));
  // The cue's handle, at 52 + 4, is released before the power's own at +48, the reverse of their
  // order in the instance. The base destructor is expected as well, and bit 0 of the flags frees
  // the memory.
  EXPECT_EQ(released, (std::vector<uint32_t>{p + 56, p + 48}));
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});

  const uint32_t cue = Alloc(48);
  // Values other than 0 go in first, so that a cleared word and an untouched one can be told
  // apart.
  memory::Store32(cue + 4, 0x77);
  memory::Store32(cue + 8, 0xABCDEF01);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xB8D03, cue)), cue);
  EXPECT_EQ(memory::Load32(cue), 0x1BDE40u);
  EXPECT_EQ(memory::Load32(cue + 4), 0u);
  EXPECT_EQ(memory::Load32(cue + 8), 0xABCDEF01u);  // left as it was
}

}  // namespace
}  // namespace powers
