#include "title/powers/power10.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;
using math::Vec3f;

// The first constant is the guest's tick word. The 0x0F90xx ones are addresses picked for fakes,
// which SetUp puts in vtable slots so that virtual calls land on them.
constexpr uint32_t kP10TestTick = 0x2AFD58;
constexpr uint32_t kP10TestPosition = 0x0F9000;
constexpr uint32_t kP10TestSetHeading = 0x0F9010;
constexpr uint32_t kP10TestHeading = 0x0F9020;
constexpr uint32_t kP10TestRadius = 0x0F9030;
constexpr uint32_t kP10TestHeight = 0x0F9040;
constexpr uint32_t kP10TestRenderPart = 0x0F9050;
constexpr uint32_t kP10TestZeroWord = 0x0F9060;
constexpr uint32_t kP10TestPartReset = 0x0F9070;
constexpr uint32_t kP10TestEnd = 0x0F9080;
constexpr uint32_t kP10TestHitKind = 0x0F9090;
constexpr uint32_t kP10TestHasValue = 0x0F90A0;
constexpr uint32_t kP10Named00 = 0x1BD48C;

// The fakes capture this and read members such as aimTarget, obstacle and moveHit when they are
// called, so a test steers the engine by setting those members before the call that uses them.
class Power10Test : public PowersTest {
 protected:
  // The base SetUp has to run first: the hero that the tables and fakes below refer to is not set
  // up here.
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP10TestTick, 1000);
    PlantString(0x1BB588, "grapple");
    PlantString(0x1BE864, "Grapple");
    PlantString(0x1BE878, "the grapple");
    PlantU32(0x1BE840 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // The instance's end slot leads to a fake that logs the tick, so a test can go on reading the
    // instance after the power has ended.
    PlantU32(0x1BE888 + 4 * kInstanceEndSlot, kP10TestEnd);
    for (const auto& [at, name] : std::map<uint32_t, const char*>{{0x1E3F14, "windup"}, {0x1E3F1C, "pull"},
                                                                   {0x1E3F20, "strike"}})
      PlantU32(at, AllocString(name));
    // The strand's limits and parameters.
    PlantU32(0x1BA720, 256);
    PlantF32(0x1BA728, 1000.0f);
    PlantF32(0x1BA72C, 500.0f);
    PlantF32(0x1B49F4, 2.0f);
    PlantF32(0x1B3E44, 40.0f);
    PlantF32(0x1B58D8, 50.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4994, 10.0f);   // range 20 x 10
    PlantF32(0x1B49E0, 4.0f);
    PlantF32(0x1B4948, 60.0f);   // ticks a second
    PlantF32(0x1BE8A0, 0.01f);
    PlantF32(0x1B47B0, 1.0f);
    PlantF32(0x1BD17C, 0.5f);    // the flight is capped at 30 ticks
    PlantF32(0x1B4F08, 0.5f);
    PlantF32(0x1B8C24, 3.0f);    // pull step
    PlantF32(0x1B4944, 1.0f);
    PlantF32(0x1B3E48, 1.0f);

    descriptor = kPower10Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower10ConstructAt, descriptor);
    memory::CopyToGuest(descriptor + 784, "p10", 4);
    // The 2 matches the level that Create passes. The value 20 is multiplied by the planted 10 to
    // give the range of 200 that the target search checks.
    SetStat("p10", kP10Named00, 2, 20.0f);
    Slot().level = 1;

    // One table serves the hero and the target, so the fakes below tell them apart by the object
    // address they receive.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP10TestPosition, slots[2] = kP10TestSetHeading, slots[3] = kP10TestHeading, slots[5] = kP10TestRadius,
    slots[7] = kP10TestHeight, slots[9] = kP10TestHitKind, slots[11] = kP10TestZeroWord,
    slots[38] = kP10TestRenderPart;
    memory::Store32(hero, Table(slots));
    target = Alloc(256);
    memory::Store32(target, Table(slots));
    // This lies beyond the range of 200, but the target search is faked and returns aimTarget
    // whatever the distance, which leaves a long pull to test.
    memory::Ref<Vec3f>(target + 240) = {500.0f, 0.0f, 0.0f};
    masks[target] = 0;
    // Position is answered as an address inside the object, so writing a vector at object + 240 is
    // all it takes to move something.
    Fake<Thiscall, uint32_t(uint32_t)>(kP10TestPosition, [](uint32_t o) { return o + 240; });
    // The hero's and the target's slots (one table): each asked of one of the game objects.
    auto known = [this](uint32_t o) { return o == hero || o == target || (wall && o == wall); };
    Fake<Thiscall, uint32_t(uint32_t)>(kP10TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0u;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP10TestSetHeading, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, hero);
      headings.push_back(h);
    });
    Fake<Thiscall, float(uint32_t)>(kP10TestRadius, [known](uint32_t o) {
      EXPECT_TRUE(known(o));
      return 2.0f;
    });
    // Half of this height is the 3 that the aim tests expect for z, with the target standing at z
    // 0.
    Fake<Thiscall, float(uint32_t)>(kP10TestHeight, [known](uint32_t o) {
      EXPECT_TRUE(known(o));
      return 6.0f;
    });
    // Kept in a member as well as a local: the zero-word fake compares with the member, so the
    // drawing test can swap in another part and still pass that check, while the lambdas below
    // hold on to this first one.
    const uint32_t part = renderPart = Alloc(8);
    // Slot 11 of the target and the render part's words answer 0.
    Fake<Thiscall, uint32_t(uint32_t)>(kP10TestZeroWord, [this](uint32_t o) {
      EXPECT_TRUE(o == target || o == renderPart);
      return 0u;
    });
    // The target's slot 9 takes no argument.
    Fake<Thiscall, uint32_t(uint32_t)>(kP10TestHitKind, [this](uint32_t o) {
      EXPECT_EQ(o, target);
      return 0x27u;
    });
    memory::Store32(part, Table({0, kP10TestZeroWord, 0, kP10TestZeroWord, 0, 0, 0, kP10TestZeroWord,
                                 kP10TestPartReset}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP10TestRenderPart, [this, part](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP10TestPartReset, [this, part](uint32_t r, uint32_t v) {
      EXPECT_EQ(r, part);
      partResets.push_back(v);
    });
    Fake<Thiscall, void(uint32_t)>(kP10TestEnd, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      ends.push_back(int32_t(memory::Load32(kP10TestTick)));
    });
    // Raises the point by 5 and leaves x and y alone. The step of 4 forward that the drawing test
    // sees, from x 10 to 14, therefore comes from the power's own code.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float x, float y, float z, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(node, 0);
          memory::Ref<Vec3f>(out) = {x, y, z + 5.0f};
        });
    // Angles are 16-bit, with 65536 to a full turn; masking the low 16 bits makes negative and
    // oversized angles wrap.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    // The mask brings negative results into the same range: atan2(-1, 0) gives -16384, which
    // becomes 49152, three quarters of a turn.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(y, x) * 65536 / 6.283185307179586)) & 0xFFFF;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    // A zero vector comes back unchanged, because dividing by its length would yield NaN and spoil
    // every later comparison.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f p = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<Vec3f>(out) = p;
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f& p = memory::Ref<Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    FakeActivation(instance);
    // These two words are the mask in force before a search. With bits 9 and 17 added, the low
    // word 0x1 becomes 0x20201; bits 37 and 39 are bits 5 and 7 of the high word and turn 0x2 into
    // 0xA2.
    PlantU32(0x3189B0, 0x1);
    PlantU32(0x3189B4, 0x2);
    // Both words are copied during the call, so the log does not depend on what the caller does
    // with that memory afterwards.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      pushedMasks.push_back({memory::Load32(mask), memory::Load32(mask + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    // Releasing a handle clears its word, so a released target reads as 0.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t head) { memory::Store32(head, 0); });
    // Each named pack item is a record whose +4 is its frame count.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t name, uint32_t) {
      // Looking up a name twice gives the same address, which lets a test recognise the clip on
      // the hero's track by comparing it with items.at("pull").
      const std::string n = memory::ReadGuestCString(name, 20);
      if (!items.count(n)) {
        items[n] = Alloc(16);
        memory::Store32(items[n] + 4, 10);
      }
      return items[n];
    });
    memory::Store8(hero + 164 + 4, 1);  // one track
    track = hero + 164 + 8;
    memory::StoreF32(track + 24, 100.0f);
    // An animation's length, asked of one of the pack's animation items.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t item) {
      EXPECT_TRUE(item == items["windup"] || item == items["pull"] || item == items["strike"]) << item;
      return 10.0f;
    });
    // Plays nothing, but leaves the clip in the track's first word, where a test can read which
    // animation was started last.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t player, uint32_t clip, float,
                                                                               uint32_t flags) {
      EXPECT_EQ(player, hero + 164);
      EXPECT_EQ(flags, 0x806u);
      memory::Store32(track, clip);
      return 1u;
    });
    // The wind-up's marker: added to the wind-up animation, then tested on the hero's player.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t item, float, int32_t kind) {
      EXPECT_EQ(item, items["windup"]);
      EXPECT_EQ(kind, 3);
      return 0x10001u;
    });
    // Answers 1 at every call, so it cannot be what holds the throw back: that is the byte at hero
    // + 170, which Throw sets.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t item, uint32_t marker, uint32_t one) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(item, items["windup"]);
          EXPECT_EQ(marker, 0x10001u);
          EXPECT_EQ(one, 1u);
          return 1u;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    // A handle simply holds the object's address here, which is why the tests can compare
    // P().target with target directly.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // Only a search whose eighth argument is 16 gets aimTarget; one with another value finds
    // nothing. Leaving aimTarget at 0 therefore gives a miss.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t o, float, float range, float, uint32_t, uint8_t, uint32_t, uint32_t f,
                                     uint32_t) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(range, 200.0f);
          return f == 16 ? aimTarget : 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5CF33, [this](uint32_t, uint32_t, float, float, uint32_t, uint32_t high, uint32_t distance, uint32_t,
                        uint32_t object) {
          EXPECT_EQ(high, 18u);
          // On a miss neither output is written, so the distance keeps whatever the caller had
          // there. Code that used it without looking at the result would aim at a stale number.
          if (obstacle <= 0.0f) return 0u;
          memory::StoreF32(distance, obstacle);
          memory::Store32(object, wall);
          return 1u;
        });
    // Bounds overlap of the target (or the object run into) with the hero.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x59A95, [this, known](uint32_t a, uint32_t b, uint32_t) {
      EXPECT_TRUE(known(a) && a != hero);
      EXPECT_EQ(b, hero);
      // Bounds are reported as not overlapping, so in these tests a strike has to come from
      // distance, from a blocked move or from the update count.
      return 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [](uint32_t, float, float, float, float v) {
      EXPECT_EQ(v, 1.0f);
      return 1;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t, uint32_t, float preAge) {
      EXPECT_EQ(def, 0x44D168u);
      EXPECT_EQ(preAge, 0.0f);
    });
    // Logs the two integers of each impact, so a test can check both how many impacts there were
    // and what was asked of the target.
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x72769, [this](uint32_t, float, int32_t kind, int32_t variant, uint32_t, uint32_t) {
          impactKinds.push_back({kind, variant});
        });
    // Any non-zero trail counts as live, which includes the 0x55 handed out by the creation fake
    // below.
    Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [](uint32_t t) { return uint8_t(t != 0); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x5EA1D, [](uint32_t kind, uint32_t length, float, uint32_t cc, int32_t r, int32_t g, int32_t b, int32_t a) {
          EXPECT_EQ((std::vector<int32_t>{int32_t(kind), int32_t(length), int32_t(cc), r, g, b, a}),
                    (std::vector<int32_t>{3, 1000, 2, 0, 0, 0, 60}));
          return 0x55u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [](uint32_t trail, float, float, float, float, float, float, float w) {
          EXPECT_EQ(trail, 0x55u);
          EXPECT_EQ(w, 1.0f);
        });
    Fake<Cdecl, void(uint32_t)>(0x5EC39, [](uint32_t trail) { EXPECT_EQ(trail, 0x55u); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t narrow, uint32_t hit, uint32_t quiet) {
          // Each mover leaves itself out; only the hero's own move asks for the object it meets,
          // in a word cleared before.
          EXPECT_EQ(ignore, o);
          // The OR is zero only when both arguments are zero, so a single check covers the two.
          EXPECT_EQ(narrow | quiet, 0u);
          // Neither branch changes a position. The distance between hero and target stays constant
          // through a pull unless a test moves one of them.
          if (o == target) {
            EXPECT_EQ(hit, 0u);
            pushes.push_back(memory::Ref<Vec3f>(step));
            return 0u;
          }
          EXPECT_EQ(o, hero);
          EXPECT_NE(hit, 0u);
          EXPECT_EQ(memory::Load32(hit), 0u);
          ++heroMoves;
          // Written even when moveHit is 0, which means that nothing was met.
          memory::Store32(hit, moveHit);
          return moveResult;
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [](uint32_t, int32_t, uint32_t from, uint32_t to, uint32_t) {
          EXPECT_EQ(from, 0x1DCEC4u);  // from the game object, to one of the two classes
          EXPECT_TRUE(to == 0x1DCEE0u || to == 0x1E37E4u) << to;
          // The target is neither of the two classes, so the power follows its path for an
          // ordinary object.
          return 0u;
        });
    const uint32_t db = Alloc(8);
    std::vector<uint32_t> dbSlots(16, 0);
    dbSlots[14] = kP10TestHasValue;
    memory::Store32(db, Table(dbSlots));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kP10TestHasValue, [db](uint32_t self, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(self, db);
          return uint8_t(0);
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t name) {
      memory::Store32(record, name);
      return record;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t a, uint32_t name, uint32_t) {
      EXPECT_TRUE(a == 0x1BE8DCu || a == 0x1B4CC8u) << a;
      EXPECT_EQ(name, memory::Load32(target + 44));  // by the target's name
      return 0;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t o, uint32_t, uint32_t name, int32_t, float, uint32_t flags, uint32_t out) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(flags, 0x802u);
          EXPECT_EQ(out, instance + 220);
          // The name is copied out of guest memory at once, and an empty log proves that no strike
          // animation was started.
          strikes.push_back(memory::ReadGuestCString(name, 10));
          return 1;
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558A1, [this](uint32_t size) { return AllocFilled(size); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { released.push_back(block); });
  }

  // Call this before P(), Update or Throw, since they all work on the address it sets. A second
  // call replaces instance and leaves the earlier one behind.
  void Create() {
    // Fresh memory holds a value that would pass as an obstacle distance.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 240u);
      instance = AllocFilled(size);
      // As a float, 0x42424242 is about 48.6, well short of the target at 500. If the constructor
      // left the distance unset and trusted it, the aim would land near 48.6 and the aim test
      // would fail.
      memory::FillGuest(instance, 0x42, size);
      return instance;
    });
    // The allocation fake assigns instance while this call runs. The macro takes its operands by
    // reference, so the comparison sees the new address and not the old one.
    ASSERT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
                  kPower10CreateInstanceAt, descriptor, 2, hero, 0, 0)),
              instance);
  }
  // The three filler words stand for arguments whose values the tests do not depend on; the last
  // one is the heading, 0. The clock is left alone, so several updates can share a tick.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower10InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0);
  }
  // Advances the clock without running the power; pair it with Update for one game step.
  void Tick() { PlantU32(kP10TestTick, memory::Load32(kP10TestTick) + 1); }
  Power10Instance& P() { return memory::Ref<Power10Instance>(instance); }
  // Runs the wind-up to the throw moment and the throw itself.
  void Throw() {
    // The bit stays set after the throw, as nothing here clears it.
    memory::Store8(hero + 170, 0x80);
    Update();
    // A failed assertion in a helper leaves the helper but not the test that called it, so read
    // the first failure reported.
    ASSERT_EQ(P().thrown, 1);
    // The flight's deadline is counted from this tick and not from the creation tick.
    throwTick = int32_t(memory::Load32(kP10TestTick));
  }

  // wall stays 0 unless a test places an obstacle, and the known check allows for that by testing
  // it before comparing.
  uint32_t descriptor = 0, instance = 0, target = 0, track = 0, aimTarget = 0, wall = 0, renderPart = 0;
  // Distance at which the probe hits something; zero or less makes it hit nothing.
  float obstacle = 0.0f;
  int32_t throwTick = 0;
  std::map<std::string, uint32_t> items;
  std::vector<int32_t> headings, ends;
  std::vector<uint32_t> partResets, released;
  // Thrown at the target, and 30 ticks later pulling.
  void StartPull() {
    aimTarget = target;
    Create();
    Throw();
    // The flight is capped at 30 ticks, so jumping this far passes the deadline for a near target
    // as well as a far one, and a single update starts the pull.
    PlantU32(kP10TestTick, uint32_t(throwTick + 30));
    Update();
  }
  std::vector<Vec3f> pushes;
  int32_t heroMoves = 0;
  // What the hero's next moves report: the object met and the call's result. Both at 0 mean a
  // clear path.
  uint32_t moveHit = 0, moveResult = 0;
  std::vector<std::string> strikes;
  std::vector<std::pair<int32_t, int32_t>> impactKinds;
  std::vector<std::pair<uint32_t, uint32_t>> pushedMasks;
};

