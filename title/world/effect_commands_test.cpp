/*
 * Runs the seven effect commands by their addresses, with the routines they call replaced by fakes
 * that append a line to a shared call log. A test plants constants, sets up one object, runs a
 * command and compares the log, which fixes both the arguments and the order of the calls. The
 * first fixture supplies the object, a node lookup with predictable results and an allocator that
 * can be made to fail. The second adds fakes for the catalogue and rewrites its case table, so
 * that a chosen id leads to a chosen case.
 */
#include <string>
#include <vector>

#include "title/audio/sprite_cloud.h"
#include "title/components/entries.h"
#include "title/effects/composite_effects.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/entries.h"
#include "title/world/item_spawns.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;

// These must equal the addresses given to GUEST_ROUTINE beside the commands, since the tests call
// by address and not by function name.
constexpr uint32_t kEffectObjectAtNodeAt = 0xD4184, kEmitTemplateAt = 0xD42DC, kSpriteAtNodeAt = 0xD43A7,
                   kPlayObjectSoundAt = 0xD4A4E, kPlaySoundAt = 0xD4AE9, kCompositeAtNodeAt = 0xD4D37,
                   kEffectByIdAt = 0xD4DA2;

// Formats three consecutive floats at a guest address. Fakes use it on their pointer arguments, so
// the log holds the contents at the moment of the call and not an address that varies.
std::string EffectCmdText(uint32_t v) {
  return Num(memory::LoadF32(v)) + "," + Num(memory::LoadF32(v + 4)) + "," + Num(memory::LoadF32(v + 8));
}

// Node n of any object is at (n, 2n, 3n) pointing along (0.5, -1, 2); every effect routine
// is a recording fake.
class EffectCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    object = MakeObject().address;
    // Chosen to differ from the node points, so a log line shows whether a command used the
    // object's position or the node's: node 2 is (2, 4, 6), the object (4, 5, 6).
    Place(object, 4, 5, 6);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t node, uint32_t p,
                                                                             uint32_t d) {
      // Logged before the vectors are written, so the line proves that the command passed them in
      // zeroed.
      Log("nodePoints " + Hex(o) + " " + std::to_string(node) + " " + EffectCmdText(p) + " " + EffectCmdText(d));
      memory::Ref<math::Vec3f>(p) = {float(node), float(2 * node), float(3 * node)};
      memory::Ref<math::Vec3f>(d) = {0.5f, -1.0f, 2.0f};
    });
    // The flag is read at each call through the captured fixture, so a test can switch allocation
    // failure on halfway through.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return allocFails ? 0u : AllocFilled(size);
    });
  }
  // Sig has to be spelled out by the caller because it sets how the guest arguments are decoded;
  // only the callable's type is deduced.
  template <class Sig, class F>
  void FakeC(uint32_t at, F f) {
    Fake<Cdecl, Sig>(at, std::move(f));
  }
  uint32_t object = 0;
  bool allocFails = false;
};

