/*
 * Runs power 5's routines at their guest addresses and compares the memory they leave behind, and
 * the calls they make, with expected values. Fakes at fixed addresses take the place of the
 * collaborators, check their arguments and record each effect as text or numbers, so the order of
 * calls is tested along with the results. The first fixture plants constants, constructs the
 * descriptor and builds a hero out of fake virtual slots; Create then makes an instance, which has
 * to exist before offsets in the log mean anything. The second fixture adds a target, contact
 * tests and a stepping clock on top, and replaces some of the first one's constants and fakes.
 * Draw is tested last, from fields set by hand after the hidden updates.
 */
#include "title/powers/power05.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/math/contacts.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Address of the tick word. SetUp plants 700 here and the update helper raises it by one after
// each step, so tests can tell which update stamped a field.
constexpr uint32_t kP5TestTick = 0x2AFD58;
// These addresses are placed in the fake objects' virtual tables and have fakes installed on them,
// so a virtual call lands in a test lambda.
constexpr uint32_t kP5TestPosition = 0x0F6100;
constexpr uint32_t kP5TestHeading = 0x0F6110;
constexpr uint32_t kP5TestRenderPart = 0x0F6120;
constexpr uint32_t kP5TestModelData = 0x0F6130;
constexpr uint32_t kP5TestList = 0x0F6140;
constexpr uint32_t kP5TestFind = 0x0F6150;

// Both sides of a log comparison print floats through this. It gives six decimals, so differences
// below that size do not show in the log; fields that need exact equality are compared directly.
std::string P5Num(double v) { return std::to_string(v); }

class Power05Test : public PowersTest {
 protected:
  // The strings have to be planted before the descriptor constructor runs below, because the
  // constructor copies them into the descriptor, where the first test reads them.
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP5TestTick, 700);
    PlantString(0x1BE28C, "reach");
    PlantString(0x1BE294, "Reaching Line");
    PlantString(0x1BE2A8, "the line");
    PlantU32(0x1BE268 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BE2C4 + 4 * 0, kPower05InstanceDeletingDestructorAt);
    PlantU32(0x1BE2C4 + 4 * 1, kInstanceEndAt);
    // The update fixture plants 256 over this, whose products with the facing are easier to
    // follow.
    PlantF32(0x1BE1CC, 300.0f);  // reach
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B4948, 60.0f);
    PlantF32(0x1B4944, 2.0f);
    // The five values from 11 to 15 all differ, so a size read from the wrong constant or handed
    // to the wrong particle definition shows up in the creation log.
    PlantF32(0x1B4FE8, 11.0f);
    PlantF32(0x1B4994, 12.0f);
    PlantF32(0x1B4FF4, 13.0f);
    PlantF32(0x1B49F4, 14.0f);
    PlantF32(0x1B4A68, 15.0f);
    // The animation names: row 0 for the first form, row 1 for the variant.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(0x1E3D20 + 4 * i, 0x1E5000 + 0x10 * i);

    descriptor = kPower05Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower05ConstructAt, descriptor);
    // The stat key is written after construction. It has to match the name given to SetStat on the
    // next line for the energy cost of 6 to be found.
    memory::CopyToGuest(descriptor + 784, "p5", 3);
    SetStat("p5", kEnergyCostStat, 2, 6.0f);
    Slot().level = 1;
    memory::Ref<hero::HeroCharacter>(hero).flag987 = 0;

    // Slots left at zero have no fake behind them. A test that needs another hero slot must fill
    // it, as the update fixture does with slot 7.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP5TestPosition, heroSlots[3] = kP5TestHeading, heroSlots[38] = kP5TestRenderPart,
    heroSlots[41] = kP5TestList;
    memory::Store32(hero, Table(heroSlots));
    // The first word of this block is the resource pack handle, 0x6A00. The lookup fake further
    // down checks that the power fetched it through hero + 608.
    const uint32_t resources = Alloc(8);
    memory::Store32(resources, 0x6A00);
    memory::Store32(hero + 608, resources);
    position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 5.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      // The upper half is set on purpose. The hand lookup below expects 0x1234, so a caller that
      // passes the heading on without cutting it to 16 bits fails there.
      return 0xFFFF1234u;
    });
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP5TestModelData}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestModelData, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    list = Alloc(8);
    memory::Store32(list, Table({0, 0, kP5TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    // The answer comes from the channel field at the moment of the call, so a test chooses between
    // none (0) and a channel by setting that field first.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP5TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1DDF4Cu);
      return channel;
    });
    // Works out nothing: it checks that the hero's position, narrowed heading and node 9 were
    // passed, then writes the fixture's hand. The position is (100, 200, 5) and the hand (101,
    // 202, 37), so code that confuses the two is caught.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t player, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(x, 100.0f);
          EXPECT_EQ(y, 200.0f);
          EXPECT_EQ(z, 5.0f);
          EXPECT_EQ(heading, 0x1234);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(node, 9);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = hand;
        });
    // A level vector of length one, 0.36 + 0.64 = 1, so distances along the line turn into offsets
    // by multiplying with 0.6 and 0.8.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, hero);
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x6A00u);
      EXPECT_EQ(load, 1u);
      // Adding one makes a loaded item differ from its name's address. Expected values therefore
      // carry a "+ 1", and passing the raw name where the item belongs would fail.
      return name + 1;  // every item is there
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          log.push_back("push " + std::to_string(player - hero) + " " + std::to_string(clip) + " " + P5Num(blend) +
                        " " + std::to_string(flags));
          return 0u;
        });
    // Logs offsets from the instance, which works because the allocation fake sets that field
    // before the constructor gets to the handle.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [this](uint32_t h, uint32_t t) {
      memory::Store32(h, t);
      log.push_back("handle init " + std::to_string(h - instance) + " " + std::to_string(t));
      return h;
    });
    // Records the call without storing the object, which is enough for testing the choice made by
    // SetTarget. The update fixture replaces it with one that stores.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      log.push_back("handle set " + std::to_string(h - instance) + " " + std::to_string(t));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t r) {
      log.push_back("group ref " + std::to_string(r - instance));
      return r;
    });
    using U = uint32_t;
    // The second alpha is printed as signed, so a negative end value such as -64 reads as that in
    // the log and not as a large unsigned number.
    Fake<Cdecl, void(U, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>(
        0x60126, [this](U def, U r0, U g0, U b0, U a0, U r1, U g1, U b1, U a1, float s0, float s1, float gr, U life,
                        U kind, U tex, U expiry) {
          log.push_back("reinit " + std::to_string(def) + " " + std::to_string(r0) + " " + std::to_string(g0) + " " +
                        std::to_string(b0) + " " + std::to_string(a0) + " " + std::to_string(r1) + " " +
                        std::to_string(g1) + " " + std::to_string(b1) + " " + std::to_string(int32_t(a1)) + " " +
                        P5Num(s0) + " " + P5Num(s1) + " " + P5Num(gr) + " " + std::to_string(life) + " " +
                        std::to_string(kind) + " " + std::to_string(tex) + " " + std::to_string(expiry));
        });
    // The five trailing integers are merged with OR, so a logged 0 proves that all of them were
    // zero.
    Fake<Thiscall, void(U, float, float, float, float, float, U, U, U, U, U)>(
        0x75087, [this](U self, float x, float y, float z, float size, float value, U a, U b, U cc, U d, U e) {
          log.push_back("quad " + std::to_string(self - instance) + " " + P5Num(x) + " " + P5Num(y) + " " + P5Num(z) +
                        " " + P5Num(size) + " " + P5Num(value) + " " + std::to_string(a | b | cc | d | e));
        });
    FakeActivation(instance);
  }
  // The variant byte has to be stored before the call because creation picks the animation row
  // from it: row 0 starts at 0x1E5000 and row 1, two names later, at 0x1E5020. Each call replaces
  // the instance field, so offsets logged afterwards belong to the newest instance.
  uint32_t Create(uint8_t variant = 0) {
    memory::Store8(hero + 978, variant);
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 272u);
      // Returns before touching the instance field, so after a failed allocation it still holds
      // the previous value.
      if (noMemory) return 0u;
      instance = AllocFilled(size);
      // Fills the block with a nonzero pattern, so a field the constructor forgets reads as 0xAB
      // bytes and cannot pass for an initialised zero.
      memory::FillGuest(instance, 0xAB, size);
      return instance;
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower05CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0x51, 0x52);
  }
  // Looks up the current instance on each use. A reference kept across another Create would still
  // point at the older block.
  Power05Instance& P() { return memory::Ref<Power05Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, position = 0, renderPart = 0, list = 0, channel = 0;
  math::Vec3f hand = {101.0f, 202.0f, 37.0f};
  bool noMemory = false;
  std::vector<std::string> log;
};

