/*
 * Calls the guest routine at 0x48E4A on planted guest memory and checks what it returns, writes
 * and calls. SetUp plants the factors, a target and an attacker, and replaces the engine services
 * with fakes that log into calls, popups, shows, rewards and keys. Tests of the hit change masks,
 * flags, health or fake results, then go through Apply, which also notes where the arguments lay
 * on the stack. The default onHit takes the delivered amount off the target's health, and tests
 * that need a fixed loss replace it. The logs grow from one hit to the next, so a test that hits
 * repeatedly clears what it counts.
 */
#include "title/damage/apply_damage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "title/components/test_hit_objects.h"

namespace damage {
namespace {

using components::hit_testing::HitObjectsTest;
using components::hit_testing::kNullObject;
using components::hit_testing::TestMemberFields;
using components::hit_testing::TestObjectFields;
using guest::Cdecl;
using guest::Thiscall;

// Guest address of the routine under test; Apply calls it with nine stack arguments.
constexpr uint32_t kApplyTestAt = 0x48E4A;
// State word of the generator that draws the amount. It is separate from the randoms and draws of
// the fixture, which serve the keep-chance roll and the sparks.
constexpr uint32_t kApplyTestSecondState = 0x2AFA2C;
// Option byte of which the fakes below read bits 0x10 and 0x40.
constexpr uint32_t kApplyTestOptions = 0x2ADF14;
// Holds the first player's hero. A hero target equal to this word is checked against player slot
// 0, another hero against slot 1.
constexpr uint32_t kApplyTestFirstHero = 0x44A88C;
constexpr uint32_t kApplyTestHeroType = 0x1DD738;
constexpr uint32_t kApplyTestHolderType = 0x1DE614;
// Stand-alone address for the hit display. The fakes pass it along without reading it, so nothing
// needs to be planted there.
constexpr uint32_t kApplyTestDisplay = 0x7E0000;
constexpr uint32_t kApplyTestHeroBit = 0x100000;

// The state one step of the second generator leads from (the multiplier's inverse mod 2^32).
constexpr uint32_t ApplyTestStateBefore(uint32_t next) { return (next - 1013904223u) * 0xFEE058C5u; }

// Arguments of one popup constructor call, copied while the call runs because the text lies in a
// buffer of the caller.
struct Popup {
  uint32_t self;
  float x, y, z;
  std::string text;
  int32_t emphasis;
  uint32_t hero, style, mode, wide;
  // In the routine's stack frame the hit record follows the text, and that record starts with the
  // target handle. An overrun of the text would therefore change this word.
  uint32_t afterText;  // the word after the 12-byte text
};

// Fixture with one target and one attacker. Every service the routine reaches through the fakes
// leaves a trace, so a test can prove both that a step ran and that it did not.
class ApplyDamageTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    // The planted factors are exact in binary floating point, which lets the tests compare
    // products with EXPECT_EQ instead of a tolerance.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 4.0f);   // the boost of an attacking player under option 0x10
    // One constant serves several rules, so a change here moves the expected values of the option,
    // guard, hero, popup and spark tests together.
    PlantF32(0x1B8A40, 0.75f);  // option 0x40, landing blocked hits, heroes, the loss addend
    PlantF32(0x1B4788, 3.0f);   // heavy hits
    PlantF32(0x1B5918, 0.25f);  // a hero whose player slot is active
    PlantF32(0x1B4794, 2.0f);   // knock-back factors
    PlantF32(0x1B5904, 3.0f);
    PlantF32(0x1B4798, 4.0f);
    PlantF32(0x1B58D8, 8.0f);
    PlantF32(0x1B4A68, 16.0f);
    PlantF32(0x1B4FF8, 0.5f);
    PlantF32(0x1B49F4, 0.25f);
    PlantF32(0x1B4A70, 32.0f);
    PlantF32(0x1B5894, 1.0f / 32.0f);  // sparks: a draw of 64 maps to +1
    PlantF32(0x1B4FD4, 2.0f);
    PlantF32(0x1B3D48, 10.0f);  // the hit display needs more health left than this
    PlantF32(0x1DE5AC, 2.0f);   // damage scale
    PlantF32(0x1DE5A8, 0.5f);   // attack scale
    PlantString(0x1B4820, "%d");
    // Popups are on by default; a test that counts popups under other settings plants this word
    // itself.
    PlantU32(0x2AE2E0, 1);
    // A recognisable seed: finding 0x5EED again after a hit proves that no amount was drawn.
    PlantU32(kApplyTestSecondState, 0x5EED);
    // The target is on the enemy side (0x10) and the attacker on the player's side (0x8). In the
    // ground plane they are 5 apart, so the push direction is (3, 4) / 5 = (0.6, 0.8); the height
    // of 5 must not enter it.
    target = MakeObject({0.0f, 0.0f, 0.0f}, 0, 0x10);
    attacker = MakeObject({-3.0f, -4.0f, 5.0f}, 0, 0x8);
    // Stands in for the target's reaction. The routine measures the loss from health before and
    // after delivery, so the health has to change here. A test that replaces this handler also
    // switches off killOnHit and resultByte.
    onHit = [this](uint32_t t, uint32_t e) {
      const uint32_t v = Member(t, TestObjectFields::kVitals);
      const float now = memory::LoadF32(v + TestMemberFields::kCurrent);
      memory::StoreF32(v + TestMemberFields::kCurrent, now - memory::Ref<components::DamageEvent>(e).amount);
      // Adds the dead bit to the low mask word and keeps the high word, since the routine still
      // needs the side bits to decide on the reward.
      if (killOnHit) SetMask(t, memory::Load32(t + 80) | 0x800000, memory::Load32(t + 84));
      memory::Ref<components::DamageEvent>(e).result = resultByte;
    };
    InstallServiceFakes();
  }

