/*
 * Steps the arena's break sequence through its frames and checks what it emits, calls and leaves
 * in memory. The fixture builds a zeroed arena in guest memory and puts fakes in place of the
 * math, random, emitter, sound, wall and handle routines. Emitted points are gathered in one list
 * and the sound, wall and mode calls in a text log, so comparing the whole log also shows that no
 * other logged call was made. Each Play call advances the global frame counter by one, and a test
 * may preset that counter to start late.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/characters/character_calls.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaBreakTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    arena = Alloc(256);
    memory::FillGuest(arena, 0, 256);
    A().confineRadius = 100.0f;
    // Mode 4 and a set drawPending differ from the 1 and 0 that the finish writes, so the tests
    // can see both change.
    A().mode = 4;
    A().drawPending = 1;
    A().active = 1;
    Npc08BreakSequenceFrames = 0;
    memory::Ref<math::Vec3f>(kNpcZeroVector) = {0.0f, 0.0f, 0.0f};
    // 32768 is half a turn, so this scale turns the 16-bit angle into radians.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.141592653589793 / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.141592653589793 / 32768.0); });
    // A constant half puts each particle in the middle of its chord and at half the height, so its
    // position can be predicted.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float pre) {
      EXPECT_EQ(def, kNpc08BreakRingDef);
      EXPECT_EQ(v, kNpcZeroVector);
      EXPECT_EQ(pre, 0.0f);
      particles.push_back(memory::Ref<math::Vec3f>(p));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t kind) {
      Log("item " + memory::ReadGuestCString(item, 32) + " " + std::to_string(kind));
      return 0x8400u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float, float, float, float v) {
      Log("play " + Hex(s) + " " + std::to_string(v));
      return 0x55;
    });
    // Logged relative to the arena, so "lower 0" means the call received this arena.
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaLowerWallAt, [this](uint32_t a) { Log("lower " + Hex(a - arena)); });
    // Targets are found by the handle's address, not by its contents, and an address not in the
    // map gives the null object.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      const auto it = targets.find(h);
      return it == targets.end() ? core::kNullGameObject : it->second;
    });
    machine = Object("machine");
    targets[arena + uint32_t(offsetof(NpcType08Arena, machine))] = machine;
    partner = Object("partner");
    // 0x5A is neither 0 nor 1, so untouched flags can be told from written ones.
    memory::FillGuest(partner + kArenaMachinePartnerFlags, 0x5A, 3);
    targets[machine + kNpc08MachinePartner] = partner;
    const uint32_t objects = arena + uint32_t(offsetof(NpcType08Arena, levelObjects));
    targets[objects] = Object("first");
    targets[objects + 8] = Object("third");
  }
  uint32_t Object(const std::string& name) {
    const uint32_t o = MakeObject({}, 968);
    memory::FillGuest(o + 4, 0, 964);
    // The name is captured by value because the stub runs after this function has returned and its
    // argument is gone.
    SetSlot(o, kNpc08SlotSetMode, Stub<Thiscall, void(uint32_t, int32_t)>([this, name](uint32_t, int32_t m) {
              Log("mode " + name + " " + std::to_string(m));
            }));
    return o;
  }
  void Play() { Call<Thiscall, void(uint32_t)>(kNpc08ArenaPlayBreakSequenceAt, arena); }
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  // The three flag bytes are loaded as one word, and the mask drops the neighbouring fourth byte.
  uint32_t PartnerFlags() { return memory::Load32(partner + kArenaMachinePartnerFlags) & 0xFFFFFF; }
  uint32_t arena = 0, machine = 0, partner = 0;
  std::map<uint32_t, uint32_t> targets;
  std::vector<math::Vec3f> particles;
};

TEST_F(NpcType08ArenaBreakTest, APauseThenTheRingThenTheSoundAndTheWideningAndTheFinish) {
  for (int i = 0; i < 60; ++i) Play();
  EXPECT_TRUE(particles.empty() && calls.empty());
  EXPECT_EQ(PartnerFlags(), 0x5A5A5Au);
  EXPECT_EQ(Npc08BreakSequenceFrames.Get(), 60);
  Play();  // 61: 43 chords of 10 particles at the unchanged radius
  ASSERT_EQ(particles.size(), 430u);
  // The first chord runs from angle 0 to 1560, which is twice this angle. At radius 100 its
  // midpoint is therefore 50 * (1 + cos) and 50 * sin of the full 1560.
  const double a = 780 * 3.141592653589793 / 32768.0;  // half way along the first chord
  EXPECT_NEAR(particles[0].x, 50.0 * (1.0 + std::cos(2 * a)), 1e-3);
  EXPECT_NEAR(particles[0].y, 50.0 * std::sin(2 * a), 1e-3);
  EXPECT_EQ(particles[0].z, 0.5f * kNpc08RingParticleHeight());
  EXPECT_TRUE(calls.empty());
  for (int i = 62; i < 180; ++i) Play();
  // Emptied so that the count below covers frame 180 alone.
  particles.clear();
  Play();  // 180: the sound, the same radius
  EXPECT_EQ(calls, (std::vector<std::string>{"item hound_break 1", "play 8400 1.000000"}));
  EXPECT_EQ(A().confineRadius, 100.0f);
  EXPECT_EQ(particles.size(), 430u);
  Play();  // 181: widening
  EXPECT_EQ(A().confineRadius, kNpc08RingGrowRate() * kNpc08RingSpread() + kNpc08RingRestRadius());
  for (int i = 182; i < 361; ++i) Play();
  EXPECT_EQ(A().confineRadius, kNpc08RingGrowClamp() * kNpc08RingSpread() + kNpc08RingRestRadius());
  calls.clear();
  // Set beforehand so that the finish can be seen to clear it.
  memory::Store8(machine + kNpc08MachineEmitAlways, 1);
  A().trapped = 1;
  EXPECT_EQ(PartnerFlags(), 0x5A5A5Au);
  Play();  // 361: the finish
  EXPECT_EQ(calls, (std::vector<std::string>{"lower 0", "mode third 1"}));
  EXPECT_EQ(A().confineRadius, kNpc08RingRestRadius());
  EXPECT_EQ(Npc08BreakSequenceFrames.Get(), 0);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().drawPending, 0);
  EXPECT_EQ(A().countdown, 480);
  EXPECT_EQ(PartnerFlags(), 0x010101u);
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineEmitting), 1);
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineEmitAlways), 0);
}

TEST_F(NpcType08ArenaBreakTest, AnUntrappedFinishSwitchesTheFirstObject) {
  // One short of the finish, so a single call reaches frame 361. The countdown of 7 must survive
  // because only a trapped finish writes it.
  Npc08BreakSequenceFrames = 360;
  A().countdown = 7;
  Play();
  EXPECT_EQ(calls, (std::vector<std::string>{"lower 0", "mode first 1"}));
  EXPECT_EQ(A().countdown, 7);
}

TEST_F(NpcType08ArenaBreakTest, AWallLoweredAfterTheSoundEndsTheSequenceWithoutARing) {
  // The next call is frame 201, past the sound, where a clear active flag takes the early exit.
  // The empty log shows that the wall is not lowered again and no level object is switched.
  Npc08BreakSequenceFrames = 200;
  A().active = 0;
  Play();
  EXPECT_TRUE(particles.empty() && calls.empty());
  EXPECT_EQ(PartnerFlags(), 0x010101u);
  EXPECT_EQ(Npc08BreakSequenceFrames.Get(), 0);
  EXPECT_EQ(A().confineRadius, kNpc08RingRestRadius());
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().drawPending, 0);
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineEmitting), 1);
}

}  // namespace
}  // namespace characters