TEST_F(Power05Test, DescriptorNamesPowerFiveOfTheFirstHero) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE268u);
  EXPECT_EQ(d.id, 5u);
  EXPECT_EQ(d.heroIndex, 0);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 50), "reach");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 50), "Reaching Line");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 50), "the line");
  // The six flags are compared one by one, with the index in the message to show which one
  // differs.
  const uint8_t flags[6] = {1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

TEST_F(Power05Test, CreationBuildsTheLineAtTheHand) {
  // The failed allocation comes first, while the log is still empty: creation must return 0 and
  // must not have called any of the logging fakes.
  noMemory = true;
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(log.empty());
  noMemory = false;
  for (uint8_t variant : {0, 1}) {
    log.clear();
    const uint32_t p = Create(variant);
    ASSERT_EQ(p, instance);
    EXPECT_EQ(P().base.vtable, 0x1BE2C4u);
    EXPECT_EQ(P().base.level, 2);
    EXPECT_EQ(P().base.owner, hero);
    EXPECT_EQ(P().base.descriptor, descriptor);
    EXPECT_EQ(P().base.kind, 8);
    EXPECT_EQ(P().base.word36, 700u);
    EXPECT_EQ(P().lineStartTick, 700);
    EXPECT_EQ(P().heldSound, -1);
    EXPECT_EQ(P().extensionStep, -9);
    // Merging with OR gives zero only when all the counters are zero, so one check covers the
    // three.
    EXPECT_EQ(P().heldUpdates | P().freeUpdates | P().updates, 0);
    EXPECT_EQ(P().started | P().knockedBack, 0);
    EXPECT_EQ(P().extension, 0.0f);
    EXPECT_EQ(P().maxExtension, 0.0f);
    EXPECT_EQ(P().hand.x, 101.0f);
    // The four heights begin at the hand's z, so the line starts level, before any target or aim
    // pulls its end up or down.
    for (float h : {P().endHeight, P().heldHeight, P().freeHeight, P().handHeight}) EXPECT_EQ(h, 37.0f);
    EXPECT_EQ(P().endBase.x, 101.0f);
    EXPECT_EQ(P().endBase.y, 202.0f);
    EXPECT_EQ(P().endBase.z, 37.0f);
    for (float v : {P().marker.x, P().facing.y, P().line.z}) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(P().quadNode[0] | P().quadNode[1], 0u);
    EXPECT_EQ(P().quadBytes[0] | P().quadBytes[1], 0);
    const std::string tail = " 200 50 50 -64 ";
    // The order counts as well as the contents: handle and particle group, three particle
    // definitions, the animation, then the marker quad at the hand. The animation name moves by
    // 0x20 from one variant to the other, which is two rows of pointers to names 0x10 apart.
    const std::vector<std::string> expected = {
        "handle init 52 0",
        "group ref 56",
        "reinit " + std::to_string(0x44CAD8) + " 200 50 50 100" + tail + P5Num(11) + " " + P5Num(12) + " " + P5Num(0) +
            " 1 1 8 0",
        "reinit " + std::to_string(0x44CB88) + " 200 50 50 100" + tail + P5Num(13) + " " + P5Num(14) + " " + P5Num(0) +
            " 0 1 8 0",
        "reinit " + std::to_string(0x44CCE8) + " 255 0 0 26 200 20 10 26 " + P5Num(15) + " " + P5Num(15) + " " +
            P5Num(0) + " 0 0 6 0",
        "push 164 " + std::to_string(0x1E5000 + 0x20 * variant + 1) + " " + P5Num(0.2f) + " 2054",
        "quad 180 " + P5Num(101) + " " + P5Num(202) + " " + P5Num(37) + " " + P5Num(60) + " " + P5Num(1) + " 0"};
    EXPECT_EQ(log, expected);
  }
  // Both successful creations draw on the same slot and nothing refills it between them, so the
  // remainder reflects the two together.
  EXPECT_EQ(Slot().energy, 38.0f) << "two opening charges";
}

TEST_F(Power05Test, SetTargetRefusesObjectsThatCannotBeSeized) {
  Create();
  // One object whose mask lets it be seized and one whose mask does not. The null case needs no
  // entry.
  masks[0x7100] = 0x800000;
  masks[0x7200] = 0x100000;
  struct Case {
    uint32_t object, held;
  };
  // A refused object is not ignored: the handle is still set, to null. Offering something that
  // cannot be seized therefore drops whatever was held before.
  for (const Case& k : {Case{0x7100, 0x7100}, Case{0x7200, 0}, Case{0, 0}}) {
    log.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(kPower05InstanceSetTargetAt, instance, k.object);
    EXPECT_EQ(log, std::vector<std::string>{"handle set 52 " + std::to_string(k.held)}) << k.object;
  }
}

TEST_F(Power05Test, PickRandomDirectionNormalisesThreeSpreadDraws) {
  // With 0.5 as the offset, a draw in [0, 1) maps to [-0.5, 1.5). Mixing up the factor 2 and the
  // offset would change the numbers.
  PlantF32(0x1B3D70, 0.5f);  // the offset, distinct from the spread
  PowerRandomState = 0x12345678;
  uint32_t state = 0x12345678;
  float expected[3];
  // Repeats the generator beside the routine, one step per component in the order x, y, z. The
  // state wraps at 32 bits and its upper half becomes the fraction: an upper half of 0x8000 gives
  // 0.5, then 0.5 x 2 - 0.5 = 0.5.
  for (float& v : expected) {
    state = state * 1664525u + 1013904223u;
    v = float(state >> 16) * (1.0f / 65536.0f) * 2.0f - 0.5f;
  }
  const uint32_t out = Alloc(12);
  std::vector<math::Vec3f> given;
  // Keeps the vector it is given, to compare the raw draws, and answers with an unrelated one.
  // Finding 8 in the output then proves that the routine returns the normaliser's result.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t result) {
    given.push_back(memory::Ref<math::Vec3f>(v));
    memory::Ref<math::Vec3f>(result) = {7.0f, 8.0f, 9.0f};
    return result;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kPickRandomDirectionAt, out)), out);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].x, expected[0]);
  EXPECT_EQ(given[0].y, expected[1]);
  EXPECT_EQ(given[0].z, expected[2]);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, 8.0f);
  // Equal states mean exactly three draws were taken. One more or one fewer would shift later
  // users of the shared generator.
  EXPECT_EQ(uint32_t(PowerRandomState), state);
}