  // Hits the fixture's target; who may be 0 for a hit without an attacker. Zero for amountOut,
  // resultOut or impulse means the caller passes none.
  uint32_t Apply(uint32_t who, float minimum, float maximum, uint32_t flags, uint32_t amountOut = 0,
                 uint32_t resultOut = 0, uint32_t impulse = 0) {
    const uint32_t esp = c.esp;
    // Nine 4-byte arguments take 36 bytes below the old stack pointer, so this is the address of
    // the first one. Minimum is then at +8, maximum at +12 and flags at +16.
    slots = esp - 36;
    const uint32_t r = Call<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                                           uint32_t)>(kApplyTestAt, target, who, minimum, maximum, flags, 0x1111u,
                                                      amountOut, resultOut, impulse);
    // Under cdecl the caller removes the arguments, so the stack pointer must be back where it
    // was.
    EXPECT_EQ(c.esp, esp);
    return r;
  }
  // The routine scales its range and rewrites its flags in the argument slots themselves. These
  // readers look there after the return and must run before another guest call reuses that stack.
  float SlotMinimum() const { return memory::LoadF32(slots + 8); }
  float SlotMaximum() const { return memory::LoadF32(slots + 12); }
  uint32_t SlotFlags() const { return memory::Load32(slots + 16); }
  // Counts exact matches, so the whole logged string with its numbers has to be given.
  int Count(const std::string& what) const { return int(std::count(calls.begin(), calls.end(), what)); }
  // Overwrites the whole flag word with the guarding bit 0x8, which also clears the popup style
  // bits 0x2 and 0x4.
  void Guarding() { memory::Store32(Member(target, TestObjectFields::kVitals) + TestMemberFields::kVitalFlags, 0x8); }
  uint32_t Controller() {
    return memory::Load32(Member(target, TestObjectFields::kAI) + TestMemberFields::kController);
  }

  uint32_t target = 0, attacker = 0, slots = 0;
  bool killOnHit = false;
  uint8_t resultByte = 0;
  // Results the fakes hand out: a display of 0 means there is no record, hasEntry of 0 means the
  // reward table has no such entry, and a non-zero failNew makes the popup allocation return null.
  uint32_t display = kApplyTestDisplay, hasEntry = 1, failNew = 0;
  int32_t reward = 20;
  uint32_t active[2] = {0, 0};
  // A pair that is not in the map casts to 0, so an attacker is no hero and no holder until a test
  // says so.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> casts;  // (object, type) -> result
  std::vector<Popup> popups;
  std::vector<std::vector<uint32_t>> shows;
  std::vector<std::pair<math::Vec3f, int32_t>> rewards;
  // One reward check adds six keys: three as the key records are built and three as the database
  // is asked.
  std::vector<uint32_t> keys;

 private:
  void InstallServiceFakes() {
    // Normalises in place and returns the old length. A zero vector would become NaN here, so two
    // objects at one spot must not get their push from this result.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      p = {float(p.x / l), float(p.y / l), float(p.z / l)};
      return l;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C450, [](uint32_t b) { return (memory::Load8(b) & 0x10) ? 1u : 0u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C45B, [](uint32_t b) { return (memory::Load8(b) & 0x40) ? 1u : 0u; });
    Fake<Thiscall, void(uint32_t)>(0x7ECA3, [this](uint32_t o) { calls.push_back("reset " + Who(o)); });
    Fake<Thiscall, void(uint32_t)>(0x7D6E2, [this](uint32_t o) { calls.push_back("slot-byte " + Who(o)); });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      calls.push_back("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    // Maps the player number to one of two slots by its lowest bit.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return active[p & 1]; });
    Fake<Cdecl, void(uint32_t)>(0xCE815, [this](uint32_t o) { calls.push_back("roll " + Who(o)); });
    Fake<Cdecl, double(float, float)>(0x14302, [](float a, float b) { return std::fmod(double(a), double(b)); });
    // The returned 0x8800 is 34816 in decimal, which is the number the tests look for in the sound
    // log.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t w) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(item, 0x1B8E04u);
      EXPECT_EQ(w, 1u);
      return 0x8800u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      calls.push_back("sound " + std::to_string(s) + " " + Who(e) + " " + std::to_string(v));
      return 1;
    });
    // Run-time cast from one fixed source type. The checked offset and last argument are both 0,
    // and the answer depends on the object and the wanted type alone.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t off, uint32_t from, uint32_t to, uint32_t check) {
          EXPECT_EQ(off, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(check, 0u);
          const auto it = casts.find({o, to});
          return it == casts.end() ? 0u : it->second;
        });
    Fake<Cdecl, uint32_t()>(0x4B54F, [this] { return display; });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x4B575, [this](uint32_t d, uint32_t t, int32_t p) {
      shows.push_back({d, t, uint32_t(p)});
    });
    // The size check pins the popup object to 168 bytes, and a null return lets a test cover the
    // path without memory.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 168u);
      return failNew ? 0u : AllocFilled(size);
    });
    // Reads up to 64 characters, well beyond the 12-byte buffer, so that a missing terminator
    // would show in the text.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x3EED0, [this](uint32_t self, float x, float y, float z, uint32_t text, int32_t e, uint32_t hero,
                        uint32_t style, uint32_t mode, uint32_t wide) {
          calls.push_back("popup");
          popups.push_back({self, x, y, z, memory::ReadGuestCString(text, 64), e, hero, style, mode, wide,
                            memory::Load32(text + 12)});
          return self;
        });
    // Builds a key record holding the key word and a zero byte after it. Logging here reveals the
    // order in which the routine builds the three records.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      keys.push_back(key);
      memory::Store32(record, key);
      memory::Store8(record + 4, 0);
      return record;
    });
    // The database needs nothing but a vtable whose last slot is the entry test. The zeros before
    // it set the slot's offset, so adding or removing one would send the virtual call elsewhere.
    const uint32_t db = Alloc(16);
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    components::hit_testing::HitTestEntry(0x300)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        components::hit_testing::HitTestEntry(0x300), [this](uint32_t, uint32_t r1, uint32_t r2, uint32_t r3) {
          keys.push_back(memory::Load32(r1));
          keys.push_back(memory::Load32(r2));
          keys.push_back(memory::Load32(r3));
          // The answer is a single byte with the upper bits of the register filled. With hasEntry
          // at 0 the register is still 0xFFFFFF00, so a routine that tested the full word would
          // wrongly find an entry.
          return 0xFFFFFF00u | hasEntry;
        });
    // The middle key is the word at +44 of the target, which ties the reward to the kind of target
    // that died.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      calls.push_back("reward-lookup");
      EXPECT_EQ(k1, 0x1B4CC8u);
      EXPECT_EQ(k2, memory::Load32(target + 44));
      EXPECT_EQ(k3, 0x1B8DF8u);
      return reward;
    });
    Fake<Cdecl, void(float, float, float, int32_t)>(0x46D64, [this](float x, float y, float z, int32_t amount) {
      calls.push_back("pickups");
      rewards.push_back({{x, y, z}, amount});
    });
    // Handle copies and releases are logged so that a test can check that they balance.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [this](uint32_t self, uint32_t source) {
      calls.push_back("copy-handle");
      memory::Store32(self, memory::Load32(source));
      return self;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      calls.push_back("release-copy");
      memory::Store32(head, 0);
      return 0u;
    });
  }
  std::string Who(uint32_t o) const { return o == target ? "target" : (o == attacker ? "attacker" : "other"); }
};

