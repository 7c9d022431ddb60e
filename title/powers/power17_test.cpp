/*
 * Checks a dash power by calling its routines at their guest addresses while many of the routines
 * they call in turn are replaced by fakes. SetUp plants the image words the code reads and
 * installs fakes that answer with fixed tokens and record requests in the fixture's vectors. A
 * test then calls Create, which leaves the new block's address in instance, and drives time itself
 * through UpdateAt, since nothing here advances the tick. Comparing the recorded text pins both
 * the values passed and the order of the calls.
 */
#include "title/powers/power17.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP17TestTick = 0x2AFD58;
constexpr uint32_t kP17TestSetPosition = 0x0F6500;
constexpr uint32_t kP17TestPosition = 0x0F6504;
constexpr uint32_t kP17TestHeading = 0x0F6508;
constexpr uint32_t kP17TestSetRadius = 0x0F650C;
constexpr uint32_t kP17TestRadius = 0x0F6510;
constexpr uint32_t kP17TestRenderPart = 0x0F6514;
constexpr uint32_t kP17TestModel = 0x0F6518;

// The fakes read the members below through this, so changing heading, radius or moveResult between
// two calls changes the next faked answer without installing anything again.
class Power17Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP17TestTick, 1000);
    PlantString(0x1BB500, "dash");
    // The descriptor's table starts at 0x1BF07C and the instance's at 0x1BF0B4, the values the
    // first test expects in the vtable fields; slots are four bytes wide. Without the end and
    // deleting destructor slots a finished dash could not reach the fake that fills freed.
    PlantU32(0x1BF07C + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BF0B4 + 4 * kInstanceDeleteSlot, kPower17InstanceDeletingDestructorAt);
    PlantU32(0x1BF0B4 + 4 * kInstanceEndSlot, kInstanceEndAt);
    PlantF32(0x1B4FD4, 3.0f);
    PlantF32(0x1B49C0, 0.5f);
    PlantF32(0x1BF068, 1.0f);
    PlantF32(0x1B4948, 60.0f);
    PlantF32(0x1B4990, 0.25f);   // start blend
    PlantF32(0x1B4A20, 0.375f);  // dash blend
    Call<Thiscall, uint32_t(uint32_t)>(kPower17ConstructAt, PowerDescriptorAddress(17));
    memory::CopyToGuest(PowerDescriptorAddress(17) + 784, "p17", 4);
    Slot().level = 1;

    std::vector<uint32_t> heroSlots(48, 0);
    // The index is the virtual slot number: slot 3 answers the heading, slot 38 the render part.
    // Slots left at zero have no routine behind them, so a test that makes the code call a further
    // slot has to add it here.
    heroSlots[0] = kP17TestSetPosition, heroSlots[1] = kP17TestPosition, heroSlots[3] = kP17TestHeading,
    heroSlots[4] = kP17TestSetRadius, heroSlots[5] = kP17TestRadius, heroSlots[38] = kP17TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return hero + 56;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP17TestSetPosition, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(hero + 56) = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heading;
    });
    Fake<Thiscall, float(uint32_t)>(kP17TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return radius;
    });
    Fake<Thiscall, void(uint32_t, float)>(kP17TestSetRadius, [this](uint32_t o, float r) {
      EXPECT_EQ(o, hero);
      radius = r;
    });
    part = Alloc(8);
    memory::Store32(part, Table({0, kP17TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestModel, [this](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    // Node n of the hero's model, placed at the hero's position and heading from a zero offset.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                        uint32_t zero, float scale) {
          // The out buffer is read before it is written, because the code must hand it in zeroed.
          // The answer ignores the hero's position: node 0 gives (0, 0, 5) and node 1 gives (10,
          // 1, 5), so an expected value shows at once which hand it came from.
          const math::Vec3f at = memory::Ref<math::Vec3f>(hero + 56), offset = memory::Ref<math::Vec3f>(out);
          EXPECT_EQ(model, 0x6600u);
          EXPECT_TRUE(x == at.x && y == at.y && z == at.z);
          EXPECT_EQ(h, int32_t(heading));
          EXPECT_EQ(pose, hero + 164);
          EXPECT_TRUE(offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f);
          EXPECT_EQ(zero, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = {float(10 * node), float(node % 2), 5.0f};
        });
    pack = GiveHeroPack("pack17"), startSound = AllocString("start"), loopSound = AllocString("loop");
    PlantU32(0x1E4214, startSound);
    PlantU32(0x1E4218, loopSound);
    // Each known name maps to its own token, which later turns up in pushes and sounds. An unknown
    // name fails the test and yields 0, the same answer startMissing gives for the start
    // animation.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t flag) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(flag, 1u);
      if (name == 0x1BF0CC) return startMissing ? 0u : 0x7100u;
      if (name == 0x1BF0E4) return 0x7110u;
      if (name == 0x1BF100) return 0x7200u;
      if (name == 0x1BCD70) return 0x7300u;
      if (name == startSound) return 0x7400u;
      if (name == loopSound) return 0x7500u;
      ADD_FAILURE() << "item " << std::hex << name;
      return 0u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_TRUE(clip == 0x7100u || clip == 0x7110u) << clip;
      return float(startLength);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          pushes.push_back(Text("%x %g %x", clip, blend, flags));
          return 0u;
        });
    // The loop sound gets handle 9 and the start sound handle 8, so a recorded "stop 9" refers to
    // the loop.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float volume) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(Text("play %x", item));
      return item == 0x7500u ? 9 : 8;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { sounds.push_back(Text("hold %d", h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { sounds.push_back(Text("stop %d", h)); });
    // A full turn is 65536 units, so 0x4000 is a quarter turn. The mask drops the sign extension:
    // -0x4000 and 0xC000 give the same angle.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    // Normalises in place and also copies the result to out, so callers may use either. A zero
    // vector stays as it is instead of being divided by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                          float preAge) {
      EXPECT_EQ(preAge, 0.0f);
      ++emitted[def];
      const math::Vec3f p = memory::Ref<math::Vec3f>(at), w = memory::Ref<math::Vec3f>(v);
      log.push_back(Text("emit %x (%g %g %g) (%g %g %g)", def, p.x, p.y, p.z, w.x, w.y, w.z));
    });
    // The particle groups: each made, placed, filled and destroyed by its handle.
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this] { return ++groupHandles; });
    Fake<Cdecl, void(uint32_t)>(0x5E595, [this](uint32_t g) { log.push_back(Text("destroy %x", g)); });
    Fake<Cdecl, void(uint32_t)>(0x5E506, [this](uint32_t g) { log.push_back(Text("begin %x", g)); });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { log.push_back(Text("end %x", g)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5E564, [this](uint32_t g, uint32_t m) {
      log.push_back(Text("place %x at (%g %g %g) %x", g, memory::LoadF32(m + 36), memory::LoadF32(m + 40),
                         memory::LoadF32(m + 44), memory::Load32(m + 48)));
    });
    // A rotation about z at a point, written into 48 zeroed bytes (the point kept at +36, the angle
    // beyond the matrix).
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [](uint32_t m, float x, float y, float z, int32_t angle) {
          for (uint32_t k = 0; k < 48; k += 4) EXPECT_EQ(memory::Load32(m + k), 0u) << k;
          memory::StoreF32(m + 36, x), memory::StoreF32(m + 40, y), memory::StoreF32(m + 44, z);
          memory::Store32(m + 48, uint32_t(angle));
          return m;
        });
    // Draw number k answers (k, -k/2, k/4), so a logged value can be traced to its draw: (3, -1.5,
    // 0.75) is draw 3, or draw 1 scaled by 3.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t self, uint32_t out) {
      EXPECT_EQ(self, instance);
      const float k = float(++sphereDraws);
      memory::Ref<math::Vec3f>(out) = {k, -0.5f * k, 0.25f * k};
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [this] {
      return globalDraws[globalDrawn++ % globalDraws.size()];
    });
    // Records the step before answering, so a blocked move still appears in steps and log. A
    // moveResult of 0 lets the dash go on and 1 ends it.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          steps.push_back(v);
          log.push_back(Text("move (%g %g %g)", v.x, v.y, v.z));
          return moveResult;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x7D7C8, [this](uint32_t o, uint32_t d, uint32_t mask) {
      EXPECT_EQ(o, hero);
      const math::Vec3f v = memory::Ref<math::Vec3f>(d);
      log.push_back(Text("constrain (%g %g %g) %x", v.x, v.y, v.z, memory::Load32(mask)));
      return 0u;
    });
    // Finds nothing, since the list passed in is left alone; it notes the tick of each query
    // instead. The hit check test puts a fake here that fills the list.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float, float, float, uint32_t, float, float, uint32_t, uint32_t mask, uint32_t, uint32_t,
                        float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(mask, 18u);
          queryTicks.push_back(int32_t(memory::Load32(kP17TestTick)));
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t list) { return released.push_back(list), 0u; });
    // The size is pinned to 108 bytes. Each allocation overwrites instance, so after a second
    // Create the helpers and the self checks in the fakes refer to the newer block.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 108u);
      return instance = AllocFilled(size);
    });
    // Records the address and releases nothing, which is why tests can still read P() after the
    // dash has ended.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t self) { EXPECT_EQ(self, instance); });
  }
  template <typename... A>
  static std::string Text(const char* format, A... a) {
    char b[160];
    std::snprintf(b, sizeof b, format, a...);
    return b;
  }
  // The log without the trail points (templates 0x44D4A0 and 0x44D550).
  std::vector<std::string> WithoutTrails() const {
    std::vector<std::string> kept;
    for (const std::string& l : log)
      if (l.rfind("emit 44d4a0", 0) != 0 && l.rfind("emit 44d550", 0) != 0) kept.push_back(l);
    return kept;
  }
  // Passes level 2 and heading 0x1234. That heading is unlike the hero's own, so a test can tell
  // which of the two ended up in a field.
  void Create() {
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        kPower17CreateInstanceAt, PowerDescriptorAddress(17), 2, hero, 0, 0x1234);
  }
  // The tick is planted before the call because the update takes its time from that word. No test
  // here checks what becomes of the arguments 1 to 4.
  void UpdateAt(int32_t tick) {
    PlantU32(kP17TestTick, uint32_t(tick));
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower17InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }
  Power17Instance& P() { return memory::Ref<Power17Instance>(instance); }

  // The group counter is raised before it is returned, so starting from 0x30 the first two groups
  // appear in the log as 31 and 32.
  uint32_t instance = 0, part = 0, groupHandles = 0x30, moveResult = 0, heading = 0;
  uint32_t pack = 0, startSound = 0, loopSound = 0;
  int sphereDraws = 0;
  std::vector<float> globalDraws = {0.75f, 0.625f, 0.5f, 0.875f};
  size_t globalDrawn = 0;
  std::vector<std::string> log, pushes, sounds;
  std::vector<uint32_t> released;
  int32_t startLength = 60;
  bool startMissing = false;
  float radius = 6.0f;
  std::map<uint32_t, int> emitted;
  std::vector<int32_t> queryTicks;
  std::vector<math::Vec3f> steps;
  std::vector<uint32_t> freed;
};

