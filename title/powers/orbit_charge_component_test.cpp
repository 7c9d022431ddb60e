/*
 * Checks the orbit charge component by calling its code at guest addresses, with the engine
 * functions around it replaced by fakes that record their arguments. SetUp installs the fakes and
 * plants the constants, strings and vtable entries before a component is made, since construction
 * already reads them. A test attaches a component, finds it through the target's list and reads
 * its fields straight from guest memory. It then steps the component, feeds it a record or calls
 * one method directly, and compares the fields and the recorders with numbers worked out by hand.
 * Where earlier calls would blur a result, the recorders are cleared just before the step under
 * test.
 */
#include "title/powers/orbit_charge_component.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/core/object_queries.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

// Planted as the guest's own constant and also used for the expected angles, so both sides start
// from the same rounded float.
constexpr float kOrbitTestFullTurn = 6.2831855f;

// Turns a vector into a container that EXPECT_EQ can compare exactly and print element by element
// when it fails.
std::vector<float> OrbitV(const Vec3f& v) { return {v.x, v.y, v.z}; }

// Holds copies taken during the call, so later writes to the guest memory behind the pointers
// cannot change what was recorded.
struct OrbitEmit {
  uint32_t def;
  Vec3f position, velocity;
};
// The two exclusion words are not arguments of the query. They are read from the global mask while
// the query runs, which shows a value that the caller sets only for that time.
struct OrbitRay {
  Vec3f at;
  uint32_t heading;
  float radius, width;
  uint32_t low, high, list, exclusionLow, exclusionHigh;
};
// The fields stand in the order of the queue function's arguments, because the fake fills them by
// position.
struct OrbitSprite {
  Vec3f at;
  float depth, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t rotation, flags;
};

class OrbitChargeTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // Times in the tests count from this tick: a duration of 40 runs out at 1040, and an end of 30
    // gives the end tick 1030.
    state::GameTick = 1000;
    // Guest constants by address. The expected numbers below rest on them: 1/65536, for one,
    // scales a 16-bit draw, so a draw of 0x1000 becomes a glow of 0.0625.
    const std::vector<std::pair<uint32_t, float>> floats = {
        {0x1B3D70, 1.0f},   {0x1B479C, 0.5f},   {0x1B4790, 0.5f},    {0x1B47B0, 0.03f},  {0x1B4A20, 0.0625f},
        {0x1BD5D4, 2.0f},   {0x1B4788, 0.5f},   {0x1B4984, kOrbitTestFullTurn},           {0x1B4990, 0.5f},
        {0x1B4988, 3.0f},   {0x1BD8E4, 0.75f},  {0x1B4954, 1.0f / 65536.0f},             {0x1B4F08, 0.5f},
        {0x1B49F4, 0.25f},  {0x1BD8E0, 0.1f},   {0x1BD8D8, 1.0f},    {0x1B4980, -2.0f},  {0x1BD8DC, 0.4f},
        {0x1B8AE4, 1e30f},  {0x1B4FE8, 2.0f},   {0x1B6280, 0.3f},    {0x1B4FE0, 0.1f},   {0x1B4A58, 4.0f},
        {0x1B5920, 128.0f}, {0x1B627C, 200.0f}, {0x1B7F40, 100.0f},  {0x1BDB24, 50.0f},  {0x1BD5C4, 9.0f},
        {0x1B47FC, 0.7f},   {0x1BDA00, 6.0f},   {0x1B4B34, 3.0f}};
    for (auto [at, v] : floats) PlantF32(at, v);
    PlantString(0x1B47DC, "sprites");
    PlantString(0x1BDB18, "orb%d");
    // Here the guest word holds a pointer to the text, while the two strings above lie at their
    // addresses directly.
    PlantU32(0x1E3998, AllocString("hum"));
    PlantU32(kOrbitChargeVtable + 4 * 20, 0x979BC);
    // Ties the vtable address to a type id for the fixture's type lookups. The blocker test adds
    // the same kind of entry for a table of its own.
    typeOfVtable[kOrbitChargeVtable] = kOrbitChargeTypeId;

    // Ignores the format text and writes "orb" and the number itself. The test sees the format
    // only by its address, and the find fake below relies on the last character being the digit.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [this](uint32_t buffer, uint32_t format, int32_t n) {
      formats.push_back({format, n});
      const std::string text = "orb" + std::to_string(n);
      memory::WriteGuestCString(buffer, text, 64);
      return int32_t(text.size());
    });
    // A lookup in the sprite pack answers by the last digit, so "orb3" gives 0x5103 and a charge's
    // texture tells which sprite it took. A lookup in another pack gives 0x6000, which then turns
    // up as the item that is played.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t mode) {
      const std::string name = memory::ReadGuestCString(item, 32);
      finds.push_back(std::to_string(pack) + " " + name + " " + std::to_string(mode));
      return pack == 0x1B47DC ? 0x5100u + uint32_t(name.back() - '0') : 0x6000u;
    });
    // The fixed answer reappears as the pack of the "hum" lookup, which proves that the sound is
    // looked up in what this call returned.
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [this](int32_t hero) {
      tuningHeroes.push_back(hero);
      return 0x7A11u;
    });
    // Handle 21 must come back in the later "hold 21" and "stop 21" entries, which shows that it
    // is carried through the component's sound field.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      sounds.push_back("play " + std::to_string(item) + " " + std::to_string(emitter) + " " + std::to_string(volume));
      return 21;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { sounds.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { sounds.push_back("stop " + std::to_string(h)); });
    // The target is recorded as 1 or 0 because the row holds floats, and a float keeps whole
    // numbers exactly only up to 2^24.
    Fake<Cdecl, void(uint32_t, float, float, float)>(0x9BA71, [this](uint32_t t, float a, float s, float b) {
      modifiers.push_back({float(t == owner), a, s, b});
    });
    Fake<Cdecl, void(uint32_t, float, float)>(0x9BB07, [this](uint32_t t, float a, float b) {
      removed.push_back({float(t == owner), a, b});
    });
    // Clears the 56 bytes from +560 to +616. Without this the group reference would keep the
    // allocation's fill bytes; with it the group word is zero until a test sets one.
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [](uint32_t r) {
      memory::FillGuest(r, 0, 56);
      return r;
    });
    // The faked cue constructor stores this table in the cue, so a virtual call through slot 1
    // during the component's update lands in the recording fake below.
    cueTable = MakeVtable({0, PowerTestEntry(80)});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, uint8_t, uint8_t)>(
        0x9C546, [this](uint32_t self, uint32_t target, uint32_t colour, int32_t low, int32_t high, float rate,
                        uint8_t bounce, uint8_t stop) {
          // The rate is stored as the result of a comparison, 1 when it is exactly 0.03, because
          // the row holds integers and a cast would turn it into 0.
          cues.push_back({self, target, colour, uint32_t(low), uint32_t(high), uint32_t(rate == 0.03f), bounce, stop});
          memory::Store32(self, cueTable);
          return self;
        });
    Fake<Thiscall, bool(uint32_t)>(PowerTestEntry(80), [this](uint32_t cue) {
      cueUpdates.push_back(cue);
      return true;
    });
    Fake<Thiscall, void(uint32_t)>(0x9C5BF, [this](uint32_t cue) { cueDestroyed.push_back(cue); });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t)>(0x9B92E, [this](uint32_t cue, int32_t low, int32_t high) {
      levels.push_back({cue, low, high});
    });
    // The n-th draw carries 0x1000 x n in both halves, so it does not matter which 16 bits the
    // code takes: the third is 0x30003000 and gives 0.1875. This holds for fifteen draws, after
    // which the product wraps; the ring test sets the count back to zero before it attaches.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      draws += 1;
      return uint32_t(0x1000 * draws) * 0x10001u;
    });
    // A unit vector pointing down, chosen so that a burst which turns its particles upwards shows
    // a changed sign in z.
    Fake<Cdecl, uint32_t(uint32_t)>(0x936E2, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.6f, 0.0f, -0.8f};
      return out;
    });
    // Three different components, so the scaled jitter can be told apart on each axis: times 0.1
    // it shifts a glow particle by (0.1, -0.1, 0.05).
    Fake<Cdecl, uint32_t(uint32_t)>(0x9364D, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, -1.0f, 0.5f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)});
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) { groupCalls.push_back("begin " + std::to_string(g)); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t at, uint32_t dir) {
      const Vec3f p = memory::Ref<Vec3f>(at), d = memory::Ref<Vec3f>(dir);
      groupCalls.push_back("place " + std::to_string(g) + " " + std::to_string(p.z) + " " + std::to_string(d.y));
    });
    // Receives the group itself, while the begin and place calls receive the address of the
    // component's reference to it. That is why one log can hold both at + 560 and 97.
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { groupCalls.push_back("end " + std::to_string(g)); });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t texture, int32_t rotation, int32_t flags) {
          sprites.push_back({{x, y, z}, depth, size, r, g, b, a, texture, rotation, flags});
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, float, uint32_t, int32_t, uint8_t, uint16_t, uint16_t, int32_t)>(
        0x971D9, [this](uint32_t o, uint32_t centre, float growth, uint32_t particle, int32_t duration, uint8_t extra,
                        uint16_t start, uint16_t end, int32_t step) {
          const Vec3f p = memory::Ref<Vec3f>(centre);
          rings.push_back({float(o == owner), p.x, p.y, p.z, growth, float(particle), float(duration), float(extra),
                           float(start), float(end), float(step)});
          return uint8_t(1);
        });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                     uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float width, uint32_t low,
                        uint32_t high, uint32_t list, uint32_t filter, float corridor, uint32_t sorted,
                        uint32_t front, uint32_t keep) {
          // These arguments are the same for the spread query and the burst query, so they are
          // checked here for every call and left out of the record.
          EXPECT_EQ(filter | sorted | front | keep, 0u);
          EXPECT_EQ(corridor, 0.0f);
          rays.push_back({{x, y, z}, heading, radius, width, low, high, list, memory::Load32(core::kQueryExcludeMask),
                          memory::Load32(core::kQueryExcludeMask + 4)});
          // Each find is put at the head of the list, with the next pointer at +0 and the object
          // at +12. The code therefore meets rayObjects in reverse order.
          for (uint32_t o : rayObjects) {
            const uint32_t node = Alloc(16);
            memory::Store32(node, memory::Load32(list));
            memory::Store32(node + 12, o);
            memory::Store32(list, node);
          }
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t x, uint32_t y, uint32_t z,
                        uint32_t knock) {
          // The last four arguments are merged with OR, so a single expected zero covers all of
          // them.
          damages.push_back({t, a, uint32_t(lo), uint32_t(hi), kind, x | y | z | knock});
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this](uint32_t o, uint32_t t, uint32_t a,
                                                                             int32_t b) {
      bursts.push_back({o, t, a, uint32_t(b)});
    });
    // Unequal coordinates show a mixed-up axis. Height 8 puts the owner's middle at z 34, and
    // radius 2 gives charge rings of radius 4 and 2.
    owner = MakeObject(10.0f, 20.0f, 30.0f);
    memory::StoreF32(owner + power_testing::kObjRadius, 2.0f);
    memory::StoreF32(owner + power_testing::kObjHeight, 8.0f);
    memory::Store32(owner + power_testing::kObjHeading, 0x4000);
  }

  // With the defaults, level 1 has six charges of 10 each. The zero passed as the name makes the
  // construction fall back to the default name.
  uint8_t Attach(uint32_t target, uint8_t level, int32_t duration = 40, float capacity = 60.0f, float damage = 7.0f,
                 float strength = 0.5f, int32_t end = 30) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint8_t, int32_t, float, float, float, int32_t, uint32_t)>(
        0x9819F, target, 0xD35C, level, duration, capacity, damage, strength, end, 0);
  }
  // Takes the last attached component and needs the list to be non-empty, hence the ASSERT on the
  // attach before it in most uses.
  uint32_t Comp(uint32_t o) { return Attached(o).back(); }
  // A live view of guest memory, so writing through it changes the component. Some tests read
  // through it after the component was freed, which needs the fixture to leave freed memory as it
  // was.
  OrbitChargeComponent& O(uint32_t at) { return memory::Ref<OrbitChargeComponent>(at); }
  // The second argument is one the update does not use; an odd fill value makes a dependence on it
  // more likely to show.
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x9A2E9, at, 0xCCCCCCCC); }
  int32_t Count(uint32_t at) { return Call<Thiscall, int32_t(uint32_t)>(0x93C6C, at); }
  // Three words: the object hit, the attacker or 0, and the amount at +8. Absorbing rewrites the
  // amount in place, so the tests read +8 again afterwards.
  uint32_t Record(uint32_t attacker, float amount) {
    const uint32_t r = Alloc(12);
    memory::Store32(r, owner);
    memory::Store32(r + 4, attacker);
    memory::StoreF32(r + 8, amount);
    return r;
  }
  void Absorb(uint32_t at, uint32_t record) { Call<Thiscall, void(uint32_t, uint32_t)>(0x97BFC, at, record); }

  uint32_t owner = 0, cueTable = 0;
  int32_t draws = 0;
  std::vector<std::pair<uint32_t, int32_t>> formats;
  std::vector<std::string> finds, sounds, groupCalls;
  std::vector<int32_t> tuningHeroes;
  std::vector<std::vector<float>> modifiers, removed, rings;
  std::vector<std::vector<uint32_t>> cues, damages, bursts;
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> levels;
  // rayObjects is an input, unlike its neighbours: it lists what the faked query will find. Left
  // empty, a step has nobody to spread to.
  std::vector<uint32_t> cueUpdates, cueDestroyed, rayObjects;
  std::vector<OrbitEmit> emits;
  std::vector<OrbitRay> rays;
  std::vector<OrbitSprite> sprites;
};