// Checks the constructor of the hit record by itself. The 0xCC fill makes a field that was never
// written stand out from one set to zero, and the last two bytes must keep it because the
// constructor leaves them alone.
TEST_F(ApplyDamageTest, TheHitRecordStartsWithItsHandlesAndZeroes) {
  const uint32_t e = Alloc(36);
  memory::FillGuest(e, 0xCC, 36);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x470F2, e, target, attacker)), e);
  EXPECT_EQ(c.esp, esp);
  const components::DamageEvent& d = memory::Ref<components::DamageEvent>(e);
  EXPECT_EQ(d.target, target);
  EXPECT_EQ(d.attacker, attacker);
  EXPECT_EQ(d.amount, 0.0f);
  EXPECT_EQ(d.baseAmount, 0.0f);
  EXPECT_EQ(d.flags, 0u);
  EXPECT_EQ(d.impulse.x, 0.0f);
  EXPECT_EQ(d.impulse.y, 0.0f);
  EXPECT_EQ(d.impulse.z, 0.0f);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.fresh, 1);
  EXPECT_EQ(memory::Load16(e + 34), 0xCCCCu);
}

// The keep-chance flag is set on purpose: past the dead check it would cause a roll and raise
// draws, so zero draws show that the refusal comes first.
TEST_F(ApplyDamageTest, ADeadTargetIsRefusedBeforeAnythingHappens) {
  SetMask(target, 0x800000, 0x10);
  EXPECT_EQ(Apply(attacker, 3.0f, 3.0f, 0x8000000), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(draws, 0u);
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(memory::Load32(kApplyTestSecondState), 0x5EEDu);
}

// Fixes the place of this refusal. The slots hold 3 * 2 = 6 and 5 * 2 = 10, so scaling has run,
// while the untouched seed shows that no amount was drawn from that open range.
TEST_F(ApplyDamageTest, AnAttackerThatDealsNoDamageIsRefusedAfterTheScaling) {
  SetMask(target, 0, 0x18);
  SetMask(attacker, 0x8, 0);
  EXPECT_EQ(Apply(attacker, 3.0f, 5.0f, 0), 0u);
  EXPECT_EQ(SlotMinimum(), 6.0f);  // the target's side doubles the range in place
  EXPECT_EQ(SlotMaximum(), 10.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load32(kApplyTestSecondState), 0x5EEDu);
}

// The factors multiply: with the attack scale and the boost, 3 * 0.5 * 4 = 6, and with the damage
// scale and option 0x40, 3 * 2 * 0.75 = 4.5. A shielded target still gets a delivery and a return
// of 1, with an amount of 0.
TEST_F(ApplyDamageTest, TheRangeScalesBySidesAndOptions) {
  struct Case {
    uint32_t targetHigh, attackerHigh;
    uint8_t options;
    float expected;
  };
  const Case cases[] = {
      {0x10, 0x0, 0x00, 3.0f},    // nothing
      {0x18, 0x0, 0x00, 6.0f},    // the target's side: the damage scale
      {0x10, 0x8, 0x00, 1.5f},    // the attacker's side: the attack scale
      {0x10, 0x8, 0x10, 6.0f},    // and the attacking player's boost
      {0x10, 0x0, 0x10, 3.0f},    // the boost needs the attacker's side
      {0x18, 0x0, 0x40, 4.5f},    // the target's option factor
      {0x10, 0x8, 0x40, 1.5f},    // which needs the target's side
      {0x14, 0x8, 0x10, 0.0f},    // a shielded target takes nothing from the player's side
      {0x14, 0x0, 0x00, 3.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    deliveries.clear();
    SetMask(target, 0, k.targetHigh);
    SetMask(attacker, 0, k.attackerHigh);
    PlantU8(kApplyTestOptions, k.options);
    // The hits take health away, so it is refilled for each case.
    SetHealth(target, 100.0f);
    EXPECT_EQ(Apply(attacker, 3.0f, 3.0f, 0), 1u);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].amount, k.expected);
    EXPECT_EQ(SlotMinimum(), k.expected);
  }
}

