/*
 * Runs the routines of Power57 and Power57Instance at their guest addresses, with the engine calls
 * around them replaced by fakes that record their arguments. A test builds an instance with Create
 * at tick 2000, then steps it with Update at chosen ticks, setting markerAnswer, inputUp and the
 * stick beforehand to steer it through its phases. Results are read from the instance's fields in
 * guest memory and from the recorded lists. Those lists grow through a whole test, construction
 * included, so a test that counts the entries of one step clears them first. Some tests write
 * phase, flags or ticks straight into the instance to reach a late state without playing through
 * the earlier ones.
 */
#include "title/powers/power57.h"

#include <cmath>

#include "title/powers/test_fan_powers.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::FanPowerFixture;
using power_testing::PowerTestEntry;

// These values are exact in binary, so products such as 0.5 * 3 * 4 = 6 can be compared with
// EXPECT_EQ rather than with a tolerance.
constexpr float kP57TestMarkerTime = 0.5f, kP57TestFanTime = 0.75f, kP57TestSpeed = 16.0f, kP57TestFactor = 2.0f,
                kP57TestStrong = 5.0f, kP57TestRowScale = 0.375f, kP57TestMoveScale = 0.5f, kP57TestDeadZone = 0.25f,
                kP57TestSteer = 10.0f, kP57TestSweepRadius = 40.0f, kP57TestSweepStart = 1.5f,
                kP57TestForwardA = 3.0f, kP57TestForwardB = 4.0f, kP57TestFloorRadius = 33.0f;

// One recorded sweep. from is the position before the sweep moves it, t is the value found behind
// the pointer on entry, and normal is the bare guest address, expected to be 0.
struct P57Sweep {
  Vec3f from, d;
  float radius;
  uint32_t mode, normal;
  float t;
};
// pack and name stay guest addresses and are compared as such, while at is copied out during the
// call, so later movement of the marker cannot change the record.
struct P57TimedSound {
  uint32_t owner, pack, name;
  float a;
  Vec3f at;
  uint32_t flagA;
  float b;
  uint32_t flagB;
};