TEST_F(OrbitChargeTest, EachLevelGivesItsNumberOfCharges) {
  struct Case {
    uint8_t level;
    int32_t charges;
    uint8_t flags;  // alive, and end when empty below level 5
  };
  for (const Case k : {Case{1, 6, 0x11}, {2, 7, 0x11}, {3, 8, 0x11}, {4, 14, 0x11}, {5, 14, 0x01}}) {
    // A new target for each level, since attaching again to the same one would refresh its
    // component and return 0.
    const uint32_t target = MakeObject();
    memory::StoreF32(target + power_testing::kObjRadius, 2.0f);
    ASSERT_EQ(Attach(target, k.level), 1) << int(k.level);
    const OrbitChargeComponent& o = O(Comp(target));
    EXPECT_EQ(Count(Comp(target)), k.charges) << int(k.level);
    EXPECT_EQ(o.count & 0x0F, k.charges);
    // The charges fill the mask from bit 0 without gaps: six give 0x3F.
    EXPECT_EQ(o.present, (1u << k.charges) - 1);
    // The construction sets the low five bits only: the top three keep what the allocation held.
    EXPECT_EQ(o.flags, uint8_t((kFillByte & 0xE0) | k.flags));
    EXPECT_FLOAT_EQ(o.chargeCapacity, 60.0f / float(k.charges));
  }
  EXPECT_EQ(allocated, std::vector<uint32_t>(5, 696));
}

