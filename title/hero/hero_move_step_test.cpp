/*
 * Runs the hero's movement step, reached by guest address through Call, against fakes of the
 * functions it calls and planted memory. SetUp builds the hero, its position, the stick pad and
 * two helper objects with virtual tables, then registers fakes that check their arguments and
 * mostly append a text line to a shared call log. Each test plants state, calls Move with a mode,
 * and compares the log and the hero's fields with numbers worked out from the planted floats. Move
 * empties the log but not guest memory, so speed, smoothed magnitude and flags carry over between
 * steps within one test.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/hero/view_planes.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kMoveTestSlots = 0x0F6000;  // fakes of the virtual slots, 4 bytes apart
constexpr double kMoveTestPi = 3.14159265358979323846;

class HeroMoveStepTest : public testing_guest::GuestTest {
 protected:
  // Registers a fake for each slot or address before any test runs; answers that vary are read
  // from fixture members at call time, so a test may change factor, collision or boxHit between
  // two Moves without registering anything again.
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    position = Alloc(12);
    pad = Alloc(56);
    list = Alloc(16);
    motion = Alloc(16);
    std::vector<uint32_t> heroSlots(42, 0);
    heroSlots[0] = Slot(0);
    heroSlots[1] = Slot(1);
    heroSlots[34] = Slot(34);
    heroSlots[41] = Slot(41);
    // The first word of each object points to its table, as a virtual call expects. Table index k
    // of the list maps to Slot(100 + k) and of the motion object to Slot(200 + k), so index 2 of
    // the list is Slot(102) and the three objects never share a fake address.
    PlantU32(hero, Table(heroSlots));
    PlantU32(list, Table({0, 0, Slot(102), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Slot(113)}));
    PlantU32(motion, Table({0, 0, 0, 0, Slot(204), Slot(205), 0, 0, 0, Slot(209)}));
    Fake<Thiscall, void(uint32_t, uint32_t)>(Slot(0), [this](uint32_t self, uint32_t p) {
      EXPECT_EQ(self, hero);
      Log("restore " + F(memory::LoadF32(p)) + " " + F(memory::LoadF32(p + 4)) + " " + F(memory::LoadF32(p + 8)));
    });
    // Counting the reads lets a test prove that a held hero is not even asked for its position.
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(1), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      ++positionReads;
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(34), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(Slot(41), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(102), [this](uint32_t self, uint32_t type) {
      EXPECT_EQ(self, list);
      return type == componentType ? 0x4444u : 0u;
    });
    // Scales the step's own velocity before the move: with the default 2, a velocity of 3 along x
    // contributes 6.
    Fake<Thiscall, double(uint32_t)>(Slot(113), [this](uint32_t self) {
      EXPECT_EQ(self, list);
      return factor;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(204), [this](uint32_t self, uint32_t owner, uint32_t v) {
      EXPECT_EQ(self, motion);
      EXPECT_EQ(owner, hero);
      EXPECT_EQ(v, 0x44A810u);
      Log("motion set");
    });
    // The vector comes back through the caller's buffer, whose address is also the return value.
    // Only z is nonzero: the default -1 plus the 0.5 of Slot(209) gives the -0.5 seen in the move
    // lines.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(205), [this](uint32_t self, uint32_t out) {
      EXPECT_EQ(self, motion);
      PlantF32(out, 0.0f);
      PlantF32(out + 4, 0.0f);
      PlantF32(out + 8, memberZ);
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(Slot(209), [this](uint32_t self) {
      EXPECT_EQ(self, motion);
      return memberRise;
    });
    Fake<Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t self, float rate) {
      EXPECT_EQ(self, hero);
      Log("animate " + F(rate));
      return uint16_t(0x20);
    });
    Fake<Cdecl, double(int32_t)>(0x7D9A3, [this](int32_t i) {
      EXPECT_EQ(i, 1);
      return speedScale;
    });
    // The answer is the same for each stick direction, which keeps the turn target fixed; the
    // arguments are checked through the log instead.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + F(y) + " " + F(x));
      return 0x1000;
    });
    Fake<Cdecl, uint16_t(int32_t)>(0x57F76, [this](int32_t i) {
      EXPECT_EQ(i, 1);
      return viewYaw;
    });
    // The returned angle becomes the heading the hero moves along, so turnResult steers a test
    // directly, whatever target was asked for.
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t from, int32_t to, float rate,
                                                                                float a, float b) {
      Log("turn " + std::to_string(from) + " " + std::to_string(to) + " " + F(rate) + " " + F(a) + " " + F(b));
      return turnResult;
    });
    // Sine expressed through the cosine a quarter turn back: 0x4000 gives Cosine(0) = 1, and 0
    // gives Cosine(-0x4000), which wraps to 0xC000 and yields 0.
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return Cosine(a - 0x4000); });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return Cosine(a); });
    // The place after the move comes from moved, not from adding the logged displacement, so a
    // test chooses where the hero ends up independently of its velocity. The OR of the last four
    // arguments is 0 only if each of them is 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(a | b | cc | e, 0u);
          Log("move " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)) + " " + F(memory::LoadF32(d + 8)));
          PlantF32(position, moved[0]);
          PlantF32(position + 4, moved[1]);
          PlantF32(position + 8, moved[2]);
          return collision;
        });
    // The mask goes out through a pointer and the return value only says whether it is nonzero.
    // The vector is logged as it arrives and left unchanged.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x7D7C8, [this](uint32_t self, uint32_t v, uint32_t mask) {
      EXPECT_EQ(self, hero);
      Log("constrain " + F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)));
      PlantU32(mask, planeMask);
      return planeMask != 0 ? 1u : 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x7E70B, [this](uint32_t self, uint32_t type) {
      EXPECT_EQ(self, hero);
      return type == attachedType ? 0x5555u : 0u;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t self) {
      EXPECT_EQ(self, hero);  // the hero's own generator
      return 0.5;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w1, uint32_t w2,
                        uint32_t w3, uint32_t w4) {
          EXPECT_EQ(t, hero);
          EXPECT_EQ(a, hero);
          EXPECT_EQ(w1 | w2 | w3 | w4, 0u);
          Log("damage " + F(lo) + " " + F(hi) + " " + Hex(kind));
        });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(
        0x77C62, [this](uint32_t level, float x, float y, float z, float a, float b) {
          EXPECT_EQ(level, 0x5150u);
          Log("box " + F(x) + " " + F(y) + " " + F(z) + " " + F(a) + " " + F(b));
          return boxHit;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t)>(
        0x77BA4, [this](uint32_t level, float x, float y, float z, float r, uint32_t out) {
          EXPECT_EQ(level, 0x5150u);
          EXPECT_EQ(out, 0u);
          Log("sphere " + F(x) + " " + F(y) + " " + F(z) + " " + F(r));
          return sphereHit;
        });
    // Stands in for a formatted print: the 64 caps the write into the guest buffer, and 7 is the
    // length of "hazard1".
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [](uint32_t buffer, uint32_t format, int32_t n) {
      EXPECT_EQ(format, 0x1BD0A0u);
      memory::WriteGuestCString(buffer, "hazard" + std::to_string(n), 64);
      return 7;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(load, 1u);
      Log("item " + memory::ReadGuestCString(item, 64));
      return 0x6161u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      EXPECT_EQ(s, 0x6161u);
      EXPECT_EQ(e, hero);
      Log("sound " + F(v));
      return 0;
    });
    for (auto [at, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x8C2B4, "check end"}, {0x8C185, "land"}, {0x8A0D8, "handle land"}}) {
      // The name is copied into the closure because the fake runs long after this loop variable is
      // gone. Logging self as a distance from the hero shows which embedded part was passed, for
      // example +1320.
      Fake<Thiscall, void(uint32_t)>(at, [this, n = name](uint32_t self) { Log(n + " +" + std::to_string(self - hero)); });
    }
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t self, int32_t s) {
      EXPECT_EQ(self, hero);
      Log("request " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
        0x75C61, [this](uint32_t level, float, float, float, float r, uint32_t kind) {
          EXPECT_EQ(level, 0x5150u);
          EXPECT_EQ(kind, 8u);
          Log("floor " + F(r));
          return floorAnswer;
        });
    Fake<Cdecl, bool()>(0x57F86, [this] { return viewInactive; });

    // The image's floats, each distinct.
    PlantF32(0x1B3D70, 1.0f);
    // The expected numbers in the tests are computed from these floats, so changing one means
    // reworking the literals that depend on it, including those inside log strings.
    PlantF32(0x1B4A24, 0.125f);
    PlantF32(0x1B4A20, 0.03125f);
    PlantF32(0x1B4790, 0.25f);
    PlantF32(0x1B83D0, 0.7f);
    PlantF32(0x1BD0C0, 0.61f);
    PlantF32(0x1B47B0, 0.62f);
    PlantF32(0x1BD0C4, 0.64f);
    PlantF32(0x1BD0BC, 0.9f);
    PlantF32(0x1B49C0, 0.3f);
    PlantF32(0x1BD0C8, 0.35f);
    PlantF32(0x1BC258, 0.45f);
    PlantF32(0x1B5918, 0.55f);
    PlantF32(0x1B47FC, 800.0f);
    PlantF32(0x1B4794, 2.5f);
    PlantF32(0x1BD09C, 0.5f);
    PlantF32(0x1B4A38, 0.9f);
    PlantF32(0x1BD098, 1.5f);
    PlantF32(0x1BD094, 2.0f);
    PlantF32(0x1BD090, 0.75f);
    PlantF32(0x1BD08C, 2.0f);
    PlantF32(0x1BD088, 0.5f);
    PlantF32(0x1BD084, 1.5f);
    PlantF32(0x1B4F10, 0.25f);
    PlantF32(0x1B49D8, 2.0f);
    PlantF32(0x1B4F08, 0.6f);
    PlantF32(0x1B4788, 4.0f);
    PlantF32(0x1B49E8, 3.0f);
    PlantF32(0x1BD080, 5.0f);
    PlantF32(0x1B8454, 0.25f);
    PlantF32(0x1BD07C, 0.75f);
    PlantF32(0x1BD078, 2.0f);
    PlantF32(0x1BD074, 4.0f);
    PlantF32(0x1B3D48, 6.0f);
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1B4948, 2.0f);
    PlantF32(0x1B4B2C, 1.75f);
    PlantF32(0x1B4994, 1.25f);
    PlantF32(0x1B59A0, 3.0f);
    // The level word that the box, sphere and floor fakes insist on receiving.
    PlantU32(0x2AFD54, 0x5150);
    // Tick 7 is a multiple of neither 4 nor 16, so the periodic hazard search and damage stay
    // quiet until a test plants another tick.
    PlantU32(0x2AFD58, 7);

    H().player = 1;
    // Index 6 avoids the special handling that the tests exercise with heroes 4 and 10.
    PlayerSlotOf(1).heroIndex = 6;
    PlantF32(position, 10.0f);
    PlantF32(position + 4, 20.0f);
    PlantF32(position + 8, 30.0f);
    H().base.position = {10.0f, 20.0f, 30.0f};
    // One step of 0.125 takes this starting speed to 0.375 when running and to 0.125 when slowing
    // down.
    memory::StoreF32(hero + 892, 0.25f);
    H().stickMagnitude = 0.5f;
    memory::StoreF32(hero + 124, 0.5f);
    memory::StoreF32(hero + 128, 0.25f);
    // A recognisable pattern: the run test expects to find it again at offset 260 after a step.
    memory::Store32(hero + 292, 0x29292929);
  }

  // Slots are one word apart, so Slot(102) is 0x0F6000 + 408 = 0x0F6198.
  static uint32_t Slot(uint32_t k) { return kMoveTestSlots + 4 * k; }
  // Quarter turns come out exact, as the title's table gives them.
  static double Cosine(int32_t a) {
    // A full turn is 0x10000, so the cast wraps negative and overlong angles into one turn. For
    // quarter turns std::cos would leave a tiny residue instead of 0; other angles go through it,
    // for example 0x2000 as pi / 4.
    const uint16_t t = uint16_t(a);
    if ((t & 0x3FFF) == 0) return t == 0 ? 1.0 : t == 0x8000 ? -1.0 : 0.0;
    return std::cos(t * kMoveTestPi / 32768.0);
  }
  // The step uses up the push and zeroes both words, so this must run again before each Move that
  // is expected to show it. With factor 2 it adds 1 to x and 0.5 to y.
  void Push() {
    memory::StoreF32(hero + 124, 0.5f);
    memory::StoreF32(hero + 128, 0.25f);
  }
  // Lays the addresses out as consecutive guest words; a 0 entry marks a slot the step is not
  // expected to call.
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(t + 4 * k, slots[k]);
    return t;
  }
  // %g keeps six significant digits, which hides float rounding: 1.6f prints as 1.6. Expected
  // strings must follow that form, so a whole number appears without a decimal point.
  static std::string F(float v) {
    char b[32];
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
  // rfind with start 0 can match only at the beginning of the line, so this is a plain prefix test
  // that ignores the logged numbers.
  bool CalledPrefix(const std::string& s) const {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& k) { return k.rfind(s, 0) == 0; });
  }
  // Gives the first turn line of the latest Move, or an empty string when the hero was not
  // steered, so "" serves as the expected value for no turning.
  std::string Turn() const {
    for (const auto& k : calls) if (k.rfind("turn", 0) == 0) return k;
    return "";
  }
  HeroCharacter& H() { return Hero(hero); }
  float At(uint32_t offset) { return memory::LoadF32(hero + offset); }
  // Clearing the log and the read counter first makes each check see this step alone. The
  // comparison of esp verifies that the callee removed its stack arguments, as this calling
  // convention requires. The result is the step's 16-bit return value, which is 0x20 when it comes
  // from the animation fake.
  uint16_t Move(int32_t mode, uint32_t external = 0) {
    calls.clear();
    positionReads = 0;
    const uint32_t esp = c.esp;
    const uint16_t r = Call<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(kMoveStepAt, hero, mode, pad,
                                                                                         external);
    EXPECT_EQ(c.esp, esp);
    return r;
  }
  // The step may write to the pad as well: while the stick is being ignored it zeroes these two
  // words, so the stick has to be planted again afterwards.
  void Stick(float x, float y) {
    PlantF32(pad + 24, x);
    PlantF32(pad + 28, y);
  }

  uint32_t hero = 0, position = 0, pad = 0, list = 0, motion = 0;
  uint32_t componentType = 0, attachedType = 0;
  double factor = 2.0, speedScale = 1.0, memberRise = 0.5, floorAnswer = 0.0;
  float memberZ = -1.0f;
  float moved[3] = {10.0f, 20.0f, 30.0f};
  uint16_t viewYaw = 0;
  int32_t turnResult = 0;
  uint32_t collision = 0, planeMask = 0;
  int32_t boxHit = 1;
  uint32_t sphereHit = 0;
  bool viewInactive = true;
  int positionReads = 0;
  std::vector<std::string> calls;
};

// Checks the two ways of holding the hero still. The 0x3C fill at offset 1000 is a marker that
// would show an unwanted write. With the frame countdown at 3 the one-shot hold stays set; at 0 it
// clears, and the animation countdown falls from 2 to 1 with the animation as the only logged
// call.
TEST_F(HeroMoveStepTest, EarlyExits) {
  // While held nothing at all happens, not even the animation.
  H().holdMovement = 1;
  memory::FillGuest(hero + 1000, 0x3C, 8);
  EXPECT_EQ(Move(0), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(positionReads, 0);
  EXPECT_EQ(At(892), 0.25f);
  EXPECT_EQ(memory::Load32(hero + 1000), 0x3C3C3C3Cu);
  // The one-shot hold waits out the frame countdown, then lets go.
  H().holdMovement = 0;
  H().oneShotHold = 1;
  PlantU32(0x2AE0D8, 3);
  EXPECT_EQ(Move(0), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(H().oneShotHold, 1);
  PlantU32(0x2AE0D8, 0);
  H().animationCountdown = 2;
  EXPECT_EQ(Move(0), 0x20);
  EXPECT_EQ(H().oneShotHold, 0);
  EXPECT_EQ(H().animationCountdown, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 1"}));
}

// Below the threshold there is no steering and no velocity, only a loss of 0.125 speed per step:
// 0.25, 0.125, 0. The third Move is needed to see the lower limit, since a further subtraction
// would give -0.125.
TEST_F(HeroMoveStepTest, SmallStickOnlyDecaysTheSpeed) {
  Stick(0.1f, 0.05f);  // about 0.112, below the 0.125 of the image
  H().base.rectAngle = 0x1234;
  EXPECT_EQ(Move(0), 0x20);
  EXPECT_EQ(Turn(), "");
  EXPECT_EQ(H().base.rectAngle, 0x1234);
  EXPECT_EQ(At(892), 0.125f);
  EXPECT_EQ(H().velocity[0], 0.0f);
  EXPECT_EQ(H().velocity[1], 0.0f);
  EXPECT_TRUE(Called("animate 0"));
  // The speed stops at 0; below the dead zone and with a slow speed the animation runs at 1.0.
  Move(0);
  Move(0);
  EXPECT_EQ(At(892), 0.0f);
  EXPECT_TRUE(Called("animate 1"));
}

// Follows one ordinary ground run from stick to displacement, and is the baseline for the other
// running tests. The stick is 0.36 + 0.64 = 1 long, and the turn target comes to 4096 - 16834 =
// -12738.
TEST_F(HeroMoveStepTest, RunAlongTheStick) {
  Stick(0.6f, 0.8f);  // magnitude 1
  memory::StoreF32(hero + 1000, 0.0f);
  EXPECT_EQ(Move(0), 0x20);
  EXPECT_TRUE(Called("atan 0.6 0.8"));
  // Target: 0x1000 - yaw 0 - 16834; rate and limits of the image.
  EXPECT_EQ(Turn(), "turn 0 " + std::to_string(int16_t(0x1000 - 16834)) + " 0.7 800 800");
  // Magnitude 1 lies above T1 = 0.9: (1 - 0.9) * 2 * 0.5 + 1.5.
  EXPECT_TRUE(Called("animate 1.6"));
  EXPECT_FLOAT_EQ(At(892), 0.375f);
  // Heading 0 and yaw 0: the stick direction is (1, 0), the velocity (3, 0).
  EXPECT_FLOAT_EQ(H().velocity[0], 3.0f);
  EXPECT_NEAR(H().velocity[1], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(H().previousVelocity[0], 3.0f);
  // Times the speed factor 2, plus the push times 2; the member's -1 raised by 0.5.
  EXPECT_TRUE(Called("move 7 0.5 -0.5"));
  EXPECT_TRUE(Called("motion set"));
  EXPECT_EQ(At(124), 0.0f);
  EXPECT_EQ(At(128), 0.0f);
  // The x velocity kept here includes the factor but not the push: 3 * 2 = 6, while the move
  // itself receives 7.
  EXPECT_FLOAT_EQ(At(532), 6.0f);
  EXPECT_EQ(memory::Load8(hero + 924), 0);
  // The run cycle's blend: (1 + 0.25) * 0.375 * 2 and (1 - 0.9) * 0.375 * 2.
  EXPECT_EQ(At(180), 1.0f);
  EXPECT_EQ(At(188), 1.0f);
  EXPECT_FLOAT_EQ(At(212), 0.9375f);
  EXPECT_FLOAT_EQ(At(220), 0.9375f);
  EXPECT_FLOAT_EQ(At(244), 0.075f);
  EXPECT_FLOAT_EQ(At(252), 0.075f);
  EXPECT_EQ(At(276), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 260), 0x29292929u);
  // 0.5 + (1 - 0.5) * 0.125 is not 0.25 below the old 0.5: the old plus 0.03125.
  EXPECT_FLOAT_EQ(H().stickMagnitude, 0.53125f);
  // This is the vector whose address was handed to the motion object, and it holds the same x as
  // the move.
  EXPECT_FLOAT_EQ(memory::LoadF32(0x44A810), 7.0f);
}

// In the air the new velocity is mixed with the previous one, with weights chosen by the smoothed
// stick magnitude.
TEST_F(HeroMoveStepTest, AirborneRunKeepsPartOfTheLastVelocity) {
  Stick(0.6f, 0.8f);
  H().currentState = 8;
  H().previousVelocity[0] = 4.0f;
  H().previousVelocity[1] = 8.0f;
  Move(0);
  // The air rate is the magnitude times 0.9; the animation runs at 1.0 in state 8.
  EXPECT_NE(Turn().find(" 0.9 800 800"), std::string::npos);
  EXPECT_TRUE(Called("animate 1"));
  // (3, 0) * 0.25 + (4, 8) * 0.75, then times 2 plus the push.
  EXPECT_FLOAT_EQ(H().velocity[0], 3.75f);
  EXPECT_FLOAT_EQ(H().velocity[1], 6.0f);
  EXPECT_TRUE(Called("move 8.5 12.5 -0.5"));
  // A smoothed magnitude below 0.3 keeps more of the new velocity: (3, 0) * 0.75 + (4, 8) * 0.25.
  H().stickMagnitude = 0.0f;
  // A step overwrites the previous velocity with its own result, so the old values must be planted
  // again before each mixed case.
  H().previousVelocity[0] = 4.0f;
  H().previousVelocity[1] = 8.0f;
  Move(0);
  EXPECT_FLOAT_EQ(H().stickMagnitude, 0.03125f);
  EXPECT_FLOAT_EQ(H().velocity[0], 3.25f);
  EXPECT_FLOAT_EQ(H().velocity[1], 2.0f);
  // Mode 6 mixes nothing.
  H().previousVelocity[0] = 4.0f;
  Move(6);
  EXPECT_FLOAT_EQ(H().velocity[0], 3.0f);
}

// Mode 6 writes the animation rate itself into the blend words at 212 and 220 and leaves 244 at 0,
// unless a character is being carried in carry mode 4, when the blend is computed from the speed.
TEST_F(HeroMoveStepTest, AlternativeRunBlend) {
  Stick(0.6f, 0.8f);
  Move(6);
  EXPECT_TRUE(Called("animate 1.6"));
  EXPECT_FLOAT_EQ(At(212), 1.6f);
  EXPECT_FLOAT_EQ(At(220), 1.6f);
  EXPECT_EQ(At(244), 0.0f);
  EXPECT_FLOAT_EQ(H().stickMagnitude, 0.53125f);
  // Holding a grabbed character: (1 + 0.25) * 0.5 * 4 and (1 - 0.6) * 0.5 * 4.
  H().carryMode = 4;
  H().stickMagnitude = 0.5f;
  Move(6);
  EXPECT_FLOAT_EQ(At(892), 0.5f);
  EXPECT_FLOAT_EQ(At(212), 2.5f);
  EXPECT_FLOAT_EQ(At(252), 0.8f);
  // Mode 6 speeds up on the magnitude from T0 on, even when the rate is low.
  PlantF32(0x1BD084, 0.0f);
  PlantF32(0x1BD088, 0.0f);
  Move(6);
  EXPECT_FLOAT_EQ(At(892), 0.625f);
  Move(0);
  EXPECT_FLOAT_EQ(At(892), 0.5f);
}

// The count drops by one per step, and while it runs the step clears the stick in the pad itself,
// so later readers of the pad also see it centred.
TEST_F(HeroMoveStepTest, StickIgnoredForACount) {
  memory::Store8(hero + 904, 2);
  Stick(0.6f, 0.8f);
  Move(0);
  EXPECT_EQ(memory::Load8(hero + 904), 1);
  EXPECT_EQ(memory::LoadF32(pad + 24), 0.0f);
  EXPECT_EQ(memory::LoadF32(pad + 28), 0.0f);
  EXPECT_EQ(Turn(), "");
}

// Checks the animation rate as a function of stick magnitude m. The value 0.5 sits on the border
// and belongs to the upper piece: it gives 0 + 1.0 = 1, where the lower one would give 0.75.
TEST_F(HeroMoveStepTest, RunRatePieces) {
  struct Case {
    float x;
    const char* animate;
  };
  // Below T0: m * 1.5; between T0 and T1: (m - 0.5) * 2 * 0.75 + 1.0.
  const Case cases[] = {{0.4f, "animate 0.6"}, {0.7f, "animate 1.3"}, {0.5f, "animate 1"}};
  for (const Case& k : cases) {
    Stick(k.x, 0.0f);
    // The speed carries over from the previous step, so it is reset to let each case start alike.
    memory::StoreF32(hero + 892, 0.5f);
    Move(0);
    EXPECT_TRUE(Called(k.animate)) << k.x << " " << calls.size();
  }
  // Hero 4 carrying its power object runs its animation at the maximum.
  PlayerSlotOf(1).heroIndex = 4;
  attachedType = 0x1DE258;
  Stick(0.4f, 0.0f);
  Move(0);
  EXPECT_TRUE(Called("animate 1"));
  // The object type must belong to the hero: hero 10 with the type that worked for hero 4 stays at
  // 0.4 * 1.5 = 0.6, and reaches 1 only with its own.
  PlayerSlotOf(1).heroIndex = 10;
  Move(0);
  EXPECT_TRUE(Called("animate 0.6"));
  attachedType = 0x1E3794;
  Move(0);
  EXPECT_TRUE(Called("animate 1"));
}

// Table of turn rates by mode, state, carry mode, load size and hover. An empty rate means that
// the mode does not turn the hero at all, which holds for modes 3 and 5.
TEST_F(HeroMoveStepTest, SteeringRateByModeAndCarry) {
  Stick(0.6f, 0.8f);
  struct Case {
    int32_t mode, state, carry, size;
    uint8_t hover;
    const char* rate;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, "0.7"},  {0, 0, 4, 2, 0, "0.61"}, {0, 0, 4, 1, 0, "0.62"}, {0, 0, 1, 2, 0, "0.03125"},
      {0, 0, 1, 1, 0, "0.64"}, {0, 0, 1, 1, 1, "0.7"},  {0, 6, 0, 0, 0, "0.9"},  {2, 10, 0, 0, 0, "0.9"},
      {1, 0, 0, 0, 0, "0.3"},  {10, 0, 0, 0, 0, "0.3"}, {4, 0, 0, 0, 0, "0.35"}, {7, 0, 0, 0, 0, "0.45"},
      {8, 0, 0, 0, 0, "0.25"}, {9, 0, 0, 0, 0, "0.55"}, {3, 0, 0, 0, 0, ""},     {5, 0, 0, 0, 0, ""},
  };
  for (const Case& k : cases) {
    H().currentState = k.state;
    H().carryMode = k.carry;
    H().loadSizeClass = k.size;
    H().hoverMode = k.hover;
    Move(k.mode, 0);
    const std::string turn = Turn();
    if (*k.rate == 0) {
      EXPECT_EQ(turn, "") << k.mode;
    } else {
      // The leading space and the two limits fix the whole field, so "0.3" cannot match a rate of
      // 0.35.
      EXPECT_NE(turn.find(std::string(" ") + k.rate + " 800 800"), std::string::npos) << k.mode << " " << turn;
    }
  }
}

// Modes that only turn the hero must clear speed, velocity and all six blend words, which are
// planted nonzero so that a missing write would show. What remains of the move is the push, 0.5 *
// 2 and 0.25 * 2, and the vertical -0.5.
TEST_F(HeroMoveStepTest, TurningModesStopTheHero) {
  Stick(0.6f, 0.8f);
  for (const int32_t mode : {1, 4, 7, 8, 9, 10}) {
    memory::StoreF32(hero + 892, 0.5f);
    for (const uint32_t at : {212u, 220u, 244u, 252u, 276u, 284u}) memory::StoreF32(hero + at, 0.5f);
    H().velocity[0] = H().velocity[1] = 9.0f;
    Push();
    Move(mode);
    EXPECT_EQ(At(892), 0.0f) << mode;
    for (const uint32_t at : {212u, 220u, 244u, 252u, 276u, 284u}) EXPECT_EQ(At(at), 0.0f) << mode << " " << at;
    EXPECT_EQ(H().velocity[0], 0.0f) << mode;
    EXPECT_TRUE(Called("move 1 0.5 -0.5")) << mode;
    EXPECT_FALSE(CalledPrefix("animate")) << mode;
  }
  // Mode 3 keeps speed and blend.
  memory::StoreF32(hero + 892, 0.5f);
  Move(3);
  EXPECT_EQ(At(892), 0.5f);
  EXPECT_EQ(At(244), 0.0f);
  // Mode 2 walks at the fixed speed along the heading: heading 0x4000 points along y.
  turnResult = 0x4000;
  Push();
  Move(2);
  EXPECT_NEAR(H().velocity[0], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(H().velocity[1], 2.5f);
  EXPECT_TRUE(Called("move 1 5.5 -0.5"));
}

// Mode 5 takes its velocity from a caller's vector, which may be null, and never consults the
// stick direction. Whether the animation runs depends on the state: it does in 12, 3 and 7 and
// does not in 0.
TEST_F(HeroMoveStepTest, ExternalVelocity) {
  // A null velocity moves the hero by its push and the member's vertical velocity alone.
  Stick(0.6f, 0.8f);
  Move(5, 0);
  EXPECT_FALSE(CalledPrefix("atan"));
  EXPECT_TRUE(Called("move 1 0.5 -0.5"));
  EXPECT_FALSE(CalledPrefix("animate"));
  const uint32_t v = Alloc(12);
  PlantF32(v, 1.5f);
  PlantF32(v + 4, -2.0f);
  PlantF32(v + 8, 4.0f);
  H().currentState = 12;
  Push();
  Move(5, v);
  // The external z does not add to the member's vertical velocity.
  EXPECT_TRUE(Called("move 4 -3.5 -0.5"));
  EXPECT_TRUE(Called("animate 1"));
  EXPECT_EQ(H().velocity[0], 1.5f);
  // Only x is kept here, 1.5 * 2 = 3; the length of (3, -4) would be 5.
  EXPECT_FLOAT_EQ(At(532), 3.0f);
  // States 3 and 7 keep no velocity of their own.
  for (const int32_t s : {3, 7}) {
    H().currentState = s;
    Move(5, v);
    EXPECT_TRUE(Called("animate 1")) << s;
    EXPECT_EQ(H().velocity[0], 0.0f) << s;
    EXPECT_EQ(At(532), 0.0f) << s;
  }
  H().currentState = 0;
  Move(5, v);
  EXPECT_FALSE(CalledPrefix("animate"));
}

// The extra push lasts from the second to the fourth tick after the start stored at offset 504.
// With start 100, ticks 102 and 104 are pushed while 101 and 105 are not; a pushed x is 6 * 2 + 1
// = 13.
TEST_F(HeroMoveStepTest, MeleePush) {
  H().currentState = kStateMelee;
  memory::Store32(hero + 504, 100);
  struct Case {
    int32_t tick;
    bool pushed;
  };
  const Case cases[] = {{101, false}, {102, true}, {104, true}, {105, false}};
  for (const Case& k : cases) {
    PlantU32(0x2AFD58, uint32_t(k.tick));
    Move(3);
    // Heading 0: the push of 6 along x, times the factor 2, plus the push of the hero's +124.
    EXPECT_EQ(Called("move 13 0.5 -0.5"), k.pushed) << k.tick;
    Push();
  }
}

// Bit value 8 at offset 468 records that the hero is inside a hazard. Inside, damage falls on
// every 16th tick and a failed box test clears the flag; outside, a sphere hit sets it again. The
// order of the Moves matters, because each part starts from the flag the previous one left.
TEST_F(HeroMoveStepTest, HazardVolumes) {
  PlantF32(0x446640, 2.0f);
  memory::Store32(hero + 468, 8);
  PlantU32(0x2AFD58, 32);
  // The hazard's own lines in their order.
  const auto hazard = [this] {
    std::vector<std::string> got;
    for (const std::string& line : calls)
      for (const char* p : {"damage", "box", "sphere", "item", "sound"})
        if (line.rfind(p, 0) == 0) got.push_back(line);
    return got;
  };
  Move(3);
  // Minimum 2, maximum 3 * 2 * 0.5, then the box: the hero's position lowered by 1.25.
  EXPECT_EQ(hazard(), (std::vector<std::string>{"damage 2 3 800018", "box 10 20 28.75 1.25 2.5"}));
  EXPECT_EQ(memory::Load32(hero + 468), 8u);
  // Off the 16th tick: no damage, and no box test while the stick is still.
  PlantU32(0x2AFD58, 40);
  Move(3);
  EXPECT_FALSE(CalledPrefix("damage"));
  PlantU32(0x2AFD58, 33);
  Move(3);
  EXPECT_FALSE(CalledPrefix("damage"));
  EXPECT_FALSE(CalledPrefix("box"));
  // With the stick deflected the box is tested on tick 33 too, so leaving the volume is noticed at
  // once.
  Stick(0.6f, 0.8f);
  boxHit = 0;
  Move(3);
  EXPECT_TRUE(CalledPrefix("box"));
  EXPECT_EQ(memory::Load32(hero + 468), 0u);
  // Outside, every fourth tick looks for a volume; a hit plays the sound at the hero.
  PlantU32(0x2AFD58, 34);
  Move(3);
  EXPECT_FALSE(CalledPrefix("sphere"));
  PlantU32(0x2AFD58, 36);
  // From state 1 a single generator step, state * 0x19660D + 0x3C6EF35F, is the plain sum expected
  // below. That sum also proves that the miss before the hit drew no number.
  PlantU32(0x2AFA2C, 1);
  Move(3);
  EXPECT_TRUE(Called("sphere 10 20 30 1.25"));
  EXPECT_FALSE(CalledPrefix("item"));
  sphereHit = 1;
  Move(3);
  EXPECT_EQ(memory::Load32(hero + 468), 8u);
  EXPECT_EQ(memory::Load32(0x2AFA2C), 0x19660Du + 0x3C6EF35Fu);
  EXPECT_EQ(hazard(), (std::vector<std::string>{"sphere 10 20 30 1.25", "item hazard1", "sound 0.7"}));
  // No damage when the level's hazard value is 0.
  PlantF32(0x446640, 0.0f);
  PlantU32(0x2AFD58, 48);
  Move(3);
  EXPECT_FALSE(CalledPrefix("damage"));
}

// Maps the result of the move to the stored collision byte, the bump count and the reaction of the
// current state. Results 1 and 2 are stored as they are and 4 is stored as 0. The bump count
// starts at 5 and drops to 4, except that result 4 sets it to 15.
TEST_F(HeroMoveStepTest, CollisionResults) {
  struct Case {
    int32_t state;
    uint32_t result;
    uint8_t collision, bump;
    bool blockedByte;
    std::vector<std::string> reactions;
  };
  const Case cases[] = {
      {3, 1, 1, 4, false, {"check end +1320"}},
      {4, 2, 2, 4, true, {"land +1336"}},
      {0, 4, 0, 15, false, {}},
      {3, 4, 0, 15, false, {"check end +1320"}},
      {7, 4, 0, 15, false, {"handle land +1448"}},
      {10, 4, 0, 15, false, {"request 11"}},
      {10, 0, 0, 4, false, {}},
  };
  for (const Case& k : cases) {
    H().currentState = k.state;
    collision = k.result;
    memory::Store8(hero + 905, 5);
    // 0x77 matches none of the expected bytes, so a case passes only if the step really wrote
    // here.
    memory::Store8(hero + 924, 0x77);
    PlantU8(0x316AC7, 0);
    memory::StoreF32(hero + 532, 9.0f);
    Move(3);
    EXPECT_EQ(memory::Load8(hero + 924), k.collision) << k.state << " " << k.result;
    EXPECT_EQ(memory::Load8(hero + 905), k.bump) << k.state << " " << k.result;
    EXPECT_EQ(memory::Load8(0x316AC7), k.blockedByte ? 1 : 0) << k.state << " " << k.result;
    std::vector<std::string> reactions;
    for (const auto& s : calls) {
      // Searching for "land" anywhere in the line catches both "land" and "handle land".
      if (s.find("land") != std::string::npos || s.rfind("check", 0) == 0 || s.rfind("request", 0) == 0)
        reactions.push_back(s);
    }
    EXPECT_EQ(reactions, k.reactions) << k.state << " " << k.result;
    EXPECT_EQ(At(532), 0.0f) << k.state << " " << k.result;
  }
  // A hero with mask bit 8 leaves the byte alone.
  H().base.stateMaskLow = 8;
  collision = 2;
  Move(3);
  EXPECT_EQ(memory::Load8(0x316AC7), 0);
}

// The flag follows the floor query, set for a nonzero answer and cleared for 0. The later cases
// each break one condition and put it back before the next, so a missing query has a single cause.
TEST_F(HeroMoveStepTest, FloorFlagFollowsThePatches) {
  PlantU8(0x2C3011, 1);
  H().hoverMode = 1;
  floorAnswer = 0.5;
  Move(3);
  EXPECT_TRUE(Called("floor 1.75"));
  EXPECT_EQ(PlayerSlotOf(1).floorFlag, 1);
  floorAnswer = 0.0;
  Move(3);
  EXPECT_EQ(PlayerSlotOf(1).floorFlag, 0);
  // Not on the ground, in a level of that mode, or without the level's byte.
  floorAnswer = 0.5;
  PlantU8(0x2AFCDD, 4);
  Move(3);
  EXPECT_FALSE(CalledPrefix("floor"));
  PlantU8(0x2AFCDD, 0);
  H().hoverMode = 0;
  Move(3);
  EXPECT_FALSE(CalledPrefix("floor"));
  H().hoverMode = 1;
  PlantU8(0x2C3011, 0);
  Move(3);
  EXPECT_FALSE(CalledPrefix("floor"));
  EXPECT_EQ(PlayerSlotOf(1).floorFlag, 0);
}

// Before the move the velocity is limited to the view, and afterwards a step that still leaves it
// is taken back in x and y but keeps its new z, hence 10 20 31. The vector to be limited is 6 0,
// without the push.
TEST_F(HeroMoveStepTest, TwoPlayersStayInTheView) {
  PlantU32(0x2C2F8C, 2);
  PlantU32(0x2C2F94, 2);
  viewInactive = false;
  planeMask = 0b0100;
  // Plane 2 faces -x: moving along +x leaves the view.
  PlantF32(kViewBoundNormals + 24, -1.0f);
  PlantF32(kViewBoundNormals + 28, 0.0f);
  PlantF32(kViewBoundNormals + 32, 0.0f);
  moved[0] = 12.0f;
  moved[2] = 31.0f;
  Stick(0.6f, 0.8f);
  Move(0);
  EXPECT_TRUE(Called("constrain 6 0"));
  EXPECT_TRUE(Called("restore 10 20 31"));
  // Moving back along -x, or a mask without that plane, keeps the new place.
  moved[0] = 8.0f;
  Move(0);
  EXPECT_FALSE(CalledPrefix("restore"));
  moved[0] = 12.0f;
  planeMask = 0b1011;
  Move(0);
  EXPECT_FALSE(CalledPrefix("restore"));
  // In state 4 or while paused the velocity is not constrained.
  H().currentState = 4;
  Move(0);
  EXPECT_FALSE(CalledPrefix("constrain"));
  H().currentState = 0;
  PlantU8(0x316AC2, 1);
  Move(0);
  EXPECT_FALSE(CalledPrefix("constrain"));
  PlantU8(0x316AC2, 0);
  // Hero 4 with its component is constrained even alone.
  PlantU32(0x2C2F8C, 1);
  PlayerSlotOf(1).heroIndex = 4;
  componentType = 0x1E3770;
  Move(0);
  EXPECT_TRUE(CalledPrefix("constrain"));
}

// Probes the comparisons at the stick's limits, where the precision of the x87 unit decides the
// outcome.
TEST_F(HeroMoveStepTest, StickEdgesAtSinglePrecision) {
  // The precision field of the control word is bits 8 and 9: 0x07F selects 24-bit results and
  // 0x27F, set further down, 53-bit ones.
  c.fpuControl = 0x07F;
  // Exactly the threshold is kept (only below it becomes 0), and it lies below the dead zone.
  Stick(0.125f, 0.0f);
  memory::StoreF32(hero + 892, 0.5f);
  Move(0);
  EXPECT_EQ(Turn(), "");
  // The threshold itself still drives the animation, 0.125 * 1.5 = 0.1875, although it causes no
  // turn.
  EXPECT_TRUE(Called("animate 0.1875"));
  // A stick past the scale is limited to it.
  speedScale = 0.75;
  Stick(3.0f, 4.0f);
  Move(0);
  // A stick of length 5 is cut to 0.75, and (0.75 - 0.5) * 2 * 0.75 + 1 = 1.375.
  EXPECT_TRUE(Called("animate 1.375"));
  // A tiny y is lost in the sum at single precision: the magnitude stays at the dead zone.
  speedScale = 1.0;
  Stick(0.25f, 1e-4f);
  Move(0);
  EXPECT_EQ(Turn(), "");
  EXPECT_EQ(H().velocity[0], 0.0f);  // nor a direction to move along
  EXPECT_EQ(H().velocity[1], 0.0f);
  // At 53 bits the y adds 1e-8 to 0.0625, so the length is about 0.25000002, just past the dead
  // zone, and the same stick now turns the hero.
  c.fpuControl = 0x27F;
  Move(0);
  EXPECT_NE(Turn(), "");
}

}  // namespace
}  // namespace hero