class Power57Test : public FanPowerFixture {
 protected:
  void SetUp() override {
    FanPowerFixture::SetUp();
    // The routines load their constants from these guest addresses, so the values must be planted
    // before an instance is constructed.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B9AF0, kP57TestMarkerTime}, {0x1C070C, kP57TestFanTime}, {0x1C0710, kP57TestSpeed},
             {0x1B4994, kP57TestFactor}, {0x1B49F4, kP57TestStrong}, {0x1B5910, kP57TestRowScale},
             {0x1B479C, kP57TestMoveScale}, {0x1B4790, kP57TestDeadZone}, {0x1B49E8, kP57TestSteer},
             {0x1B7F50, kP57TestSweepRadius}, {0x1B478C, kP57TestSweepStart}, {0x1B49C8, kP57TestForwardA},
             {0x1B4948, kP57TestForwardB}, {0x1B4944, 0.125f}, {0x1C0814, 0.625f}, {0x1B83D4, kP57TestFloorRadius}})
      PlantF32(at, v);
    // The view's axes: the first along x, the second along y.
    PlantF32(0x4466B8, 2.0f);
    // The axes have lengths 2 and 3, not 1. Steering that used them without normalising would move
    // the marker two and three times too far, which the stick test would show.
    PlantF32(0x4466C4, 0.0f);
    PlantF32(0x4466BC, 0.0f);
    PlantF32(0x4466C8, 3.0f);
    PlantU32(0x2AFD54, 0x7A5E0);
    // Slot 0 leads to the real deleting destructor, so deletion runs through the code under test.
    // The slots at +4 and +20 lead to fakes: the first is reached when the linger runs out, the
    // second is recorded in slot5.
    PlantU32(kPower57InstanceVtable, kPower57InstanceDeletingDestructorAt);
    PlantU32(kPower57InstanceVtable + 4, PowerTestEntry(50));
    PlantU32(kPower57InstanceVtable + 20, PowerTestEntry(26));
    Fake<Thiscall, void(uint32_t)>(PowerTestEntry(26), [this](uint32_t self) { slot5.push_back(self); });
    // The instance's draws: those a test queues, then 0.75 (above the chance).
    Fake<Thiscall, float(uint32_t)>(0x9D3DE, [this](uint32_t) {
      ++draws;
      if (instanceFloats.empty()) return 0.75f;
      const float f = instanceFloats.front();
      instanceFloats.pop_front();
      return f;
    });
    // One strike by default: the release fires the only volley and no looping animation starts. A
    // test for several strikes must raise this before it creates the instance or releases.
    SetStat(0x93364, 1.0f);
    SetStat(0x93454, 0.5f);
    SetStat(0x932EC, 3.0f);  // size 6
    // The player number the pad lookup below insists on.
    memory::Store32(hero + 872, 1);
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    // Normalises in place and also copies to result. A zero vector would divide by zero, so the
    // marker must not stand exactly on the hero when the heading is worked out.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
      Vec3f& v = memory::Ref<Vec3f>(self);
      const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      v = {float(v.x / l), float(v.y / l), float(v.z / l)};
      memory::Ref<Vec3f>(result) = v;
      return result;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, hero);
      memory::Ref<Vec3f>(out) = {0.5f, -0.25f, 0.0f};
      return out;
    });
    // Records the move as it came in, then changes only its z. The 1.0 must turn up in the
    // following sweep as 0.5, which proves that the constrained move is passed on and not the
    // requested one.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x46837, [this](uint32_t position, uint32_t move,
                                                                        uint32_t mask) {
      constrained.push_back({memory::Ref<Vec3f>(position), memory::Ref<Vec3f>(move)});
      memory::Ref<Vec3f>(move).z = 1.0f;  // pushed back inside the view
      memory::Store32(mask, 0xF);
      return 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t position, float dx, float dy, float dz, float radius, uint32_t mode, uint32_t normal,
                        uint32_t t) {
          // The record is taken before the position is advanced. The position moves even when
          // sweepAnswer is 0, so that answer affects only what the caller returns.
          Vec3f& p = memory::Ref<Vec3f>(position);
          sweeps.push_back({p, {dx, dy, dz}, radius, mode, normal, memory::LoadF32(t)});
          p = {p.x + dx, p.y + dy, p.z + dz};
          return sweepAnswer;
        });
    // Answers which power instance the hero's state holds; with the default 0 it holds none.
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return holder;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, float, uint32_t, uint8_t, float, uint8_t)>(
        0x35F35, [this](uint32_t owner, uint32_t pack, uint32_t name, float a, uint32_t at, uint8_t fa, float b,
                        uint8_t fb) {
          timedSounds.push_back({owner, pack, name, a, memory::Ref<Vec3f>(at), fa, b, fb});
          log.push_back("timed sound");
          return true;
        });
  }
  // flagsBefore is written to byte 60 of the raw block before the constructor runs, which shows
  // the bits it clears and those it keeps. The tick is set first because the constructor adds the
  // 40-tick animation to it: 2000 + 40 = 2040. refused holds ordinals, counted from 1, of the
  // 208-byte volley allocations that are to fail.
  uint32_t Create(uint8_t flagsBefore = 0) {
    state::GameTick = 2000;
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this, flagsBefore](uint32_t size) {
      allocated.push_back(size);
      if (size == 208 && refused.count(++volleyAllocations)) return 0u;
      const uint32_t at = AllocFilled(size);
      if (size == 420) memory::Store8(at + 60, flagsBefore);
      return at;
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kPower57CreateInstanceAt,
                                                                                    descriptor, 2, hero, 1, 2);
  }
  void Update(uint32_t self, int32_t tick) { UpdateAt(kPower57InstanceUpdateAt, self, tick); }
  Power57Instance& P(uint32_t self) { return memory::Ref<Power57Instance>(self); }
  void Stick(float x, float y) {
    memory::StoreF32(pad + 24, x);
    memory::StoreF32(pad + 28, y);
  }
  // An instance whose marker has shown the fan, released on the given update.
  uint32_t Released(int32_t tick = 2050) {
    // A markerAnswer of 0 means the animation marker has been reached. The first update therefore
    // shows the fan, and the second, with the button up, fires. The tick must be at least 2040, or
    // the release is ignored and the instance is still aiming.
    const uint32_t p = Create();
    markerAnswer = 0;
    Update(p, 2010);
    markerAnswer = 1;
    inputUp = true;
    Update(p, tick);
    inputUp = false;
    return p;
  }
  // The value the fixture gives for the name held in a word is the word's address plus 0x10000,
  // and an item lookup adds 0x100000 more. Sound word 0x1E4B38 thus becomes item 0x2F4B38, while a
  // string used directly gets only the 0x100000.
  static uint32_t Name(uint32_t word) { return word + 0x10000; }
  static uint32_t Item(uint32_t word) { return word + 0x110000; }

  uint32_t pad = 0, holder = 0, sweepAnswer = 1, draws = 0;
  std::vector<uint32_t> slot5;
  std::vector<std::pair<Vec3f, Vec3f>> constrained;
  std::vector<P57Sweep> sweeps;
  std::vector<P57TimedSound> timedSounds;
};