TEST_F(Power10Test, AimTakesTheObstacleDistanceOnlyWhenTheProbeHitSomething) {
  wall = Alloc(64);
  // Bit 39 is one of those the search adds to its mask.
  masks[wall] = uint64_t(1) << 39;  // never a target
  // Bit 33 is bit 1 of the high word, the same bit that SetUp plants in the mask already in force.
  masks[target] = uint64_t(1) << 33;
  aimTarget = target;
  struct Case {
    float obstacle;
    Vec3f aim;
  };
  // With no obstacle the aim is the target's middle, (500, 0, 3). With one at 50 the aim stops at
  // x 50 but keeps the height of 3.
  for (const Case& k : {Case{0.0f, {500.0f, 0.0f, 3.0f}}, Case{50.0f, {50.0f, 0.0f, 3.0f}}}) {
    SCOPED_TRACE(k.obstacle);
    // Has to be set before Create, because the aim and its obstacle probe belong to construction.
    obstacle = k.obstacle;
    Create();
    EXPECT_EQ(P().target, target);
    EXPECT_EQ(P().aim.x, k.aim.x);
    EXPECT_EQ(P().aim.y, k.aim.y);
    EXPECT_EQ(P().aim.z, k.aim.z);
    EXPECT_EQ(P().obstacleAim, k.obstacle > 0.0f ? 1 : 0);
  }
  // The searches add bits 9, 17, 37 and 39 to the mask already in force.
  EXPECT_EQ(pushedMasks, (std::vector<std::pair<uint32_t, uint32_t>>(2, {0x20201u, 0xA2u})));
}