TEST_F(Power05Test, DestructionStopsTheSoundUnlinksTheMarkerAndFreesTheTarget) {
  // Runs once with no held sound and once with handle 77. The channel is zero in the first run and
  // 0x7700, printed as 30464, in the second.
  for (int32_t sound : {-1, 77}) {
    Create();
    channel = sound < 0 ? 0 : 0x7700;
    P().heldSound = sound;
    log.clear();
    std::vector<std::string> steps;
    Fake<Thiscall, void(uint32_t)>(0x29B22, [&](uint32_t ch) { steps.push_back("reset " + std::to_string(ch)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
      steps.push_back("unlink node " + std::to_string(n - instance));
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [&](uint32_t n) {
      steps.push_back("unlink " + std::to_string(n - instance));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { steps.push_back("release " + std::to_string(h - instance)); });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) {
      steps.push_back("base " + std::to_string(self == instance));
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { steps.push_back("delete " + std::to_string(b == instance)); });
    // The flag value 1 asks for the memory to be released after destruction. The delete fake frees
    // nothing, so the fields can still be read below.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower05InstanceDeletingDestructorAt, instance, 1)),
              instance);
    // Without a sound, neither the channel reset nor the stop may happen. The rest runs in both
    // cases: the marker is unlinked and the target handle released while the instance is whole,
    // then the base is destroyed, and the block is deleted last.
    std::vector<std::string> expected;
    if (sound >= 0) expected = {"reset 30464", "stop 77"};
    for (const char* s : {"unlink node 180", "unlink 180", "release 52", "base 1", "delete 1"}) expected.push_back(s);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(P().heldSound, -1);
    // Destruction sets up the third particle definition again with both alphas at 0 where creation
    // used 26. This goes to the separate log, so its place among the steps above is not checked.
    EXPECT_EQ(log, std::vector<std::string>{"reinit " + std::to_string(0x44CCE8) + " 255 0 0 0 200 20 10 0 " +
                                            P5Num(15) + " " + P5Num(15) + " " + P5Num(0) + " 0 0 6 0"});
  }
}

// The update's world: one target in reach, contact tests and the line sweep as fakes, and
// every effect recorded.
class Power05UpdateTest : public Power05Test {
 protected:
  // The base setup has to run first: several values and fakes below go to addresses it has already
  // filled, and they are meant to win.
  void SetUp() override {
    Power05Test::SetUp();
    PlantF32(0x1BE1CC, 256.0f);  // reach
    PlantF32(0x1B49F8, 90.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B58D0, 0.25f);
    PlantF32(0x1B4A20, 0.75f);
    PlantF32(0x1B4FD4, 3.0f);
    PlantF32(0x1B4A04, 0.125f);
    PlantF32(0x1B3D48, 1.0f);
    PlantF32(0x1B49E0, 6.0f);
    PlantF32(0x1BE2E0, 0.25f);
    PlantF32(0x1B47FC, 40.0f);
    PlantF32(0x1B8C28, 0.01f);
    PlantF32(0x1B7F50, 1.0f);
    PlantF32(0x1B84E8, 10.0f);
    PlantF32(0x1B7F24, 0.5f);
    PlantF32(0x1B5904, 100.0f);
    PlantF32(0x1B3E48, 20.0f);
    PlantF32(0x1BE2DC, 2.0f);
    PlantF32(0x1B4A58, 9.0f);
    PlantF32(0x1B58D8, 150.0f);
    PlantF32(0x1B4788, 2.0f);
    PlantF32(0x1B4FF8, 4.0f);
    PlantF32(0x1B590C, 5.0f);
    PlantF32(0x1B4B34, 7.0f);
    PlantF32(0x1B4A24, 0.375f);
    memory::Store8(hero + 170, 0x80);  // the owner's animation has reached the line
    target = Alloc(16);
    // Slots 1, 5 and 7 give position, size and lift. The remaining slots are zero.
    memory::Store32(target, Table({0, kP5TestTargetPosition, 0, 0, 0, kP5TestTargetSize, 0, kP5TestTargetLift}));
    targetPosition = Alloc(12);
    // Offset (30, 40) from the hero, which is 50 units exactly along the facing of (0.6, 0.8), so
    // the target lies on the line's path.
    memory::Ref<math::Vec3f>(targetPosition) = {130.0f, 240.0f, 5.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP5TestTargetPosition, [this](uint32_t o) {
      EXPECT_EQ(o, target);
      return targetPosition;
    });
    // (the size and lift slots are shared by every object in the box)
    Fake<Thiscall, float(uint32_t)>(kP5TestTargetSize, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 8.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kP5TestTargetLift, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 100.0f;
    });
    SetSlot(hero, 7, kP5TestOwnerLift);
    Fake<Thiscall, float(uint32_t)>(kP5TestOwnerLift, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 16.0f;
    });
    // Bit 36 of the 64-bit mask, the one that permits the knock-back. Clearing the mask makes an
    // object that can be seized but is not hit.
    masks[target] = uint64_t(0x10) << 32;

    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e,
                                     uint32_t f, uint32_t g) {
          EXPECT_EQ(owner, hero);
          log.push_back("aim " + P5Num(a) + " " + P5Num(b) + " " + P5Num(cc) + " " + std::to_string(d) + " " +
                        std::to_string(turn) + " " + std::to_string(e) + " " + std::to_string(f) + " " +
                        std::to_string(g));
          // Changes the hero's animation byte from inside the aiming call. This lets a test prove
          // that the byte is read after aiming, so the line can start in the same update.
          if (turnsOnAim) memory::Store8(hero + 170, 0x80);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t n) { log.push_back("cell " + std::to_string(n - instance)); });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      log.push_back("mask " + std::to_string(memory::Load32(m)) + " " + std::to_string(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("unmask"); });
    // Writes the listed objects followed by a zero, and returns the count without that zero. The
    // capacity is recorded and not enforced, so inBox must stay shorter than the caller's buffer.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
          boxes.push_back({x0, y0, z0, x1, y1, z1, float(cap)});
          for (size_t i = 0; i < inBox.size(); ++i) memory::Store32(out + 4 * uint32_t(i), inBox[i]);
          memory::Store32(out + 4 * uint32_t(inBox.size()), 0);
          return uint32_t(inBox.size());
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [this](uint32_t seg, uint32_t circle, uint32_t t) {
      const auto& g = memory::Ref<math::Segment2D>(seg);
      EXPECT_EQ(g.x, hand.x);
      EXPECT_EQ(g.dx, float(0.6f * 256.0));
      const auto& k = memory::Ref<math::Circle2D>(circle);
      // Objects are told apart by the exact x of their circle, so two objects in one test need
      // different x positions. An x with no entry in hits counts as a miss.
      const auto it = hits.find(k.x);
      if (it == hits.end()) return false;
      EXPECT_EQ(k.radius, 8.0f);
      memory::StoreF32(t, it->second);
      return true;
    });
    // One switch answers for all candidates: when blocked is set, none of them can be reached.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x3943F, [this](uint32_t own, uint32_t, uint32_t out) {
      EXPECT_EQ(memory::Ref<math::Circle2D>(own).radius, 6.0f);
      EXPECT_EQ(out, 0u);
      return blocked;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t, float dx, float dy, float dz, float, uint32_t, uint32_t, uint32_t) {
          sweeps.push_back({dx, dy, dz});
          return 0u;
        });
    // A handle that keeps its object in its first word.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      memory::Store32(h, t);
      log.push_back("handle set " + std::to_string(t));
    });
    // Returns nonzero when the handle and the object differ, so zero means they match.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) {
      return uint32_t(memory::Load32(h) != o);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // Writes the result both into its input and to the output, and leaves a zero vector unchanged
    // so there is no division by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      if (l > 0) p = {float(p.x / l), float(p.y / l), float(p.z / l)};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t attacker, float low, float high, uint32_t kind, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t d) {
          EXPECT_EQ(t, target);
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(a | b | cc, 0u);
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          // The kind fits a float exactly: floats are 16 apart from 2^27 and 32 apart from 2^28,
          // so the low 0x20 in both kinds used by the tests survives.
          hitsDealt.push_back({low, high, float(kind), v.x, v.y, v.z});
        });
    // The gathering group: placed at the hand along the line, begun, and ended by its handle.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t from, uint32_t along) {
      const math::Vec3f at = memory::Ref<math::Vec3f>(from), h = P().hand;
      EXPECT_EQ(g, instance + offsetof(Power05Instance, particles));
      EXPECT_TRUE(at.x == h.x && at.y == h.y && at.z == h.z);
      EXPECT_EQ(along, instance + offsetof(Power05Instance, line));
      groupSteps.push_back("place");
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) {
      EXPECT_EQ(g, instance + offsetof(Power05Instance, particles));
      groupSteps.push_back("begin");
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) {
      // The handle is read from the particle block when the call arrives, so it matches whatever
      // the group holds at that moment.
      EXPECT_EQ(h, memory::Load32(instance + offsetof(Power05Instance, particles) + 4));
      groupSteps.push_back("end");
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t, uint32_t, float) { emitted.push_back(def); });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float, float, float, float, float size, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                        int32_t) { spriteSizes.push_back(size); });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });
    // Replaces the damage routine with a counter, so these tests check when damage is due and not
    // how much is dealt.
    Fake<Thiscall, void(uint32_t)>(kDamageHeldTargetAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      ++damageSteps;
    });
    // Notes the update count at the time of the call and returns 0. The count has already been
    // raised for the current update by then.
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(kInstanceUpdateSustainedAt, [this](uint32_t, int32_t minimum) {
      EXPECT_EQ(minimum, 60);
      sustainedAt.push_back(P().updates);
      return uint8_t(0);
    });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(
        0x34FE3, [this](uint32_t o, int32_t ch, float blend, uint32_t z) {
          log.push_back("channel " + std::to_string(o == hero) + " " + std::to_string(ch) + " " + P5Num(blend) + " " +
                        std::to_string(z));
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
      log.push_back("sound " + std::to_string(s) + " " + std::to_string(o == hero) + " " + P5Num(v));
      // Makes the sound handle from the item's low byte, so a test can tell which of the started
      // sounds was kept in heldSound.
      return int32_t(s & 0xFF);
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, uint32_t()>(0xE7AED, [] { return 0x00050005u; });
    for (uint32_t at : {0x1E3D30u, 0x1E3D34u, 0x1E3D38u}) PlantU32(at, at + 0x100);
  }
  // The tick advances after the call, so the first update runs at 700 and the fourth at 703.
  void Update(int updates = 1) {
    for (int i = 0; i < updates; ++i) {
      Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower05InstanceUpdateAt, instance, 1, 2,
                                                                             3, 4);
      PlantU32(kP5TestTick, memory::Load32(kP5TestTick) + 1);
    }
  }

  static constexpr uint32_t kP5TestTargetPosition = 0x0F6160, kP5TestTargetSize = 0x0F6170,
                            kP5TestTargetLift = 0x0F6180, kP5TestOwnerLift = 0x0F6190;
  uint32_t target = 0, targetPosition = 0;
  std::vector<uint32_t> inBox;
  std::map<float, float> hits;  // object x -> hit parameter along the line
  bool blocked = false, released = false, turnsOnAim = false;
  int damageSteps = 0;
  std::vector<std::vector<float>> boxes, sweeps, hitsDealt;
  std::vector<uint32_t> emitted;
  std::vector<float> spriteSizes;
  std::vector<int32_t> sustainedAt;
  std::vector<std::string> groupSteps;
};