TEST_F(Power57Test, DescriptorNamesPower57OfHero9) {
  std::vector<uint32_t> built;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      kDescriptorConstructAt, [&](uint32_t self, uint32_t id, int32_t heroIndex, uint32_t key, uint32_t b, uint32_t cc) {
        built = {self, id, uint32_t(heroIndex), key, b, cc};
        // The fill happens inside the faked base constructor, so each of the six flags has to be
        // written after that call; one left out would still read 0xAA.
        memory::FillGuest(self + 860, 0xAA, 6);
        return self;
      });
  const uint32_t d = AllocFilled(872);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPower57ConstructAt, d)), d);
  EXPECT_EQ(built, (std::vector<uint32_t>{d, 57, 9, 0x1BB378, 0x1C079C, 0x1C07AC}));
  EXPECT_EQ(memory::Load32(d), 0x1C0778u);
  uint8_t flags[6];
  memory::CopyFromGuest(flags, d + 860, 6);
  EXPECT_EQ(std::vector<uint8_t>(flags, flags + 6), (std::vector<uint8_t>{0, 1, 1, 0, 0, 0}));
}

TEST_F(Power57Test, ConstructionPlacesTheMarkerAheadOfTheHeroInsideTheView) {
  // All bits set beforehand: the constructor clears 0x3F, which covers the fan, the marker object
  // and the volley counter, and leaves 0xC0.
  const uint32_t p = Create(0xFF);
  EXPECT_EQ(allocated, std::vector<uint32_t>{420});
  EXPECT_EQ(P(p).flags, 0xC0);  // bits 6 and 7 are kept
  EXPECT_EQ(P(p).base.vtable, kPower57InstanceVtable);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0], (std::vector<uint32_t>{p + 64, hero, 0x9ACC, Name(0x1E4B30), Name(0x1E4B34), 1, 5, 4000}));
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].name, Name(0x1E4B24));
  EXPECT_EQ(animations[0].altName, Name(0x1E4B24));
  EXPECT_EQ(animations[0].flags, 0x806u);
  EXPECT_EQ(animations[0].out, p + 400);
  // The start animation lasts 40 ticks in this fixture, and before tick 2040 a release has no
  // effect.
  EXPECT_EQ(P(p).phaseTick, 2040);
  EXPECT_EQ(markers, (std::vector<std::vector<uint32_t>>{
                         {P(p).animation, std::bit_cast<uint32_t>(kP57TestMarkerTime), 3}}));
  EXPECT_EQ(P(p).marker, 0x4Du);
  EXPECT_EQ(P(p).fan.scale, kP57TestRowScale);
  EXPECT_EQ(P(p).model, 0x1BDD18u + 0x100000);
  EXPECT_EQ(P(p).texture, 0x1BDD0Cu + 0x100000);
  // The facing (0.5, -0.25, 0) times 3 times 4 is constrained from the hero's position, then
  // halved and swept.
  ASSERT_EQ(constrained.size(), 1u);
  EXPECT_EQ(constrained[0].first.x, 10.0f);
  EXPECT_EQ(constrained[0].first.z, 30.0f);
  EXPECT_EQ(constrained[0].second.x, 6.0f);
  EXPECT_EQ(constrained[0].second.y, -3.0f);
  ASSERT_EQ(sweeps.size(), 1u);
  EXPECT_EQ(sweeps[0].d.x, 3.0f);
  EXPECT_EQ(sweeps[0].d.y, -1.5f);
  EXPECT_EQ(sweeps[0].d.z, 0.5f);  // the constrained 1.0, halved
  EXPECT_EQ(sweeps[0].radius, kP57TestSweepRadius);
  EXPECT_EQ(sweeps[0].mode, 7u);
  EXPECT_EQ(sweeps[0].normal, 0u);
  EXPECT_EQ(sweeps[0].t, kP57TestSweepStart);
  // The hero stands at (10, 20, 30) and the sweep adds (3, -1.5, 0.5), giving (13, 18.5, 30.5).
  EXPECT_EQ(P(p).position.x, 13.0f);
  EXPECT_EQ(P(p).position.y, 18.5f);
  EXPECT_EQ(P(p).position.z, 30.5f);
  EXPECT_EQ(sounds, std::vector<uint32_t>{Item(0x1E4B38)});
  // -1 has to be stored because 0 is not the value for no sound, and the block comes filled rather
  // than cleared.
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(P(p).firstVolleyTick, -1);
  EXPECT_EQ(P(p).spin, 0);
}