// With SetUp's clock the whole run is: create and throw at tick 1000, miss at 1030, end at 1050.
TEST_F(Power10Test, WithoutATargetTheLineMissesAndThePowerEndsTwentyTicksLater) {
  Create();
  EXPECT_EQ(P().target, 0u);
  // Nothing to aim at, so the point lies straight ahead at the full range, 20 x 10.
  EXPECT_EQ(P().aim.x, 200.0f);
  EXPECT_EQ(P().flightTime, 0.5f);
  // Creation tick 1000, plus 10 for the wind-up animation's length, plus 0.5 s x 60 = 30 for the
  // flight.
  EXPECT_EQ(int32_t(P().base.word36), 1000 + 10 + 30);
  Update();
  EXPECT_EQ(P().thrown, 0) << "no throw before the animation's moment";
  Throw();
  EXPECT_EQ(P().strand.kind, 2);
  // The throw sets the deadline afresh and drops the wind-up's allowance: thrown at tick 1000, it
  // moves from 1040 to 1030.
  EXPECT_EQ(int32_t(P().base.word36), throwTick + 30);
  // Stops one tick short of the deadline, so the loop proves that the flight is not cut early and
  // the step after it proves that it is not extended.
  for (int32_t t = throwTick + 1; t < throwTick + 30; ++t) {
    Tick();
    Update();
    ASSERT_EQ(P().state, 0);
  }
  Tick();
  Update();
  EXPECT_EQ(P().state, 2);
  EXPECT_EQ(P().finishing, 1);
  // Kind 2 was the thrown line; 0 here shows that it has been let go.
  EXPECT_EQ(P().strand.kind, 0);
  EXPECT_TRUE(strikes.empty());
  const int32_t missTick = throwTick + 30;
  // Five ticks beyond the expected 20, so a power that failed to end would fail the next check
  // instead of looping forever.
  for (int32_t i = 0; i < 25 && ends.empty(); ++i) {
    Tick();
    Update();
  }
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.front(), missTick + 20);
}