TEST_F(Power05UpdateTest, WaitsAimingUntilTheOwnersAnimationReachesTheLine) {
  Create();
  // One below the 0x80 planted by the fixture, which is enough to keep the power aiming.
  memory::Store8(hero + 170, 0x7F);
  log.clear();
  Update(3);
  const std::string aim = "aim " + P5Num(0) + " " + P5Num(90) + " " + P5Num(0) + " 0 1 0 16 0";
  EXPECT_EQ(log, (std::vector<std::string>{aim, aim, aim}));
  EXPECT_EQ(P().started, 0);
  EXPECT_EQ(damageSteps, 0);
  // Three updates have passed and the tick stands at 703, yet the start tick is still the one from
  // creation. It moves when the line starts, as the next part shows.
  EXPECT_EQ(P().lineStartTick, 700);

  turnsOnAim = true;
  log.clear();
  // Row 0 holds the names 0x1E5000 and 0x1E5010. Creation played the first and the start of the
  // line plays the second.
  const uint32_t start = 0x1E5010 + 1;  // word 1 of row 0, as the pack gives it
  Update();
  EXPECT_EQ(P().started, 1);
  EXPECT_EQ(P().lineStartTick, 703);
  EXPECT_EQ(memory::LoadF32(start + 20), 0.5f);
  // The update aims once more before it starts the line. Two animations follow, then the channel
  // change, then two sounds, with the hold falling between the sounds because it applies to the
  // first.
  const std::vector<std::string> opening = {
      aim,
      "push 164 " + std::to_string(start) + " " + P5Num(0.25f) + " 2051",
      "push 164 " + std::to_string(0x1E3E30 + 1) + " " + P5Num(0.25f) + " 14337",
      "channel 1 -2 " + P5Num(0.75f) + " 0",
      "sound " + std::to_string(0x1E3E38 + 1) + " 1 " + P5Num(1),
      "hold " + std::to_string((0x1E3E38 + 1) & 0xFF),
      "sound " + std::to_string(0x1E3E34 + 1) + " 1 " + P5Num(3)};
  // Guards the iterator arithmetic on the next line. Only this opening part is compared, as the
  // same update goes on to log more.
  ASSERT_GE(log.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + long(opening.size())), opening);
  EXPECT_EQ(P().heldSound, int32_t((0x1E3E38 + 1) & 0xFF));
  // The update that starts the line also deals the first damage step, while the three waiting
  // updates dealt none.
  EXPECT_EQ(damageSteps, 1);
}