TEST_F(Power57Test, MoveMarkerReturnsTheSweepsAnswer) {
  const uint32_t p = Create();
  sweeps.clear();
  for (uint32_t answer : {0u, 1u}) {
    sweepAnswer = answer;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float)>(kPower57MoveMarkerAt, p, 2.0f, 4.0f, 6.0f)),
              answer);
  }
  // The scale is applied inside MoveMarker: a requested 4 is swept as 4 * 0.5 = 2. Callers pass
  // unscaled moves.
  EXPECT_EQ(sweeps[1].d.y, 2.0f);
}

TEST_F(Power57Test, TheMarkerShowsTheFanAndStartsTheHeldSound) {
  const uint32_t p = Create();
  Update(p, 2001);
  // The marker has not been reached yet, so neither the fan nor the marker object is shown.
  EXPECT_EQ(P(p).flags, 0);
  markerAnswer = 0;
  Update(p, 2002);
  EXPECT_EQ(markerTests.back(), (std::vector<uint32_t>{hero + 164, P(p).animation, 0x4D, 1}));
  // The handle is dropped once reached; were it kept, the same marker would be tested again on the
  // next update.
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(P(p).flags, 5);
  EXPECT_EQ(sounds.back(), Item(0x1E4B40));
  EXPECT_EQ(P(p).heldSound, 0x702);
  EXPECT_EQ(held, std::vector<int32_t>{0x702});
  P(p).flags &= ~4;  // the marker object's drawing is tested on its own
  Call<Thiscall, void(uint32_t)>(kPower57InstanceDrawAt, p);
  EXPECT_EQ(drawn, std::vector<uint32_t>{p + 64});
}

TEST_F(Power57Test, TheStickSteersTheMarkerAlongTheViewAxesAndTheHeroFacesIt) {
  const uint32_t p = Create();
  sweeps.clear();
  constrained.clear();
  const Vec3f before = P(p).position;
  Stick(0.6f, 0.8f);
  Update(p, 2001);
  ASSERT_EQ(constrained.size(), 1u);
  // The stick is multiplied by 10 along the unit axes, 0.6 to 6 and 0.8 to 8, and MoveMarker then
  // halves this to the swept 3 and 4.
  EXPECT_FLOAT_EQ(constrained[0].second.x, 6.0f);
  EXPECT_FLOAT_EQ(constrained[0].second.y, 8.0f);
  ASSERT_EQ(sweeps.size(), 1u);
  EXPECT_FLOAT_EQ(sweeps[0].d.x, 3.0f);
  EXPECT_FLOAT_EQ(sweeps[0].d.y, 4.0f);
  EXPECT_FLOAT_EQ(P(p).position.x, before.x + 3.0f);
  ASSERT_EQ(atans.size(), 1u);
  // The heading comes from the marker's position after the move, not before. The length takes in
  // the height difference too, so both atan arguments are slightly smaller than a flat
  // normalisation would give; their ratio, and with it the angle, is the same.
  const Vec3f w = {P(p).position.x - 10.0f, P(p).position.y - 20.0f, P(p).position.z - 30.0f};
  const float l = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  EXPECT_FLOAT_EQ(atans[0].first, w.y / l);
  EXPECT_FLOAT_EQ(atans[0].second, w.x / l);
  EXPECT_EQ(headings, std::vector<int32_t>{0x2345});
  // One update turns the marker object by 546 units, just under three degrees with 65536 units to
  // a full turn.
  EXPECT_EQ(P(p).spin, 546);
}

TEST_F(Power57Test, AStickInTheDeadZoneLeavesMarkerAndHeadingButSpins) {
  const uint32_t p = Create();
  sweeps.clear();
  const Vec3f before = P(p).position;
  Stick(0.5f, 0.0f);  // 0.25, not above the dead zone
  Update(p, 2001);
  // The squares are compared, so direction does not matter: -0.5 also gives 0.25, and a value
  // equal to the limit still counts as no input.
  Stick(0.0f, -0.5f);
  Update(p, 2002);
  EXPECT_TRUE(sweeps.empty());
  EXPECT_TRUE(headings.empty());
  EXPECT_EQ(P(p).position.x, before.x);
  EXPECT_EQ(P(p).spin, 2 * 546);
}