// The fakes move nothing, so the target stays 500 units off and neither arrival nor contact can
// finish the pull. That leaves the update count as its only way out.
TEST_F(Power10Test, PullGivesUpAfter181UpdatesAndStrikes) {
  StartPull();
  ASSERT_EQ(P().state, 1);
  // Entering the pull has already replaced the wind-up clip on the hero's track.
  EXPECT_EQ(memory::Load32(track), items.at("pull"));
  for (int32_t i = 1; i <= 180; ++i) {
    Tick();
    Update();
    ASSERT_EQ(P().state, 1) << "update " << i;
    ASSERT_TRUE(strikes.empty());
  }
  // Each of the 180 updates pushed the target once and, by the next check, moved the hero once.
  ASSERT_EQ(pushes.size(), 180u);
  EXPECT_EQ(heroMoves, 180);
  // Against the line from the hero to the aim point (500, 0, 3), three units an update.
  EXPECT_FLOAT_EQ(pushes.front().x, float(-3.0 * 500.0 / std::sqrt(500.0 * 500.0 + 9.0)));
  // The line has no y part. In x the step is -1500 / 500.009, about -2.99995, and in z it is -9 /
  // 500.009, about -0.018: three units long, pointing from the target back to the hero.
  EXPECT_EQ(pushes.front().y, 0.0f);
  EXPECT_FLOAT_EQ(pushes.front().z, float(-3.0 * 3.0 / std::sqrt(500.0 * 500.0 + 9.0)));
  Tick();
  Update();
  EXPECT_EQ(P().state, 2);
  EXPECT_EQ(strikes, std::vector<std::string>{"strike"});
  // The impact at the target: its slot 11's word (0 here), then its slot 9's.
  EXPECT_EQ(impactKinds, (std::vector<std::pair<int32_t, int32_t>>{{0, 0x27}}));
  // The update that gives up strikes without another push, so the count has not grown.
  EXPECT_EQ(pushes.size(), 180u);
  EXPECT_EQ(P().strand.kind, 0);
}