TEST_F(Power05UpdateTest, LineStaysHiddenForNineUpdatesThenGrowsToTheFullReach) {
  Create();
  // The step starts at -9 and rises by one per update, so after the ninth it is 0 and the
  // extension has not yet left 0.
  for (int k = 1; k <= 9; ++k) {
    Update();
    EXPECT_EQ(P().extensionStep, -9 + k);
    EXPECT_EQ(P().extension, 0.0f) << k;
  }
  Update();
  EXPECT_EQ(P().extensionStep, 1);
  // From here the extension is the step over ten: step 1 gives 0.1, and nine more updates give
  // step 10 and the full 1.0.
  EXPECT_EQ(P().extension, 0.1f);
  EXPECT_EQ(P().quadValues[0], 10);
  EXPECT_EQ(P().quadValues[1], 1);
  EXPECT_EQ(P().quadValues[2], 1);
  Update(9);
  EXPECT_EQ(P().extension, 1.0f);
  // With nothing in reach the line runs the whole reach from the hand to the end base.
  EXPECT_EQ(P().endBase.x, float(100.0 + double(0.6f) * 256.0));
  // The end is measured from the hero's position but the line from the hand: x ends at 100 + 0.6 x
  // 256 = 253.6, and the line's x is 253.6 - 101 = 152.6.
  EXPECT_EQ(P().line.x, float(double(P().endBase.x) - 101.0));
  EXPECT_EQ(P().line.y, float(double(P().endBase.y) - 202.0));
  EXPECT_EQ(P().endHeight, 37.0f) << "relaxes to the hand height";
  // 9 + 1 + 9 updates, so the hidden ones count too. With nothing held, the other counter stays at
  // 0.
  EXPECT_EQ(P().freeUpdates, 19);
  EXPECT_EQ(P().heldUpdates, 0);
  // The marker lies below the hand by an eighth of the hero's lift of 16: 37 - 2 = 35.
  EXPECT_EQ(P().marker.z, float(37.0 - 0.125 * 16.0));
  ASSERT_FALSE(boxes.empty());
  // The search box reaches 256 to each side of the hero's position, not of the hand: x runs from
  // 100 - 256 to 100 + 256 and z from 5 - 256 to 5 + 256. The last number is the capacity of 64.
  EXPECT_EQ(boxes[0], (std::vector<float>{-156.0f, -56.0f, -251.0f, 356.0f, 456.0f, 261.0f, 64.0f}));
  EXPECT_FALSE(emitted.empty()) << "sparks at the end of the fully grown line";
  // each update's gathering group placed, begun and ended in that order
  ASSERT_FALSE(groupSteps.empty());
  // A remainder would mean that some update left a group begun but not ended, or ended one without
  // placing it.
  ASSERT_EQ(groupSteps.size() % 3, 0u);
  for (size_t i = 0; i < groupSteps.size(); i += 3)
    EXPECT_EQ(std::vector<std::string>(groupSteps.begin() + long(i), groupSteps.begin() + long(i) + 3),
              (std::vector<std::string>{"place", "begin", "end"}))
        << i;
}