TEST_F(EffectCommandsTest, NodeEffectObjectJoinsTheSpawnersSide) {
  uint32_t spawned = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
      components::kEffectObjectAtAt, [&](uint32_t self, uint32_t creator, float x, float y, float z, float dx,
                                         float dy, float dz, int32_t kind, uint32_t name) {
        // The address is kept so that the expected mask line can name the object that was
        // constructed.
        spawned = self;
        Log("effectObject " + Hex(creator) + " " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Num(dx) + "," +
            Num(dy) + "," + Num(dz) + " " + std::to_string(kind) + " " + Hex(name));
        // The constructor sets mask bits of its own, so the test can tell adding the side from
        // overwriting the mask.
        Game(self).stateMaskLow = 0x1234;
        Game(self).stateMaskHigh = 0x42;
        return self;
      });
  Game(object).stateMaskHigh = 0x35;  // sides 0x14 and a bit outside them
  EXPECT_EQ(Command(kEffectObjectAtNodeAt, object, AllocString("ignored"), 7), 0u);
  ASSERT_NE(spawned, 0u);
  // The low word 1234 comes back unchanged, and the high word is 0x42 | (0x35 & 0x1E) = 0x56. The
  // order also shows the node lookup ahead of the allocation.
  EXPECT_EQ(calls, (std::vector<std::string>{"nodePoints " + Hex(object) + " 7 0,0,0 0,0,0", "new 208",
                                             "effectObject " + Hex(object) + " 7,14,21 0.5,-1,2 0 1C1C54",
                                             "mask " + Hex(spawned) + " 1234 56"}));
  calls.clear();
  allocFails = true;
  Command(kEffectObjectAtNodeAt, object, AllocString("x"), 1);
  // Counts are used here because the node lookup and the allocation attempt still leave lines in
  // the log.
  EXPECT_EQ(Count("effectObject"), 0);
  EXPECT_EQ(Count("mask"), 0);
  calls.clear();
  // With a zero object the command stops before its first guest call, so the log must be
  // completely empty.
  Command(kEffectObjectAtNodeAt, 0, AllocString("x"), 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EffectCommandsTest, TemplateEmitsAtTheNodePlacedByPositionHeadingAndScale) {
  PlantF32(0x1B4A24, 0.25f);
  // Heading, scale, pose and model all get different values, so swapped arguments would show in
  // the log.
  Obj(object).heading = 0x2345;
  Obj(object).scale = 1.5f;
  Mem(poseObject).animation = 0x7770;
  PartOf(object).model = 0x8880;
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t p,
                      uint32_t d, float scale) {
        Log("placed " + Hex(model) + " " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Hex(uint32_t(h)) + " " +
            Hex(pose) + " " + std::to_string(node) + " " + EffectCmdText(p) + " " + Hex(d) + " " + Num(scale));
        // Overwrites the point with values found nowhere else; seeing 9,8,7 in the emit line
        // proves that the emitter received this result.
        memory::Ref<math::Vec3f>(p) = {9, 8, 7};
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float age) {
    Log("emit " + Hex(def) + " " + EffectCmdText(p) + " " + Hex(v) + " " + Num(age));
  });
  Command(kEmitTemplateAt, object, 12);
  // The zero object adds nothing, which is why the expected log below holds the lines of one run
  // only.
  Command(kEmitTemplateAt, 0, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"placed 8880 4,5,6 2345 7770 12 0,0,0 0 1.5",
                                             "emit 44F580 9,8,7 2AFA3C 0.25"}));
}

TEST_F(EffectCommandsTest, SpriteSizeIsClampedToFiftyAndItsPointTakenToTheWorld) {
  // A half is exact in binary, so the expected sizes can be compared as text.
  PlantF32(0x1B4798, 0.5f);
  PlantU32(0x2AFAC8, 0xABC0);
  // Frame 3 shifted left by 9 is the rotation 1536 in the expected sprite line.
  state::FrameCounter = 3;
  Mem(poseObject).animation = 0x7770;
  PartOf(object).model = 0x8880;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
      0x569E5, [this](uint32_t model, uint32_t pose, int32_t node, uint32_t p, uint32_t d) {
        Log("node " + Hex(model) + " " + Hex(pose) + " " + std::to_string(node) + " " + EffectCmdText(p) + " " + Hex(d));
        memory::Ref<math::Vec3f>(p) = {1, 2, 3};
      });
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    // Remembered so that the transform fake can check that it is given this same matrix.
    matrix = m;
    Log("matrix " + Hex(o));
    // Twelve words are the whole 48-byte matrix; it has to arrive zeroed.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory::Load32(m + 4 * i), 0u);
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [&](uint32_t out, uint32_t m, uint32_t in) {
    EXPECT_EQ(m, matrix);
    // The command transforms the point in place, so both addresses must be equal.
    EXPECT_EQ(out, in);
    const math::Vec3f v = memory::Ref<math::Vec3f>(in);
    // A plain offset instead of a matrix product: (1, 2, 3) becomes (11, 22, 33), which can only
    // reach the sprite if the transform ran after the node lookup.
    memory::Ref<math::Vec3f>(out) = {v.x + 10, v.y + 20, v.z + 30};
    return out;
  });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [this](float x, float y, float z, float bias, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                      uint32_t tex, int32_t rot, int32_t flags) {
        Log("sprite " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Num(bias) + " " + Num(size) + " " +
            std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a) + " " +
            Hex(tex) + " " + std::to_string(rot) + " " + std::to_string(flags));
      });
  // Pairs of requested size and drawn size at a scale of 0.5, on both sides of each limit: 51 and
  // 50 both draw 25, 49 draws 24.5, and -3 draws the same as 0.
  const std::pair<int32_t, const char*> sizes[] = {{80, "25"}, {51, "25"},  {50, "25"}, {49, "24.5"},
                                                   {1, "0.5"}, {-3, "0"}, {0, "0"}};
  for (auto [size, drawn] : sizes) {
    calls.clear();
    Command(kSpriteAtNodeAt, object, 5, size, 200, 150, 100, 50);
    // The whole log is compared, so the order node, matrix, sprite is checked for each size along
    // with the colour values passed through.
    EXPECT_EQ(calls, (std::vector<std::string>{"node 8880 7770 5 0,0,0 0", "matrix " + Hex(object),
                                               "sprite 11,22,33 0 " + std::string(drawn) +
                                                   " 200,150,100,50 ABC0 1536 3"}))
        << size;
  }
}