TEST_F(OrbitChargeTest, ConstructionKeepsTheArgumentsAndStartsSoundModifierAndCue) {
  ASSERT_EQ(Attach(owner, 2), 1);
  const uint32_t at = Comp(owner);
  const OrbitChargeComponent& o = O(at);
  EXPECT_EQ(o.base.vtable, kOrbitChargeVtable);
  EXPECT_EQ(o.base.descriptor, 0xD35Cu);
  EXPECT_EQ(o.base.duration, 40);
  EXPECT_EQ(o.base.startTick, 1000u);
  EXPECT_EQ(o.base.name, kLeveledPowerDefaultName);
  EXPECT_EQ(o.capacity, 60.0f);
  EXPECT_EQ(o.burstDamage, 7.0f);
  EXPECT_EQ(o.strength, 0.5f);
  EXPECT_EQ(o.endTick, 1030);
  EXPECT_EQ(o.pulse, 1.0f);
  EXPECT_EQ(o.pulseStep, 0.0625f);
  EXPECT_EQ(o.alpha, 0.0f);
  EXPECT_EQ(o.pending, 0.0f);
  EXPECT_EQ(o.found, 0u);
  EXPECT_EQ(o.radius, 2.0f);
  // The four sprites are found once, by number, in the shared pack.
  EXPECT_EQ(formats, (std::vector<std::pair<uint32_t, int32_t>>{{0x1BDB18, 1}, {0x1BDB18, 2}, {0x1BDB18, 3},
                                                                {0x1BDB18, 4}}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(memory::Load32(0x44B614 + 4 * i), 0x5101u + i);
  // The sound item is looked up after the four sprites, so it is the last entry.
  EXPECT_EQ(finds.back(), std::to_string(0x7A11) + " hum 1");
  EXPECT_EQ(tuningHeroes, std::vector<int32_t>{6});
  EXPECT_EQ(sounds, (std::vector<std::string>{"play " + std::to_string(0x6000) + " " + std::to_string(owner) + " " +
                                                  std::to_string(1.0f),
                                              "hold 21"}));
  EXPECT_EQ(o.sound, 21);
  EXPECT_EQ(modifiers, (std::vector<std::vector<float>>{{1.0f, 0.5f, 20.0f, 0.5f}}));  // 40 ticks x 0.5
  EXPECT_EQ(cues, (std::vector<std::vector<uint32_t>>{{at + 640, owner, 0xFFE99C29, 1, 7, 1, 1, 1}}));
  const uint32_t other = MakeObject();
  ASSERT_EQ(Attach(other, 1), 1);
  // Still four: the second component took the sprites already stored in the shared table and
  // formatted no names again.
  EXPECT_EQ(formats.size(), 4u);
}

TEST_F(OrbitChargeTest, ChargesStandOnTwoRingsAroundTheOwner) {
  for (uint8_t level : {4, 5}) {
    const uint32_t target = MakeObject();
    memory::StoreF32(target + power_testing::kObjRadius, 2.0f);
    memory::StoreF32(target + power_testing::kObjHeight, 8.0f);
    draws = 0;
    ASSERT_EQ(Attach(target, level), 1);
    const OrbitChargeComponent& o = O(Comp(target));
    // Ring radius 2 x 2, height (8 + 0.5) x 0.5; eight charges a turn / 8 apart, from one step.
    const float step = kOrbitTestFullTurn / 8.0f;
    for (int i = 0; i < 8; ++i) {
      // The first charge stands one step past angle zero, at 45 degrees. The y offset is negated,
      // so growing angles run clockwise seen from above when y points up the page.
      const double a = double(step) * (i + 1);
      const OrbitCharge& k = o.charges[i];
      EXPECT_NEAR(k.offset.x, 4.0 * std::cos(a), 1e-5) << i;
      EXPECT_NEAR(k.offset.y, -4.0 * std::sin(a), 1e-5) << i;
      EXPECT_EQ(k.offset.z, 4.25f);
      EXPECT_EQ(k.turnRate, 3.0f);
      EXPECT_EQ(k.climbRate, 0.0f);
      EXPECT_EQ(k.size, 0.75f);
      EXPECT_EQ(k.texture, 0x5101u + uint32_t(i % 4));
      EXPECT_EQ(k.glow, float(0x1000 * (i + 1)) / 65536.0f);
      EXPECT_EQ(k.glowStep, 0.5f);
    }
    // The inner ring: six at half the radius, low, from angle 0.1 a radian apart.
    for (int j = 0; j < 6; ++j) {
      const double b = 0.1 + j;
      const OrbitCharge& k = o.charges[8 + j];
      EXPECT_NEAR(k.offset.x, 2.0 * std::cos(b), 1e-5) << j;
      EXPECT_NEAR(k.offset.y, -2.0 * std::sin(b), 1e-5) << j;
      EXPECT_EQ(k.offset.z, 0.25f);
      EXPECT_EQ(k.turnRate, -2.0f);
      EXPECT_EQ(k.climbRate, level == 5 ? 4.25f : 0.0f);
      EXPECT_EQ(k.size, 0.4f);
      // The sprite choice starts again at the first sprite for the inner ring, while the draws for
      // the glow run on from the outer ring, one for each charge.
      EXPECT_EQ(k.texture, 0x5101u + uint32_t(j % 4));
      EXPECT_EQ(k.glow, float(0x1000 * (9 + j)) / 65536.0f);
    }
  }
}

TEST_F(OrbitChargeTest, AbsorbSwallowsSmallAmountsAndUsesUpTheNearestCharges) {
  ASSERT_EQ(Attach(owner, 1), 1);  // six charges of 10
  const uint32_t at = Comp(owner);
  // Below one charge: swallowed whole, nothing used up.
  uint32_t r = Record(0, 4.0f);
  Absorb(at, r);
  EXPECT_EQ(memory::LoadF32(r + 8), 0.0f);
  EXPECT_EQ(O(at).pending, 4.0f);
  EXPECT_EQ(O(at).present, 0x3F);
  // Any absorbed amount sets the hit counter to 5. It lies in bits 1 to 3, so the masked byte
  // reads 10.
  EXPECT_EQ(O(at).flags & 0x0E, 5 << 1);
  EXPECT_TRUE(emits.empty());

  // An attacker beside charge 2 (at angle pi, (-4, 0)), on charge 3's side: 4 + 25 uses up 2 and 3.
  const uint32_t attacker = MakeObject(10.0f - 4.0f, 20.0f + 0.5f, 34.25f);
  r = Record(attacker, 25.0f);
  Absorb(at, r);
  EXPECT_EQ(memory::LoadF32(r + 8), 0.0f);
  // 4 pending plus 25 is 29: two charges of 10 go and 9 stays pending. The mask loses bits 2 and
  // 3, from 0x3F to 0x33.
  EXPECT_FLOAT_EQ(O(at).pending, 9.0f);
  EXPECT_EQ(O(at).present, 0x33);
  // The cue's two levels are 1 and 7 plus the number of charges gone. That number comes from the
  // mask and the count, not from counting calls, so the tests may set the mask by hand.
  EXPECT_EQ(levels, (std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{at + 640, 2, 8}, {at + 640, 3, 9}}));
  EXPECT_EQ(emits.size(), 60u);

  // Without an attacker the lowest charge goes.
  r = Record(0, 1.0f);
  Absorb(at, r);
  EXPECT_EQ(O(at).present, 0x32);
  // 9 + 1 reaches the 10 exactly, and that is enough to use up a charge.
  EXPECT_FLOAT_EQ(O(at).pending, 0.0f);

  // Of two charges equally near, the first goes.
  O(at).present = 0x3F;
  O(at).pending = 0.0f;
  // The charges are moved out to 10, 20 and so on, then 1 and 4 are put at distance 1 on opposite
  // sides of an attacker standing at the owner's place. Bit 1 alone must go, leaving 0x3D.
  for (int i = 0; i < 6; ++i) O(at).charges[i].offset = {10.0f * float(i + 1), 0.0f, 0.0f};
  O(at).charges[1].offset = {1.0f, 0.0f, 0.0f};
  O(at).charges[4].offset = {-1.0f, 0.0f, 0.0f};
  r = Record(MakeObject(10.0f, 20.0f, 30.0f), 10.0f);
  Absorb(at, r);
  EXPECT_EQ(O(at).present, 0x3D);

  // With one charge left, what goes beyond it passes through.
  O(at).present = 0x10;
  r = Record(attacker, 25.0f);
  Absorb(at, r);
  // Pending was 0, so 25 meets one charge of 10 and 15 is left over. The record gets that
  // remainder back instead of zero because no charge remains.
  EXPECT_FLOAT_EQ(memory::LoadF32(r + 8), 15.0f);
  EXPECT_FLOAT_EQ(O(at).pending, 15.0f);
  EXPECT_EQ(O(at).present, 0);
  EXPECT_EQ(levels.back(), (std::tuple<uint32_t, int32_t, int32_t>{at + 640, 7, 13}));

  // With none, the record passes untouched.
  r = Record(attacker, 25.0f);
  Absorb(at, r);
  EXPECT_EQ(memory::LoadF32(r + 8), 25.0f);
  EXPECT_FLOAT_EQ(O(at).pending, 15.0f);
}

TEST_F(OrbitChargeTest, AUsedUpChargeBurstsUpwardsFromItsPlace) {
  ASSERT_EQ(Attach(owner, 1), 1);
  const uint32_t at = Comp(owner);
  O(at).charges[3].offset = {1.0f, 2.0f, 3.0f};
  Call<Thiscall, void(uint32_t, int32_t)>(0x93CA5, at, 3);
  ASSERT_EQ(emits.size(), 30u);
  for (size_t i = 0; i < emits.size(); ++i) {
    // Every fourth particle, starting with the first, uses the second template: 8 of the 30.
    EXPECT_EQ(emits[i].def, i % 4 == 0 ? 0x44BA48u : 0x44B9F0u) << i;
    EXPECT_EQ(OrbitV(emits[i].position), (std::vector<float>{11.0f, 22.0f, 33.0f}));
    EXPECT_EQ(OrbitV(emits[i].velocity), (std::vector<float>{1.2f, 0.0f, 1.6f}));  // (0.6, 0, -0.8) x 2, z turned up
  }
  EXPECT_EQ(O(at).present, 0x37);
  EXPECT_EQ(levels, (std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{at + 640, 2, 8}}));
  // The mask is passed by address and read as 16 bits. Zero counts as not single, and the top bit
  // must work like the others.
  const uint32_t mask = Alloc(2);
  for (auto [bits, single] : {std::pair{0x0000, 0}, {0x0001, 1}, {0x8000, 1}, {0x0101, 0}, {0xFFFF, 0}}) {
    memory::Store16(mask, uint16_t(bits));
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(0x971BC, mask)), single) << bits;
  }
}