TEST_F(Power17Test, DescriptorAndStart) {
  const PowerDescriptor& d = Descriptor(PowerDescriptorAddress(17));
  EXPECT_EQ(d.vtable, 0x1BF07Cu);
  EXPECT_EQ(d.id, 17u);
  EXPECT_EQ(d.heroIndex, 3);
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  heading = 0x4000;  // the facing is refreshed from the hero's heading
  Create();
  EXPECT_EQ(P().base.vtable, 0x1BF0B4u);
  EXPECT_EQ(P().base.kind, 7);
  // Both deadlines follow from the planted tick 1000: 1120 is 120 ticks later, and the dash is due
  // at 1060 because the faked start animation lasts 60.
  EXPECT_EQ(P().base.word36, 1120u);
  EXPECT_EQ(P().dashTick, 1060);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ(P().startHeading, 0x1234);
  EXPECT_EQ(P().heading, 0x4000);
  // At 0x4000 the cosine comes out as a tiny number rather than zero, so x gets a tolerance, while
  // the sine is exactly 1.
  EXPECT_NEAR(P().facing.x, 0.0f, 1e-6f);
  EXPECT_EQ(P().facing.y, 1.0f);
  EXPECT_EQ(P().facing.z, 0.0f);
  EXPECT_EQ(pushes, std::vector<std::string>{"7100 0.25 806"});
  EXPECT_EQ(sounds, std::vector<std::string>{"play 7400"});
  // The variant hero starts with the other animation.
  pushes.clear();
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(pushes, std::vector<std::string>{"7110 0.25 806"});
}