// Checks both sides of the limit: at 2039 the instance keeps aiming although the button is up, and
// at 2040 the same input fires.
TEST_F(Power57Test, AReleaseBeforeTheStartAnimationEndsIsIgnored) {
  const uint32_t p = Create();
  inputUp = true;
  Stick(1.0f, 0.0f);
  sweeps.clear();
  Update(p, 2039);
  EXPECT_EQ(P(p).phase, 0);
  EXPECT_EQ(sweeps.size(), 1u);  // still steered
  EXPECT_TRUE(launches.empty());
  Update(p, 2040);
  EXPECT_EQ(P(p).phase, 1);
}

TEST_F(Power57Test, OneStrikeFiresItsVolleyWithoutAnAnimationAndEndsOnTheNextUpdate) {
  const uint32_t p = Create();
  markerAnswer = 0;
  Update(p, 2010);
  markerAnswer = 1;
  inputUp = true;
  animations.clear();
  sounds.clear();
  // A full stick on the release update shows that firing takes the place of steering on that
  // update.
  Stick(1.0f, 0.0f);
  sweeps.clear();
  Update(p, 2050);
  EXPECT_TRUE(animations.empty());
  // With no loop to wait for, phaseTick is the release tick itself, so the firing phase is already
  // over on the next update.
  EXPECT_EQ(P(p).phaseTick, 2050);
  EXPECT_EQ(P(p).flags, 4 | (1 << 3));  // fan hidden, marker shown, first volley
  EXPECT_EQ(launches.size(), 5u);
  // The release stops the held sound and forgets its handle together; a handle left behind could
  // be stopped a second time later.
  EXPECT_EQ(stopped, std::vector<int32_t>{0x702});
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(P(p).firstVolleyTick, 2050);
  EXPECT_TRUE(sweeps.empty());  // nothing else on this update
  // Two updates have run but the spin advanced only once: the update that fires returns before the
  // turn is added.
  EXPECT_EQ(P(p).spin, 546);
  EXPECT_EQ(sounds, (std::vector<uint32_t>{Item(0x1E4B3C), 0x1C07D8 + 0x100000}));
  ASSERT_EQ(timedSounds.size(), 1u);
  EXPECT_EQ(timedSounds[0].owner, hero);
  EXPECT_EQ(timedSounds[0].pack, 0x1BC428u);
  EXPECT_EQ(timedSounds[0].name, 0x1C07ECu);
  EXPECT_EQ(timedSounds[0].a, 0.125f);
  EXPECT_EQ(timedSounds[0].at.x, P(p).position.x);
  EXPECT_EQ(timedSounds[0].flagA + timedSounds[0].flagB, 0u);
  EXPECT_EQ(timedSounds[0].b, 0.0f);
  Update(p, 2051);
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].name, Name(0x1E4B2C));
  EXPECT_EQ(animations[0].flags, 0x802u);
  // The end animation starts on this update, so the recovery is timed from 2051 and not from the
  // release.
  EXPECT_EQ(P(p).phaseTick, 2051 + 40);
  EXPECT_EQ(timedSounds.back().name, 0x1C0800u);
  EXPECT_EQ(timedSounds.back().a, 0.625f);
  EXPECT_EQ(P(p).phase, 2);
}

TEST_F(Power57Test, SeveralStrikesLoopTheStrikeAnimationWithVolleysAtEverySecondMarker) {
  // 3.7 is cut down to 3 strikes. The release fires the first at once, which leaves two passes of
  // the 40-tick loop, so firing lasts until 2050 + 80 = 2130.
  SetStat(0x93364, 3.7f);
  const uint32_t p = Released();
  EXPECT_EQ(animations.back().name, Name(0x1E4B28));
  EXPECT_EQ(animations.back().flags, 0x803u);
  EXPECT_EQ(animations.back().out, p + 400);
  EXPECT_EQ(P(p).phaseTick, 2050 + 2 * 40);
  EXPECT_EQ(markers.back(), (std::vector<uint32_t>{P(p).animation, std::bit_cast<uint32_t>(kP57TestMarkerTime), 3}));
  EXPECT_EQ(launches.size(), 5u);
  // From here each update counts as reaching the pending marker. Reaching one alternately shows
  // the fan and fires it, so it takes two markers to get one volley.
  markerAnswer = 0;
  Update(p, 2060);  // the fan shows again
  EXPECT_EQ(P(p).flags & 1, 1);
  // Showing the fan asks for the next marker at 0.75 of the animation; firing at that one asks for
  // 0.5 again, in the next pass.
  EXPECT_EQ(markers.back()[1], std::bit_cast<uint32_t>(kP57TestFanTime));
  EXPECT_EQ(launches.size(), 5u);
  sounds.clear();
  Update(p, 2070);  // and fires
  EXPECT_EQ(P(p).flags & 1, 0);
  EXPECT_EQ(launches.size(), 10u);
  EXPECT_EQ(Power57VolleyCounter(P(p).flags), 2);
  EXPECT_EQ(markers.back()[1], std::bit_cast<uint32_t>(kP57TestMarkerTime));
  EXPECT_EQ(sounds.back(), Item(0x1E4B38));
  // Later volleys leave this tick alone, because the linger is counted from the first one.
  EXPECT_EQ(P(p).firstVolleyTick, 2050);
  // Four updates, of which the one at the release adds no spin.
  EXPECT_EQ(P(p).spin, 3 * 546);
  // No marker is reached on the last update, so only the tick 2130 can end the phase.
  markerAnswer = 1;
  Update(p, 2130);
  EXPECT_EQ(P(p).phase, 2);
}