// The draw is the upper half of the new state, taken modulo maximum - minimum + 1 and added to the
// minimum. The target has no side bits, so nothing after delivery can disturb the check.
TEST_F(ApplyDamageTest, TheAmountIsDrawnOnTheSecondGeneratorOnlyWithinARange) {
  SetMask(target, 0, 0);  // delivery only
  PlantU32(kApplyTestSecondState, ApplyTestStateBefore(0x000A1234));
  EXPECT_EQ(Apply(0, 2.0f, 5.0f, 0), 1u);
  EXPECT_EQ(memory::Load32(kApplyTestSecondState), 0x000A1234u);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].amount, 4.0f);  // 2 + (10 mod 4)
  EXPECT_EQ(memory::Ref<components::DamageEvent>(deliveries[0].event).baseAmount, 4.0f);
  // The upper half 0xFFFF must count as 65535, not as -1. The span is 100 - 0.5 + 1 = 100.5, the
  // remainder is 9 and the amount 9.5.
  PlantU32(kApplyTestSecondState, ApplyTestStateBefore(0xFFFF0000));
  Apply(0, 0.5f, 100.0f, 0);
  EXPECT_EQ(deliveries[1].amount, 0.5f + float(std::fmod(65535.0, 100.5)));
  // An empty or reversed range takes the minimum and leaves the generator.
  PlantU32(kApplyTestSecondState, 0x5EED);
  Apply(0, 7.0f, 7.0f, 0);
  Apply(0, 9.0f, 2.0f, 0);
  EXPECT_EQ(deliveries[2].amount, 7.0f);
  EXPECT_EQ(deliveries[3].amount, 9.0f);
  EXPECT_EQ(memory::Load32(kApplyTestSecondState), 0x5EEDu);
  EXPECT_EQ(draws, 0u);
}

// A roll keeps its flag when the draw modulo 100 is at most the chance, so 140 gives 40 and passes
// against 40, while 141 gives 41 and fails. Flag 0x8000000 is tried first; if it fails it gets a
// second roll that can turn it into 0x4000000. With both flags set there are still two rolls at
// most.
TEST_F(ApplyDamageTest, TheKeepChanceRollRewritesTheFlags) {
  struct Case {
    uint32_t flags;
    std::vector<int8_t> chances;
    std::vector<uint32_t> randomsIn;
    uint32_t expected;
    size_t draws;
  };
  const Case cases[] = {
      {0x8000000, {99}, {0xFFFF0063}, 0x8000000, 1},         // 99 keeps against any draw
      {0x4000000, {99}, {99}, 0x4000000, 1},
      {0x8000000, {-1, 99}, {0, 0}, 0x4000000, 2},           // fails, then keeps half
      {0x8000000, {-1, -1}, {0, 0}, 0, 2},                   // a negative chance never keeps
      {0xC000000, {-1, -1}, {0, 0}, 0, 2},
      {0x4000000, {-1}, {0}, 0, 1},
      {0x4000000, {40}, {140}, 0x4000000, 1},                 // 40 against 40
      {0x4000000, {40}, {141}, 0, 1},
      {0x10, {-1}, {0}, 0x10, 0},                             // no roll
  };
  SetMask(target, 0, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    deliveries.clear();
    keepChances = k.chances;
    keepChanceAsks = 0;
    randoms = k.randomsIn;
    draws = 0;
    // Bit 0x100 takes no part in the roll and must come through unchanged.
    Apply(0, 1.0f, 1.0f, k.flags | 0x100);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].flags, k.expected | 0x100);
    EXPECT_EQ(SlotFlags(), k.expected | 0x100);
    EXPECT_EQ(draws, k.draws);
  }
}

// The factors of several flags add up: 0x30000000 gives 2 + 4 = 6 and 0x30000 gives 8 + 32 = 40.
// Flags in 0x7C000000 take precedence over the lower group, so 0x20010000 pushes with 2 and not
// 10. Flag 0x20000000 is the one that also lifts by 3.
TEST_F(ApplyDamageTest, KnockBackComesFromTheAttackersDirectionAndTheFlags) {
  // The attacker stands at (-3, -4): the push runs along (0.6, 0.8).
  const float vx = 0.6f, vy = 0.8f;
  struct Case {
    uint32_t flags;
    uint8_t select;
    float factor, z;
  };
  const Case cases[] = {
      {0x20000000, 0, 2.0f, 3.0f},  {0x10000000, 0, 4.0f, 0.0f},  {0x40000000, 0, 8.0f, 0.0f},
      {0x30000000, 0, 6.0f, 3.0f},  {0x08000000, 0, 16.0f, 0.0f}, {0x04000000, 0, 0.5f, 0.0f},
      {0x04000000, 1, 0.25f, 0.0f}, {0x04000000, 2, 0.0f, 0.0f},  {0x10000, 0, 8.0f, 0.0f},
      {0x20000, 0, 32.0f, 0.0f},    {0x40000, 0, 3.0f, 0.0f},     {0x80000, 0, 2.0f, 0.0f},
      {0x100000, 0, 4.0f, 0.0f},    {0x30000, 0, 40.0f, 0.0f},   {0x20010000, 0, 2.0f, 3.0f},
      {0x0, 0, 0.0f, 0.0f},
  };
  SetMask(target, 0, 0);
  // Chances of 99 let the two keep-chance flags survive the roll; otherwise their rows would be
  // left without a push.
  keepChances.assign(64, 99);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    deliveries.clear();
    // This byte chooses the factor of flag 0x04000000: 0 gives 0.5, 1 gives 0.25 and 2 gives none.
    memory::Store8(target + TestObjectFields::kKnockSelect, k.select);
    Apply(attacker, 1.0f, 1.0f, k.flags);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].impulse.x, vx * k.factor);
    EXPECT_EQ(deliveries[0].impulse.y, vy * k.factor);
    EXPECT_EQ(deliveries[0].impulse.z, k.z);
  }
}