TEST_F(Power17Test, HitChecksRunOnTensAfterThirtyTicksAndTheDashEndsBy120) {
  Create();
  // Stops at the first free, because a further update would run on a block the code has given up.
  // The limit of 1200 ends the loop even if the dash does not.
  for (int32_t t = 1000; t < 1200 && freed.empty(); ++t) UpdateAt(t);
  std::vector<int32_t> expected;
  // A check asks two queries, one per hand, so each tick is listed twice. The first is 1040: tick
  // 1030 is exactly thirty after the start and does not count yet. From there to 1120 makes nine
  // checks.
  for (int32_t t = 1040; t <= 1120; t += 10) expected.insert(expected.end(), {t, t});
  EXPECT_EQ(queryTicks, expected);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  EXPECT_EQ(memory::Load32(kP17TestTick), 1120u);
  EXPECT_EQ(P().groups[0], 0x31u);
  EXPECT_EQ(P().groups[1], 0x32u);
  EXPECT_EQ(pushes, (std::vector<std::string>{"7100 0.25 806", "7200 0.375 803", "7300 1 802"}));
  // the loop sound held from the dash, stopped at the end and again by the destructor
  EXPECT_EQ(sounds, (std::vector<std::string>{"play 7400", "play 7500", "hold 9", "stop 9", "stop 9"}));
  const std::vector<std::string> kept = WithoutTrails();
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(kept.end() - 3, kept.end()),
            (std::vector<std::string>{"end 32", "destroy 31", "destroy 32"}));
  // One list is released per check, not per query: nine checks, eighteen queries.
  EXPECT_EQ(released.size(), 9u);
}