TEST_F(Power05UpdateTest, SeizesTheNearestUnobstructedObject) {
  Create();
  const uint32_t far = Alloc(16);
  memory::Store32(far, memory::Load32(target));
  const uint32_t farPosition = Alloc(12);
  // Also on the hero's line but further out, with hit parameter 0.5 against the target's 0.25.
  memory::Ref<math::Vec3f>(farPosition) = {150.0f, 260.0f, 5.0f};
  std::vector<uint32_t> farSlots(8, 0);
  farSlots[1] = 0x0F61A0, farSlots[5] = kP5TestTargetSize, farSlots[7] = kP5TestTargetLift;
  memory::Store32(far, Table(farSlots));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F61A0, [&](uint32_t o) {
    EXPECT_EQ(o, far);
    return farPosition;
  });
  masks[far] = 0;
  // The far object is listed first on purpose, so taking the first hit would give the wrong
  // answer.
  inBox = {far, target};
  hits = {{150.0f, 0.5f}, {130.0f, 0.25f}};
  P().extension = 0.9f;  // far enough out to hold what it meets
  log.clear();
  Update();
  EXPECT_EQ(memory::Load32(instance + 52), target);
  std::vector<std::string> handleSets;
  for (const std::string& l : log)
    if (l.rfind("handle set", 0) == 0 || l.rfind("mask", 0) == 0 || l == "unmask") handleSets.push_back(l);
  // The far object is seized first and then replaced by the nearer one, which shows how the search
  // works: it updates the handle whenever a hit beats the best so far. The mask is set before the
  // candidates are tried and lifted after them.
  EXPECT_EQ(handleSets, (std::vector<std::string>{"mask " + std::to_string(0x800200) + " 44",
                                                  "handle set " + std::to_string(far),
                                                  "handle set " + std::to_string(target), "unmask"}));

  // An obstructed object is passed over.
  memory::Store32(instance + 52, 0);
  blocked = true;
  Update();
  EXPECT_EQ(memory::Load32(instance + 52), 0u);
}