TEST_F(OrbitChargeTest, ASecondAttachRefreshesOrRebuildsAndABlockerRefuses) {
  ASSERT_EQ(Attach(owner, 1), 1);
  const uint32_t at = Comp(owner);
  O(at).present = 0x05;
  // The new duration is added to what the component already has: 1030 + 15 gives 1045 and 40 + 15
  // gives 55. The return is 0 although the fields change, because nothing new was added.
  EXPECT_EQ(Attach(owner, 1, 15, 100.0f, 40.0f, 0.4f), 0);
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{at});
  EXPECT_EQ(O(at).present, 0x3F);
  EXPECT_EQ(O(at).capacity, 60.0f);      // max(60, 100 x 0.5)
  EXPECT_EQ(O(at).burstDamage, 20.0f);   // max(7, 40 x 0.5)
  EXPECT_EQ(O(at).strength, 0.5f);       // max(0.5, 0.4 x 0.5)
  EXPECT_EQ(O(at).endTick, 1045);
  EXPECT_EQ(O(at).base.duration, 55);
  EXPECT_EQ(O(at).chargeCapacity, 10.0f);

  // A higher level rebuilds the charges in the same component: eight instead of six, with no
  // second allocation.
  EXPECT_EQ(Attach(owner, 3, 5), 0);
  EXPECT_EQ(O(at).base.level, 3);
  EXPECT_EQ(O(at).count & 0x0F, 8);
  EXPECT_EQ(O(at).present, 0xFF);
  EXPECT_EQ(O(at).base.duration, 60);
  EXPECT_EQ(allocated.size(), 1u);

  const uint32_t blocked = MakeObject();
  const uint32_t blocker = Alloc(16);
  const uint32_t blockerTable = Alloc(4);
  memory::Store32(blocker, blockerTable);
  typeOfVtable[blockerTable] = kOrbitChargeBlockerTypeId;
  Attached(blocked).push_back(blocker);
  findTypes.clear();
  EXPECT_EQ(Attach(blocked, 2), 0);
  EXPECT_EQ(Attached(blocked), std::vector<uint32_t>{blocker});
  // The blocker's type is the only one looked up, so the refusal comes before the search for an
  // existing component and before any allocation.
  EXPECT_EQ(findTypes, std::vector<uint32_t>{kOrbitChargeBlockerTypeId});
  EXPECT_EQ(allocated.size(), 1u);

  // When the target does not accept the component, the attach must free what it just made, as
  // nothing else owns it.
  refuseAdds = true;
  const uint32_t refused = MakeObject();
  EXPECT_EQ(Attach(refused, 2), 0);
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0], addAttempts.back());
}

