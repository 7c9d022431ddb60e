/*
 * Drives UpdateFrame one call at a time against faked engine routines and compares the log of what
 * it called. The fixture sets up a dormant pylon by hand instead of constructing it, and the tests
 * decide whether NpcType07 is current and its shield up. Random draws come from a queue that the
 * test fills, so the rare effect can be made to happen on a chosen frame. One test covers the
 * frames before waking, the other the waking frame and two after it.
 */
#include "title/characters/shield_pylon.h"

#include <deque>
#include <string>
#include <vector>

#include "title/characters/npc_type07.h"
#include "title/characters/test_characters.h"
#include "title/world/object_frame.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

// Formats a guest vector with %g, so whole coordinates print without decimals, as in (1 2 6).
std::string PylonUpdText(uint32_t p) {
  const Vec3f v = memory::Ref<Vec3f>(p);
  char b[96];
  std::snprintf(b, sizeof b, "(%g %g %g)", v.x, v.y, v.z);
  return b;
}

// Keeps the guest addresses that the fakes check their arguments against; a call on the wrong
// holder, part or player fails inside the fake.
class ShieldPylonUpdateTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    holder = Alloc(16);
    pylon = MakeObject({{35, Returns(holder)}}, 704);
    Game(pylon).position = {1.0f, 2.0f, 3.0f};
    // Matches the state that construction leaves, with 0x80 set, so that waking has a bit to
    // clear.
    Game(pylon).stateMaskHigh = 0x91;
    memory::Store8(pylon + offsetof(ShieldPylon, dormant), 1);
    part = Alloc(64);
    boss = MakeObject({}, 2560);
    Game(boss).position = {10.0f, 20.0f, 30.0f};
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t s) {
      const world::MotionStep& m = memory::Ref<world::MotionStep>(s);
      EXPECT_EQ(m.object, o);
      EXPECT_EQ(m.scale, 1.0f);
      // Kept so that the model's fake can check that it is handed the very same step.
      step = s;
      Log("frame " + Hex(o));
      return 0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1050BD, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return part;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t p, uint32_t s, float r) {
      EXPECT_EQ(p, part);
      EXPECT_EQ(s, step);
      Log("advance " + std::to_string(r));
    });
    // Returns the address of the item's name as the animation, which lets the clip fakes below
    // read it back and log it as text.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t clip, float b,
                                                                               uint32_t f) {
      // The player sits 4 bytes into the animated part; both clip fakes insist on that address.
      EXPECT_EQ(p, part + 4);
      Log("blend " + memory::ReadGuestCString(clip, 16) + " " + std::to_string(b) + " " + std::to_string(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x14EDD, [this](uint32_t p, uint32_t clip, uint32_t f) {
      EXPECT_EQ(p, part + 4);
      Log("on top " + memory::ReadGuestCString(clip, 16) + " " + std::to_string(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      // An empty queue gives 50, which is above the limit, so no effect is thrown unless a test
      // asks for one.
      const uint32_t r = draws.empty() ? 50 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new");
      return AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t o, uint32_t creator, float x, float y, float z, float, float, float, int32_t k,
                        uint32_t name) {
          // The pylon, not NpcType07, must be passed as the effect's creator.
          EXPECT_EQ(creator, pylon);
          char b[96];
          std::snprintf(b, sizeof b, "effect (%g %g %g) %d %s", x, y, z, k, memory::ReadGuestCString(name, 16).c_str());
          Log(b);
          return o;
        });
    Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [this](uint32_t p, float s) {
      Log("pair " + PylonUpdText(p) + " " + std::to_string(s));
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5E6u; });
    // Logs both end points as text, because they live in UpdateFrame's stack frame and cannot be
    // read after it returns.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, uint32_t life, uint32_t width, float pa, float pb,
                        uint32_t blue, uint32_t green, uint32_t red, uint32_t target) {
          EXPECT_EQ(m, 0x5E6u);
          char t[160];
          std::snprintf(t, sizeof t, "segment %s %s %u %u %g %g %u %u %u %u", PylonUpdText(a).c_str(),
                        PylonUpdText(b).c_str(), life, width, pa, pb, blue, green, red, target);
          Log(t);
        });
  }
  void Update() { Call<Thiscall, void(uint32_t)>(kShieldPylonUpdateFrameAt, pylon); }
  uint8_t Dormant() { return memory::Load8(pylon + offsetof(ShieldPylon, dormant)); }

  uint32_t pylon = 0, holder = 0, part = 0, boss = 0, step = 0;
  std::deque<uint32_t> draws;
};

// The first update has no NpcType07 and the second has one without its shield up. Both stop after
// the object and model steps, with dormant and the mask unchanged.
TEST_F(ShieldPylonUpdateTest, ItStaysDormantUntilTheShieldIsUp) {
  Update();
  memory::Store32(CurrentNpcType07.kAddress, boss);
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(pylon), "advance 1.000000", "frame " + Hex(pylon),
                                             "advance 1.000000"}));
  EXPECT_EQ(Dormant(), 1);
  EXPECT_EQ(Game(pylon).stateMaskHigh, 0x91u);
}

TEST_F(ShieldPylonUpdateTest, TheShieldWakesItOnceAndItThrowsEffectsAtNpcType07) {
  memory::Store32(CurrentNpcType07.kAddress, boss);
  memory::Ref<NpcType07>(boss).shieldUp = 1;
  // The waking frame: wake clip, active clip, then the mask going from 0x91 to 0x11. The queue is
  // empty, so the draw of 50 ends it there.
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(pylon), "advance 1.000000", "blend pylon_wake 0.250000 2",
                                             "on top pylon_active 6", "mask " + Hex(pylon) + " 0 11"}));
  EXPECT_EQ(Dormant(), 0);
  calls.clear();
  // The first frame draws 3 and stops; the second draws 102, whose remainder of 2 passes.
  draws = {3, 102};  // 3 per cent of the frames: 0, 1 or 2
  Update();
  Update();
  // No clip is logged on either frame, which shows that waking happens once, while the mask call
  // repeats. The ends are raised by 3: z goes from 3 to 6 at the pylon and from 30 to 33 at
  // NpcType07.
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(pylon), "advance 1.000000", "mask " + Hex(pylon) + " 0 11",
                                             "frame " + Hex(pylon), "advance 1.000000", "mask " + Hex(pylon) + " 0 11",
                                             "new", "effect (1 2 6) 16 pylon_spark", "pair (1 2 6) 1.500000",
                                             "segment (1 2 6) (10 20 33) 10 600 0.5 0.25 350 0 0 0"}));
}

}  // namespace
}  // namespace characters
