/*
 * Runs the power's guest routines against planted constants and fake guest functions, and checks
 * the beam's life from creation to its end call. SetUp fills image cells and stats with small
 * round numbers and registers lambdas for routines the power calls; these move objects, return
 * fixed values or append to log, steps, blows and drawnBeams. A test places an object with Target,
 * calls Create, steps with Update and compares those records and the instance fields seen through
 * P. The tests place the target before Create, and by the tenth update the instance holds it.
 */
#include "title/powers/power09.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/core/game_object.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Guest addresses for the fake virtual methods. SetUp puts them in the tables it builds and
// registers a lambda at each, so a virtual call made by the power lands in the fixture. They must
// differ from one another and from real routine addresses.
constexpr uint32_t kP9TestPosition = 0x0FB000;
constexpr uint32_t kP9TestHeading = 0x0FB010;
constexpr uint32_t kP9TestRadius = 0x0FB020;
constexpr uint32_t kP9TestHeight = 0x0FB030;
constexpr uint32_t kP9TestHeightScale = 0x0FB040;
constexpr uint32_t kP9TestRenderPart = 0x0FB050;
constexpr uint32_t kP9TestModel = 0x0FB060;
constexpr uint32_t kP9TestList = 0x0FB070;
constexpr uint32_t kP9TestFind = 0x0FB080;
constexpr uint32_t kP9TestEnd = 0x0FB090;
constexpr uint32_t kP9Named06 = 0x1BD4D0, kP9Named09 = 0x1BD504, kP9Named10 = 0x1BD510, kP9Named11 = 0x1BD518;