TEST_F(Power05UpdateTest, KnockBackHitsOnceWithTheKindOfTheLevel) {
  struct Case {
    int32_t level;
    float value;
    uint32_t kind;
  };
  // The two levels lie on either side of a change in both the damage value and the kind. 9 and 150
  // are constants planted by the fixture.
  for (const Case& k : {Case{3, 9.0f, 0x8000020}, Case{4, 150.0f, 0x10000020}}) {
    hitsDealt.clear();
    Slot().level = k.level;
    Create();
    P().base.level = k.level;
    // Begins in the middle of the growth, past the aiming and the hidden updates, so one update is
    // enough to seize the target.
    P().started = 1;
    P().extensionStep = 3;
    P().extension = 0.9f;
    inBox = {target};
    hits = {{130.0f, 0.25f}};  // 64 units out: r = (64 - 12) x 0.01
    Update();
    EXPECT_EQ(memory::Load32(instance + 52), target) << k.level;
    // 0.25 x 256 is 64 units, and (64 - 12) x 0.01 = 0.52, which allows five steps. The update
    // takes the step from 3 to 4, and 4 / 5 = 0.8 replaces the planted 0.9.
    EXPECT_EQ(P().extension, 0.8f) << "four steps of the five the held distance allows";
    // The extra updates leave time for a second blow, so the count of one below shows that the
    // knock-back does not repeat.
    Update(2);
    ASSERT_EQ(hitsDealt.size(), 1u) << k.level;
    // The push is twice the level, laid along the facing: level 3 gives 6 and the vector (3.6,
    // 4.8, 0), level 4 gives 8 and (4.8, 6.4, 0).
    const float push = float(double(k.level) * 2.0);
    EXPECT_EQ(hitsDealt[0], (std::vector<float>{k.value, k.value, float(k.kind), float(double(0.6f) * push),
                                                float(double(0.8f) * push), 0.0f}));
    EXPECT_EQ(P().knockedBack, 1);
  }
  // A target without the knock-back bit takes no hit.
  hitsDealt.clear();
  masks[target] = 0;
  Create();
  P().started = 1;
  P().extensionStep = 3;
  P().extension = 0.9f;
  Update();
  EXPECT_TRUE(hitsDealt.empty());
}

TEST_F(Power05UpdateTest, SustainedFromTheSixtyFirstUpdate) {
  Create();
  Update(59);
  EXPECT_TRUE(sustainedAt.empty());
  EXPECT_NE(P().base.lastChargeTick, int32_t(memory::Load32(kP5TestTick)));
  // Read before the update, because the helper raises the tick afterwards and the stamp would then
  // appear one behind.
  const int32_t tick = int32_t(memory::Load32(kP5TestTick));
  Update();
  EXPECT_EQ(P().base.lastChargeTick, tick) << "the energy clock starts on the 60th update";
  EXPECT_TRUE(sustainedAt.empty());
  Update(2);
  EXPECT_EQ(sustainedAt, (std::vector<int32_t>{61, 62}));
  // 59 + 1 + 2 updates, each with a damage step: damage runs from the first update on and does not
  // wait for the sustained phase.
  EXPECT_EQ(damageSteps, 62);
}