TEST_F(Power57Test, VolleyObjectsCarryTheMarkerPositionSizeAndChance) {
  // One draw per segment against a chance of 0.5. The comparison is strict: 0.4 sets bit 0 of the
  // byte at +13, while exactly 0.5 leaves it clear.
  instanceFloats = {0.1f, 0.9f, 0.2f, 0.5f, 0.4f};
  const uint32_t p = Released();
  ASSERT_EQ(launches.size(), 5u);
  EXPECT_EQ(draws, 5u);
  const uint8_t chance[5] = {0x41, 0x40, 0x41, 0x40, 0x41};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(launches[i].kind, 46);
    EXPECT_EQ(launches[i].name, 0x1C05A4u);
    EXPECT_EQ(launches[i].index, -1);
    EXPECT_EQ(launches[i].position.x, SegmentAt(int32_t(i)).x);
    EXPECT_EQ(launches[i].direction.z, 0.5f + float(i));  // the segment's own direction
    EXPECT_EQ(launches[i].a, Name(0x1E4B30) + 0x100000);
    EXPECT_EQ(velocities[i].second.x, 0.5f * kP57TestSpeed);
    const uint32_t k = Kind(i), record = memory::Load32(k + 8);
    EXPECT_EQ(memory::LoadF32(record), kP57TestSpeed);
    EXPECT_EQ(memory::LoadF32(record + 8), 8.0f);
    // Compared as bits because the scale is copied into the effect as a word.
    EXPECT_EQ(memory::Load32(effects[i] + 184), std::bit_cast<uint32_t>(kP57TestRowScale));
    EXPECT_EQ(memory::LoadF32(k + 20), P(p).position.x);
    EXPECT_EQ(memory::LoadF32(k + 24), P(p).position.y);
    EXPECT_EQ(memory::LoadF32(k + 28), P(p).position.z);
    // The size stat 3 times the factor 2.
    EXPECT_EQ(memory::LoadF32(k + 32), 6.0f);
    EXPECT_EQ(memory::Load8(k + 13), chance[i]);
    // 0xEE is what the block was filled with, so finding it here and at +36 shows that a normal
    // volley does not write these bytes.
    EXPECT_EQ(memory::Load8(k + 12), 0xEE);  // not the stronger variant
    EXPECT_EQ(memory::Load8(k + 36), 0xEE);
    EXPECT_EQ(stateMasks[i], (std::vector<uint32_t>{effects[i], 0x5, 0x38}));
  }
}

// The counter has three bits and is raised before its value is tested. Going from 4 to 5 makes the
// fifth volley strong; going from 7 it wraps to 0, so the eighth is a normal one again. Bit 7 and
// the marker bit must survive the wrap: 0xBC becomes 0x84.
TEST_F(Power57Test, VolleysFiveToSevenAreStrongerAndTheCounterWrapsAfterSeven) {
  struct Row {
    int32_t before, after;
    bool strong;
  };
  for (const Row& r : {Row{3, 4, false}, Row{4, 5, true}, Row{6, 7, true}, Row{7, 0, false}}) {
    const uint32_t p = Create(0x80);
    P(p).flags = uint8_t(0x80 | 0x4 | (r.before << 3));
    // Without this, Kind(4) would be the last effect of the first row's volley on every later
    // pass.
    effects.clear();
    Call<Thiscall, void(uint32_t)>(kPower57FireVolleyAt, p);
    EXPECT_EQ(P(p).flags, 0x84 | (r.after << 3)) << r.before;
    ASSERT_EQ(effects.size(), 5u);
    const uint32_t k = Kind(4), record = memory::Load32(k + 8);
    EXPECT_EQ(memory::Load8(k + 36), r.strong ? 1 : 0xEE) << r.before;
    EXPECT_EQ(memory::LoadF32(record + 8), r.strong ? 8.0f + kP57TestStrong : 8.0f) << r.before;
  }
}