TEST_F(Power17Test, EachHandSpraysOnePairPerLevel) {
  for (int32_t level : {1, 5}) {
    PlantU32(0x4176D8, uint32_t(level));
    emitted.clear();
    PlantU32(kP17TestTick, 1000);
    Create();
    // The update at 1060 starts the dash and the one at 1061 sprays, so the counts over both are
    // one update's worth. At level 5 that is 10 of each template, five pairs for each of two
    // hands.
    UpdateAt(1060);
    UpdateAt(1061);
    EXPECT_EQ(emitted[0x44D5A8], 2 * level) << level;
    EXPECT_EQ(emitted[0x44D4F8], 2 * level) << level;
  }
}

// Each hand's group is placed at its node with the hero's heading for every pair; the spray's
// velocity is the first of the pair's two draws scaled by the hand speed, its place the second.
TEST_F(Power17Test, EachHandPairIsPlacedAndDrawnInItsOrder) {
  PlantU32(0x4176D8, 2);
  // A hand speed of 3 separates the two draws of a pair. The first pair uses draws 1 and 2:
  // velocity 3 x (1, -0.5, 0.25) = (3, -1.5, 0.75), place (2, -1, 0.5). The last uses draws 7 and
  // 8, giving 21 and 8 in x.
  PlantF32(0x1B4788, 3.0f);
  heading = 0x2000;
  Create();
  UpdateAt(1060);
  log.clear();
  UpdateAt(1061);
  std::vector<std::string> kept = WithoutTrails();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept[0].substr(0, 4), "move");
  kept.erase(kept.begin());
  const std::string core = "emit 44d4f8 (0 0 0) (0 0 0)";
  EXPECT_EQ(kept, (std::vector<std::string>{
                      "begin 31", "place 31 at (0 0 5) 2000", core, "emit 44d5a8 (2 -1 0.5) (3 -1.5 0.75)",
                      "place 31 at (0 0 5) 2000", core, "emit 44d5a8 (4 -2 1) (9 -4.5 2.25)", "end 31",
                      "begin 32", "place 32 at (10 1 5) 2000", core, "emit 44d5a8 (6 -3 1.5) (15 -7.5 3.75)",
                      "place 32 at (10 1 5) 2000", core, "emit 44d5a8 (8 -4 2) (21 -10.5 5.25)", "end 32"}));
  // Two draws for each of the four pairs; the update at 1060 took none.
  EXPECT_EQ(sphereDraws, 8);
}

