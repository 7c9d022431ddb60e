/*
 * Runs the arena's update on a zero-filled arena and checks its paths: pillar headings, trap,
 * beams, countdown and hint. The fixture fakes the handle lookup, distance, held effect, wall,
 * message and hud routines, and the beam test adds node points, segment casts and damage. The
 * fakes do not change the arena, so a test sets the wall, mode and trapped fields itself to choose
 * a path, and a second update works on the state the first one left. The hint globals and the hero
 * and NpcType08 slots are reset before each test.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"
#include "title/components/override_components.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaUpdateTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    arena = Alloc(256);
    memory::FillGuest(arena, 0, 256);
    A().countdown = -1;
    A().confineRadius = 150.0f;
    A().trapEffect[0] = 0x8101;
    A().trapEffect[1] = 0x8102;
    for (uint32_t i = 0; i < 8; ++i) A().messages[i] = 0x9000 + i;
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      const auto it = targets.find(h);
      return it == targets.end() ? core::kNullGameObject : it->second;
    });
    // Measures in the plane only: the objects' height of 7 against the centre's 0 adds nothing.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
      return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y));
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, int32_t)>(
        dispatch::TitleEntry(14, 0xF40), [this](uint32_t o, uint32_t a, uint32_t b, int32_t frames) {
          Log("held " + Hex(o) + " " + Hex(a) + " " + Hex(b) + " " + std::to_string(frames));
          return true;
        });
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaLowerWallAt, [this](uint32_t a) { Log("lower " + Hex(a)); });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t)>(kNpc08ArenaShowMessageAt, [this](uint32_t a, int32_t i, int32_t s) {
      Log("message " + Hex(a) + " " + std::to_string(i) + " " + std::to_string(s));
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
      Log("hud " + Hex(key) + " " + std::to_string(style));
      return 0x7700u;
    });
    // The two hero slots, 184 bytes apart, and the word behind NpcType08Slot.
    memory::Store32(0x44A88C, 0);
    memory::Store32(0x44A88C + 184, 0);
    memory::Store32(0x453A58, 0);
    Npc08HintCounter = 0;
    Npc08HintInterval = 3600;
  }
  // An object at (x, y) whose mode operation is logged.
  uint32_t Placed(const std::string& name, float x, float y, uint32_t size = 1456) {
    const uint32_t o = MakeObject({}, size);
    // The first word holds the method table that SetSlot needs, so the fill starts after it.
    memory::FillGuest(o + 4, 0, size - 4);
    SetSlot(o, kNpc08SlotSetMode, Stub<Thiscall, void(uint32_t, int32_t)>([this, name](uint32_t, int32_t m) {
              Log("mode " + name + " " + std::to_string(m));
            }));
    Game(o).position = {x, y, 7.0f};
    return o;
  }
  uint32_t Handle(size_t offset) { return arena + uint32_t(offset); }
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  void Update() { Call<Thiscall, void(uint32_t)>(kNpc08ArenaUpdateAt, arena); }
  std::vector<uint32_t> Linked(uint32_t head) {
    std::vector<uint32_t> v;
    // Follows the next pointer at offset 0 and reads the object at offset 12, front of the list
    // first.
    for (uint32_t n = memory::Load32(head); n != 0; n = memory::Load32(n)) v.push_back(memory::Load32(n + 12));
    return v;
  }
  uint32_t arena = 0;
  std::map<uint32_t, uint32_t> targets;
};

TEST_F(NpcType08ArenaUpdateTest, PillarsKeepTheirFacingsEveryFrame) {
  // Whatever headings the pillars were built with, each frame turns them to the facing table.
  for (uint32_t i = 0; i < 12; ++i) memory::Store16(kNpc08PillarHeading0.kAddress + 2 * i, uint16_t(1000 + 37 * i));
  std::vector<std::pair<uint32_t, int32_t>> headings;
  const uint32_t turn =
      Stub<Thiscall, void(uint32_t, int32_t)>([&headings](uint32_t p, int32_t h) { headings.push_back({p, h}); });
  for (uint32_t i = 0; i < 12; ++i) A().pillars[i] = MakeObject({{kCharSlotSetHeading, turn}});
  A().pillars[7] = 0;  // a pillar whose allocation failed is passed over
  Update();
  // Entry i is the negative of entry 11 - i, for example -30845 and 30845 at the two ends.
  const int32_t facings[12] = {-30845, -24533, -18324, -14579, -7884, -2730, 2730, 7884, 14579, 18324, 24533, 30845};
  std::vector<std::pair<uint32_t, int32_t>> expected;
  for (uint32_t i = 0; i < 12; ++i)
    if (i != 7) expected.push_back({A().pillars[i], facings[i]});
  EXPECT_EQ(headings, expected);
}

TEST_F(NpcType08ArenaUpdateTest, TheTrapCatchesWhatIsStrictlyInsideTheRadiusAndHoldsTheOwner) {
  const uint32_t hero0 = Placed("h0", 150.0f, 0.0f);  // exactly on the radius: free
  // Half a unit within the radius of 150.
  const uint32_t hero1 = Placed("h1", 0.0f, -149.5f);
  const uint32_t owner = Placed("owner", 10.0f, 10.0f);
  memory::Store32(0x44A88C, hero0);
  memory::Store32(0x44A88C + 184, hero1);
  memory::Store32(0x453A58, owner);
  targets[Handle(offsetof(NpcType08Arena, owner))] = owner;
  // A group whose member list holds one object inside and one outside.
  const uint32_t inside = Placed("in", 20.0f, 0.0f), outside = Placed("out", 400.0f, 0.0f);
  const uint32_t list = Alloc(12);
  // The head of the member list is at offset 4, which is where the update starts reading.
  memory::Store32(list + 4, 0);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, list + 4, Alloc(4), outside);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, list + 4, Alloc(4), inside);
  const uint32_t group = Placed("group", 0.0f, 0.0f, 96);
  SetSlot(group, kCharSlotComponents, Returns(list));
  // Only the second group is linked; the first resolves to the null object and is passed over.
  targets[Handle(offsetof(NpcType08Arena, groups)) + 4] = group;
  A().active = 1;
  A().mode = 4;
  Update();
  // Heroes come first, then the owner, then group members. Missing are the hero on the radius and
  // the member at 400.
  EXPECT_EQ(calls, (std::vector<std::string>{"held " + Hex(hero1) + " 8101 8102 900", "held " + Hex(owner) + " 8101 8102 900",
                                             "held " + Hex(inside) + " 8101 8102 900"}));
  EXPECT_EQ(A().trapped, 1);
  EXPECT_EQ(A().drawPending, 1);
  EXPECT_EQ(memory::Ref<NpcType08>(owner).held, 1);
  const uint32_t confined = Handle(offsetof(NpcType08Arena, confined));
  // New records go to the front, so the owner precedes the hero caught before it. The group member
  // was held but is not recorded.
  EXPECT_EQ(Linked(confined), (std::vector<uint32_t>{owner, hero1}));
  // The next frame records nobody twice; the countdown does not run in the trap mode.
  A().countdown = 5;
  Update();
  EXPECT_EQ(Linked(confined), (std::vector<uint32_t>{owner, hero1}));
  EXPECT_EQ(A().countdown, 5);
  // Both updates returned from the trap before reaching the hint counter.
  EXPECT_EQ(Npc08HintCounter.Get(), 0);
}

TEST_F(NpcType08ArenaUpdateTest, TheTrapNeedsTheWallRaised) {
  const uint32_t hero0 = Placed("h0", 0.0f, 0.0f);
  memory::Store32(0x44A88C, hero0);
  A().mode = 4;
  // With the wall down the update passes the trap by and goes on to the hint counter, hence 1.
  Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(A().drawPending, 0);
  EXPECT_EQ(Npc08HintCounter.Get(), 1);
}

TEST_F(NpcType08ArenaUpdateTest, TheCountdownLowersARaisedWallOrSwitchesTheThirdObject) {
  const uint32_t third = Placed("third", 0.0f, 0.0f);
  targets[Handle(offsetof(NpcType08Arena, levelObjects)) + 8] = third;
  A().active = 1;
  A().countdown = 2;
  Update();
  EXPECT_EQ(A().countdown, 1);
  EXPECT_TRUE(calls.empty());
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"lower " + Hex(arena), "message " + Hex(arena) + " 1 1"}));
  EXPECT_EQ(A().countdown, -1);
  calls.clear();
  // At -1 nothing is counted down, although the wall flag is still set because the fake does not
  // clear it.
  Update();
  EXPECT_TRUE(calls.empty());
  A().active = 0;
  A().countdown = 1;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"mode third 0"}));
  EXPECT_EQ(A().countdown, -1);
}

TEST_F(NpcType08ArenaUpdateTest, TheFirstHintComesAfter3600FramesAndNotWhileTheOwnerIsDefeated) {
  const uint32_t owner = Placed("owner", 0.0f, 0.0f);
  targets[Handle(offsetof(NpcType08Arena, owner))] = owner;
  // The comparison comes before the increment, so these updates see 0 to 3599 and only the next
  // one sees 3600.
  for (int i = 0; i < 3600; ++i) Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Npc08HintCounter.Get(), 3600);
  memory::Ref<NpcType08>(owner).state = 2;
  Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Npc08HintCounter.Get(), 3601);
  memory::Ref<NpcType08>(owner).state = 1;
  // A value other than 3600 shows that the hint sets the interval back.
  Npc08HintInterval = 100;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"hud 9004 4"}));
  // Set to 0 by the hint and then incremented in the same update.
  EXPECT_EQ(Npc08HintCounter.Get(), 1);
  EXPECT_EQ(Npc08HintInterval.Get(), 3600);
  // Without an owner the counter only grows.
  targets.clear();
  // Well past the interval, so the missing owner alone keeps the hint back.
  Npc08HintCounter = 5000;
  Update();
  EXPECT_EQ(Npc08HintCounter.Get(), 5001);
}

TEST_F(NpcType08ArenaUpdateTest, TheBeamsStrikeFromTheEightNodesAndOrdinaryObjectsOnlyOnce) {
  const uint32_t machine = Placed("machine", 0.0f, 0.0f, 968);
  targets[Handle(offsetof(NpcType08Arena, machine))] = machine;
  const uint32_t owner = Placed("owner", 0.0f, 0.0f);
  targets[Handle(offsetof(NpcType08Arena, owner))] = owner;
  const uint32_t hero = Placed("hero", 0.0f, 0.0f, 1900);
  Game(hero).stateMaskHigh = 0x8;
  const uint32_t plain = Placed("plain", 0.0f, 0.0f);
  // Only the owner carries the trapping effect.
  const uint32_t heldList = Alloc(12), plainList = Alloc(12);
  for (uint32_t o : {hero, plain}) SetSlot(o, kCharSlotComponents, Returns(plainList));
  SetSlot(owner, kCharSlotComponents, Returns(heldList));
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [&](uint32_t list, uint32_t type) {
    EXPECT_EQ(type, components::kTypedComponentMType);
    return list == heldList ? 0x4444u : 0u;
  });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [&](uint32_t o, int32_t n, uint32_t a, uint32_t b) {
    EXPECT_EQ(o, machine);
    // The start's x is the node number plus one, so a sweep can be traced to its node.
    memory::Ref<math::Vec3f>(a) = {float(n + 1), 2.0f, 3.0f};
    memory::Ref<math::Vec3f>(b) = {0.0f, 4.0f, 0.0f};
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(v);
    const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
    return out;
  });
  // What the eight casts strike, in order; 0 is a miss. The repeats of hero and owner count as new
  // strikes, that of plain does not.
  const std::vector<uint32_t> hits = {hero, plain, hero, plain, owner, owner, 0, 0};
  std::vector<std::vector<float>> sweeps;
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                     uint32_t, uint32_t, uint32_t)>(
      0x7B025, [&](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f, uint32_t skip,
                   uint32_t out, uint32_t mask, int32_t include, uint32_t floor, uint32_t normal, uint32_t mode3d) {
        EXPECT_EQ(level, memory::Load32(0x2AFD54));
        EXPECT_EQ(skip, machine);
        EXPECT_EQ((std::vector<uint32_t>{mask, uint32_t(include), floor, normal, mode3d}),
                  (std::vector<uint32_t>{0, 0, 0, 0, 1}));
        // The count of sweeps is still the index of this cast, as it is recorded on the next line.
        // Tests must clear sweeps before another update, or the index would run past the eight
        // hits.
        memory::Store32(out, hits[sweeps.size()]);
        sweeps.push_back({sx, sy, sz, mx, my, mz, f});
        return 0.5;
      });
  std::vector<std::string> damage;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t by, float lo, float hi, uint32_t kind, uint32_t a, uint32_t b, uint32_t cc,
                   uint32_t d) {
        EXPECT_EQ(by, machine);
        EXPECT_EQ(a | b | cc | d, 0u);
        damage.push_back(Hex(t) + " " + std::to_string(int(lo)) + " " + std::to_string(int(hi)) + " " + Hex(kind));
      });
  memory::Store32(0x2AFD54, 0x5150);
  Npc08HeavyHitDamage = 40.0f;
  Npc08ArenaDamageValue = 7.0f;
  memory::Store8(machine + kNpc08MachineCycleOpen, 1);
  A().active = 1;
  A().mode = 8;
  A().modeValue = 2.0f;
  Update();
  ASSERT_EQ(sweeps.size(), 8u);
  // From the node's first point along the far side of its direction, 302 - 90 long.
  EXPECT_EQ(sweeps[0], (std::vector<float>{1.0f, 2.0f, 3.0f, -0.0f, -212.0f, -0.0f, 1.0f}));
  EXPECT_EQ(sweeps[7][0], 8.0f);
  // The hero (bit 35, not in states 3 to 5) and the owner (its own definition, not flinching)
  // are struck again; the plain object only once. The held owner takes the arena's damage.
  EXPECT_EQ(damage, (std::vector<std::string>{Hex(hero) + " 40 40 12000000", Hex(plain) + " 40 40 12000000",
                                              Hex(hero) + " 40 40 12000000", Hex(owner) + " 7 7 12000000",
                                              Hex(owner) + " 7 7 12000000"}));
  // The hero is listed first, then plain in front of it. Striking the hero again releases its
  // record and puts a new one in front, and the owner then goes before both.
  EXPECT_EQ(Linked(Handle(offsetof(NpcType08Arena, beamed))), (std::vector<uint32_t>{owner, hero, plain}));
  EXPECT_EQ(A().sealed, 1);
  EXPECT_EQ(A().modeValue, 0.0f);
  EXPECT_EQ(Npc08WallRadius.Get(), 302);
  // With the wall lowered the beams still run while something is trapped, and reach further;
  // a hero in state 4 and a flinching owner are not struck again.
  memory::Store32(hero + kHeroStateOffset, 4);
  memory::Ref<NpcType08>(owner).flinchActive = 1;
  A().active = 0;
  A().trapped = 1;
  sweeps.clear();
  damage.clear();
  Update();
  EXPECT_EQ(sweeps[0][4], -510.0f);
  EXPECT_EQ(Npc08WallRadius.Get(), 600);
  // All three were recorded by the first update, and none of them now meets a condition for
  // another strike.
  EXPECT_TRUE(damage.empty());
  // A hero is struck again outside its states 3 to 5, on both of its sweeps of each update.
  const std::pair<int32_t, bool> heroStates[] = {{2, true}, {3, false}, {5, false}, {6, true}};
  for (const auto& [heroState, again] : heroStates) {
    memory::Store32(hero + kHeroStateOffset, uint32_t(heroState));
    sweeps.clear();
    damage.clear();
    Update();
    // The hero is hit by casts 0 and 2, hence two lines; plain and the flinching owner still add
    // none.
    EXPECT_EQ(damage, again ? std::vector<std::string>(2, Hex(hero) + " 40 40 12000000") : std::vector<std::string>{})
        << heroState;
  }
  // Once the machine has closed: the wall comes down and the arena returns to its plain mode.
  memory::Store8(machine + kNpc08MachineCycleOpen, 0);
  memory::Store8(machine + kNpc08MachineCounting, 1);
  sweeps.clear();
  Update();
  EXPECT_TRUE(sweeps.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"lower " + Hex(arena)}));
  // Cleared by the update, so the reset does not repeat on the next frame.
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineCounting), 0);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().sealed, 0);
  EXPECT_EQ(A().trapped, 0);
}

}  // namespace
}  // namespace characters