TEST_F(Power57Test, TheStrongerVariantClearsTheKindsFirstFlagBit) {
  const uint32_t p = Create();
  P(p).flags = 4 << 3;
  // Stands in for the call that sets up the kind, and turns on the low four bits at +12. The
  // result 0x0E shows that bit 0 is cleared after this call and that the other bits are kept;
  // clearing it earlier would be overwritten here.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [](uint32_t effect, uint32_t word) {
    const uint32_t k = memory::Load32(effect + 88);
    memory::Store8(k + 12, 0x0F);
    memory::Store32(memory::Load32(k + 8) + 8, word);
  });
  Call<Thiscall, void(uint32_t)>(kPower57FireVolleyAt, p);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(memory::Load8(Kind(i) + 12), 0x0E);
}

TEST_F(Power57Test, FanModelsChangeWhenTheFanShowsAgainAtCounterFour) {
  // At counter 4 the next volley is the first strong one, so the fan changes its models just
  // before it. At 5 nothing is changed, since a fan that has played through already has them; here
  // it was set directly and so still shows the first ones.
  for (const auto& [counter, changed] : std::vector<std::pair<int32_t, bool>>{{4, true}, {3, false}, {5, false}}) {
    const uint32_t p = Create();
    P(p).phase = 1;
    // Far enough ahead that the update at 2100 cannot end the firing phase.
    P(p).phaseTick = 3000;
    P(p).flags = uint8_t(counter << 3);
    markerAnswer = 0;
    Update(p, 2100);
    EXPECT_EQ(P(p).flags & 1, 1);
    EXPECT_EQ(P(p).fan.model, changed ? 0x1C05D4u + 0x100000 : Name(0x1E4B30) + 0x100000) << counter;
    EXPECT_EQ(P(p).fan.animation, changed ? 0x1C05C0u + 0x100000 : Name(0x1E4B34) + 0x100000) << counter;
  }
}

TEST_F(Power57Test, RecoveryAndLingerRunOutAfterTheFirstVolley) {
  const uint32_t p = Create();
  P(p).phase = 2;
  P(p).phaseTick = 2100;
  P(p).flags = 0x85;
  P(p).firstVolleyTick = 2050;
  Update(p, 2099);
  EXPECT_EQ(P(p).phase, 2);
  Update(p, 2100);
  EXPECT_EQ(P(p).phase, 3);
  holder = p;
  // 2050 + 135 = 2185 is the first tick on which the linger is over, so 2184 is the last one still
  // inside it. The slot at +20 is called only while the hero's state holds this very instance.
  Update(p, 2184);
  EXPECT_EQ(slot5, std::vector<uint32_t>{p});
  EXPECT_TRUE(endCalls.empty());
  holder = Alloc(420);  // the state holds another power
  Update(p, 2184);
  EXPECT_EQ(slot5.size(), 1u);
  holder = 0;
  int32_t flagsAtEnd = -1;
  // The flags are read during the call, which proves that the marker bit is already cleared when
  // the end is reached: 0x85 becomes 0x81, with the fan bit and bit 7 untouched.
  Fake<Thiscall, void(uint32_t)>(PowerTestEntry(50), [&](uint32_t self) {
    endCalls.push_back(self);
    flagsAtEnd = P(self).flags;
  });
  Update(p, 2185);
  EXPECT_EQ(slot5.size(), 1u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(flagsAtEnd, 0x81);
  EXPECT_EQ(P(p).spin, 5 * 546);
}

TEST_F(Power57Test, OtherPhasesDeleteTheInstance) {
  const uint32_t p = Create();
  // Phases 0 to 3 are the ones with a step; 4 is the first value past them, and it destroys and
  // frees the instance. The released address p + 372 lies inside the fan, which spans 64 to 384.
  P(p).phase = 4;
  Update(p, 2100);
  EXPECT_EQ(released, std::vector<uint32_t>{p + 372});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power57Test, AFailedVolleyAllocationSkipsThatSegment) {
  const uint32_t p = Create();
  // The first and fifth allocations are those of segments 0 and 4. Segments 1 to 3 are still
  // launched, so a failure passes over one segment and does not end the volley.
  refused = {1, 5};
  Call<Thiscall, void(uint32_t)>(kPower57FireVolleyAt, p);
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0].position.x, SegmentAt(1).x);
  EXPECT_EQ(launches[2].position.x, SegmentAt(3).x);
}

