/*
 * Runs the beam switch through its guest entry points and judges it by the calls it makes and the
 * memory it leaves. The title routines it depends on are replaced by fakes that add a line of text
 * to one shared log, so a test compares the log, whole or filtered by prefix, with the sequence it
 * expects. One fixture lays out a finished switch by hand with a device, a linked object and two
 * heroes; the other runs the constructor and destructor on a filled block. Cases that compare the
 * log clear it first, since lines pile up across calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/beam_device.h"
#include "title/characters/beam_switch.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters::characters_testing {
namespace {

// Guest address of the base object's method table. The first fixture puts stubs in its slots 3 and
// 7; in the second the faked base constructor stores it, so the switch has to overwrite it with
// its own table.
constexpr uint32_t kSwitchBaseTable = 0x1B9F3C;

// %g keeps six significant digits and drops trailing zeros, so 1.0f is logged as 1 and 0.5f as
// 0.5. Values that differ only beyond the sixth digit give the same text.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class BeamSwitchTest : public CharactersTest {
 protected:
  // Leaves an idle switch with index 2 at (100, 50, 4). Hero 0 stands 10 units away, hero 1 stands
  // 200 away, and the device is in phase 1. Tests change only what their case needs.
  void SetUp() override {
    CharactersTest::SetUp();
    // The base object's heading and height.
    memory::Store32(kSwitchBaseTable + 4 * 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
                      EXPECT_EQ(o, self);
                      return uint16_t(0x1234);
                    }));
    memory::Store32(kSwitchBaseTable + 4 * 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
                      EXPECT_EQ(o, self);
                      return 6.0;
                    }));
    // The name is read out of guest memory, so tests compare its text and not an address.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(
        0x6CBC6, [this](uint32_t pack, uint32_t name, uint32_t emitter, float volume) {
          Log("sound " + Hex(pack) + " " + memory::ReadGuestCString(name, 64) + " " + Hex(emitter) + " " + Num(volume));
          return 1;
        });
    linked = MakeObject({});
    SetSlot(linked, kGameObjectSlotSignal, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t o, int32_t v) {
      Log("signal " + Hex(o) + " " + std::to_string(v));
    }));
    // Two words are written whatever the name, which fits the capacity of 2 the tests expect: the
    // linked object, or 0 when the name is not linkName, then a 0.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [this](uint32_t name, uint32_t out, int32_t capacity) {
      const std::string n = memory::ReadGuestCString(name, 64);
      Log("find " + n + " " + std::to_string(capacity));
      memory::Store32(out, n == linkName ? linked : 0);
      memory::Store32(out + 4, 0);
    });
    // The model from the render part has two nodes, hence the lines for nodes 0 and 1 in the glow
    // test. The -99 is for any other model, which would leave those lines out.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) { return m == model ? 2 : -99; });
    // The x written to out carries the node number: node 0 gives 1 and node 1 gives 11, which is
    // how an emit line shows the node it came from. The extent pointer is logged only as present
    // or absent, so no test depends on its address.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t h, int32_t i, uint32_t out,
                        uint32_t extent, uint32_t matrix, float scale) {
          Log("node " + Hex(m) + " " + Hex(pose) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) +
              " " + std::to_string(i) + " " + (extent != 0 ? "scratch" : "none") + " " + Hex(matrix) + " " + Num(scale));
          memory::Ref<math::Vec3f>(out) = {float(10 * i + 1), 2.0f, 3.0f};
        });
    // Only the float at +8, the height of the tested point, is logged. A nonzero result means
    // outside the view.
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t p, float) {
      Log("probe " + Num(memory::LoadF32(p + 8)));
      return outside;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v, float age) {
      Log("emit " + Hex(def) + " " + Num(memory::LoadF32(at)) + " " + Hex(v) + " " + Num(age));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t a, uint32_t b) {
      Log("render " + Hex(o) + " " + Hex(m) + " " + Hex(a) + " " + Hex(b));
    });
    // A full turn is 65536 units, so 16384 gives a sine of 1. The argument is stored before the
    // mask, which lets the hint test check the unwrapped product.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return std::sin(double(a & 0xFFFF) * 6.283185307179586 / 65536.0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      Log("point " + Hex(o) + " " + std::to_string(node));
      memory::Ref<math::Vec3f>(out) = {7.0f, 8.0f, 9.0f};
      return out;
    });
    // The size goes to its own list and not into the log line, because it follows the sine and
    // needs a tolerance where the rest must match exactly.
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha,
                        uint32_t word, uint32_t angle, uint32_t last) {
          sizes.push_back(size);
          Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(a) + " " + std::to_string(r) + " " +
              std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(alpha) + " " + Hex(word) + " " +
              std::to_string(angle) + " " + std::to_string(last));
        });
    // Only slot 0 can report as active here; another slot gives false.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return p == 0 && playerZeroActive; });

    device = Alloc(368);
    RegisteredBeamDevice = device;
    BeamSwitchSpriteTexture = 0x5150;
    model = 0x777000;
    // The constructor does not run in this fixture, so the fields are stored one by one. Those
    // left out must start at zero: the registration test relies on a clear registered flag and on
    // empty device slots.
    self = Alloc(168);
    BeamSwitch& s = Switch();
    s.base.vtable = BeamSwitchVtable();
    s.base.position = {100.0f, 50.0f, 4.0f};
    s.device = device;
    s.index = 2;
    // The render part hands out the model; the component list logs its steps.
    const uint32_t part = MakeObject({{1, Returns(model)}});
    // The render part lies inside the switch, so just the table word of the helper object is
    // copied into it. Calls on the member then land in the helper's stubs.
    memory::Store32(self + offsetof(BeamSwitch, renderPart), memory::Load32(part));
    const uint32_t list = MakeObject({});
    // The list is the switch's member: its slots are asked of the member.
    SetSlot(list, 6, Stub<Thiscall, void(uint32_t)>([this](uint32_t l) {
              EXPECT_EQ(l, self + offsetof(BeamSwitch, ownedObjects));
              Log("list draw");
            }));
    // The member is logged as its offset from the switch, in hex: 88 means byte 136. The record is
    // read at +0, +4, +8 and +24.
    SetSlot(list, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
              EXPECT_EQ(l, self + offsetof(BeamSwitch, ownedObjects));
              Log("list step " + Hex(l - self) + " " + Hex(memory::Load32(r)) + " " + Num(memory::LoadF32(r + 4)) +
                  " " + Num(memory::LoadF32(r + 8)) + " " + std::to_string(memory::Load32(r + 24)));
            }));
    memory::Store32(self + offsetof(BeamSwitch, ownedObjects), memory::Load32(list));
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({});
      // The hero pointers sit 184 bytes apart, one per player slot: 0x44A88C for player 0 and
      // 0x44A944 for player 1.
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
    Game(heroes[0]).position = {110.0f, 50.0f, 4.0f};
    Game(heroes[1]).position = {300.0f, 50.0f, 4.0f};
    BeamDeviceOf(device).phase = 1;
  }
  BeamSwitch& Switch() { return memory::Ref<BeamSwitch>(self); }
  // Activate, Update and DrawSwitch call by guest address, so the registered entry and its calling
  // convention are tested along with the method.
  void Activate(int32_t v) { Call<Thiscall, void(uint32_t, int32_t)>(kBeamSwitchActivateAt, self, v); }
  void Update() { Call<Thiscall, void(uint32_t)>(kBeamSwitchUpdateFrameAt, self); }
  void DrawSwitch() { Call<Thiscall, void(uint32_t)>(kBeamSwitchDrawAt, self); }
  // Keeps the log's order. rfind with position 0 can match only at the start, so it works as a
  // starts-with test.
  std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& s : calls)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  uint32_t self = 0, device = 0, linked = 0, model = 0;
  uint32_t heroes[2] = {};
  uint32_t outside = 0;
  bool playerZeroActive = false;
  // Matches the fixture's index 2. A test that changes the index must change this too, or the
  // search finds nothing.
  std::string linkName = "beamlink2";
  std::vector<int32_t> angles;
  std::vector<float> sizes;
};

// Four conditions must hold together: value 1, not activated, cooldown at or below 0, not
// disabled. The -5 row shows that a negative cooldown counts as finished, and each refused row
// breaks just one condition.
TEST_F(BeamSwitchTest, OnlyTheValueOneActivatesAnIdleSwitch) {
  const struct { int32_t value; uint8_t activated; int32_t cooldown; uint8_t disabled; bool acts; } cases[] = {
      {1, 0, 0, 0, true},  {1, 0, -5, 0, true}, {0, 0, 0, 0, false}, {2, 0, 0, 0, false}, {-1, 0, 0, 0, false},
      {1, 1, 0, 0, false}, {1, 0, 1, 0, false}, {1, 0, 90, 0, false}, {1, 0, 0, 1, false}};
  for (const auto& k : cases) {
    calls.clear();
    Switch().activated = k.activated;
    Switch().cooldown = k.cooldown;
    Switch().disabled = k.disabled;
    // A case that acts moves the device to phase 2, so the phase is put back before each one.
    BeamDeviceOf(device).phase = 1;
    Activate(k.value);
    if (k.acts) {
      // The order is part of the check: the sound first, then the search for the link by the name
      // made from the index, then the signal.
      EXPECT_EQ(calls, (std::vector<std::string>{"sound " + Hex(kNpc11AttackPack) + " switch_on " + Hex(self) + " 1",
                                                 "find beamlink2 2", "signal " + Hex(linked) + " -1"}));
      EXPECT_EQ(Switch().activated, 1);
      EXPECT_EQ(BeamDeviceOf(device).phase, 2);
    } else {
      EXPECT_TRUE(calls.empty()) << k.value << " " << int(k.activated) << " " << k.cooldown << " " << int(k.disabled);
      EXPECT_EQ(Switch().activated, k.activated);
      EXPECT_EQ(BeamDeviceOf(device).phase, 1);
    }
  }
}

TEST_F(BeamSwitchTest, TheLinkGetsMinusOneThenZeroWhenTheCooldownEnds) {
  Switch().index = 3;
  linkName = "beamlink3";
  Activate(1);
  // The device's reset after firing.
  Switch().activated = 0;
  Switch().cooldown = 2;
  // Outside the view there is no glow, so these updates are left with the countdown and the
  // signal.
  outside = 1;
  Update();
  EXPECT_EQ(Switch().cooldown, 1);
  Update();
  EXPECT_EQ(Switch().cooldown, 0);
  Update();
  // Three updates take the cooldown 2, 1, 0, 0. The 0 is sent on the step from 1 to 0, and the
  // third update, which starts at 0, sends nothing more.
  EXPECT_EQ(Only("signal"), (std::vector<std::string>{"signal " + Hex(linked) + " -1", "signal " + Hex(linked) + " 0"}));
  // A missing linked object is no signal.
  calls.clear();
  linkName = "none";
  Switch().cooldown = 1;
  Update();
  // The search still runs when the cooldown ends; only its empty result holds the signal back.
  EXPECT_EQ(Only("find"), (std::vector<std::string>{"find beamlink3 2"}));
  EXPECT_TRUE(Only("signal").empty());
}

TEST_F(BeamSwitchTest, ADisabledSwitchNeitherSignalsNorGlowsButStillSteps) {
  Switch().cooldown = 1;
  Switch().disabled = 1;
  Update();
  EXPECT_EQ(Switch().cooldown, 0);
  // The whole log is compared, so the single line also proves that no search, view probe or node
  // lookup ran, although the cooldown went from 1 to 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"list step 88 " + Hex(self) + " 1 0 0"}));
}

TEST_F(BeamSwitchTest, TheFirstUpdateEntersTheSwitchInTheRegisteredDevice) {
  // The switch starts with a device other than the registered one, so the test shows that the
  // first update replaces the pointer and does not just fill an empty one.
  const uint32_t other = Alloc(368);
  Switch().device = other;
  EXPECT_EQ(BeamDeviceOf(device).switches[2], 0u);
  outside = 1;
  Update();
  EXPECT_EQ(Switch().device, device);
  EXPECT_EQ(Switch().registered, 1);
  EXPECT_EQ(BeamDeviceOf(device).switches[2], self);
  // Registered once: a later device is not taken.
  RegisteredBeamDevice = other;
  Update();
  EXPECT_EQ(Switch().device, device);
  EXPECT_EQ(BeamDeviceOf(other).switches[2], 0u);
}

TEST_F(BeamSwitchTest, AnIndexOutsideTheFourSlotsEntersNothing) {
  Switch().index = 4;
  // A known value in a neighbouring field shows a stray write that the loop over the four slots
  // would miss.
  BeamDeviceOf(device).pulseRate = 1.5f;
  outside = 1;
  Update();
  // The flag is set even though no slot was filled, so the switch does not try again on the next
  // update.
  EXPECT_EQ(Switch().registered, 1);
  for (uint32_t w : BeamDeviceOf(device).switches) EXPECT_EQ(w, 0u);
  EXPECT_EQ(BeamDeviceOf(device).pulseRate, 1.5f);
  // No registered device at all.
  RegisteredBeamDevice = 0;
  Switch().registered = 0;
  Switch().index = 1;
  Update();
  // With nothing registered, the device pointer from the earlier update is replaced by 0.
  EXPECT_EQ(Switch().device, 0u);
}

TEST_F(BeamSwitchTest, GlowsAlongItsNodesByItsState) {
  // Marked as registered so that the device plays no part in these cases.
  Switch().registered = 1;
  const std::string idle = Hex(kSwitchIdleDrawable), active = Hex(kSwitchActiveDrawable),
                    cool = Hex(kSwitchCooldownDrawable), glow = Hex(kSwitchGlowDrawable);
  // The same activated state on ticks 8 and 9 shows its own drawable left out on the odd tick
  // while the glow stays. The idle drawable does appear on odd tick 7. Each node emits its state
  // drawable before the glow.
  const struct { uint8_t activated; int32_t cooldown; int32_t tick; std::vector<std::string> emits; } cases[] = {
      {0, 0, 7, {idle + " 1", glow + " 1", idle + " 11", glow + " 11"}},
      {1, 0, 8, {active + " 1", glow + " 1", active + " 11", glow + " 11"}},
      {1, 0, 9, {glow + " 1", glow + " 11"}},
      {0, 3, 8, {cool + " 1", glow + " 1", cool + " 11", glow + " 11"}},
      {0, 2, 8, {cool + " 1", glow + " 1", cool + " 11", glow + " 11"}}};
  for (const auto& k : cases) {
    calls.clear();
    Switch().activated = k.activated;
    Switch().cooldown = k.cooldown;
    state::GameTick = k.tick;
    // Starts at a value the switch does not write, so the 1 afterwards proves a store, and a
    // remaining 7 proves there was none.
    NodeEmissionFlag = 7;
    Update();
    std::vector<std::string> want;
    for (const auto& e : k.emits) want.push_back("emit " + e + " 2AFA3C 0");
    EXPECT_EQ(Only("emit"), want) << int(k.activated) << " " << k.cooldown << " " << k.tick;
    EXPECT_EQ(Only("probe"), (std::vector<std::string>{"probe 7"}));  // z 4 + 0.5 x height 6
    EXPECT_EQ(Only("node"), (std::vector<std::string>{"node 777000 0 100 50 4 1234 0 scratch 0 1",
                                                      "node 777000 0 100 50 4 1234 1 scratch 0 1"}));
    EXPECT_EQ(NodeEmissionFlag, 1);
  }
  // Outside the view: no emission, the flag untouched.
  calls.clear();
  outside = 1;
  NodeEmissionFlag = 7;
  Update();
  EXPECT_TRUE(Only("emit").empty());
  EXPECT_EQ(NodeEmissionFlag, 7);
}

// The size is base * scale * (1 + sine) + base, so it swings between base and base * (1 + 2 *
// scale). At tick 0 the sine is 0 and the size is base * (1 + scale).
TEST_F(BeamSwitchTest, TheHintPulsesAboutEveryFifteenTicksNearTheSwitch) {
  const float base = kBeamSwitchHintBase(), scale = kBeamSwitchHintScale();
  for (int32_t tick : {0, 3, 15, 18, 1000}) {
    sizes.clear();
    angles.clear();
    calls.clear();
    state::GameTick = tick;
    DrawSwitch();
    ASSERT_EQ(angles.size(), 1u);
    // The angle is passed without wrapping: tick 1000 gives 4368000, which the sine takes as 42624
    // after the mask.
    EXPECT_EQ(angles[0], tick * 4368);
    const double sine = std::sin(double((tick * 4368) & 0xFFFF) * 6.283185307179586 / 65536.0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0], base * scale * (1.0 + sine) + base, 1e-4) << tick;
    // Drawing the object and its list comes before the hint, which is placed at the point returned
    // for node 0, here (7, 8, 9).
    EXPECT_EQ(calls, (std::vector<std::string>{"render " + Hex(self) + " 0 1 1", "list draw", "point " + Hex(self) + " 0",
                                               "sprite 7 8 9 0 64 128 200 255 5150 0 6"}));
  }
  // The pulse's period is 65536 / 4368 ticks: 15 ticks later it is nearly the same.
  state::GameTick = 3;
  sizes.clear();
  DrawSwitch();
  state::GameTick = 18;
  DrawSwitch();
  // Tick 3 gives angle 13104, and tick 18 gives 78624, which wraps to 13088. The 16 units between
  // them barely move the sine.
  EXPECT_NEAR(sizes[0], sizes[1], 0.01f);
  EXPECT_GT(std::fabs(sizes[0] - [&] { state::GameTick = 10; DrawSwitch(); return sizes.back(); }()), 0.5f);
}

TEST_F(BeamSwitchTest, TheHintIsForTheNearerHeroWithinTheRadius) {
  const float r = kBeamSwitchHintRadius();
  // The heroes share the switch's y and z, so their distance is x minus 100. The hero at 300 is
  // 200 away, so the fourth case holds only while the radius is at most 200.
  const struct { float x0, x1; bool zeroActive; bool shown; } cases[] = {
      {100.0f + r - 1.0f, 300.0f, false, true},   // player 0 near
      {100.0f + r, 300.0f, false, false},         // the radius itself is outside
      {300.0f, 100.0f + r - 1.0f, false, true},   // player 1 nearer
      {100.0f + r - 1.0f, 300.0f, true, false},   // slot 0 active: player 1's hero, far away
      {300.0f, 100.0f + r - 1.0f, true, true}};
  for (const auto& k : cases) {
    sizes.clear();
    Game(heroes[0]).position = {k.x0, 50.0f, 4.0f};
    Game(heroes[1]).position = {k.x1, 50.0f, 4.0f};
    playerZeroActive = k.zeroActive;
    DrawSwitch();
    EXPECT_EQ(sizes.size(), k.shown ? 1u : 0u) << k.x0 << " " << k.x1 << " " << k.zeroActive;
  }
  // No hint while activated, cooling down or disabled, nor without heroes.
  Game(heroes[0]).position = {101.0f, 50.0f, 4.0f};
  playerZeroActive = false;
  // Each pass sets one blocker and clears the others: activated, cooling down, disabled, then both
  // hero slots empty.
  for (int k = 0; k < 4; ++k) {
    sizes.clear();
    Switch().activated = k == 0;
    Switch().cooldown = k == 1 ? 1 : 0;
    Switch().disabled = k == 2;
    if (k == 3) {
      memory::Store32(0x44A88C, 0);
      memory::Store32(0x44A88C + 184, 0);
    }
    DrawSwitch();
    EXPECT_TRUE(sizes.empty()) << k;
  }
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

class BeamSwitchBuildTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    // Stands in for the base constructor and fills the fields the switch reads later. The 3 in
    // word8 comes back in the last line of the build log.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("object " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          memory::Store32(s, kSwitchBaseTable);
          Game(s).name = name;
          Game(s).position = {x, y, z};
          Game(s).word8 = 3.0f;
          return s;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) { Log("part " + Hex(m - self)); return m; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this](uint32_t m) { Log("list " + Hex(m - self)); return m; });
    // Logs the device and heading as they are at this moment, which proves both were stored before
    // this call.
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      Log("list10 " + Hex(o) + " device " + Hex(Switch().device) + " heading " + Hex(Switch().spawnHeading));
    });
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u}) {
      // The address is captured by value because the fake outlives the loop; it tells the three
      // readers apart in the log.
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t n) { Log("read " + Hex(at) + " " + Hex(o) + " " + Hex(n)); });
    }
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x59840, [this](uint32_t list, uint32_t key, int32_t n) {
      Log("index " + Hex(list) + " " + memory::ReadGuestCString(key, 64) + " " + std::to_string(n));
      // The build test expects index 3 from 0x103, so the bit above the low byte must be dropped.
      return 0x103;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) { Log("short68 " + Hex(o) + " " + Hex(v)); });
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t o, float v) { Log("word8 " + Hex(o) + " " + Num(v)); });
    Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t m) { Log("~list " + Hex(m - self)); });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { Log("~part " + Hex(m - self)); });
    // Reports which table the object holds when the base teardown begins.
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) {
      Log("~object " + std::string(memory::Load32(o) == BeamSwitchVtable() ? "own table" : "other"));
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("delete " + Hex(o)); });
    self = AllocFilled(168);
    // Nonzero filler, so a field the constructor leaves unset cannot pass for a zero.
    for (uint32_t i = 0; i < 168; ++i) memory::Store8(self + i, 0xAB);
    RegisteredBeamDevice = 0x4440;
    name = AllocString("beam_switch");
  }
  BeamSwitch& Switch() { return memory::Ref<BeamSwitch>(self); }
  uint32_t Build(uint32_t n) {
    // The heading argument has a bit above its low 16, and the log must show BEEF alone.
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kBeamSwitchConstructAt, self, n, 1.0f, 2.0f, 3.0f, 0x10000u | 0xBEEF, 0x6060u);
  }
  uint32_t self = 0, name = 0;
};

TEST_F(BeamSwitchBuildTest, BuildsInOrderAndTakesItsIndexFromTheLevelEntry) {
  EXPECT_EQ(Build(name), self);
  const std::string s = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "object " + Hex(name) + " 1 2 3 6060", "part 58", "list 88", "list10 " + s + " device 4440 heading BEEF",
                       "read CDF6F " + s + " " + Hex(name), "read CF6E2 " + s + " " + Hex(name),
                       "read CE281 " + s + " " + Hex(name), "index 6060 switch_index 0", "short68 " + s + " 2",
                       "word8 " + s + " 3"}));
  EXPECT_EQ(memory::Load32(self), BeamSwitchVtable());
  EXPECT_EQ(Switch().index, 3);
  EXPECT_EQ(Switch().cooldown, 0);
  // The OR is 0 only if all three flags are 0.
  EXPECT_EQ(Switch().activated | Switch().registered | Switch().disabled, 0);
  // The empty definition name reads no definition.
  calls.clear();
  Build(core::kEmptyObjectName);
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("read", 0) == 0; }));
}

TEST_F(BeamSwitchBuildTest, TheDeletingDestructorFreesOnlyWithBitZero) {
  // A foreign table, so on the first pass the own table line can come only from the destructor
  // storing its table before the base teardown.
  memory::Store32(self, 0x999);
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kBeamSwitchDeletingDestructorAt, self, flags)), self);
    // Teardown reverses the build order: list, render part, base object. Flags 1 and 3 then free
    // the block, 0 and 2 do not.
    std::vector<std::string> want{"~list 88", "~part 58", "~object own table"};
    if (flags & 1) want.push_back("delete " + Hex(self));
    EXPECT_EQ(calls, want) << flags;
  }
}

}  // namespace
}  // namespace characters::characters_testing