// Being at one spot is judged by x and y, so the height of 9 does not count. The lift of flag
// 0x20000000 is dropped as well, and the select byte for 0x04000000 is not even asked for.
TEST_F(ApplyDamageTest, TwoObjectsAtOneSpotPushNothingAndAskNothing) {
  SetMask(target, 0, 0);
  memory::Ref<math::Vec3f>(attacker + 56) = {0.0f, 0.0f, 9.0f};
  keepChances = {99};
  Apply(attacker, 1.0f, 1.0f, 0x24000000);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].impulse.x, 0.0f);
  EXPECT_EQ(deliveries[0].impulse.y, 0.0f);
  EXPECT_EQ(deliveries[0].impulse.z, 0.0f);
  EXPECT_EQ(Count("knock-select"), 0);
  // Without an attacker, the same.
  Apply(0, 1.0f, 1.0f, 0x24000000);
  EXPECT_EQ(deliveries[1].impulse.z, 0.0f);
  EXPECT_EQ(Count("knock-select"), 0);
}

TEST_F(ApplyDamageTest, AnAttackerStraightAlongOneAxisStillPushes) {
  // One shared coordinate is not the same spot: the push runs along the other axis alone.
  SetMask(target, 0, 0);
  struct Case {
    math::Vec3f at;
    float x, y;
  };
  const Case cases[] = {{{0.0f, -5.0f, 7.0f}, 0.0f, 2.0f}, {{6.0f, 0.0f, -7.0f}, -2.0f, 0.0f}};
  for (const Case& k : cases) {
    deliveries.clear();
    memory::Ref<math::Vec3f>(attacker + 56) = k.at;
    Apply(attacker, 1.0f, 1.0f, 0x20000000);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].impulse.x, k.x);
    EXPECT_EQ(deliveries[0].impulse.y, k.y);
    EXPECT_EQ(deliveries[0].impulse.z, 3.0f);
  }
}

// By its flags this hit would push with 2 * (0.6, 0.8) and lift by 3, but the caller's vector is
// delivered unchanged. Both rolls fail, which removes 0x08000000 and leaves 0x20000000.
TEST_F(ApplyDamageTest, AGivenImpulseWinsOverTheFlagsButTheRollStillRuns) {
  SetMask(target, 0, 0);
  const uint32_t impulse = Alloc(12);
  memory::Ref<math::Vec3f>(impulse) = {1.5f, -2.5f, 3.5f};
  keepChances = {-1, -1};
  Apply(attacker, 1.0f, 1.0f, 0x28000000, 0, 0, impulse);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].impulse.x, 1.5f);
  EXPECT_EQ(deliveries[0].impulse.y, -2.5f);
  EXPECT_EQ(deliveries[0].impulse.z, 3.5f);
  EXPECT_EQ(deliveries[0].flags, 0x20000000u);
  EXPECT_EQ(draws, 2u);
}

// The mask 0x21 sets the bits just below and just above the full-path range 0x1E, so both edges
// are covered. The hit kills and is delivered, yet there is no popup, no reward and no write to
// the outs.
TEST_F(ApplyDamageTest, ATargetOfNoSideTakesTheHitAndNothingFollows) {
  SetMask(target, 0, 0x21);
  const uint32_t outs = Alloc(8);
  memory::Store32(outs, 0xABABABAB);
  memory::Store32(outs + 4, 0xABABABAB);
  resultByte = 9;
  killOnHit = true;
  EXPECT_EQ(Apply(attacker, 6.0f, 6.0f, 0x1, outs, outs + 4), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"list-hit", "deliver", "release-event"}));
  EXPECT_EQ(memory::Load32(outs), 0xABABABABu);
  EXPECT_EQ(memory::Load32(outs + 4), 0xABABABABu);
  ASSERT_EQ(listHits.size(), 1u);
  EXPECT_EQ(listHits[0].target, Member(attacker, TestObjectFields::kList));
  // The attacker's components and the target receive the same record.
  EXPECT_EQ(listHits[0].event, deliveries[0].event);
}

// A full block returns 0 and leaves amountOut alone. Flag 0x8000 lets the hit land reduced, and
// 0x20 bypasses the guard.
TEST_F(ApplyDamageTest, AGuardingTargetBlocksHitsFromInFront) {
  Guarding();
  SetMask(target, kApplyTestHeroBit, 0x10);
  SetHeading(target, 0x8000);  // facing -x: the attacker at (-3, -4) is in front
  const uint32_t outs = Alloc(8);
  memory::Store32(outs, 0xABABABAB);
  EXPECT_EQ(Apply(attacker, 8.0f, 8.0f, 0, outs), 0u);
  EXPECT_TRUE(deliveries.empty());
  // The attacker's list sees the hit before the guard decides, and the record is released even
  // though nothing was delivered.
  EXPECT_EQ(calls, (std::vector<std::string>{"reset target", "list-hit", "roll target", "release-event"}));
  EXPECT_EQ(memory::Load32(outs), 0xABABABABu);
  // A partly blockable hit lands at three quarters.
  calls.clear();
  EXPECT_EQ(Apply(attacker, 8.0f, 8.0f, 0x8000, outs), 1u);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].amount, 3.0f);  // 8 * 0.5 (attack scale) * 0.75
  // From behind nothing is blocked; an unblockable hit skips the test and the roll.
  SetHeading(target, 0);
  Apply(attacker, 8.0f, 8.0f, 0);
  EXPECT_EQ(deliveries.size(), 2u);
  calls.clear();
  SetHeading(target, 0x8000);
  Apply(attacker, 8.0f, 8.0f, 0x20);
  EXPECT_EQ(deliveries.size(), 3u);
  EXPECT_EQ(Count("roll target"), 0);
  // Without an attacker the roll runs and nothing blocks.
  Apply(0, 8.0f, 8.0f, 0);
  EXPECT_EQ(deliveries.size(), 4u);
  EXPECT_EQ(Count("roll target"), 1);
}