// A pull whose move meets the target itself strikes at once, without pulling.
TEST_F(Power10Test, APullThatMeetsTheTargetStrikesAtOnce) {
  StartPull();
  ASSERT_EQ(P().state, 1);
  // Set after StartPull, so the obstacle is met by the first move of the pull itself.
  moveHit = target;
  moveResult = 2;
  Tick();
  Update();
  // One hero move and no push: the hero moves first, and the object met is examined before the
  // target is pulled.
  EXPECT_EQ(heroMoves, 1);
  EXPECT_EQ(strikes, std::vector<std::string>{"strike"});
  EXPECT_EQ(P().state, 2);
  EXPECT_TRUE(pushes.empty());
}

TEST_F(Power10Test, ArrivalWithinReachStrikesWithTheStatsChances) {
  // Moved before StartPull because the aim is fixed at creation; it becomes (5, 0, 3).
  memory::Ref<Vec3f>(target + 240) = {5.0f, 0.0f, 0.0f};
  SetStat("p10", 0x1BD4D0, 2, 0.5f);  // the top of the damage range, over the base
  SetStat("p10", 0x1BD504, 2, 2.0f);  // knock-back chance: always
  SetStat("p10", 0x1BD510, 2, 0.1f);  // knock-back strength, times 50
  SetStat("p10", 0x1BD518, 2, 2.0f);  // stronger blow chance: always
  struct Hit {
    uint32_t target, attacker, kind;
    float low, high;
    Vec3f knock;
  };
  std::vector<Hit> hits;
  // Fakes added inside a test cover calls that the other tests do not reach: the strike's named
  // effect, its impact and its damage.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t t, uint32_t o, uint32_t name) {
    EXPECT_EQ(t, target);
    EXPECT_EQ(o, hero);
    EXPECT_EQ(memory::ReadGuestCString(name, 10), "grapple");
  });
  // Hands back its first argument, so whatever the power does with the result, it works on its own
  // buffer.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [](uint32_t m, uint32_t, int32_t) { return m; });
  Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x72727, [this](uint32_t, float, uint32_t a, uint32_t b, uint32_t) {
        EXPECT_EQ(a, hero);
        EXPECT_EQ(b, target);
      });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&hits](uint32_t t, uint32_t o, float low, float high, uint32_t kind, uint32_t, uint32_t amountOut,
                       uint32_t resultOut, uint32_t knock) {
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        // The knock vector is optional and is read during the call; a null pointer is logged as a
        // zero vector, which the checks below would reject.
        hits.push_back({t, o, kind, low, high, knock ? memory::Ref<Vec3f>(knock) : Vec3f{}});
      });
  StartPull();
  ASSERT_EQ(P().state, 1);
  Tick();
  Update();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].target, target);
  EXPECT_EQ(hits[0].attacker, hero);
  EXPECT_EQ(hits[0].kind, 0x18000820u);
  EXPECT_NE(hits[0].low, 0.0f);
  // The stat of 0.5 is a share added to the base, so the top of the range is the low end times
  // 1.5.
  EXPECT_FLOAT_EQ(hits[0].high, hits[0].low * 1.5f);
  // Along the hero-to-aim line (5, 0, 3), 0.1 x 50 long.
  EXPECT_FLOAT_EQ(hits[0].knock.x, float(5.0 * 5.0 / std::sqrt(34.0)));
  // The line is sqrt(34), about 5.83, long and the strength is 0.1 x 50 = 5, which gives about
  // 4.29 in x and 2.57 in z, pointing away from the hero.
  EXPECT_FLOAT_EQ(hits[0].knock.z, float(5.0 * 3.0 / std::sqrt(34.0)));
  EXPECT_EQ(strikes, std::vector<std::string>{"strike"});
  EXPECT_EQ(P().state, 2);
  // Already within reach, the target is struck before any pull step is made.
  EXPECT_TRUE(pushes.empty());
}