TEST_F(Power17Test, FromTwoPlayersTheStepIsKeptInTheSharedViewBeforeTheMove) {
  Create();
  UpdateAt(1060);
  // Three players behave like two, which pins the condition as two or more rather than exactly
  // two.
  for (uint32_t players : {1u, 2u, 3u}) {
    SCOPED_TRACE(players);
    PlantU32(0x2C2F8C, players);
    log.clear();
    UpdateAt(1060 + int32_t(players));
    ASSERT_GE(log.size(), 2u);
    const std::vector<std::string> first(log.begin(), log.begin() + (players >= 2 ? 2 : 1));
    // The trailing 0 in the constrain text is the mask word, which the code must clear before the
    // call. The step of 60 is 1 x 1.0 x 60 from the floats planted in SetUp.
    const std::vector<std::string> expected =
        players >= 2 ? std::vector<std::string>{"constrain (60 0 0) 0", "move (60 0 0)"}
                     : std::vector<std::string>{"move (60 0 0)"};
    EXPECT_EQ(first, expected);
    if (players < 2) EXPECT_NE(log[1].substr(0, 9), "constrain");
  }
}

TEST_F(Power17Test, ABlockedMoveOrAMissingStartAnimationEndsAtOnce) {
  Create();
  // Each step moves the hero along its facing (+x at heading 0) by the speed factor (at least 1,
  // times the float at 0x1BF068) times the float at 0x1B4948.
  UpdateAt(1060);
  // Planted once the dash is under way, so the first step was still 60 and the next is 1 x 1.25 x
  // 60 = 75.
  PlantF32(0x1BF068, 1.25f);
  steps.clear();
  moveResult = 1;
  UpdateAt(1061);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_FLOAT_EQ(steps[0].x, 1.25f * 60.0f);
  EXPECT_EQ(steps[0].y, 0.0f);
  EXPECT_EQ(steps[0].z, 0.0f);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  freed.clear();
  // With the lookup answering 0 there is no start animation, and the first update, on the creation
  // tick itself, ends the dash instead of waiting for 1060.
  startMissing = true;
  PlantU32(kP17TestTick, 1000);
  Create();
  UpdateAt(1000);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

// A hit check: each object the two queries found, unless marked 0x100000, is probed with the hero
// moved between its hands and grown by the level; one it touches takes the damage with its kind
// bits, the impact ahead of the probe and a rumble; the hero gets its place and radius back.
TEST_F(Power17Test, HitChecksProbeBetweenTheHandsAndStrikeWhatTheyTouch) {
  Create();
  P().facing = {0.0f, 1.0f, 0.0f};
  PlantF32(0x1B4990, 0.25f), PlantF32(0x1B3D48, 1.5f), PlantF32(0x1BF070, 2.0f);
  PlantF32(0x1B49F4, 2.0f), PlantF32(0x1B479C, 0.5f), PlantF32(0x1B4A6C, 3.0f), PlantF32(0x1B4A58, 4.0f);
  PlantF32(0x1B4A24, 0.75f), PlantF32(0x1BEE28, 0.0f), PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1BF06C, 9.0f), PlantF32(0x1B47FC, -1.0f);
  const uint32_t skipped = Alloc(64), touched = Alloc(64), missed = Alloc(64);
  std::vector<uint32_t> objectSlots(48, 0);
  objectSlots[1] = 0x0F6530, objectSlots[11] = 0x0F6534, objectSlots[13] = 0x0F6538;
  const uint32_t table = Table(objectSlots);
  for (uint32_t o : {skipped, touched, missed}) memory::Store32(o, table);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6530, [](uint32_t o) { return o + 40; });
  // The touched object's impact variant (slot 13) and kind (slot 11), neither with an argument.
  std::vector<uint32_t> asked;
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6538, [&](uint32_t o) { return asked.push_back(o), 60u; });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6534, [&](uint32_t o) { return asked.push_back(o), 65u; });
  // Away from the probe, so an impact placed at the object itself would read (7, 8, 9) and could
  // be told from one measured from the probe.
  memory::Ref<math::Vec3f>(touched + 40) = {7.0f, 8.0f, 9.0f};
  // The bit 0x100000 excludes an object; 0x200000 on the touched one must not.
  masks[skipped] = 0x100000, masks[touched] = 0x200000, masks[missed] = 0;
  std::vector<std::string> queries;
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                   uint32_t, uint32_t)>(
      0xE3573, [&](float x, float y, float z, uint32_t a, float r, float v, uint32_t b, uint32_t mask, uint32_t list,
                   uint32_t d, float e, uint32_t f, uint32_t g, uint32_t h) {
        queries.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(r) + " " + std::to_string(v) +
                          " " + std::to_string(a | b | d | f | g | h) + " " + std::to_string(e) + " " +
                          std::to_string(mask));
        // The first query fills the list and the second leaves it as it is, so each object is
        // visited once. Nodes are added at the head, which reverses the loop: the code meets
        // skipped, touched, missed. A node keeps the next node at +0 and the object at +12.
        if (queries.size() == 1) {
          uint32_t head = 0;
          for (uint32_t o : {missed, touched, skipped}) {
            const uint32_t n = Alloc(16);
            memory::Store32(n, head), memory::Store32(n + 12, o);
            head = n;
          }
          memory::Store32(list, head);
        }
      });
  std::vector<std::string> probes;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x5D4D4, [&](uint32_t h, uint32_t o) {
    EXPECT_EQ(h, hero);
    const math::Vec3f p = memory::Ref<math::Vec3f>(hero + 56);
    probes.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " " +
                     std::to_string(radius));
    return o == touched ? 1u : 0u;
  });
  Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t i) {
    EXPECT_EQ(i, instance);
    return 30.0f;
  });
  uint8_t chance = 0;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [&](uint32_t h, uint32_t key) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(key, PowerDescriptorAddress(17) + 260);
    return chance;
  });
  float critical = 0.0f;
  Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [&](uint32_t stats, int32_t level) {
    EXPECT_EQ(stats, PowerDescriptorAddress(17) + 780);
    EXPECT_EQ(level, P().base.level);
    return critical;
  });
  // This draw of 0.5 meets the critical chances 0.5 and 0.75 of the cases below. The comparison is
  // a strict less than, so 0.5 gives no critical hit and 0.75 does.
  Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    return 0.5f;
  });
  std::vector<uint32_t> procs;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t o, uint32_t h, uint32_t key) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(key, PowerDescriptorAddress(17) + 260);
    procs.push_back(o);
  });
  std::vector<std::string> damage;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
        EXPECT_EQ(o, touched);
        EXPECT_EQ(a, hero);
        EXPECT_EQ(x | y | z | w, 0u);
        damage.push_back(std::to_string(lo) + " " + std::to_string(hi) + " " + std::to_string(kind));
      });
  std::vector<std::string> impacts;
  Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x722EA, [&](uint32_t at, float size, int32_t a, int32_t b, int32_t s, int32_t d, uint32_t e) {
        const math::Vec3f p = memory::Ref<math::Vec3f>(at);
        impacts.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " " +
                          std::to_string(size) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                          std::to_string(s) + " " + std::to_string(d | int32_t(e)));
      });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.5f; });
  std::vector<std::string> rumbles;
  // Adds 2, so the port 3 expected below shows that player number 1 was translated and not passed
  // straight on.
  Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t p) { return p + 2; });
  Fake<Cdecl, void(int32_t, float)>(0x5DF36, [&](int32_t port, float s) {
    rumbles.push_back(std::to_string(port) + " " + std::to_string(s));
  });
  // The kind is 0x8000401, plus 0x100 when the chance roll succeeds and 0x800 on a critical hit,
  // so both together give 0x8000D01. With partner set no rumble is expected.
  struct Case {
    uint8_t chance;
    float critical;
    bool partner;
    uint32_t kind;
  };
  // the hands at node 1 (10, 1, 5) and node 0 (0, 0, 5) of the hero's model; level 2 grows the probe to 3.5
  for (const Case& k : {Case{0, 0.5f, false, 0x8000401}, Case{1, 0.5f, false, 0x8000501}, Case{0, 0.75f, true, 0x8000C01},
                        Case{1, 0.75f, false, 0x8000D01}}) {
    SCOPED_TRACE(k.kind);
    chance = k.chance, critical = k.critical, partner = k.partner;
    queries.clear(), probes.clear(), procs.clear(), damage.clear(), impacts.clear(), rumbles.clear(), asked.clear();
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    radius = 6.0f;
    // A multiple of ten is enough, even 1010: calling the check directly bypasses the thirty tick
    // delay seen when it runs from the updates.
    PlantU32(kP17TestTick, 1010);
    Call<Thiscall, void(uint32_t)>(kPower17InstanceCheckHitsAt, instance);
    EXPECT_EQ(queries, (std::vector<std::string>{"10.000000 1.000000 9.000000 -1.000000 0 0.000000 18",
                                                 "0.000000 0.000000 9.000000 -1.000000 0 0.000000 18"}));
    // (0 + 10 x 0.25, 0 + 1 x 0.25, the hero's own z), radius (2 - 1) x 1.5 + 2
    EXPECT_EQ(probes, (std::vector<std::string>{"2.500000 0.250000 10.000000 3.500000",
                                                "2.500000 0.250000 10.000000 3.500000"}));
    // The missed object is probed but not struck and the skipped one is not even probed, hence two
    // probes and one entry here. The walk also goes on after a hit.
    EXPECT_EQ(procs, std::vector<uint32_t>{touched});
    EXPECT_EQ(damage, std::vector<std::string>{"30.000000 30.000000 " + std::to_string(k.kind)});  // 2 x (0.5 x 30)
    // The impact lies 3 further along x, where heading 0 points, and 4 above the probe at (2.5,
    // 0.25, 10). The 65 is slot 11's answer passed on.
    EXPECT_EQ(impacts, std::vector<std::string>{"5.500000 0.250000 14.000000 3.000000 1 0 65 0"});
    EXPECT_EQ(asked, (std::vector<uint32_t>{touched, touched}));
    EXPECT_EQ(rumbles, k.partner ? std::vector<std::string>{} : std::vector<std::string>{"3 0.750000"});
    EXPECT_EQ(memory::Ref<math::Vec3f>(hero + 56).x, 100.0f);
    EXPECT_EQ(memory::Ref<math::Vec3f>(hero + 56).y, 200.0f);
    EXPECT_EQ(memory::Ref<math::Vec3f>(hero + 56).z, 10.0f);
    EXPECT_EQ(radius, 6.0f);
  }
  // off the tens nothing is asked
  queries.clear();
  PlantU32(kP17TestTick, 1011);
  Call<Thiscall, void(uint32_t)>(kPower17InstanceCheckHitsAt, instance);
  EXPECT_TRUE(queries.empty());
}