// A target without the guarding flag also blocks when the mode byte at +16 of its controller's
// record is 20. The value 21 is tried first as the near miss.
TEST_F(ApplyDamageTest, AITwentyAlsoGuards) {
  SetMask(target, 0, 0x10);
  SetHeading(target, 0x8000);
  const uint32_t record = memory::Load32(Controller() + TestMemberFields::kModeRecord);
  memory::Store8(record + 16, 21);
  Apply(attacker, 8.0f, 8.0f, 0);
  EXPECT_EQ(deliveries.size(), 1u);
  memory::Store8(record + 16, 20);
  EXPECT_EQ(Apply(attacker, 8.0f, 8.0f, 0), 0u);
  EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(ApplyDamageTest, TheBlockEffectsPlayTheSoundAndFiftySparks) {
  Guarding();
  SetHeading(target, 0x8000);
  memory::StoreF32(target + 12, 4.0f);  // the sparks rise by its height times 0.75
  memory::Store8(Controller() + TestMemberFields::kEffectsByte, 0x80);
  // The first triple lies outside the sphere and is drawn again; the second pushes once.
  randoms = {64, 64, 64, 48, 32, 16, 32};
  EXPECT_EQ(Apply(attacker, 8.0f, 8.0f, 0), 0u);
  EXPECT_EQ(Count("sound 34816 target 1.000000"), 1);
  ASSERT_EQ(emitted.size(), 50u);
  // Fifty accepted triples take 150 draws, and the rejected one adds 3.
  EXPECT_EQ(draws, 153u);
  for (const components::hit_testing::Emission& s : emitted) {
    EXPECT_EQ(s.def, kBlockSparksDef);
    EXPECT_EQ(s.at.z, 3.0f);
    EXPECT_EQ(s.age, 0.0f);
  }
  // The heading's speed (-0.25, 0, 0.25) plus (0.5, 0, -0.5) * 2 from the one spread draw.
  EXPECT_EQ(emitted[0].velocity.x, 0.75f);
  EXPECT_EQ(emitted[0].velocity.y, 0.0f);
  EXPECT_EQ(emitted[0].velocity.z, -0.75f);
  EXPECT_EQ(emitted[49].velocity.x, 0.75f);
  // Without bit 7 of the controller's byte: neither sound nor sparks.
  memory::Store8(Controller() + TestMemberFields::kEffectsByte, 0x7F);
  emitted.clear();
  Apply(attacker, 8.0f, 8.0f, 0);
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(Count("sound 34816 target 1.000000"), 1);
}

// The popup reports the health lost, not the delivered amount of 4. Adding 0.75 before truncation
// rounds the loss, and the division by the attack scale undoes that scale for display.
TEST_F(ApplyDamageTest, ThePopupShowsTheLossOverTheAttackScale) {
  SetHealth(target, 100.0f);
  onHit = [](uint32_t t, uint32_t) { SetHealth(t, 93.0f); };
  ASSERT_EQ(Apply(attacker, 8.0f, 8.0f, 0), 1u);
  ASSERT_EQ(popups.size(), 1u);
  const Popup& p = popups[0];
  EXPECT_EQ(p.text, "14");  // (int)(7.75 truncated to 7, over 0.5)
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.emphasis, 0);
  EXPECT_EQ(p.hero, 0u);
  EXPECT_EQ(p.style, 0u);
  EXPECT_EQ(p.mode | p.wide, 0u);
  // Without the attacker's side the loss is shown as it is.
  SetMask(attacker, 0, 0);
  SetHealth(target, 100.0f);
  Apply(attacker, 8.0f, 8.0f, 0);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[1].text, "7");
}

// The threshold applies after 0.75 is added and the sum truncated: a loss of 0.5 gives 1.25 and
// shows, while a gain of 0.5 gives 0.25 and does not. For the sides it is enough that the target
// is on the enemy side or the attacker on the player's side.
TEST_F(ApplyDamageTest, ThePopupNeedsTheOptionALossOfOneAndASide) {
  struct Case {
    uint32_t option, flags, targetHigh, attackerHigh;
    float after;
    bool popup;
  };
  const Case cases[] = {{1, 0, 0x10, 0x8, 93.0f, true},      {0, 0, 0x10, 0x8, 93.0f, false},
                        {1, 0x800000, 0x10, 0x8, 93.0f, false}, {1, 0, 0x10, 0x8, 99.5f, true},
                        {1, 0, 0x10, 0x8, 99.0f, true},       {1, 0, 0x08, 0x8, 93.0f, true},
                        {1, 0, 0x08, 0x0, 93.0f, false},      {1, 0, 0x10, 0x0, 93.0f, true},
                        {1, 0, 0x10, 0x8, 100.5f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.after);
    popups.clear();
    PlantU32(0x2AE2E0, k.option);
    SetMask(target, 0, k.targetHigh);
    SetMask(attacker, 0, k.attackerHigh);
    SetHealth(target, 100.0f);
    const float after = k.after;
    onHit = [after](uint32_t t, uint32_t) { SetHealth(t, after); };
    Apply(attacker, 1.0f, 1.0f, k.flags);
    EXPECT_EQ(popups.size(), k.popup ? 1u : 0u);
  }
  // A failed allocation skips the popup alone.
  PlantU32(0x2AE2E0, 1);
  SetMask(target, 0, 0x10);
  failNew = 1;
  onHit = nullptr;
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Apply(attacker, 1.0f, 1.0f, 0, out), 1u);
  EXPECT_TRUE(popups.empty());
  // The amount out is the scaled amount, 1 * 0.5, and does not depend on the health lost.
  EXPECT_EQ(memory::LoadF32(out), 0.5f);
}