TEST_F(Power57Test, DrawingTheMarkerObjectSnapsItToTheFloor) {
  const uint32_t p = Create();
  P(p).flags = 4;
  P(p).spin = -1000;
  P(p).position = {50.0f, 60.0f, 70.0f};
  std::vector<std::string> calls;
  std::vector<float> scales;
  std::vector<int32_t> angles;
  Fake<Cdecl, uint32_t()>(0x55F14, [&] {
    calls.push_back("reset");
    return 0u;
  });
  Fake<Cdecl, void()>(0x51491, [&] { calls.push_back("settings"); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) {
    calls.push_back("identity");
    EXPECT_EQ(memory::Load32(m + 44), 0u);
    return m;
  });
  // Remembers where the rotation was written, so the multiply can be checked to combine the half
  // turn into that same matrix and the draw to use the result.
  uint32_t matrix = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t out, float x, float y, float z, int32_t angle, float s) {
        calls.push_back("rotation");
        matrix = out;
        EXPECT_EQ(x, 50.0f);
        EXPECT_EQ(y, 60.0f);
        EXPECT_EQ(z, 70.0f);
        angles.push_back(angle);
        scales.push_back(s);
        return out;
      });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
    calls.push_back("half turn");
    EXPECT_EQ(axis, 1);
    angles.push_back(angle);
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
    calls.push_back("multiply");
    EXPECT_EQ(out, matrix);
    EXPECT_EQ(b, matrix);
    EXPECT_NE(a, matrix);
    return out;
  });
  // Gets the old height 70 and answers 12.5. The rotation was built before this call, so it also
  // saw 70, and only the draw gets the new height.
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [&](uint32_t level, float x, float y, float z,
                                                                         float r) {
    calls.push_back("floor");
    EXPECT_EQ(level, 0x7A5E0u);
    EXPECT_EQ(x, 50.0f);
    EXPECT_EQ(z, 70.0f);
    EXPECT_EQ(r, kP57TestFloorRadius);
    return 12.5;
  });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t values) {
    calls.push_back("colours");
    EXPECT_EQ(memory::Load16(values), 45);
    EXPECT_EQ(memory::Load16(values + 2), 255);
    EXPECT_EQ(memory::Load16(values + 4), 14);
    EXPECT_EQ(memory::Load16(values + 6), 0);
  });
  Fake<Cdecl, void()>(0x50C3A, [&] { calls.push_back("clip"); });
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t level) { calls.push_back("level " + std::to_string(level)); });
  Fake<Cdecl, void()>(0x55EE5, [&] { calls.push_back("flag"); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float, float z, uint32_t mode, uint32_t m, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        calls.push_back("draw");
        EXPECT_EQ(model, P(p).model);
        EXPECT_EQ(second, P(p).texture);
        EXPECT_EQ(x, 50.0f);
        EXPECT_EQ(z, 12.5f + kP57TestFactor);
        EXPECT_EQ(mode, 4u);
        EXPECT_EQ(m, matrix);
        EXPECT_EQ(pose, 0u);
        EXPECT_EQ(lo & hi, 0xFFFFFFFFu);
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(kPower57InstanceDrawAt, p);
  EXPECT_TRUE(drawn.empty());  // the fan is hidden
  // The reset and settings pair runs before and after the draw, so what follows does not inherit
  // the state set up for the marker object.
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "settings", "identity", "rotation", "identity", "half turn",
                                             "multiply", "floor", "colours", "clip", "level 90", "flag", "draw",
                                             "reset", "settings"}));
  EXPECT_EQ(scales, std::vector<float>{3.0f * kP57TestFactor * kP57TestMarkerTime});
  EXPECT_EQ(angles, (std::vector<int32_t>{-1000, -0x8000}));
  // Drawing writes the snapped height back into the instance, 12.5 + 2 = 14.5, so Draw changes
  // state that later updates and volleys read.
  EXPECT_EQ(P(p).position.z, 12.5f + kP57TestFactor);
  // With both shown bits clear, Draw makes none of these calls, not even the reset.
  P(p).flags = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kPower57InstanceDrawAt, p);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace powers