TEST_F(Power17Test, ImpactBurstPassesGrowWithSizeCubed) {
  PlantF32(0x1BEE28, 2.0f);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B4B34, 3.0f);
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.75f; });  // each axis 0.5
  struct Case {
    float size, floor;
    int passes;
  };
  // The pass count is the size cubed times 2, with fractions counting as a full pass: 1.5 gives
  // 3.375 x 2 = 6.75, so 7. Size 0.5 gives 0.25, which the floor of 3 overrides, and size 0 with
  // floor 0 emits nothing.
  for (const Case& k : {Case{1.0f, 0.0f, 2}, Case{1.5f, 0.0f, 7}, Case{0.5f, 3.0f, 3}, Case{0.0f, 0.0f, 0}}) {
    PlantF32(0x1B49F4, k.floor);
    emitted.clear();
    Call<Cdecl, void(float, float, float, float, float, float, float)>(kPower17EmitImpactBurstAt, 1.0f, 2.0f, 3.0f, 0.0f,
                                                                       0.0f, 0.0f, k.size);
    EXPECT_EQ(emitted[0x44D600], k.passes) << k.size;
    // A pass emits one particle of the first template and six sparks, so 7 passes make 42.
    EXPECT_EQ(emitted[0x2C1EA0], 6 * k.passes) << k.size;
  }
}

}  // namespace
}  // namespace powers