TEST_F(ApplyDamageTest, TheAmountTextNeverRunsPastItsTwelveBytes) {
  // Forces twenty digits, 18 zeros before the 14, to push the formatting past the buffer.
  PlantString(0x1B4820, "%020d");
  onHit = [](uint32_t t, uint32_t) { SetHealth(t, 93.0f); };
  Apply(attacker, 8.0f, 8.0f, 0);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].text, "00000000000");  // eleven characters and the zero
  EXPECT_EQ(popups[0].afterText, target);   // the hit record after the text is intact
}

// Runs the factors together: 4 becomes 12, then 9, then 2.25. The vital flags 0x6 hold both style
// bits, and the higher one decides, giving style 2.
TEST_F(ApplyDamageTest, HeavyHitsStyleAndHeroFactorsShapeTheDeliveredAmount) {
  SetMask(attacker, kApplyTestHeroBit, 0x8);
  // The word at +872 is the hero's player number; it appears as the 1 in the voice line.
  memory::Store32(attacker + 872, 1);
  SetMask(target, kApplyTestHeroBit, 0x18);
  memory::Store32(Member(target, TestObjectFields::kVitals) + TestMemberFields::kVitalFlags, 0x6);
  PlantU8(0x2C3018, 1);
  memory::Store32(kApplyTestFirstHero, target);
  active[0] = 1;
  // 4 * 2 (target side) * 0.5 (attack scale) = 4; heavy * 3; hero factor * 0.75; active slot * 0.25.
  Apply(attacker, 4.0f, 4.0f, 0x801);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].amount, 2.25f);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].emphasis, 1);
  EXPECT_EQ(popups[0].hero, 1u);
  EXPECT_EQ(popups[0].style, 2u);
  EXPECT_EQ(Count("voice 1 15"), 1);
  EXPECT_EQ(Count("slot-byte target"), 1);
  EXPECT_EQ(Count("reset target"), 1);
  EXPECT_EQ(Count("reset attacker"), 1);  // a hero hitting the enemy side
  // The second player's hero checks slot 1; a style of 1 comes from bit 0x2 alone.
  deliveries.clear();
  popups.clear();
  // The target is no longer the first hero, so slot 1 is checked. With the mode's hero factor off,
  // 4 * 2 * 0.5 * 0.25 gives 1, which is just enough for the slot byte.
  memory::Store32(kApplyTestFirstHero, attacker);
  memory::Store32(Member(target, TestObjectFields::kVitals) + TestMemberFields::kVitalFlags, 0x2);
  active[0] = 0;
  active[1] = 1;
  PlantU8(0x2C3018, 0);
  Apply(attacker, 4.0f, 4.0f, 0x1);
  EXPECT_EQ(deliveries[0].amount, 1.0f);
  EXPECT_EQ(popups[0].style, 1u);
  // Below one the slot byte stays.
  Apply(attacker, 1.0f, 1.0f, 0);
  EXPECT_EQ(Count("slot-byte target"), 2);
}

// Style needs damage flag 0x1 and one of the vital flags: 0x4 gives 2 and 0x2 gives 1.
TEST_F(ApplyDamageTest, ThePopupStyleIsZeroWithoutEitherVitalFlagOrWithoutFlagOne) {
  struct Case {
    uint32_t vitalFlags, flags, style;
  };
  // 0x8 would make the target guard; 0x11 carries neither of the two style bits.
  const Case cases[] = {{0x11, 0x1, 0}, {0x6, 0x0, 0}, {0x4, 0x1, 2}, {0x2, 0x1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.vitalFlags);
    popups.clear();
    memory::Store32(Member(target, TestObjectFields::kVitals) + TestMemberFields::kVitalFlags, k.vitalFlags);
    SetHealth(target, 100.0f);
    onHit = [](uint32_t t, uint32_t) { SetHealth(t, 93.0f); };
    Apply(attacker, 8.0f, 8.0f, k.flags);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].style, k.style);
  }
}

TEST_F(ApplyDamageTest, OnlyAnAttackingHeroSpeaksOrIsResetByItsHit) {
  // A heavy hit from an attacker without the hero bit, or from nobody, says no voice line.
  SetMask(target, 0, 0x10);
  SetMask(attacker, 0, 0x8);
  // Gives the attacker a player number although it is no hero, so a voice line spoken by mistake
  // would be logged as the one counted below.
  memory::Store32(attacker + 872, 1);
  Apply(attacker, 4.0f, 4.0f, 0x800);
  // Without an attacker there is no attack scale, so the heavy factor gives 4 * 3 = 12.
  Apply(0, 4.0f, 4.0f, 0x800);
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].amount, 6.0f);  // 4 * 0.5 (attack scale) * 3
  EXPECT_EQ(deliveries[1].amount, 12.0f);
  EXPECT_EQ(Count("voice 1 15"), 0);
  // A hero hitting a target off the enemy side is not reset.
  SetMask(attacker, kApplyTestHeroBit, 0x8);
  SetMask(target, 0, 0x8);
  calls.clear();
  Apply(attacker, 4.0f, 4.0f, 0x800);
  EXPECT_EQ(Count("voice 1 15"), 1);
  EXPECT_EQ(Count("reset attacker"), 0);
}