TEST_F(Power05UpdateTest, ReleasingEarlyShortensTheGatheringWindow) {
  struct Case {
    bool released;
    size_t sprites;
  };
  // The same 100 updates draw 75 sprites with the button held and 45 when it is released, so the
  // run outlasts the window in both cases and the counts measure its length.
  for (const Case& k : {Case{false, 75}, Case{true, 45}}) {
    Create();
    released = k.released;
    spriteSizes.clear();
    Update(100);
    EXPECT_EQ(spriteSizes.size(), k.sprites);
    EXPECT_EQ(spriteSizes.front(), 150.0f);
  }
}

TEST_F(Power05UpdateTest, DrawShowsNothingUntilTheLineIsOutThenTheBoltAndBeads) {
  PlantF32(0x1BE2B8, 4.5f);
  PlantF32(0x1B83E0, 0.25f);
  PlantF32(0x1B49FC, 3.0f);
  PlantF32(0x1BE2B4, 2.0f);
  PlantU32(0x2C2FD8, 0x5151);
  std::vector<std::vector<float>> lines, sprites;
  // Number of view tests still to answer with "outside". Once it is used up, the fake keeps
  // answering "inside".
  int outside = 0;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5E834, [&](float ax, float ay, float az, float bx, float by, float bz, uint32_t r0, uint32_t, uint32_t,
                   uint32_t a0, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        lines.push_back({ax, ay, az, bx, by, bz, float(r0), float(a0)});
      });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                   uint32_t word, int32_t, int32_t) {
        sprites.push_back({x, y, z, size, float(r), float(g), float(b), float(a), float(word)});
      });
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [&](uint32_t point, float margin) {
    EXPECT_EQ(margin, 0.0f);
    return uint32_t(outside-- > 0);
  });
  // These two answer for the heading 0x1234 with 0 and 1. Any other angle gives 9, which would
  // throw the drawn points far off their expected places.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x1234 ? 0.0 : 9.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x1234 ? 1.0 : 9.0; });
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  });
  Create();
  // Covers the nine updates in which the extension is still 0: drawing after each of them must add
  // neither sprites nor lines.
  for (int k = 0; k < 9; ++k) {
    Update();
    sprites.clear();  // the gathering glow of the update
    Call<Thiscall, void(uint32_t)>(kPower05InstanceDrawAt, instance);
    EXPECT_TRUE(sprites.empty()) << k;
  }
  EXPECT_TRUE(lines.empty());
  PlantF32(0x1B3D48, 0.125f);

  // The state is set by hand from here on, so the drawn numbers follow from a simple 30-40-50 line
  // and not from the updates before it.
  P().extensionStep = 1;
  P().line = {30.0f, 40.0f, 0.0f};  // 50 long
  outside = 2;                      // the first two ends lie outside the view: drawn at half length
  Call<Thiscall, void(uint32_t)>(kPower05InstanceDrawAt, instance);
  // Two lines for each of the bolt's 20 segments make 40, and six more follow. The test stops here
  // if the count is off, since index 45 is read below.
  ASSERT_EQ(lines.size(), 46u);
  // The hand glows one unit to either side of the heading (sin 1, cos 0).
  ASSERT_GE(sprites.size(), 2u);
  EXPECT_EQ(sprites[0], (std::vector<float>{100.0f, 202.0f, 37.0f, 4.5f, 8, 16, 196, 128, float(0x5151)}));
  EXPECT_EQ(sprites[1], (std::vector<float>{102.0f, 202.0f, 37.0f, 4.5f, 8, 16, 196, 128, float(0x5151)}));
  // The bolt runs from the hand to the visible end, its sides across the heading.
  EXPECT_EQ(lines[0][1], 202.0f);
  // The two sides of a segment lie equally far from its middle, so their sum is twice the middle
  // and the width drops out. It gives the hand's 101 here and the visible end, 101 + 15 = 116, on
  // the next line.
  EXPECT_EQ(lines[0][0] + lines[1][0], 2 * 101.0f);
  EXPECT_EQ(lines[38][3] + lines[39][3], 2 * 116.0f);
  // Half of the line's y of 40 added to the hand's 202. The sides are offset along x alone, so y
  // is exact.
  EXPECT_EQ(lines[39][4], 222.0f);
  EXPECT_EQ(lines[45][4], 222.0f);
  EXPECT_EQ(lines[45][6], 255.0f);
  EXPECT_EQ(lines[45][7], 128.0f);
  // Beads every 14 units along the 25 visible: at 0 and 14.
  ASSERT_EQ(sprites.size(), 4u);
  // The second bead: 14 units along the facing from the hand gives x = 101 + 8.4 = 109.4. A third
  // would sit at 28, beyond the visible 25, which is why the sprite count stops at two for the
  // hand and two beads.
  EXPECT_EQ(sprites[3][0], float(101.0 + double(0.6f) * 14.0));
  EXPECT_EQ(sprites[3][3], 15.0f);
  EXPECT_EQ(sprites[3][7], 55.0f);
}

}  // namespace
}  // namespace powers
