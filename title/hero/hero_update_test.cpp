/*
 * Drives the hero's update on a hand-built hero and checks which calls it makes, in what order and
 * with what values. SetUp plants tables, image constants and both player slots, and installs fakes
 * that log short lines; a test changes a few of these, calls Step and looks at the log or at
 * memory. Step empties the log first, but guest memory keeps its changes from one Step to the next
 * within a test. The defaults describe a quiet one-player step: no pending state, no jump, no swap
 * and no rumble.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The numbers are grouped by owner so that fakes don't collide: below 100 the hero, 102 and 107
// the component list, 201 the render part, 305 memberE, 400 and up the states, and 500 and up the
// state-change slots.
constexpr uint32_t kUpdateTestSlots = 0x0F4000;  // fakes of the virtual slots, 4 bytes apart
constexpr uint32_t kUpdateTestIdle = 0x44A7C0;

// The fixture's fields serve as inputs to the fakes: aiSlot, followMode, viewInactive, floorGap
// and blockingComponent steer what the update is told.
class HeroUpdateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    other = Alloc(2048);
    position = Alloc(12);
    PlantF32(position, 1.0f);
    PlantF32(position + 4, 2.0f);
    PlantF32(position + 8, 3.0f);
    list = Alloc(16);
    part = Alloc(16);
    // 59 entries because 58 is the highest index the update calls; the unused ones stay 0.
    std::vector<uint32_t> heroSlots(59, 0);
    heroSlots[1] = Slot(1);
    heroSlots[5] = Slot(5);
    heroSlots[38] = Slot(38);
    heroSlots[41] = Slot(41);
    heroSlots[58] = Slot(58);
    PlantU32(hero, Table(heroSlots));
    PlantU32(list, Table({0, 0, Slot(102), 0, 0, 0, 0, Slot(107)}));
    PlantU32(part, Table({0, Slot(201)}));
    // memberE is part of the hero, so its table pointer is planted at an offset inside it, not in
    // an object of its own.
    PlantU32(hero + 1896, Table({0, 0, 0, 0, 0, Slot(305)}));
    // Each state gets its own object and its own update fake, so the log shows which state ran and
    // with which record.
    for (uint32_t n = 0; n < kHeroStateCount; ++n) {
      const uint32_t state = Alloc(16);
      PlantU32(state, Table({0, 0, Slot(400 + n)}));
      H().stateTable[n] = state;
      // Captures by value because the fake is called long after this loop's n and state are gone.
      Fake<Thiscall, void(uint32_t, uint32_t)>(Slot(400 + n), [=, this](uint32_t self, uint32_t record) {
        EXPECT_EQ(self, state);
        Log("state " + std::to_string(n) + " " + Hex(record));
      });
    }
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(1), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return position;
    });
    // A radius of 3 with the planted factor 0.5 gives the 1.5 seen in the "floor" lines.
    Fake<Thiscall, double(uint32_t)>(Slot(5), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return 3.0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(38), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(41), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return list;
    });
    Fake<Thiscall, void(uint32_t, float, float, float)>(Slot(58), [this](uint32_t self, float x, float y, float z) {
      EXPECT_EQ(self, hero);
      Log("eye " + F(x) + " " + F(y) + " " + F(z));
    });
    // Returns 0 by default, meaning the blocking component is absent and the state's update runs.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(102), [this](uint32_t self, uint32_t type) {
      EXPECT_EQ(self, list);
      EXPECT_EQ(type, 0x1DE118u);
      return blockingComponent;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(Slot(107), [this](uint32_t self, uint32_t ctx) {
      EXPECT_EQ(self, list);
      EXPECT_EQ(memory::Load32(ctx), hero);
      EXPECT_EQ(memory::Load32(ctx + 4), 0x3F800000u);
      // The five words after the first two must be zero, so nothing left on the guest stack may
      // show through.
      for (uint32_t at = 8; at < 28; at += 4) EXPECT_EQ(memory::Load32(ctx + at), 0u) << at;
      // Remembered so that the memberE fake can check it is handed the very same context.
      context = ctx;
      Log("components");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(Slot(305), [this](uint32_t self, uint32_t ctx) {
      EXPECT_EQ(self, hero + 1896);
      EXPECT_EQ(ctx, context);
      Log("memberE");
    });
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(201), [this](uint32_t self) {
      EXPECT_EQ(self, part);
      Log("part");
      return 0u;
    });
    for (auto [at, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x7D707, "decay"}, {0x8010F, "timers"}, {0x7E7B0, "carry"}, {0x8453E, "hit"}, {0x7E39D, "trail"}}) {
      // The name is copied into the fake, as the loop's own string ends with each pass.
      Fake<Thiscall, void(uint32_t)>(at, [this, n = name](uint32_t self) {
        EXPECT_EQ(self, hero);
        Log(n);
      });
    }
    Fake<Thiscall, uint32_t(uint32_t)>(0xE0363, [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      Log("tint");
      return 0u;
    });
    // The default aiSlot of -1 matches neither player, so nobody is driven by the computer.
    Fake<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, [this](int32_t i) { return i == aiSlot; });
    Fake<Cdecl, uint32_t(int32_t)>(kCallPlayerSlotObjectSlot1At, [this](int32_t i) {
      Log("ai step " + std::to_string(i));
      return 0u;
    });
    Fake<Cdecl, int32_t(int32_t)>(kCallPlayerSlotObjectSlot4At, [this](int32_t i) {
      Log("follow mode " + std::to_string(i));
      return followMode;
    });
    Fake<Cdecl, void(int32_t, int32_t)>(kCallPlayerSlotObjectSlot5At, [this](int32_t i, int32_t m) {
      Log("set follow " + std::to_string(i) + " " + std::to_string(m));
    });
    pads[0] = Alloc(56);
    pads[1] = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
      Log("pad " + std::to_string(i));
      return pads[i];
    });
    // A true result here makes the update use the idle record.
    Fake<Cdecl, bool()>(0x57F86, [this] { return viewInactive; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t name, uint32_t w) {
      EXPECT_EQ(dir, 0x6060u);
      EXPECT_EQ(name, 0x1BD1B0u);
      EXPECT_EQ(w, 1u);
      const uint32_t e = Alloc(12);
      // The sound handle sits at + 4 of the entry; 0x5151 marks the follow-mode sound, while the
      // swap sound is 0x5252.
      PlantU32(e + 4, 0x5151);
      return e;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t, float v) {
      EXPECT_EQ(v, 1.0f);
      Log("sound " + Hex(s));
      return 0;
    });
    Fake<Cdecl, void(int32_t, float)>(0x5DF36, [this](int32_t p, float s) {
      Log("rumble " + std::to_string(p) + " " + F(s));
    });
    Fake<Cdecl, bool(int32_t, int32_t)>(kIsPlayerActionAllowedAt, [this](int32_t i, int32_t s) {
      Log("allowed " + std::to_string(i) + " " + std::to_string(s));
      // Answers yes each time, so whether "allowed" appears depends only on the tests made before
      // it.
      return true;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
        0x75C61, [this](uint32_t level, float x, float y, float z, float r, uint32_t kind) {
          EXPECT_EQ(level, 0x5150u);
          EXPECT_EQ(kind, 8u);
          Log("floor " + F(x) + " " + F(y) + " " + F(z) + " " + F(r));
          return floorGap;
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t self, int32_t s) {
      EXPECT_EQ(self, hero);
      Log("request " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, void(int32_t)>(0x83340, [this](int32_t i) {
      Log("swap to " + std::to_string(i));
      // Swaps the ports as a real switch would, so the port read afterwards gives 1 and the voice
      // line is logged for player 1. They stay swapped in later steps of the same test.
      PlantU8(kPlayerPorts, 1);
      PlantU8(kPlayerPorts + 1, 0);
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      Log("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    Fake<Cdecl, uint8_t(uint32_t)>(0x97137, [this](uint32_t h) {
      Log(std::string("end power ") + (h == hero ? "hero" : h == other ? "other" : Hex(h)));
      return 0;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(item, 0x1BD19Cu);
      EXPECT_EQ(load, 1u);
      return 0x5252u;
    });
    // Leaves LastPortSwapTick alone, so the tests set it themselves to choose whether the sound is
    // due.
    Fake<Cdecl, uint32_t()>(kSwapPlayerPortsOncePerTickAt, [this] {
      Log("swap once");
      return 1u;
    });
    // Mask reads and writes go to the hero's own words at + 80 and + 84, so later checks in the
    // same step see the new bits.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return (uint64_t(memory::Load32(self + 84)) << 32) | memory::Load32(self + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t self, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(self, hero);
      PlantU32(self + 80, lo);
      PlantU32(self + 84, hi);
      // Only the low half is logged; the high half goes to memory without a line.
      Log("mask " + Hex(lo));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x7F9A8, [this](uint32_t self, uint32_t record, int32_t mode) {
      EXPECT_EQ(self, hero);
      Log("prompt " + Hex(record) + " " + std::to_string(mode));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t)>(
        0x7DED8, [this](uint32_t model, uint32_t resource, uint32_t player, uint32_t owner, uint32_t at,
                        int32_t heading, float scale, uint32_t flag) {
          EXPECT_EQ(model, 0x3300u);
          EXPECT_EQ(resource, 0x3400u);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(at, position);
          // The planted angle 0xE000 read as a signed 16-bit value.
          EXPECT_EQ(heading, -0x2000);
          EXPECT_EQ(scale, 1.0f);
          EXPECT_EQ(flag, 1u);
          Log("model");
        });

    PlantU32(0x1B3D70, 0x3F800000);
    // The fractions planted here are exact in binary, which lets the tests hit a limit exactly and
    // check the strict comparisons.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B49C0, 0.25f);
    PlantF32(0x1B83D0, 0.5f);
    PlantF32(0x1B4FB0, 0.75f);
    PlantF32(0x1B4A24, 0.125f);
    PlantF32(0x1BD198, -500.0f);
    PlantU32(0x1B8A88, 0x12345678);
    // Lies below the planted -500, so the lower limit has no effect unless a test raises it.
    PlantF32(0x1DE554, -1000.0f);
    PlantU32(0x2AE0F0, 0x6060);
    PlantU32(0x2AFD54, 0x5150);
    PlantU8(0x2C3011, 1);
    PlantU32(0x2C2F90, 1);
    // Tick 100 is past the warm-up and divisible by neither 45 nor 60, so by default the model is
    // placed once and no rumble is due.
    PlantU32(0x2AFD58, 100);
    // Player 0's word only; 0x0400 is the button the first test holds.
    PlantU32(0x2C43D8, 0x0400);

    H().player = 0;
    H().base.objectHeight = 4.0f;
    H().base.rectAngle = 0xE000;
    H().base.position = {1.0f, 2.0f, 3.0f};
    H().heroFlags = 1;
    H().currentState = 0;
    H().pendingState = kNoState;
    H().model = 0x3300;
    H().modelResource = 0x3400;
    // Nonzero on purpose, as is the 7 below: it makes the update's clearing visible.
    H().velocity[0] = H().velocity[1] = 9.0f;
    memory::Store32(hero + 884, 7);
    PlayerSlotOf(0).heroIndex = 4;
    PlayerSlotOf(0).hero = hero;
    // 40 of 50 is 0.8, above both rumble limits.
    PlayerSlotOf(0).health = 40.0f;
    PlayerSlotOf(0).maxHealth = 50.0f;
    PlayerSlotOf(1).hero = other;
    PlayerSlotOf(1).health = 30.0f;
    PlantU8(kPlayerPorts, 0);
    PlantU8(kPlayerPorts + 1, 1);
  }

  static uint32_t Slot(uint32_t k) { return kUpdateTestSlots + 4 * k; }
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(t + 4 * k, slots[k]);
    return t;
  }
  static std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  // Upper case without a prefix, which is why the expected lines read 44A7C0 and 10200000.
  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // Matches the start of a line, for checks where the rest, such as a record's address, doesn't
  // matter.
  bool CalledPrefix(const std::string& s) const {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& k) { return k.rfind(s, 0) == 0; });
  }
  HeroCharacter& H() { return Hero(hero); }
  // The stack pointer must be back where it was, which covers the context frame taken inside the
  // update.
  void Step() {
    calls.clear();
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(kHeroUpdateAt, hero);
    EXPECT_EQ(c.esp, esp);
  }

  uint32_t hero = 0, other = 0, position = 0, list = 0, part = 0, context = 0;
  uint32_t pads[2] = {};
  uint32_t blockingComponent = 0;
  int32_t aiSlot = -1;
  int32_t followMode = 0;
  bool viewInactive = false;
  double floorGap = 0.0;
  std::vector<std::string> calls;
};

TEST_F(HeroUpdateTest, OneStepInOrder) {
  PlantU32(pads[0] + 12, 0x0400);          // the hold button
  // 0x0140 is 0x40 and 0x100 together, so one record both picks a follow mode and triggers the
  // switch.
  PlantU32(pads[0] + 16, 0x0140);          // follow mode 2 and the switch to the partner
  PlantU32(0x2AFD58, 5);                   // the first ticks place the model four times
  floorGap = 0.25;
  // 5 is above both -500 and the hero's z of 3, so the fall bit and damage are due.
  PlantF32(0x1DE554, 5.0f);                // the level's limit lies above the hero
  PlayerSlotOf(0).countdown88 = 0;
  PlayerSlotOf(0).countdown79 = 1;
  PlayerSlotOf(0).countdown7A = 3;
  // The mask goes from 10000000 to 10200000 when the fall bit is set, then to 200000 when
  // countdown79 runs out and its bit is cleared.
  H().base.stateMaskLow = 0x10000000;
  H().hitKindWord = 0x55;
  Step();
  const std::string pad = Hex(pads[0]);
  const std::vector<std::string> order = {
      "components", "memberE", "eye 1 2 5", "decay", "timers", "carry", "part", "tint", "pad 0", "follow mode 1",
      "set follow 1 2", "sound 5151", "allowed 0 0", "state 0 " + pad, "floor 1 2 3 1.5", "request 6",
      "swap to 0", "pad 0", "voice 1 19", "mask 10200000", "hit", "prompt " + pad + " 0", "model", "model",
      "model", "model", "trail", "mask 200000"};
  // The second "pad 0" is the record being fetched again after the switch, before the voice line.
  EXPECT_EQ(calls, order);
  EXPECT_EQ(memory::Load32(hero + 884), 1u);
  EXPECT_EQ(H().velocity[0], 0.0f);
  EXPECT_EQ(H().velocity[1], 0.0f);
  EXPECT_EQ(memory::LoadF32(hero + 480), 40.0f);
  EXPECT_EQ(memory::Load8(hero + 1444), 1);
  EXPECT_EQ(H().hitKindWord, 0u);
  // The planted damage word must arrive bit for bit.
  EXPECT_EQ(memory::Load32(hero + 1188), 0x12345678u);
  // It started at 0 and must not go below.
  EXPECT_EQ(PlayerSlotOf(0).countdown88, 0);
  EXPECT_EQ(PlayerSlotOf(0).countdown79, 0);
  EXPECT_EQ(PlayerSlotOf(0).countdown7A, 2);
  // From tick 10 on the model is placed once; the same follow mode plays nothing.
  PlantU32(0x2AFD58, 10);
  // Now equal to what button 0x40 asks for, so no change is expected.
  followMode = 2;
  PlantU32(pads[0] + 12, 0);
  PlantU32(pads[0] + 16, 0x40);
  Step();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "model"), 1);
  EXPECT_FALSE(CalledPrefix("set follow"));
  EXPECT_FALSE(CalledPrefix("allowed"));
  // With the button released, the request set in the previous step must be gone.
  EXPECT_EQ(memory::Load32(hero + 884), 0u);
}

TEST_F(HeroUpdateTest, FollowModeButtons) {
  struct Case {
    uint32_t pressed;
    int32_t mode;
  };
  // Combined buttons show the priority: 0x40 first, then 0x200, then 0x80. The last case presses a
  // button that picks no mode, marked by -1.
  const Case cases[] = {{0x40 | 0x200 | 0x80, 2}, {0x200 | 0x80, 0}, {0x80, 1}, {0x8, -1}};
  // A current mode of -1 differs from each mode on offset, so none of the cases is dropped as
  // unchanged.
  followMode = -1;
  for (const Case& k : cases) {
    PlantU32(pads[0] + 16, k.pressed);
    Step();
    EXPECT_EQ(Called("set follow 1 " + std::to_string(k.mode)), k.mode >= 0) << k.pressed;
    EXPECT_EQ(CalledPrefix("set follow"), k.mode >= 0) << k.pressed;
  }
  // Two players, or a computer-driven hero, choose nothing.
  PlantU32(pads[0] + 16, 0x80);
  aiSlot = 0;
  Step();
  // The current mode isn't even asked for, as the whole choice is skipped.
  EXPECT_FALSE(CalledPrefix("follow mode"));
  EXPECT_TRUE(Called("ai step 0"));
  aiSlot = -1;
  PlantU32(0x2C2F90, 2);
  Step();
  EXPECT_FALSE(CalledPrefix("follow mode"));
}

TEST_F(HeroUpdateTest, IdleRecordWhileInputIsBlocked) {
  // The 0 stands for the case that has no word to plant: there the view-state fake returns true
  // instead. Each pass raises one block by itself.
  const uint32_t blocks[] = {0x2C44F4, 0, 0x2AE0D8};
  for (const uint32_t word : blocks) {
    PlantU32(0x2C44F4, 0);
    PlantU32(0x2AE0D8, 0);
    viewInactive = word == 0;
    if (word) PlantU32(word, 1);
    Step();
    EXPECT_TRUE(Called("state 0 44A7C0")) << std::hex << word;
    // The pad is not fetched at all, and the state and prompt still run, on the idle record.
    EXPECT_FALSE(Called("pad 0")) << std::hex << word;
    EXPECT_TRUE(Called("prompt 44A7C0 0")) << std::hex << word;
  }
}

TEST_F(HeroUpdateTest, FloorCheckConditions) {
  floorGap = 0.25;
  struct Case {
    int32_t heroIndex, state;
    uint8_t flags, hover, outdoor;
    bool checks;
  };
  // The first case meets each condition; the others break one each: hero index 2, flag bit clear,
  // hovering, already in state 6, and the check byte off.
  const Case cases[] = {{4, 0, 1, 0, 1, true},  {2, 0, 1, 0, 1, false}, {4, 0, 0, 0, 1, false},
                        {4, 0, 1, 1, 1, false}, {4, 6, 1, 0, 1, false}, {4, 0, 1, 0, 0, false}};
  for (const Case& k : cases) {
    PlayerSlotOf(0).heroIndex = k.heroIndex;
    H().currentState = k.state;
    H().heroFlags = k.flags;
    H().hoverMode = k.hover;
    PlantU8(0x2C3011, k.outdoor);
    Step();
    EXPECT_EQ(CalledPrefix("floor"), k.checks) << k.heroIndex << k.state << int(k.flags) << int(k.hover);
  }
  // At the reach itself no jump is asked.
  PlayerSlotOf(0).heroIndex = 4;
  H().currentState = 0;
  H().heroFlags = 1;
  H().hoverMode = 0;
  PlantU8(0x2C3011, 1);
  // Exactly the planted reach: the floor is still queried, but the gap must be greater to ask for
  // a jump.
  floorGap = 0.125;
  Step();
  EXPECT_TRUE(CalledPrefix("floor"));
  EXPECT_FALSE(Called("request 6"));
}

TEST_F(HeroUpdateTest, DefeatedSkipsSwapsLimitHitAndPrompt) {
  H().base.stateMaskLow = kDefeatedMaskBit;
  PlantU32(pads[0] + 16, 0x100);
  // Well above the hero, so the limit would set mask bits and damage if the defeated hero weren't
  // passed over.
  PlantF32(0x1DE554, 50.0f);
  H().currentState = 12;
  Step();
  // The state's own update still runs for a defeated hero.
  EXPECT_TRUE(CalledPrefix("state 12"));
  for (const char* skipped : {"swap", "hit", "prompt", "mask", "voice"}) EXPECT_FALSE(CalledPrefix(skipped)) << skipped;
  // A component of the blocking type stops the state's own update only.
  H().base.stateMaskLow = 0;
  // Stands for a component that was found; the update only compares it with 0.
  blockingComponent = 0x7777;
  Step();
  EXPECT_FALSE(CalledPrefix("state"));
  EXPECT_TRUE(Called("hit"));
}

TEST_F(HeroUpdateTest, PortSwaps) {
  // One player: no switch while carrying over the head, setting down or throwing.
  PlantU32(pads[0] + 16, 0x100);
  // These are the modes that refuse the switch; the same press with mode 1 goes through further
  // down.
  for (const int32_t carry : {2, 3, 5}) {
    H().carryMode = carry;
    Step();
    EXPECT_FALSE(CalledPrefix("swap")) << carry;
  }
  // A fallen partner takes no swap either.
  H().carryMode = 1;
  // Equal to the planted limit of 0, which already counts as fallen.
  PlayerSlotOf(1).health = 0.0f;
  Step();
  EXPECT_FALSE(CalledPrefix("swap"));
  PlayerSlotOf(1).health = 30.0f;
  // The new port drives a computer's hero: no voice line.
  aiSlot = 1;
  Step();
  EXPECT_TRUE(Called("swap to 0"));
  EXPECT_FALSE(CalledPrefix("voice"));
  aiSlot = -1;

  // Two players: both must press the button; the sound and the power ends once a tick.
  PlantU32(0x2C2F90, 2);
  PlantU32(pads[0] + 16, 0);
  // This player merely holds the button, which is enough as long as the partner's shows as
  // pressed.
  PlantU32(pads[0] + 12, 0x100);
  PlantU32(pads[1] + 16, 0x100);
  // The swap's own steps, in their order: both heroes' powers end, the sound, the swap.
  const auto swapSteps = [this] {
    std::vector<std::string> got;
    for (const std::string& line : calls)
      if (line.rfind("end power", 0) == 0 || line.rfind("sound", 0) == 0 || line.rfind("swap", 0) == 0) got.push_back(line);
    return got;
  };
  // Differs from the current tick of 100, so the swap is the first in this tick and the cues and
  // sound are due.
  LastPortSwapTick = 99;
  Step();
  EXPECT_EQ(swapSteps(), (std::vector<std::string>{"end power hero", "end power other", "sound 5252", "swap once"}));
  // Equal to the current tick: only the swap routine is called again.
  LastPortSwapTick = 100;
  Step();
  EXPECT_EQ(swapSteps(), std::vector<std::string>{"swap once"});
  // With the partner's press gone, this player's held button does nothing.
  PlantU32(pads[1] + 16, 0);
  Step();
  EXPECT_FALSE(CalledPrefix("swap"));
}

TEST_F(HeroUpdateTest, LowHealthRumble) {
  struct Case {
    float health;
    uint32_t tick;
    bool rumbles;
  };
  // Ratios against 50: below 0.25 every 45 ticks, below 0.5 every 60, none from 0.5 on or when dead.
  const Case cases[] = {{10.0f, 90, true},  {10.0f, 60, false}, {20.0f, 120, true}, {20.0f, 90, false},
                        {25.0f, 120, false}, {0.0f, 90, false},
                        // exactly a quarter is not below it: every 60 ticks
                        {12.5f, 90, false}, {12.5f, 120, true}};
  // Health 10 gives 0.2 and period 45: tick 90 fits and tick 60 does not. Health 20 gives 0.4 and
  // period 60: tick 120 fits and tick 90 does not.
  for (const Case& k : cases) {
    PlayerSlotOf(0).health = k.health;
    PlantU32(0x2AFD58, k.tick);
    Step();
    EXPECT_EQ(Called("rumble 0 0.75"), k.rumbles) << k.health << " " << k.tick;
  }
  // The hero on this player's port is the one that counts; a defeated one gives no rumble.
  PlantU8(kPlayerPorts, 1);
  // Slot 1 is at 0.2 and slot 0 at 0.8, so a rumble at tick 90 can only come from slot 1's health,
  // yet it is sent to player 0.
  PlayerSlotOf(1).health = 10.0f;
  PlayerSlotOf(1).maxHealth = 50.0f;
  PlayerSlotOf(0).health = 40.0f;
  PlantU32(0x2AFD58, 90);
  Step();
  EXPECT_TRUE(Called("rumble 0 0.75"));
  Hero(other).base.stateMaskLow = kDefeatedMaskBit;
  Step();
  EXPECT_FALSE(CalledPrefix("rumble"));
}

TEST_F(HeroUpdateTest, CountdownsHoldWhilePaused) {
  // Holds both the pause bit 0x8 and the bit that countdown79 clears when it runs out.
  H().base.stateMaskLow = 0x10000008;
  PlayerSlotOf(0).countdown88 = 4;
  PlayerSlotOf(0).countdown79 = 1;
  PlayerSlotOf(0).countdown7A = 3;
  Step();
  EXPECT_EQ(PlayerSlotOf(0).countdown88, 4);
  EXPECT_EQ(PlayerSlotOf(0).countdown79, 1);
  EXPECT_EQ(PlayerSlotOf(0).countdown7A, 3);
  // Same counts without the pause bit: each drops by one, and countdown79 reaching 0 takes the
  // remaining bit, leaving a mask of 0.
  H().base.stateMaskLow = 0x10000000;
  Step();
  EXPECT_EQ(PlayerSlotOf(0).countdown88, 3);
  EXPECT_EQ(PlayerSlotOf(0).countdown79, 0);
  EXPECT_EQ(PlayerSlotOf(0).countdown7A, 2);
  EXPECT_EQ(H().base.stateMaskLow, 0u);
}

TEST_F(HeroUpdateTest, PendingChangeComesBeforeTheStateUpdate) {
  const uint32_t enter = Slot(500), exitSlot = Slot(501), allows = Slot(504);
  for (const int32_t n : {0, 3}) {
    // The update entry keeps its earlier fake at index 2, so "state 3" is still logged; entries 0,
    // 1 and 4 are added for the change itself.
    PlantU32(H().stateTable[n], Table({enter, exitSlot, Slot(400 + uint32_t(n)), 0, allows}));
  }
  // Finds the state's number from its address, so the shared fakes can log which state they were
  // called on.
  auto stateOf = [this](uint32_t object) {
    for (int32_t n = 0; n < int32_t(kHeroStateCount); ++n) {
      if (H().stateTable[n] == object) return std::to_string(n);
    }
    return Hex(object);
  };
  Fake<Thiscall, void(uint32_t)>(enter, [&](uint32_t s) { Log("enter " + stateOf(s)); });
  Fake<Thiscall, void(uint32_t)>(exitSlot, [&](uint32_t s) { Log("exit " + stateOf(s)); });
  // Asked of the state being left, with the new state's number; 1 lets the change go ahead.
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(allows, [&](uint32_t s, int32_t n) {
    Log("allows " + stateOf(s) + " " + std::to_string(n));
    return 1u;
  });
  H().pendingState = 3;
  Step();
  // The change runs between the eye point and the meter's decay, before the state's own update.
  const std::string pad = Hex(pads[0]);
  EXPECT_EQ(calls, (std::vector<std::string>{"components", "memberE", "eye 1 2 5", "allows 0 3", "exit 0", "enter 3",
                                             "decay", "timers", "carry", "part", "tint", "pad 0", "follow mode 1",
                                             "state 3 " + pad, "floor 1 2 3 1.5", "hit", "prompt " + pad + " 0",
                                             "model", "trail"}));
  EXPECT_EQ(H().currentState, 3);
  EXPECT_EQ(H().previousState, 0);
  // The request is used up, so the next step would not repeat the change.
  EXPECT_EQ(H().pendingState, kNoState);
}

}  // namespace
}  // namespace hero