TEST_F(OrbitChargeTest, LevelFiveBurstsOnceWhenItsLastChargeIsUsedUp) {
  ASSERT_EQ(Attach(owner, 5, 40, 60.0f, 7.0f), 1);
  const uint32_t at = Comp(owner);
  const uint32_t hitA = MakeObject(), hitB = MakeObject();
  rayObjects = {hitA, hitB};
  EXPECT_EQ(Step(at), 1);  // charges left: the cue runs
  EXPECT_EQ(cueUpdates, std::vector<uint32_t>{at + 640});
  EXPECT_TRUE(rings.empty());
  // The first step already queries for objects to spread to. Keeping the count lets the check
  // below prove that the ending step makes one more query, the burst's own.
  const size_t spreadQueries = rays.size();
  rayObjects.clear();

  O(at).present = 0;
  rayObjects = {hitA, hitB};
  released.clear();
  EXPECT_EQ(Step(at), 0);
  // The ring at the owner's middle, the query around it, and one hit each.
  EXPECT_EQ(rings, (std::vector<std::vector<float>>{{1.0f, 10.0f, 20.0f, 34.0f, 9.0f, float(0x44B9F0), 20.0f, 1.0f,
                                                     0.0f, float(0xFFFE), 1.0f}}));
  ASSERT_EQ(rays.size(), spreadQueries + 1);
  const OrbitRay& q = rays.back();
  EXPECT_EQ(OrbitV(q.at), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(q.heading, 0x4000u);
  EXPECT_EQ(q.radius, 9.0f);
  EXPECT_EQ(q.width, 0.7f);
  EXPECT_EQ(q.low, 0u);
  EXPECT_EQ(q.high, 16u);
  // The list links the last found first.
  EXPECT_EQ(damages, (std::vector<std::vector<uint32_t>>{{hitB, owner, 7, 7, 0x10000000, 0},
                                                         {hitA, owner, 7, 7, 0x10000000, 0}}));
  EXPECT_EQ(bursts, (std::vector<std::vector<uint32_t>>{{owner, hitB, 0, 0}, {owner, hitA, 0, 0}}));
  // And with nothing left to absorb it ends at once.
  EXPECT_EQ(released, (std::vector<uint32_t>{q.list, at + 688}));
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  EXPECT_TRUE(Attached(owner).empty());
}

TEST_F(OrbitChargeTest, UpdateEndsTheComponentAndTheDestructorRestoresTheOwner) {
  enum What { kDead, kEmpty, kTime, kGone, kHeroDown, kHeroDefeated };
  for (What what : {kDead, kEmpty, kTime, kGone, kHeroDown, kHeroDefeated}) {
    // The time case below moves the clock, so each round starts again at 1000.
    state::GameTick = 1000;
    const uint32_t target = MakeObject(10.0f, 20.0f, 30.0f);
    memory::StoreF32(target + power_testing::kObjRadius, 2.0f);
    ASSERT_EQ(Attach(target, 2), 1);
    const uint32_t at = Comp(target);
    const uint32_t hero = MakeObject();
    hero::PlayerSlotOf(0).heroIndex = 6;
    hero::PlayerSlotOf(0).hero = hero;
    state::PlayerCount = 1;
    memory::Store8(0x2C301C, 1);
    switch (what) {
      case kDead: O(at).flags &= 0xFE; break;
      // Empty is enough here because level 2 carries the flag that ends the component without
      // charges.
      case kEmpty: O(at).present = 0; break;
      // 1000 + 40: the component ends on the tick at which its duration is reached, not one later.
      case kTime: state::GameTick = 1040; break;
      case kGone: memory::Store32(target + power_testing::kObjStateLow, 0x800000); break;
      case kHeroDown: memory::Store32(hero + power_testing::kObjStateLow, 0x800000); break;
      case kHeroDefeated: hero::Hero(hero).currentState = 12; break;
    }
    sounds.clear();
    removed.clear();
    cueDestroyed.clear();
    released.clear();
    EXPECT_EQ(Step(at), 0) << what;
    EXPECT_EQ(freed.back(), at) << what;
    EXPECT_EQ(sounds, std::vector<std::string>{"stop 21"});
    EXPECT_EQ(removed, (std::vector<std::vector<float>>{{0.0f, 0.5f, 0.5f}}));
    EXPECT_EQ(cueDestroyed, std::vector<uint32_t>{at + 640});
    EXPECT_EQ(released, std::vector<uint32_t>{at + 688});
    EXPECT_EQ(destroyedBases.back(), at);
    // The base destructor runs last, so the memory is left with the base class's vtable.
    EXPECT_EQ(O(at).base.vtable, kLeveledPowerComponentVtable);
  }
  // A hero of another index, or the byte clear, leaves it running.
  state::GameTick = 1000;
  ASSERT_EQ(Attach(owner, 2), 1);
  const uint32_t hero = MakeObject();
  memory::Store32(hero + power_testing::kObjStateLow, 0x800000);
  hero::PlayerSlotOf(0).hero = hero;
  hero::PlayerSlotOf(0).heroIndex = 5;
  memory::Store8(0x2C301C, 1);
  EXPECT_EQ(Step(Comp(owner)), 1);
  hero::PlayerSlotOf(0).heroIndex = 6;
  memory::Store8(0x2C301C, 0);
  EXPECT_EQ(Step(Comp(owner)), 1);
}

TEST_F(OrbitChargeTest, ChargesSpreadToObjectsWithoutThemAndEndWithTheirSource) {
  ASSERT_EQ(Attach(owner, 3, 40, 60.0f, 7.0f, 0.5f, 30), 1);
  const uint32_t at = Comp(owner);
  const uint32_t open = MakeObject(), carrying = MakeObject(), closed = MakeObject();
  memory::StoreF32(open + power_testing::kObjRadius, 2.0f);
  // This state bit admits an object to the spread. The one named closed lacks it and must stay
  // without charges.
  memory::Store32(open + power_testing::kObjStateLow, 0x100000);
  memory::Store32(carrying + power_testing::kObjStateLow, 0x100000);
  memory::StoreF32(carrying + power_testing::kObjRadius, 2.0f);
  ASSERT_EQ(Attach(carrying, 1), 1);
  const uint32_t carried = Comp(carrying);
  rayObjects = {open, carrying, closed, owner};
  // Recognisable values in the global mask, so the checks below can tell that the query's own
  // exclusions were put back afterwards.
  memory::Store32(core::kQueryExcludeMask, 0x1234);
  memory::Store32(core::kQueryExcludeMask + 4, 0x5678);
  state::GameTick = 1010;
  EXPECT_EQ(Step(at), 1);
  ASSERT_EQ(rays.size(), 1u);
  EXPECT_EQ(rays[0].radius, 6.0f);  // radius 2 x 3
  EXPECT_EQ(rays[0].width, 0.7f);
  EXPECT_EQ(rays[0].low, 0u);
  EXPECT_EQ(rays[0].high, 8u);
  EXPECT_EQ(rays[0].list, at + 688);
  EXPECT_EQ(rays[0].exclusionLow, 0x40820200u);
  EXPECT_EQ(rays[0].exclusionHigh, 0u);
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 0x1234u);
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask + 4), 0x5678u);
  EXPECT_EQ(Attached(carrying), std::vector<uint32_t>{carried});
  EXPECT_TRUE(Attached(closed).empty());
  ASSERT_EQ(Attached(open).size(), 1u);
  const OrbitChargeComponent& copy = O(Comp(open));
  EXPECT_EQ(copy.base.level, 3);
  EXPECT_EQ(copy.base.descriptor, 0xD35Cu);
  EXPECT_EQ(copy.base.duration, 30);           // what its source has left
  EXPECT_EQ(copy.base.startTick, 1010u);
  EXPECT_EQ(copy.endTick, O(at).endTick);      // the same end tick
  EXPECT_EQ(copy.base.startTick + uint32_t(copy.base.duration), O(at).base.startTick + uint32_t(O(at).base.duration));
  EXPECT_EQ(copy.capacity, 60.0f);
  EXPECT_EQ(copy.burstDamage, 7.0f);
  EXPECT_EQ(copy.strength, 0.5f);
  EXPECT_EQ(O(at).found, 0u);
  EXPECT_EQ(released.back(), at + 688);
}