class Power09Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB514, "pullbeam");
    PlantString(0x1BF328, "Pull Beam");
    PlantString(0x1BF338, "the pull");
    PlantU32(0x1BF304 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BF348 + 4 * 1, kP9TestEnd);
    // Eight consecutive name words hold 0x7720 to 0x7727. The fake at 0x53968 hands a name back
    // unchanged, so a log entry tells which word was used: 0x7721 is the second, 0x7727 the
    // eighth.
    for (uint32_t i = 0; i < 8; ++i) PlantU32(0x1E4304 + 4 * i, 0x7720 + i);
    PlantU32(0x1E376C, 0xFF00AA55);
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B4A24, 0.3f);
    PlantF32(0x1B49DC, 0.5f);   // wind-up 20 x 0.5 = 10
    PlantF32(0x1B4990, 0.6f);   // seizing at (int)((8 + 1) x 0.6) = 5
    PlantF32(0x1BA410, 0.25f);  // blow at (int)(20 x 0.25 + 0.6) = 5
    PlantF32(0x1BF1C4, 0.75f);
    PlantF32(0x1B9CA8, 0.25f);
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1B7AD0, 2.0f);
    PlantF32(0x1B3E48, 1.0f);
    PlantF32(0x1B7F50, 0.01f);
    PlantF32(0x1B58D8, 3.0f);
    PlantF32(0x1B47FC, 1.0f);
    for (uint32_t at : {0x1BF1CCu, 0x1BF294u, 0x1BF298u, 0x1BF2A0u, 0x1B4978u, 0x1B4A20u}) PlantF32(at, 1.5f);

    descriptor = kPower09Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower09ConstructAt, descriptor);
    memory::CopyToGuest(descriptor + 784, "p9", 3);
    SetStat("p9", kEnergyCostStat, 2, 6.0f);
    SetStat("p9", kNamed16Stat, 2, 40.0f);
    SetStat("p9", kP9Named06, 2, 0.5f);
    SetStat("p9", kP9Named09, 2, 0.25f);
    SetStat("p9", kP9Named10, 2, 2.0f);
    SetStat("p9", kP9Named11, 2, 0.75f);
    Slot().level = 1;

    // The slot numbers agree with those power10.cpp uses for game objects: 1 position, 3 heading,
    // 5 radius, 7 height, 38 render part. The other entries stay 0, so a fake must be added here
    // before the power may call another slot.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP9TestPosition, slots[3] = kP9TestHeading, slots[5] = kP9TestRadius, slots[7] = kP9TestHeight,
    slots[15] = kP9TestHeightScale, slots[38] = kP9TestRenderPart, slots[41] = kP9TestList;
    objectTable = Table(slots);
    memory::Store32(hero, objectTable);
    memory::Ref<math::Vec3f>(hero + 200) = {0, 0, 0};
    // The null object gets the same table because the handle fake at 0xCE880 returns it for an
    // empty handle, and virtual calls on it must still find a method.
    memory::Store32(core::kNullGameObject, objectTable);
    Fake<Thiscall, uint32_t(uint32_t)>(kP9TestPosition, [](uint32_t o) { return o + 200; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP9TestHeading, [](uint32_t) { return 0u; });
    Fake<Thiscall, float(uint32_t)>(kP9TestRadius, [](uint32_t) { return 1.0f; });
    Fake<Thiscall, float(uint32_t)>(kP9TestHeight, [](uint32_t) { return 4.0f; });
    Fake<Thiscall, float(uint32_t)>(kP9TestHeightScale, [](uint32_t) { return 3.0f; });
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP9TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP9TestRenderPart, [this](uint32_t) { return renderPart; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP9TestModel, [](uint32_t) { return 0x6600u; });
    list = Alloc(8);
    memory::Store32(list, Table({0, 0, kP9TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP9TestList, [this](uint32_t o) {
      owners.push_back(o);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP9TestFind, [this](uint32_t, uint32_t type) {
      return type == 0x1DE0DC ? shield : 0u;
    });
    Fake<Thiscall, void(uint32_t)>(kP9TestEnd, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      ++ends;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x7E6EC, [](uint32_t, uint32_t) {});
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x883AA, [](uint32_t s, uint32_t o) { memory::Store32(s + 28, o); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [](uint32_t s) { return memory::Load32(s + 28); });
    Fake<Thiscall, void(uint32_t)>(0x882E6, [](uint32_t) {});
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [](uint32_t, int32_t) { return 1u; });

    ownBeam = Alloc(kPowerBeamSize);
    Hero().powerBeam = ownBeam;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t, uint32_t clip, float, float, uint32_t flags) {
          log.push_back("play " + std::to_string(clip) + " " + std::to_string(flags));
          return 1u;
        });
    // Records the step count with the push, which pins the seizing moment. P() reads instance, so
    // the allocation fake must have set it before the power pushes a clip.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t clip, float,
                                                                              uint32_t flags) {
      log.push_back("push " + std::to_string(clip) + " " + std::to_string(flags) + " at " + std::to_string(P().count));
      return 1u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t) { return 20.0f; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      log.push_back("sound " + std::to_string(sound));
      return 1;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt,
        [](uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t) { return 0u; });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t head) { memory::Store32(head, 0); });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {2, 0, 5};
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t m, float) {
          memory::Ref<math::Vec3f>(m + 36) = {float(node), 1.0f, 2.0f};
        });
    // Plays the collision move. The step is recorded before the stuck test, so a blocked target
    // still leaves a step while its position stays put.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          EXPECT_EQ(o, P().target);  // the pull and the knock-back move the seized target
          const math::Vec3f s = memory::Ref<math::Vec3f>(d);
          steps.push_back(s);
          if (!stuck) {
            math::Vec3f& p = memory::Ref<math::Vec3f>(o + 200);
            p = {p.x + s.x, p.y + s.y, p.z + s.z};
          }
          return 0u;
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    // For a distance of 16 this gives 0.25 and for 8 about 0.354. The pull step is the distance
    // times this factor, so it shrinks as the target nears the hero.
    Fake<Cdecl, double(float)>(0x14616, [](float x) { return 1.0 / std::sqrt(double(x)); });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t t, uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(memory::ReadGuestCString(name, 20), "pullbeam");
      log.push_back("proc " + std::to_string(t));
    });
    // Hands out the planned rolls in order; at() throws if the power rolls more often than the
    // test planned. Assigning draws does not rewind drawn, so a test that sets draws a second time
    // must also reset the index.
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t) {
      const float r = draws.at(drawn++);
      return r;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x8217F, [this](uint32_t h, uint32_t t, float low, float high, uint32_t kind, uint32_t knock) {
          EXPECT_EQ(h, hero);
          const math::Vec3f k = memory::Ref<math::Vec3f>(knock);
          blows.push_back(std::to_string(t) + " " + std::to_string(low) + " " + std::to_string(high) + " " +
                          std::to_string(kind) + " " + std::to_string(k.x) + " " + std::to_string(k.y));
          return 1;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      return memory::Load32(h) != 0 ? memory::Load32(h) : core::kNullGameObject;
    });
    // Builds a strand of two points: 48 bytes are two points of 24 bytes, the stride that Power
    // 10's DrawLineSprites steps by.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x67441, [this](uint32_t b, uint32_t, float, float, float, float) {
          memory::Store32(b, 2);
          memory::Store32(b + kPowerBeamPoints, Alloc(48));
          return b;
        });
    Fake<Thiscall, void(uint32_t, float)>(0x64C58, [](uint32_t b, float rate) { memory::StoreF32(b + kPowerBeamRate, rate); });
    Fake<Thiscall, void(uint32_t)>(0x648D6, [this](uint32_t) { log.push_back("stop beam"); });
    Fake<Thiscall, void(uint32_t, float, float)>(0x64F23, [this](uint32_t, float a, float) {
      log.push_back("kind1 " + std::to_string(a));
    });
    Fake<Thiscall, void(uint32_t, float, float, int32_t)>(0x648DB, [](uint32_t, float, float, int32_t) {});
    Fake<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [](uint32_t b, float rate, uint32_t, uint32_t) {
      memory::StoreF32(b + kPowerBeamKind4Rate, rate);
    });
    Fake<Thiscall, void(uint32_t, float)>(0x6513B, [](uint32_t, float) {});
    Fake<Thiscall, void(uint32_t, int32_t)>(0x67016, [this](uint32_t, int32_t n) {
      log.push_back("points " + std::to_string(n));
    });
    Fake<Thiscall, void(uint32_t)>(0x64C0A, [](uint32_t) {});
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [](uint32_t, uint32_t, float) {});
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float)>(0x66318, [this](uint32_t b, uint32_t, int32_t, float) {
      drawnBeams.push_back(b == ownBeam ? "own" : b == instance + 80 ? "A" : b == instance + 208 ? "B" : "C");
    });
  }

  // Builds an object with its position at +200, where the position fake looks, bit 31 set in its
  // mask, and a node that names it at +12. The node replaces the head at hero + 432, so a second
  // call takes the earlier target's place.
  uint32_t Target(const math::Vec3f& at) {
    const uint32_t o = Alloc(256);
    memory::Store32(o, objectTable);
    memory::Ref<math::Vec3f>(o + 200) = at;
    masks[o] = 0x80000000u;
    const uint32_t node = Alloc(16);
    memory::Store32(node + 12, o);
    memory::Store32(hero + 432, node);
    return o;
  }
  // The allocation fake stores the block's address in instance before the constructor runs,
  // because fakes called during construction may compare with it or read P(). Level 2 matches the
  // level under which SetUp files the stats.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 468u);
      return instance = AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower09CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0);
  }
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i)
      Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          kPower09InstanceUpdateAt, instance, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kPower09InstanceDrawAt, instance); }
  Power09Instance& P() { return memory::Ref<Power09Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, renderPart = 0, list = 0, objectTable = 0, ownBeam = 0, shield = 0;
  int ends = 0;
  bool stuck = false;
  std::vector<float> draws;
  size_t drawn = 0;
  std::vector<uint32_t> owners;
  std::vector<math::Vec3f> steps;
  std::vector<std::string> log, blows, drawnBeams;
};