// Drawing: the line's sprites while it is out, the tip model at the strand's far end with the
// emit matrix moved there, and the hand model at the emit point once the wind-up marker fired.
TEST_F(Power10Test, DrawShowsTheLineTheTipAndTheHand) {
  PlantF32(0x1B8498, 7.0f);
  Create();
  memory::Ref<Vec3f>(hero + 240) = {10.0f, 20.0f, 30.0f};  // heading 0: the emit point is (14, 20, 35)
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
      0x568E9, [this](uint32_t, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out, float scale) {
        EXPECT_EQ(Vec3f({x, y, z}).x, 10.0f);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(node, 0);
        EXPECT_EQ(scale, 1.0f);
        // Twelve distinct floats, 1 to 12, make each matrix recognisable in the log. The last
        // three, 10, 11 and 12, are the position that the tip replaces and the hand keeps.
        for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(out + 4 * k, float(k + 1));
      });
  // Replaces SetUp's part with one whose slot 3 answers 0x7777; that word must turn up in every
  // model draw.
  const uint32_t part = renderPart = Alloc(8);
  memory::Store32(part, Table({0, kP10TestZeroWord, 0, 0x0F90B0}));
  Fake<Thiscall, uint32_t(uint32_t)>(kP10TestRenderPart, [this, part](uint32_t o) {
    EXPECT_EQ(o, hero);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F90B0, [part](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0x7777u;
  });
  std::vector<std::string> draws;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t word, float x, float y, float z, uint32_t mode, uint32_t m, uint32_t pose,
                   uint32_t low, uint32_t high) {
        char b[160];
        // Flattens a draw into one string: model, part word, position, mode, the matrix's first
        // float and its position, then the rest. Comparing lists of strings then checks order and
        // content together.
        std::snprintf(b, sizeof b, "%x %x %g %g %g %u [%g %g %g %g] %u %x %x", model, word, x, y, z, mode,
                      memory::LoadF32(m), memory::LoadF32(m + 36), memory::LoadF32(m + 40), memory::LoadF32(m + 44), pose,
                      low, high);
        draws.push_back(b);
        return 0u;
      });
  int sprites = 0;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float, float, float, float angle, float size, int32_t r, int32_t g, int32_t b, int32_t alpha,
                   uint32_t image, int32_t w1, int32_t w2) {
        // Each of the line's sprites: angle 0, the size, colour (4, 4, 4), alpha 128, the sprite word.
        EXPECT_EQ((std::vector<float>{angle, size}), (std::vector<float>{0.0f, 7.0f}));
        EXPECT_EQ((std::vector<int32_t>{r, g, b, alpha, int32_t(image), w1, w2}),
                  (std::vector<int32_t>{4, 4, 4, 128, int32_t(memory::Load32(0x2C2FD8)), 0, 0}));
        ++sprites;
      });
  PlantU32(0x2C44EC, 1);  // the overlay holds the strand still
  P().handModel = 0xA48, P().tipModel = 0xA52;
  P().aim = {50.0f, 60.0f, 70.0f};
  PowerBeam& b = P().strand;
  b.count = 2;
  // Points are 24 bytes apart, so two of them need 48 bytes and the second starts at +24. It is
  // also the far end, where the tip belongs.
  b.points = Alloc(48);
  memory::Ref<Vec3f>(b.points) = {1.0f, 2.0f, 3.0f};
  memory::Ref<Vec3f>(b.points + 24) = {1.0f, 4.5f, 3.0f};
  struct Case {
    const char* name;
    uint8_t thrown, trailing;
    int32_t kind;
    uint32_t marker;
    int sprites;
    std::vector<std::string> draws;
  };
  const std::string tip = "a52 7777 1 4.5 3 1 [1 1 4.5 3] 0 ffffffff ffffffff";
  const std::string hand = "a48 7777 14 20 35 1 [1 10 11 12] 0 ffffffff ffffffff";
  // Three sprites come from the 2.5-long segment, at 0, 1 and 2. The line needs both thrown and
  // trailing, the tip also needs a kind other than 5, and the hand depends on the marker alone.
  for (const Case& k : std::vector<Case>{{"out, kind 2, marker fired", 1, 1, 2, 0, 3, {tip, hand}},
                                         {"out, kind 0", 1, 1, 0, 0, 3, {tip, hand}},
                                         {"out, kind 5: no tip", 1, 1, 5, 0, 3, {hand}},
                                         {"before the marker", 1, 1, 2, 0x10001, 3, {tip}},
                                         {"not trailing", 1, 0, 2, 0, 0, {hand}},
                                         {"not thrown", 0, 1, 2, 0, 0, {hand}}}) {
    SCOPED_TRACE(k.name);
    P().thrown = k.thrown, P().trailing = k.trailing, P().marker = k.marker;
    b.kind = k.kind;
    // Cleared for each case, so the end checks below can tell whether this draw copied the aim
    // there.
    b.end = {0.0f, 0.0f, 0.0f};
    draws.clear();
    sprites = 0;
    Call<Thiscall, void(uint32_t)>(kPower10InstanceDrawAt, instance);
    EXPECT_EQ(draws, k.draws);
    EXPECT_EQ(sprites, k.sprites);
    if (k.thrown && k.trailing) {
      EXPECT_EQ(b.end.x, 50.0f);
      EXPECT_EQ(b.end.y, 60.0f);
      EXPECT_EQ(b.end.z, 70.0f);
    } else {
      EXPECT_EQ(b.end.x, 0.0f);
    }
  }
  // the hero turns to the aim while throwing or pulling, not in the recovery
  aimTarget = 0;
  // Written straight into the handle at +68, which works because the fakes keep plain addresses in
  // handles.
  memory::Store32(instance + 68, target);
  P().thrown = 0;
  for (const int32_t state : {1, 2}) {
    // Emptied for each state, so the count covers just the draw that follows.
    headings.clear();
    P().state = state;
    Call<Thiscall, void(uint32_t)>(kPower10InstanceDrawAt, instance);
    EXPECT_EQ(headings.size(), state == 2 ? 0u : 1u) << state;
  }
}