TEST_F(OrbitChargeTest, SpritesFadeInAndOutOverTwentyTicks) {
  ASSERT_EQ(Attach(owner, 1, 100), 1);
  const uint32_t at = Comp(owner);
  struct Case {
    uint32_t tick;
    float before, after;
  };
  // Each tick changes alpha by 6. It rises while fewer than 20 ticks have passed, up to 1019, and
  // falls once fewer than 20 remain of the 100, from 1081. Alpha is preset for each case, so the
  // ticks between need not be run.
  for (const Case k : {Case{1000, 0.0f, 6.0f}, {1019, 6.0f, 12.0f}, {1020, 12.0f, 12.0f}, {1080, 12.0f, 12.0f},
                       {1081, 12.0f, 6.0f}, {1099, 6.0f, 0.0f}}) {
    state::GameTick = k.tick;
    O(at).alpha = k.before;
    EXPECT_EQ(Step(at), 1) << k.tick;
    EXPECT_EQ(O(at).alpha, k.after) << k.tick;
  }
  EXPECT_EQ(groupCalls[0], "place " + std::to_string(at + 560) + " " + std::to_string(30.0f) + " " +
                               std::to_string(1.0f));
}

TEST_F(OrbitChargeTest, ChargesTurnClimbPulseAndRise) {
  ASSERT_EQ(Attach(owner, 1, 40, 60.0f, 7.0f, 0.5f, 30), 1);
  const uint32_t at = Comp(owner);
  // A nonzero group makes the update open and close it, which the groupCalls check below needs.
  O(at).group.group = 0x61;
  O(at).present = 0x03;  // charges 0 and 1
  OrbitCharge& a = O(at).charges[0];
  a.offset = {4.0f, 0.0f, 5.0f};
  a.turnRate = 1.0f;  // half a radian a step
  a.climbRate = 2.0f;
  a.glow = 0.75f;
  a.glowStep = 0.5f;
  OrbitCharge& b = O(at).charges[1];
  b.offset = {0.0f, 2.0f, 0.5f};
  b.turnRate = 0.0f;
  b.climbRate = -1.0f;  // z 0.5 - 0.5 reaches the floor
  b.glow = 0.25f;
  b.glowStep = -0.5f;
  OrbitCharge& gone = O(at).charges[2];
  gone.offset = {1.0f, 1.0f, 8.0f};  // at the top: turned back down below 8.5
  gone.turnRate = 0.0f;
  gone.climbRate = 1.0f;
  gone.glow = 0.5f;
  O(at).pulse = 1.96875f;
  // The offsets scale by 1.5 and the new radius is stored, so the second update further down does
  // not scale them again.
  memory::StoreF32(owner + power_testing::kObjRadius, 3.0f);  // rings grow by 3 / 2
  state::GameTick = 1036;  // 6 past the end tick 1030, of the 10 before the time is up
  Call<Thiscall, void(uint32_t)>(0x97DEC, at);

  EXPECT_EQ(O(at).pulse, 2.0f);  // 1.96875 + 0.0625 stops at the top and turns
  EXPECT_EQ(O(at).pulseStep, -0.0625f);
  EXPECT_EQ(O(at).radius, 3.0f);
  EXPECT_EQ(a.glow, 1.0f);
  EXPECT_EQ(a.glowStep, -0.5f);
  EXPECT_EQ(b.glow, 0.0f);
  EXPECT_EQ(b.glowStep, 0.5f);
  EXPECT_EQ(gone.glow, 0.5f);  // absent charges keep their glow
  EXPECT_NEAR(a.offset.x, 4.0 * std::cos(0.5) * 1.5, 1e-5);
  EXPECT_NEAR(a.offset.y, -4.0 * std::sin(0.5) * 1.5, 1e-5);
  EXPECT_EQ(a.offset.z, 6.0f);
  EXPECT_EQ(b.offset.z, 0.3f);
  EXPECT_EQ(b.climbRate, 1.0f);
  EXPECT_EQ(b.offset.y, 3.0f);
  EXPECT_EQ(gone.offset.z, 7.5f);
  EXPECT_EQ(gone.climbRate, -1.0f);
  EXPECT_EQ(gone.offset.x, 1.5f);

  // Present charges rise at 4 x (1 - 6 / 10); the tick is a multiple of 4, so each also glows.
  ASSERT_EQ(emits.size(), 4u);
  // Each present charge emits its glow particle first and its rising one second, so charge 0 owns
  // entries 0 and 1, and charge 1 owns 2 and 3.
  EXPECT_EQ(emits[0].def, 0x44B998u);
  EXPECT_NEAR(emits[0].position.x, a.offset.x + 0.1f, 1e-5);
  EXPECT_NEAR(emits[0].position.y, a.offset.y - 0.1f, 1e-5);
  EXPECT_NEAR(emits[0].position.z, 6.05f, 1e-5);
  EXPECT_EQ(OrbitV(emits[0].velocity), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(emits[1].def, 0x44BAA0u);
  // These positions are offsets alone, without the owner's position, since they go into the group
  // placed at the owner. A burst instead adds the position itself.
  EXPECT_EQ(OrbitV(emits[1].position), OrbitV(a.offset));
  EXPECT_FLOAT_EQ(emits[1].velocity.z, 1.6f);
  EXPECT_EQ(OrbitV(emits[3].position), OrbitV(b.offset));
  EXPECT_EQ(groupCalls, (std::vector<std::string>{"begin " + std::to_string(at + 560), "end 97"}));

  // After a hit the charges rise through the other template and the counter runs down.
  O(at).flags = uint8_t((O(at).flags & ~0x0E) | (2 << 1));
  // Before the end tick 1030 the rise keeps its full speed of 4.
  state::GameTick = 1001;
  emits.clear();
  Call<Thiscall, void(uint32_t)>(0x97DEC, at);
  ASSERT_EQ(emits.size(), 2u);
  EXPECT_EQ(emits[0].def, 0x44BAF8u);
  EXPECT_EQ(emits[0].velocity.z, 4.0f);
  EXPECT_EQ(O(at).flags & 0x0E, 1 << 1);
  EXPECT_EQ(a.glow, 1.0f);  // no glow while hit
}

TEST_F(OrbitChargeTest, DrawQueuesASpritePerChargeInItsGlowOrWhiteWhenHit) {
  ASSERT_EQ(Attach(owner, 1), 1);
  const uint32_t at = Comp(owner);
  O(at).present = 0x22;  // charges 1 and 5
  O(at).charges[1] = {{1.0f, 2.0f, 3.0f}, 0x5102, 0.0f, 0.0f, 0.75f, 0.5f, 0.0f};
  O(at).charges[5] = {{-1.0f, 0.0f, 1.0f}, 0x5102, 0.0f, 0.0f, 0.5f, 0.25f, 0.0f};
  O(at).pulse = 0.5f;
  O(at).alpha = 77.9f;
  Call<Thiscall, void(uint32_t)>(0x979D8, at);
  ASSERT_EQ(sprites.size(), 2u);
  const OrbitSprite& s = sprites[0];
  EXPECT_EQ(OrbitV(s.at), (std::vector<float>{11.0f, 22.0f, 33.0f}));
  EXPECT_EQ(s.depth, 0.0f);
  EXPECT_EQ(s.size, 0.75f);
  // glow 0.5 at pulse 0.5: (0.5 x 200 + 0.5 x 128) x 0.5, 0.5 x 100 x 0.5, (0.5 x 50 + 0.5 x 128) x 0.5
  EXPECT_EQ(s.red, 82);
  EXPECT_EQ(s.green, 25);
  EXPECT_EQ(s.blue, 44);
  // Alpha is cut to a whole number, not rounded: 77.9 gives 77.
  EXPECT_EQ(s.alpha, 77);
  EXPECT_EQ(s.texture, 0x5102u);
  EXPECT_EQ(s.rotation, 0);
  EXPECT_EQ(s.flags, 2);
  // glow 0.25: (50 + 96) x 0.5, 25 x 0.5, (12.5 + 96) x 0.5
  EXPECT_EQ(sprites[1].red, 73);
  EXPECT_EQ(sprites[1].green, 12);
  EXPECT_EQ(sprites[1].blue, 54);
  // Bright colours are held at the top.
  O(at).pulse = 2.0f;
  O(at).charges[1].glow = 1.0f;
  sprites.clear();
  Call<Thiscall, void(uint32_t)>(0x979D8, at);
  // At glow 1 and pulse 2 the colours come to 400, 200 and 100; the first two are held at 128 and
  // blue passes unchanged.
  EXPECT_EQ(sprites[0].red, 128);
  EXPECT_EQ(sprites[0].green, 128);
  EXPECT_EQ(sprites[0].blue, 100);
  // While hit: white.
  O(at).flags = uint8_t(O(at).flags | (3 << 1));
  sprites.clear();
  Call<Thiscall, void(uint32_t)>(0x979D8, at);
  // The hit colour bypasses the limit of 128 and the component's own alpha of 77.9.
  for (const OrbitSprite& w : sprites)
    EXPECT_EQ((std::vector<int32_t>{w.red, w.green, w.blue, w.alpha}), (std::vector<int32_t>{255, 255, 255, 255}));
}

}  // namespace
}  // namespace powers