// Destruction gives the hero back its own strand and releases the target and the three strands
// (C, B, A) before the base; the memory goes only with bit 0.
TEST_F(Power09Test, DestructionHandsTheHeroItsStrandBack) {
  Create();
  std::vector<std::string> calls;
  // These fakes replace the quiet ones from SetUp and write down their order. An unexpected
  // address gets a question mark, so a wrong pointer fails the comparison.
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { calls.push_back(h == instance + 464 ? "links" : "links?"); });
  Fake<Thiscall, void(uint32_t)>(0x64C0A, [&](uint32_t b) {
    calls.push_back(b == instance + 336 ? "C" : b == instance + 208 ? "B" : b == instance + 80 ? "A" : "?");
  });
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t i) {
    EXPECT_EQ(i, instance);
    EXPECT_EQ(memory::Load32(i), kPower09InstanceVtable);
    calls.push_back("base");
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { calls.push_back(b == instance ? "delete" : "delete?"); });
  for (const uint8_t flags : {1, 0}) {
    SCOPED_TRACE(int(flags));
    calls.clear();
    P().heroBeam = 0x5150;
    Hero().powerBeam = 0x6160;
    // The table word is spoilt first: the base fake then sees the instance table only if the
    // destructor wrote it back before calling the base. Delete is a fake too, so the same block
    // can be destroyed again with flags 0.
    memory::Store32(instance, 0x12345678);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower09InstanceDeletingDestructorAt, instance, flags)), instance);
    EXPECT_EQ(Hero().powerBeam, 0x5150u);
    std::vector<std::string> expected{"links", "C", "B", "A", "base"};
    if (flags & 1) expected.push_back("delete");
    EXPECT_EQ(calls, expected);
  }
}