TEST_F(EffectCommandsTest, SoundsPlayFoundItemsOnTheObjectOrUnattached) {
  // The suffixes are read from image memory when the names are built: "cave.old" loses its
  // extension and becomes "cave.pak", while "drip" gains one and becomes "drip.snd".
  PlantString(0x1E5260, ".pak");
  PlantString(0x1E5288, ".snd");
  std::string missing;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t load) {
    const std::string p = memory::ReadGuestCString(pack, 300), i = memory::ReadGuestCString(item, 300);
    Log("find " + p + " " + i + " " + std::to_string(load));
    // The name is captured by reference, so assigning it later makes the same fake report that
    // item as not found.
    return i == missing ? 0u : 0x5500u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
    Log("play " + Hex(s) + " " + Hex(e) + " " + Num(v));
    return 1;
  });
  const uint32_t pack = AllocString("cave.old"), item = AllocString("drip");
  Command(kPlayObjectSoundAt, object, pack, item);
  Command(kPlaySoundAt, object, pack, item);
  // Neither command may even search for the sample when the object is zero.
  Command(kPlayObjectSoundAt, 0, pack, item);
  Command(kPlaySoundAt, 0, pack, item);
  missing = "drip.snd";
  Command(kPlayObjectSoundAt, object, pack, item);
  Command(kPlaySoundAt, object, pack, item);
  const std::string find = "find cave.pak drip.snd 1";
  // The first two calls each give a find and a play, differing only in the emitter. The
  // zero-object calls give nothing, and the last two a find without a play.
  EXPECT_EQ(calls, (std::vector<std::string>{find, "play 5500 " + Hex(object) + " 1", find, "play 5500 0 1", find,
                                             find}));
}

TEST_F(EffectCommandsTest, CompositeEffectRunsAtTheNodeAlongItsDirection) {
  FakeC<void(int32_t, float, float, float, float, float, float)>(
      effects::kSpawnCompositeEffectAt, [this](int32_t k, float x, float y, float z, float dx, float dy, float dz) {
        Log("composite " + std::to_string(k) + " " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Num(dx) + "," +
            Num(dy) + "," + Num(dz));
      });
  // The effect number 6 comes before node 2; node 2 shows up in the log as the point 2,4,6.
  Command(kCompositeAtNodeAt, object, 6, 2);
  Command(kCompositeAtNodeAt, 0, 6, 2);
  EXPECT_EQ(Matching("composite"), std::vector<std::string>{"composite 6 2,4,6 0.5,-1,2"});
}