// The hero is a separate object that the attacker casts to, which shows that the player number
// comes from the cast result. Each row then breaks one condition; health of exactly 10 is already
// too little, because more than 10 must remain.
TEST_F(ApplyDamageTest, TheHitDisplayShowsTheTargetToTheAttackingHero) {
  const uint32_t hero = MakeObject({0.0f, 0.0f, 0.0f}, kApplyTestHeroBit, 0x8);
  memory::Store32(hero + 872, 1);
  casts[{attacker, kApplyTestHeroType}] = hero;
  onHit = [](uint32_t t, uint32_t) { SetHealth(t, 50.0f); };
  Apply(attacker, 1.0f, 1.0f, 0);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0], (std::vector<uint32_t>{kApplyTestDisplay, target, 1}));
  struct Case {
    const char* why;
    float after;
    uint32_t targetHigh, activeSlot, record;
  };
  const Case cases[] = {{"too little left", 10.0f, 0x10, 0, kApplyTestDisplay},
                        {"not the enemy side", 50.0f, 0x08, 0, kApplyTestDisplay},
                        {"the player is active", 50.0f, 0x10, 1, kApplyTestDisplay},
                        {"no record", 50.0f, 0x10, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    shows.clear();
    const float after = k.after;
    onHit = [after](uint32_t t, uint32_t) { SetHealth(t, after); };
    SetHealth(target, 100.0f);
    SetMask(target, 0, k.targetHigh);
    // The hero's player number is 1, so slot 1 is the one that matters.
    active[1] = k.activeSlot;
    display = k.record;
    EXPECT_EQ(Apply(attacker, 1.0f, 1.0f, 0), 1u);
    EXPECT_TRUE(shows.empty());
  }
}

// Covers the two indirect ways to a hero. A projectile is cast to a holder whose handle is then
// cast to a hero, and an attached attacker leads through its parent, where the side bit of the
// parent counts instead of its own.
TEST_F(ApplyDamageTest, AProjectileOrAnAttachedAttackerShowsItsHero) {
  const uint32_t hero = MakeObject({0.0f, 0.0f, 0.0f}, kApplyTestHeroBit, 0x8);
  memory::Store32(hero + 872, 0);
  onHit = [](uint32_t t, uint32_t) { SetHealth(t, 50.0f); };
  auto hit = [this] {
    SetHealth(target, 100.0f);
    Apply(attacker, 1.0f, 1.0f, 0);
  };
  // A projectile: the holder's handle at +92 names the hero.
  SetMask(attacker, 0x40000000, 0x8);
  const uint32_t holder = attacker;
  memory::Store32(holder + 92, hero);
  casts[{attacker, kApplyTestHolderType}] = holder;
  casts[{hero, kApplyTestHeroType}] = hero;
  hit();
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0][2], 0u);
  // The holder's handle is copied for the lookup, and that copy must be released once.
  EXPECT_EQ(Count("copy-handle"), 1);
  EXPECT_EQ(Count("release-copy"), 1);
  // Not a holder: no hero.
  casts.erase({attacker, kApplyTestHolderType});
  hit();
  EXPECT_EQ(shows.size(), 1u);
  // Attached to a parent of the player's side: the parent's hero, even without the attacker's side.
  SetMask(attacker, 0x80000000, 0);
  const uint32_t parentHandle = Member(attacker, TestObjectFields::kAttachment) + TestMemberFields::kParentHandle;
  memory::Store32(parentHandle, hero);
  hit();
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[1][1], target);
  // A parent off the player's side shows nothing.
  SetMask(hero, kApplyTestHeroBit, 0);
  hit();
  EXPECT_EQ(shows.size(), 2u);
}

// The small-reward bit turns 20 into 13 but leaves 12 alone, as a cap would and a fixed share
// would not. The no-reward bit gives 0 after the table was read, while a missing entry gives 0
// without reading it. In both cases the pickup call still runs with an amount of 0.
TEST_F(ApplyDamageTest, AKilledTargetLeavesItsRewardAsPickups) {
  killOnHit = true;
  memory::Store32(target + 44, 0x3F3F00);
  struct Case {
    uint32_t targetHigh, entry;
    int32_t tableReward, expected;
    bool lookedUp;
  };
  const Case cases[] = {{0x10, 1, 20, 20, true},   {0x410, 1, 20, 13, true}, {0x410, 1, 12, 12, true},
                        {0x810, 1, 20, 0, true},   {0x10, 0, 20, 0, false},  {0x08, 1, 7, 7, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.targetHigh);
    calls.clear();
    rewards.clear();
    keys.clear();
    // The previous hit set the dead bit. Rewriting the mask clears it, and without this the next
    // hit would be refused at once.
    SetMask(target, 0, k.targetHigh);
    hasEntry = k.entry;
    reward = k.tableReward;
    const uint32_t outs = Alloc(8);
    resultByte = 0x5A;
    EXPECT_EQ(Apply(0, 2.0f, 2.0f, 0, outs, outs + 4), 1u);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].second, k.expected);
    EXPECT_EQ(Count("reward-lookup"), k.lookedUp ? 1 : 0);
    // The entry test asks the three keys from the last to the first, then the database in key order.
    EXPECT_EQ(std::vector<uint32_t>(keys.begin(), keys.begin() + 6),
              (std::vector<uint32_t>{0x1B8DF8, 0x3F3F00, 0x1B4CC8, 0x1B4CC8, 0x3F3F00, 0x1B8DF8}));
    // The outs come last.
    EXPECT_EQ(calls[calls.size() - 2], "pickups");
    // A target on the player's side takes the damage scale, 2 * 2 = 4; the others take 2.
    EXPECT_EQ(memory::LoadF32(outs), k.targetHigh & 0x8 ? 4.0f : 2.0f);
    EXPECT_EQ(memory::Load8(outs + 4), 0x5A);
  }
  // A killed target of neither side (but on the full path) leaves nothing.
  for (const uint32_t high : {0x2u, 0x4u}) {
    rewards.clear();
    calls.clear();
    SetMask(target, 0, high);
    EXPECT_EQ(Apply(0, 2.0f, 2.0f, 0), 1u);
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(Count("reward-lookup"), 0);
  }
  // A target that lives on leaves nothing.
  killOnHit = false;
  rewards.clear();
  // Clears the dead bit left by the loop above, so the hit is really delivered and the absence of
  // a reward comes from the target's survival.
  SetMask(target, 0, 0x10);
  Apply(0, 2.0f, 2.0f, 0);
  EXPECT_TRUE(rewards.empty());
}

}  // namespace
}  // namespace damage