// The reach is read at the effective level: the power-level override, when it is set, and
// not the level the instance was made with.
TEST_F(Power09Test, TheReachIsReadAtTheEffectiveLevel) {
  // Level 2 holds 3.0 and level 4 holds 5.0. With the override at 4, beam A's rate must be (1 + 5)
  // x 10 = 60, whereas the creation level would give 40.
  constexpr uint32_t kReachStat = 0x1BD48C;
  SetStat("p9", kReachStat, 2, 3.0f);
  SetStat("p9", kReachStat, 4, 5.0f);
  PlantU32(0x4176D8, 4);
  Create();
  EXPECT_EQ(memory::LoadF32(instance + 80 + kPowerBeamRate), (1.0f + 5.0f) * 10.0f);  // beam A's rate
}

TEST_F(Power09Test, SeizePullAndASingleBlow) {
  const uint32_t t = Target({16, 0, 0});
  Create();
  EXPECT_EQ(Hero().powerBeam, 0u);
  Update(10);
  ASSERT_EQ(P().phase, 1);
  EXPECT_EQ(P().target, t);
  // Drops the entries from creation and wind-up, so the comparison below covers the eight reach
  // updates alone. The 2054 expected there is 0x806, the same flags word Power 10 passes when it
  // pushes a clip.
  log.clear();
  Update(8);
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"push " + std::to_string(0x7721) + " 2054 at 5", "points 20",
                                           "sound " + std::to_string(0x7727)}));
  // the pull step: the distance vector times 1/sqrt(length) times 2
  Update();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NEAR(steps[0].x, -16 / 4.0f * 2, 1e-5);
  EXPECT_EQ(Hero().powerBeam, 0u);
  // Second pull step: 8 / sqrt(8) x 2 = 5.66 takes the target from 8 to 2.34. Arrival is noticed
  // on the following update, so the phase is still 2 here.
  Update();
  EXPECT_EQ(P().phase, 2);
  Update();  // 16 - 8 - 5.66: within 1 + 1 + 1 of the hero
  ASSERT_EQ(P().phase, 3);
  EXPECT_EQ(Hero().powerBeam, ownBeam);
  EXPECT_EQ(P().length, 20);
  // the blow at update 5 of 20: criticial roll first (0.5 < 0.75), then the knock-back (0.1 < 0.25)
  draws = {0.5f, 0.1f};
  steps.clear();
  Update(4);
  EXPECT_EQ(steps.size(), 4u);  // drawn in at a constant speed
  for (const auto& s : steps) EXPECT_NEAR(std::hypot(s.x, s.y), 2.0f, 1e-5);
  EXPECT_TRUE(blows.empty());
  Update();
  // In steps of 2 from x = 2.34 the target runs to 0.34, -1.66, 0.34, -1.66 and so crosses the
  // hero at 0. The knock-back's side is therefore taken from the final x; its size is 2.0 x 3.0 =
  // 6.
  const float x = memory::Ref<math::Vec3f>(t + 200).x;
  ASSERT_EQ(blows.size(), 1u);
  // 40 is the level 2 stat and 60 is 40 x (1 + 0.5). The kind is 0x8000020 with 0x800 from the
  // first roll and 0x10000000 from the second.
  EXPECT_EQ(blows[0], std::to_string(t) + " 40.000000 60.000000 " + std::to_string(0x18000820) + " " +
                          std::to_string(x > 0 ? 6.0f : -6.0f) + " 0.000000");
  EXPECT_EQ(P().target, 0u);
  // 5 + 14 = 19 updates of a strike 20 long: the blow is not repeated, and the end call waits for
  // the twentieth.
  Update(14);
  EXPECT_EQ(blows.size(), 1u);
  EXPECT_EQ(ends, 0);
  Update();
  EXPECT_EQ(ends, 1);
}