// Destruction: a hover-kind hero is handed back to state 10; the strand's buffer and the target
// go before the base; the memory goes only with bit 0.
TEST_F(Power10Test, DestructionSendsAHoverKindHeroToStateTen) {
  Create();
  std::vector<std::string> calls;
  uint32_t points = 0;
  // A block is named "strand" only if it is this pass's non-null buffer, so freeing a null or a
  // stale pointer shows up as "?" in the list.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { calls.push_back(b == points && b != 0 ? "strand" : "?"); });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { calls.push_back(h == instance + 68 ? "target" : "?"); });
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t i) {
    // The instance's own vtable must still be in place when the base destructor starts.
    EXPECT_EQ(memory::Load32(i), kPower10InstanceVtable);
    // savedState is captured at this point, which proves that the 10 was written before the base
    // destructor could use it.
    calls.push_back("base, saved " + std::to_string(memory::Ref<PowerInstance>(i).savedState));
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { calls.push_back(b == instance ? "delete" : "delete?"); });
  // The first pass is a hovering hero with bit 0 set; the second is one that does not hover, with
  // bit 0 clear, so its saved state 6 must survive and no delete may follow.
  for (const auto& [hover, flags] : {std::pair{1, 1}, std::pair{0, 0}}) {
    SCOPED_TRACE(hover);
    calls.clear();
    memory::Store8(hero + 978, uint8_t(hover));
    memory::Ref<PowerInstance>(instance).savedState = 6;
    // Each pass needs a new buffer, because the destructor sets the pointer to 0.
    points = P().strand.points = Alloc(48);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower10InstanceDeletingDestructorAt, instance, uint32_t(flags))),
              instance);
    std::vector<std::string> expected{"strand", "target", std::string("base, saved ") + (hover ? "10" : "6")};
    if (flags) expected.push_back("delete");
    EXPECT_EQ(calls, expected);
    // Reading the instance after its deletion works here because the delete fake merely logs the
    // call.
    EXPECT_EQ(P().strand.points, 0u);
  }
}

