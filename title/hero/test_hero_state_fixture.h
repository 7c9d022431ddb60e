/*
 * Builds a hero in guest memory whose virtual calls and helper routines land in fakes, so that a
 * single state routine can be run and judged by the lines it leaves in `calls`. SetUp links the
 * state objects, the hero's vtable, its motion member and its component list to each other. A test
 * then adds clips with Animation(), sets the values the fakes should answer, and starts a routine
 * with Run() or RunWith(). Both empty `calls` first, so the log holds that one run, in call order.
 */
#pragma once
// A hero for the state tests: its animation table, its animation player's tracks, a motion
// member and fakes of the hero routines the states call, each writing one line to `calls`.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {

// The members `animationEvents`, `moveEvents`, `motionVelocity` and `components` are what the
// fakes answer and may be changed between runs, because the fakes read them at the time of the
// call.
class HeroStateFixture : public testing_guest::GuestTest {
 protected:
  // The numbers are grouped by object: the hero's slots use their own index, the component list's
  // start at 100 and the motion member's at 200. Slot 5 of the motion member is thus
  // FixtureSlot(205), at 0x0F8000 + 820.
  static constexpr uint32_t kFixtureSlots = 0x0F8000;  // fakes of virtual slots, 4 bytes apart

  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // There is room for 100 entries of 8 bytes, so Animation() takes entry numbers 0 to 99.
    table = Alloc(8 * 100);
    memory::Store32(hero + 608, table);
    for (uint32_t n = 0; n < kHeroStateCount; ++n) {
      // Each state object lies inside the hero and holds a pointer back to it at +4. A state
      // routine is called with the state's address, so this is its way to the hero.
      memory::Store32(hero + core::kHeroStates[n].offset + 4, hero);
      Hero(hero).stateTable[n] = hero + core::kHeroStates[n].offset;
    }
    motion = Alloc(16);
    std::vector<uint32_t> slots(42, 0);
    slots[0] = FixtureSlot(0);
    slots[1] = FixtureSlot(1);
    slots[2] = FixtureSlot(2);
    slots[34] = FixtureSlot(34);
    slots[41] = FixtureSlot(41);
    heroVtable = FixtureTable(slots);
    memory::Store32(hero, heroVtable);
    list = Alloc(16);
    memory::Store32(list, FixtureTable({0, 0, FixtureSlot(102)}));
    // Slot 9 gets an address here but no fake in SetUp, so a test can install its own at
    // FixtureSlot(209).
    memory::Store32(motion, FixtureTable({0, 0, 0, 0, FixtureSlot(204), FixtureSlot(205), 0, 0, FixtureSlot(208),
                                          FixtureSlot(209)}));
    position = Alloc(12);
    // The hero's slots check they are asked of the hero, its motion member's and component
    // list's of them.
    Fake<guest::Thiscall, uint32_t(uint32_t)>(FixtureSlot(1), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return position;
    });
    Fake<guest::Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(0), [this](uint32_t h, uint32_t p) {
      EXPECT_EQ(h, hero);
      Log("place " + F(memory::LoadF32(p)) + " " + F(memory::LoadF32(p + 4)) + " " + F(memory::LoadF32(p + 8)));
    });
    Fake<guest::Thiscall, void(uint32_t, int32_t)>(FixtureSlot(2), [this](uint32_t h, int32_t a) {
      EXPECT_EQ(h, hero);
      // The heading is cut to 16 bits, so -1 is logged as "heading FFFF".
      Log("heading " + Hex(uint32_t(a) & 0xFFFF));
    });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(FixtureSlot(34), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return motion;
    });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(FixtureSlot(41), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return list;
    });
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(FixtureSlot(102), [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      // Any nonzero answer stands for a component that is present; 0x4444 is not an object and
      // must not be read through.
      return std::find(components.begin(), components.end(), type) != components.end() ? 0x4444u : 0u;
    });
    Fake<guest::Thiscall, void(uint32_t, uint32_t, uint32_t)>(FixtureSlot(204), [this](uint32_t m, uint32_t owner,
                                                                                       uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(owner, hero);
      Log("velocity " + F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)) + " " + F(memory::LoadF32(v + 8)));
    });
    // The vector comes back through a buffer the caller supplies, and the answer is that buffer's
    // address.
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(FixtureSlot(205), [this](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      memory::Ref<math::Vec3f>(out) = motionVelocity;
      return out;
    });
    Fake<guest::Thiscall, void(uint32_t, float)>(FixtureSlot(208), [this](uint32_t m, float v) {
      EXPECT_EQ(m, motion);
      Log("vertical " + F(v));
    });
    Fake<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t self, int32_t s) {
      EXPECT_EQ(self, hero);
      Log("request " + std::to_string(s));
      return 1u;
    });
    Fake<guest::Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t self, float rate) {
      EXPECT_EQ(self, hero);
      Log("animate " + F(rate));
      return animationEvents;
    });
    Fake<guest::Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(
        kMoveStepAt, [this](uint32_t self, int32_t mode, uint32_t pad, uint32_t external) {
          EXPECT_EQ(self, hero);
          // A missing pad is logged as " 0", and the external vector is added just when one is
          // passed: "move 1 pad" without it, "move 1 pad 0 2 0" with it.
          std::string line = "move " + std::to_string(mode) + (pad != 0 ? " pad" : " 0");
          if (external != 0) {
            line += " " + F(memory::LoadF32(external)) + " " + F(memory::LoadF32(external + 4)) + " " +
                    F(memory::LoadF32(external + 8));
          }
          Log(line);
          return moveEvents;
        });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float a, float b, uint32_t flags) {
          // The animation player is a part of the hero at +164, so this also catches a call that
          // passes the hero itself.
          EXPECT_EQ(player, hero + 164);
          Log("play " + Name(clip) + " " + F(a) + " " + F(b) + " " + Hex(flags));
          return 1u;
        });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float a, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          Log("push " + Name(clip) + " " + F(a) + " " + Hex(flags));
          return 1u;
        });
    Fake<guest::Cdecl, void(uint32_t, int32_t)>(0x1472D, [this](uint32_t player, int32_t n) {
      EXPECT_EQ(player, hero + 164);
      Log("detach " + std::to_string(n));
    });
    // The clip's frame count is answered as a float in xmm0, read from the +4 where Animation()
    // put it. A null clip fails the check.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_NE(Name(clip), "0") << "a clip of the hero's table";
      return float(memory::Load32(clip + 4));
    });
    PlantF32(0x1B4A24, 0.125f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1DE2A4, -2.0f);
    PlantF32(0x1BD248, 0.25f);
    // This is the clock word that Tick() sets, so a test starts at 100 unless it changes the time.
    PlantU32(0x2AFD58, 100);
  }

  static uint32_t FixtureSlot(uint32_t k) { return kFixtureSlots + 4 * k; }
  uint32_t FixtureTable(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(t + 4 * k, slots[k]);
    return t;
  }
  // Animation entry n with a frame count; named "e<n>" in the calls.
  uint32_t Animation(int32_t n, int32_t frames) {
    // Animation(3, 20) stores the clip's address at table + 8 x 3 + 4 = +28 and its 20 frames at
    // the clip's +4, and the log then calls it "e3".
    const uint32_t a = Alloc(40);
    memory::Store32(a + 4, uint32_t(frames));
    memory::Store32(table + 8 * uint32_t(n) + 4, a);
    names.push_back({a, "e" + std::to_string(n)});
    return a;
  }
  std::string Name(uint32_t clip) const {
    // A clip without a name is logged by its address in hexadecimal, so an unexpected one still
    // shows in the comparison.
    for (const auto& [a, n] : names) if (a == clip) return n;
    return clip == 0 ? "0" : Hex(clip);
  }
  static std::string F(float v) {
    char b[32];
    // %g drops trailing zeros, so expected lines say "1" and "0.25", not "1.000000".
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  bool CalledPrefix(const std::string& s) const {
    // A match at position 0 means the line begins with `s`, which lets a test ignore the arguments
    // after a call's name.
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& k) { return k.rfind(s, 0) == 0; });
  }
  // The tracks are 32 bytes each and start 8 bytes into the animation player, at hero + 172.
  uint32_t HeroTrackField(int32_t k, uint32_t offset) const { return hero + 172 + 32 * uint32_t(k) + offset; }
  uint32_t State(int32_t n) const { return hero + core::kHeroStates[n].offset; }
  HeroCharacter& H() { return Hero(hero); }
  void Tick(int32_t t) { PlantU32(0x2AFD58, uint32_t(t)); }
  // Lays out the input fields at their byte offsets: the held and pressed button words at +12 and
  // +16, the stick at +24 and +28.
  uint32_t Pad(float x = 0.0f, float y = 0.0f, uint32_t held = 0, uint32_t pressed = 0) {
    const uint32_t p = Alloc(56);
    PlantU32(p + 12, held);
    PlantU32(p + 16, pressed);
    PlantF32(p + 24, x);
    PlantF32(p + 28, y);
    return p;
  }
  // Runs a state's routine through its guest entry: with the pad for an update, without for the rest.
  void Run(uint32_t at, int32_t n) {
    calls.clear();
    Call<guest::Thiscall, void(uint32_t)>(at, State(n));
  }
  void RunWith(uint32_t at, int32_t n, uint32_t pad) {
    calls.clear();
    // The routine has to take its pad argument off the stack itself, so the stack pointer must be
    // the same after the call as before it.
    const uint32_t esp = c.esp;
    Call<guest::Thiscall, void(uint32_t, uint32_t)>(at, State(n), pad);
    EXPECT_EQ(c.esp, esp);
  }

  uint32_t hero = 0, table = 0, motion = 0, list = 0, position = 0, heroVtable = 0;
  uint16_t animationEvents = 0, moveEvents = 0;
  math::Vec3f motionVelocity{0, 0, 0};
  std::vector<uint32_t> components;
  std::vector<std::pair<uint32_t, std::string>> names;
  std::vector<std::string> calls;
};

}  // namespace hero