TEST_F(Power09Test, FailedRollsLeaveThePlainKind) {
  Target({2.5f, 0, 0});
  Create();
  // 10 wind-up updates, 8 reach updates and one pull update: at 2.5 the target is already within 3
  // of the hero, so the pull goes straight to the strike.
  Update(19);
  ASSERT_EQ(P().phase, 3);
  // 0.9 is above both chances, 0.75 and 0.25, so neither extra bit joins the kind and the
  // knock-back vector is zero.
  draws = {0.9f, 0.9f};
  Update(5);
  ASSERT_EQ(blows.size(), 1u);
  EXPECT_NE(blows[0].find(" " + std::to_string(0x8000020) + " 0.000000 0.000000"), std::string::npos) << blows[0];
}

TEST_F(Power09Test, AStuckTargetEndsThePull) {
  Target({16, 0, 0});
  Create();
  // Eighteen updates finish the reach with the target seized; a first pull step that gets nowhere
  // then leads to the end call at once.
  Update(18);
  stuck = true;
  Update();
  EXPECT_EQ(ends, 1);
}

TEST_F(Power09Test, ProtectedTargetsAreNotSeized) {
  // One kind of protection a round: named at 0x453A44 with byte 1220 set, named at 0x453A60 with
  // no byte needed, and a shield whose byte 13 is set. The cells and shield are cleared at the top
  // of the round, so one round's protection does not carry into the next.
  for (int k = 0; k < 3; ++k) {
    const uint32_t t = Target({16, 0, 0});
    PlantU32(0x453A44, 0);
    PlantU32(0x453A60, 0);
    shield = 0;
    if (k == 0) {
      PlantU32(0x453A44, t);
      memory::Store8(t + 1220, 1);
    }
    if (k == 1) PlantU32(0x453A60, t);
    if (k == 2) {
      shield = Alloc(16);
      memory::Store8(shield + 13, 1);
    }
    Create();
    Update(10);
    EXPECT_EQ(P().target, 0u) << k;
  }
  // the first kept character is left alone only while its byte is set
  const uint32_t t = Target({16, 0, 0});
  PlantU32(0x453A44, t);
  PlantU32(0x453A60, 0);
  shield = 0;
  Create();
  Update(10);
  EXPECT_EQ(P().target, t);
}

TEST_F(Power09Test, WithoutTargetTheFirstPullEnds) {
  Create();
  Update(18);
  EXPECT_NE(std::find(log.begin(), log.end(), "stop beam"), log.end());
  EXPECT_EQ(ends, 0);
  Update();
  EXPECT_EQ(ends, 1);
}

TEST_F(Power09Test, TheStrikeWithoutTargetDrawsNothing) {
  Target({2.5f, 0, 0});
  Create();
  Update(19);
  ASSERT_EQ(P().phase, 3);
  Draw();
  EXPECT_EQ(drawnBeams, (std::vector<std::string>{"own", "A", "C"}));
  draws = {0.9f, 0.9f};
  // The blow on the fifth update releases the target, and from then on Draw leaves out the hero's
  // strand as well as A and C.
  Update(5);
  drawnBeams.clear();
  Draw();
  EXPECT_TRUE(drawnBeams.empty());
}

}  // namespace
}  // namespace powers