TEST_F(Power10Test, LineSpritesStandOneUnitApartAlongEachSegment) {
  PlantF32(0x1B8498, 7.0f);
  // The sprite word is read from this global at draw time and passed on unchanged.
  PlantU32(0x2C2FD8, 0x5151);
  std::vector<std::vector<float>> sprites;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&sprites](float x, float y, float z, float angle, float size, int32_t r, int32_t g, int32_t b,
                          int32_t a, uint32_t sprite, int32_t w1, int32_t w2) {
        EXPECT_EQ(angle, 0.0f);
        EXPECT_EQ(size, 7.0f);
        EXPECT_EQ(std::vector<int32_t>({r, g, b, a, w1, w2}), std::vector<int32_t>({4, 4, 4, 128, 0, 0}));
        EXPECT_EQ(sprite, 0x5151u);
        sprites.push_back({x, y, z});
      });
  Create();
  PowerBeam& b = P().strand;
  b.count = 3;
  // Three points make two segments: one from y 2 to 4.5 and one of zero length, which has no
  // direction to step along.
  const std::vector<Vec3f> points = {{1.0f, 2.0f, 3.0f}, {1.0f, 4.5f, 3.0f}, {1.0f, 4.5f, 3.0f}};
  // Written into the buffer that the strand already has after Create, at the same 24-byte spacing
  // that the drawing code reads.
  for (uint32_t i = 0; i < 3; ++i) memory::Ref<Vec3f>(b.points + 24 * i) = points[i];
  Call<Thiscall, void(uint32_t)>(kPower10InstanceDrawLineSpritesAt, instance);
  // A 2.5-long segment takes sprites at 0, 1 and 2; the empty one none.
  EXPECT_EQ(sprites, (std::vector<std::vector<float>>{{1.0f, 2.0f, 3.0f}, {1.0f, 3.0f, 3.0f}, {1.0f, 4.0f, 3.0f}}));
}

}  // namespace
}  // namespace powers