// The catalogue: every case address of the table, each reached through an id planted for it.
class EffectByIdTest : public EffectCommandsTest {
 protected:
  void SetUp() override {
    EffectCommandsTest::SetUp();
    // Simple factors keep the expected numbers easy to follow: a magnitude of 50 becomes 0.5 as a
    // percentage and 150 for the burst.
    PlantF32(0x1B4790, 0.01f);
    PlantF32(0x1B4A20, 3.0f);
    PlantF32(0x1B58B0, 10.0f);
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B58D8, 100.0f);
    // Points all 22 entries at an address that is no case label, so an id does nothing until a
    // test plants a case for it.
    for (uint32_t i = 0; i < 22; ++i) PlantU32(0xD505C + 4 * i, 0xD5055);
    namespace k = components;
    FakeC<void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t d, uint32_t e) {
          // The four trailing words are OR-ed together, so a single 0 in the log shows that all of
          // them were zero.
          Log("burst " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Num(s) + " " + Hex(a | b | d | e));
        });
    FakeC<void(uint32_t, int32_t)>(k::kSpawnEffectByIdAt, [this](uint32_t p, int32_t v) {
      Log("blast " + EffectCmdText(p) + " " + std::to_string(v));
    });
    FakeC<void(uint32_t)>(k::kEmitPointsWithSoundAtAt, [this](uint32_t p) { Log("points " + EffectCmdText(p)); });
    FakeC<void(uint32_t, uint32_t, int32_t)>(k::kAddSegmentEffectAt, [this](uint32_t a, uint32_t b, int32_t life) {
      Log("segment " + EffectCmdText(a) + " " + EffectCmdText(b) + " " + std::to_string(life));
    });
    FakeC<void(uint32_t, int32_t, float)>(k::kEmitScatterAt, [this](uint32_t p, int32_t n, float s) {
      Log("cube " + EffectCmdText(p) + " " + std::to_string(n) + " " + Num(s));
    });
    FakeC<void(uint32_t)>(kRingBlastAroundObjectAt, [this](uint32_t o) { Log("ring " + Hex(o)); });
    FakeC<void(uint32_t, float)>(k::kAttachTypedComponentUAt, [this](uint32_t o, float v) {
      Log("U " + Hex(o) + " " + Num(v));
    });
    FakeC<void(int32_t)>(kPlayGlobalTargetSoundAt, [this](int32_t f) { Log("targetSound " + std::to_string(f)); });
    FakeC<void(uint32_t, int32_t, int32_t)>(k::kAttachTypedComponentYAt, [this](uint32_t o, int32_t a, int32_t b) {
      Log("Y " + Hex(o) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    FakeC<bool(uint32_t, int32_t)>(k::kAttachBurstEffectComponentAt, [this](uint32_t o, int32_t v) {
      Log("burstComponent " + Hex(o) + " " + std::to_string(v));
      return true;
    });
    FakeC<void(uint32_t, int32_t)>(k::kAttachTypedComponentZAt, [this](uint32_t o, int32_t v) {
      Log("Z " + Hex(o) + " " + std::to_string(v));
    });
    // The hovering-object case of the catalogue is observed through this fake.
    FakeC<void(uint32_t)>(kSpawnItemFamilyAAt, [this](uint32_t o) { Log("familyA " + Hex(o)); });
    FakeC<uint32_t(int32_t, uint32_t)>(0xCD6A8, [this](int32_t kind, uint32_t o) {
      Log("drop " + std::to_string(kind) + " " + Hex(o));
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t)>(
        audio::kConstructSpriteCloudAt, [this](uint32_t self, float x, float y, float z, uint32_t a, uint32_t b) {
          Log("cloud " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Hex(a) + " " + Hex(b));
          return self;
        });
    FakeC<bool(uint32_t, float)>(k::kAttachTypedComponentGAt, [this](uint32_t o, float v) {
      Log("G " + Hex(o) + " " + Num(v));
      return true;
    });
    FakeC<void(float, float, float, float, uint32_t, uint32_t, int32_t)>(
        0x3F247, [this](float x, float y, float z, float s, uint32_t dir, uint32_t q, int32_t n) {
          Log("spray " + Num(x) + "," + Num(y) + "," + Num(z) + " " + Num(s) + " " + Hex(dir) + " " + Hex(q) + " " +
              std::to_string(n));
        });
    // Id 13 begins its work on the character elsewhere; this fake is where the value it passed
    // becomes visible.
    Fake<Thiscall, void(uint32_t, int32_t)>(kCharacterShowHudNoticeAt, [this](uint32_t ch, int32_t v) {
      Log("notice " + Hex(ch) + " " + std::to_string(v));
    });
    // Answers the fixture's field at call time, so a test can take the manager away by setting it
    // to 0.
    FakeC<uint32_t()>(0xEED94, [this] { return manager; });
    Fake<Thiscall, void(uint32_t, int16_t, int16_t)>(k::kStartCountdownAt, [this](uint32_t m, int16_t a, int16_t b) {
      Log("countdown " + Hex(m) + " " + std::to_string(a) + " " + std::to_string(b));
    });
  }
  // Runs id 5 through `kase` and answers the log without the node lookup.
  std::vector<std::string> Run(uint32_t kase, int32_t node, int32_t magnitude, int32_t extra = 0) {
    // Entry 4 belongs to id 5, because the table is indexed by id - 1.
    PlantU32(0xD505C + 4 * 4, kase);
    calls.clear();
    // The argument order is object, id, node, magnitude, extra; the result must be 0 whichever
    // case runs.
    EXPECT_EQ(Command(kEffectByIdAt, object, 5, node, magnitude, extra), 0u);
    std::vector<std::string> out;
    // Only the returned copy is filtered. The fixture's own log keeps the node lookups, so they
    // can still be counted after a run.
    for (const std::string& s : calls)
      if (s.rfind("nodePoints", 0) != 0) out.push_back(s);
    return out;
  }
  uint32_t manager = 0x6600;
};

TEST_F(EffectByIdTest, EachCaseOfTheTableRunsItsEffect) {
  const std::string o = Hex(object);
  using L = std::vector<std::string>;
  // The burst takes the unscaled magnitude: 50 * 3 = 150.
  EXPECT_EQ(Run(0xD4E5F, 2, 50), L{"burst 2,4,6 150 0"});
  EXPECT_EQ(Run(0xD4E89, 2, 50), L{"blast 2,4,6 50"});
  EXPECT_EQ(Run(0xD4E98, 2, 50), L{"points 2,4,6"});
  // The scatter takes the percentage: 50 * 0.01 * 4 = 2, with a fixed count of 5.
  EXPECT_EQ(Run(0xD4F49, 2, 50), L{"cube 2,4,6 5 2"});
  EXPECT_EQ(Run(0xD4F64, 2, 50), L{"ring " + o});
  EXPECT_EQ(Run(0xD4F6F, 2, 50), L{"U " + o + " 100"});
  EXPECT_EQ(Run(0xD4F84, 2, 50), L{"targetSound 1"});
  EXPECT_EQ(Run(0xD4F90, 2, 50), L{"targetSound 0"});
  EXPECT_EQ(Run(0xD4F93, 2, 50, -7), L{"Y " + o + " 50 -7"});
  // This case and the next log 2, the third argument, and not the magnitude 50.
  EXPECT_EQ(Run(0xD4FA5, 2, 50), L{"burstComponent " + o + " 2"});
  EXPECT_EQ(Run(0xD4FB0, 2, 50), L{"Z " + o + " 2"});
  EXPECT_EQ(Run(0xD4FBB, 2, 50), L{"familyA " + o});
  // The cloud appears at 4,5,6, the object's position, although node 2 was looked up.
  EXPECT_EQ(Run(0xD4FF3, 2, 50), (L{"new 1176", "cloud 4,5,6 0 0"}));
  EXPECT_EQ(Run(0xD5022, 2, 50), L{"G " + o + " 0.5"});
  EXPECT_EQ(Run(0xD5033, 2, 50), L{"spray 2,4,6 50 2AFA3C 0 30"});
  // The filler address reaches the default branch, so nothing but the node lookup happens.
  EXPECT_EQ(Run(0xD5055, 2, 50), L{});
  allocFails = true;
  // When the allocation fails, the cloud's constructor must not run.
  EXPECT_EQ(Run(0xD4FF3, 2, 50), L{"new 1176"});
}

TEST_F(EffectByIdTest, RandomCasesStepTheGeneratorOnce) {
  struct Case {
    uint32_t kase, state;
    std::vector<std::string> log;
  };
  // next = state * 1664525 + 1013904223; the draw is its high half.
  auto draw = [](uint32_t s) { return (s * 1664525u + 1013904223u) >> 16; };
  // Zero means "not found yet", which works because the search starts at state 1.
  uint32_t lowDraw = 0, highDraw = 0;
  for (uint32_t s = 1; lowDraw == 0 || highDraw == 0; ++s) {
    // Remainders 1 and 2 lie directly on either side of the limit in the segment case, so an error
    // of one in the comparison would be caught.
    if (draw(s) % 100 == 1 && lowDraw == 0) lowDraw = s;
    if (draw(s) % 100 == 2 && highDraw == 0) highDraw = s;
  }
  const std::string o = Hex(object);
  // The low draw expects the segment from (3, 6, 9) to (8, -4, 29); the high draw expects an empty
  // log.
  const Case cases[] = {
      {0xD4EA6, lowDraw, {"segment 3,6,9 8,-4,29 30"}},
      {0xD4EA6, highDraw, {}},
      {0xD4FC3, 0x1234, {"drop " + std::to_string(draw(0x1234) % 3) + " " + o}},
      {0xD4FEE, 0x1234, {"drop " + std::to_string(draw(0x1234) % 6) + " " + o}},
  };
  for (const Case& k : cases) {
    // Set again for each case, because the previous run has advanced the generator.
    math::RandomState = k.state;
    EXPECT_EQ(Run(k.kase, 3, 50), k.log) << Hex(k.kase);
    // Compares the full 32-bit state, so an extra or missing step is noticed even where the log is
    // empty.
    EXPECT_EQ(uint32_t(math::RandomState), k.state * 1664525u + 1013904223u);
  }
  // The segment asks for the node again.
  math::RandomState = lowDraw;
  // The first lookup is the one made for every nonzero object, the second belongs to the segment
  // case.
  Run(0xD4EA6, 3, 50);
  EXPECT_EQ(Count("nodePoints " + o + " 3"), 2);
}

TEST_F(EffectByIdTest, NoticeAndCountdownRunBeforeTheObjectIsLookedAt) {
  // Both ids lead to a case that logs a line, so the test can see whether the switch was reached.
  PlantU32(0xD505C + 4 * 12, 0xD4E98);  // id 13
  PlantU32(0xD505C + 4 * 19, 0xD4E98);  // id 20
  memory::Store32(0x453A44, 0x4400);
  // With a zero object the notice still runs and gets its value whole: 0x12345 is 74565.
  Command(kEffectByIdAt, 0, 13, 0x12345, 6);
  // Both countdown values exceed 16 bits, so the log shows the cut: 0x10007 becomes 7 and 0x2FFFE
  // becomes -2.
  Command(kEffectByIdAt, 0, 20, 0x10007, 0x2FFFE);
  EXPECT_EQ(calls, (std::vector<std::string>{"notice 4400 74565", "countdown 6600 7 -2"}));
  calls.clear();
  Command(kEffectByIdAt, object, 13, 1, 6);
  EXPECT_EQ(Matching("notice"), std::vector<std::string>{"notice 4400 1"});
  // With a nonzero object the same id gives its notice and then also runs its table entry.
  EXPECT_EQ(Count("points"), 1);
  // Without the character or the manager, nothing of theirs runs.
  memory::Store32(0x453A44, 0);
  manager = 0;
  calls.clear();
  Command(kEffectByIdAt, 0, 13, 1, 6);
  Command(kEffectByIdAt, 0, 20, 1, 6);
  // A zero object excludes the table, so an empty log means that neither the notice nor the
  // countdown was started.
  EXPECT_TRUE(calls.empty());
}

TEST_F(EffectByIdTest, IdsOutsideTheTableRunNoCase) {
  // Fills the whole table with a case that logs, so a wrongly accepted id would be likely to show.
  for (uint32_t i = 0; i < 22; ++i) PlantU32(0xD505C + 4 * i, 0xD4E98);
  for (uint32_t id : {0u, 23u}) {
    calls.clear();
    Command(kEffectByIdAt, object, id, 1, 6);
    // The lookup line is expected because the command finds the node before it checks the id; no
    // case line may follow it.
    EXPECT_EQ(calls, std::vector<std::string>{"nodePoints " + Hex(object) + " 1 0,0,0 0,0,0"}) << id;
  }
  calls.clear();
  // The last valid id and then, below, the first: both ends of the range must reach their entry.
  Command(kEffectByIdAt, object, 22, 1, 6);
  EXPECT_EQ(Count("points"), 1);
  calls.clear();
  Command(kEffectByIdAt, object, 1, 1, 6);
  EXPECT_EQ(Count("points"), 1);
}

}  // namespace
}  // namespace world
