/*
 * Runs the effect object's constructors, update, contact handling, draw and destructors, each
 * called by address, against a faked world. The fixture plants the constants and tables they read
 * and puts a fake behind the calls they make. Those fakes share one fixture's state: some append
 * to a common log, which gives the order of calls, and others keep the values they were handed. A
 * test builds an effect with Make, sets the kind's flags or a fake's answer, drives one routine
 * and compares what was recorded. The swept move is faked without contacts, so contact tests call
 * the contact routine themselves.
 */
#include "title/effects/effect_objects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/effects/kind_records.h"
#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using effect_testing::ObjectTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Each fake table gets its own block of 16 entries, so slot 1 of the kind (0x21) and slot 1 of the
// motion member (0x31) stay apart. Entry 35, which the sticking test fakes for its target, is the
// same number as KindEntry(3), 0x20 + 3, so a test that uses the one can't also count on the
// other.
constexpr uint32_t KindEntry(uint32_t slot) { return ObjectTestEntry(0x20 + slot); }
constexpr uint32_t MotionEntry(uint32_t slot) { return ObjectTestEntry(0x30 + slot); }
constexpr uint32_t RenderEntry(uint32_t slot) { return ObjectTestEntry(0x40 + slot); }
constexpr uint32_t OwnedEntry(uint32_t slot) { return ObjectTestEntry(0x50 + slot); }
// Only compared, like kModelItem below: the fakes check or hand on these addresses and don't read
// memory behind them.
constexpr uint32_t kRegistry = 0x5A0000;
constexpr uint32_t kModelItem = 0x6D0000;

// Holds the answers the fakes give and the records they keep. A test clears the records it is
// about to check, since construction writes to many of them too.
class EffectObjectTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeObjectSlots();
    PlantF32(0x1B58D0, 0.5f);   // spread factor
    PlantF32(0x1B49E0, 2.75f);  // the indexed word
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B3D48, 0.0f);
    // The effect object's image table: position, heading and scale answer from the test.
    std::vector<uint32_t> slots(40, 0);
    // Slots left at zero have no fake. Entries are four bytes each, so slot 15 lands 60 bytes into
    // the table.
    slots[1] = ObjectTestEntry(1);
    slots[3] = ObjectTestEntry(3);
    slots[15] = ObjectTestEntry(15);
    for (uint32_t i = 0; i < 40; ++i) PlantU32(kEffectObjectVtableAt + 4 * i, slots[i]);

    // The kind object and its record.
    kind = Alloc(64);
    // The kind object as these tests lay it out: its table at +0, the record at +8, the flag word
    // at +12 and the step fraction at +16.
    record = Alloc(sizeof(KindRecord));
    memory::Store32(kind, MakeVtable({KindEntry(0), KindEntry(1), KindEntry(2), KindEntry(3), KindEntry(4),
                                      KindEntry(5)}));
    memory::Store32(kind + 8, record);
    // The first two numbers show up in the construction test: 6 is the speed the direction is
    // scaled to, and 0.4 times the planted 0.5 gives the jitter range of 0.2 either way.
    memory::Ref<KindRecord>(record) = {6.0f, 0.4f, 25.0f, 0.0f, 17};
    memory::StoreF32(kind + 16, 1.0f);
    Fake<Cdecl, uint32_t()>(0xEE9A2, [] { return kRegistry; });
    // Answers with the same kind object for any number. Effects made one after another in a test
    // therefore share it, and flags or a step fraction set for one stay in force for the next.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xF25FF, [this](uint32_t registry, uint32_t owner,
                                                                          int32_t number) {
      EXPECT_EQ(registry, kRegistry);
      createdFor = {owner, uint32_t(number)};
      return kind;
    });
    // Logs the delete flags but frees nothing, so the kind object stays readable after the effect
    // is gone.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(KindEntry(0), [this](uint32_t self, uint32_t flags) {
      log.push_back("delete " + std::to_string(flags));
      return self;
    });
    // The last argument is kept as an address, not a value: the construction test expects it to
    // point at the effect's own startDelay, which lets a kind set the delay from its start
    // operation.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        KindEntry(1), [this](uint32_t self, uint32_t p, uint32_t d, uint32_t delay) {
          EXPECT_EQ(self, kind);
          startAt = memory::Ref<Vec3f>(p);
          startPosition = p;
          startDirection = memory::Ref<Vec3f>(d);
          startDelay = delay;
          log.push_back("start");
        });
    // Copies the point during the call, because one update can run this several times with
    // different points.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(KindEntry(2), [this](uint32_t, uint32_t p, uint32_t d) {
      stepsAt.push_back(memory::Ref<Vec3f>(p));
      stepDirection = memory::Ref<Vec3f>(d);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(KindEntry(3), [this](uint32_t, uint32_t p, uint32_t v) {
      frameAt = memory::Ref<Vec3f>(p);
      frameVelocity = memory::Ref<Vec3f>(v);
      log.push_back("frame");
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(KindEntry(4), [this](uint32_t, uint32_t p, uint32_t v) {
      impactAt = memory::Ref<Vec3f>(p);
      impactVelocity = memory::Ref<Vec3f>(v);
      log.push_back("impact");
    });
    // The amount and the stop byte are passed by address and must arrive as zero. The fake then
    // fills them from hitAmount and hitStop, which is how a test decides whether a hit deals
    // damage or asks the effect to stop.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        KindEntry(5), [this](uint32_t, uint32_t attacker, uint32_t target, uint32_t amount, uint32_t stop) {
          EXPECT_EQ(memory::LoadF32(amount), 0.0f);
          EXPECT_EQ(memory::Load8(stop), 0);
          memory::StoreF32(amount, hitAmount);
          memory::Store8(stop, hitStop);
          log.push_back("hit " + std::to_string(target == attacker));
          hits.push_back({attacker, target});
          return 1u;
        });

    // The members: their constructors give them the test's tables.
    motionTable = MakeVtable({0, MotionEntry(1), 0, 0, MotionEntry(4), MotionEntry(5), 0, 0, MotionEntry(8)});
    renderTable = MakeVtable({0, RenderEntry(1), RenderEntry(2), RenderEntry(3), RenderEntry(4), RenderEntry(5)});
    ownedTable = MakeVtable({0, 0, 0, 0, 0, 0, OwnedEntry(6), OwnedEntry(7), 0, 0, OwnedEntry(10)});
    // The three member constructors store the test's tables in the members, and the later virtual
    // calls reach the fakes through them. They also log their names, so the construction order can
    // be checked.
    Fake<Thiscall, uint32_t(uint32_t)>(0x105890, [this](uint32_t m) {
      motionAt = m;
      memory::Store32(m, motionTable);
      log.push_back("motion");
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      renderAt = m;
      memory::Store32(m, renderTable);
      log.push_back("render");
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this](uint32_t m) {
      ownedAt = m;
      memory::Store32(m, ownedTable);
      log.push_back("owned");
      return m;
    });
    // Plays the motion member's part in EffectStepRecord: it reads the object at +0 and the time
    // scale at +4, and writes the displacement at +8, which the swept move then receives.
    Fake<Thiscall, void(uint32_t, uint32_t)>(MotionEntry(1), [this](uint32_t, uint32_t r) {
      EXPECT_EQ(memory::Load32(r), self);
      EXPECT_EQ(memory::LoadF32(r + 4), 1.0f);
      memory::Ref<Vec3f>(r + 8) = displacement;
      log.push_back("motion step");
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MotionEntry(4), [this](uint32_t, uint32_t object, uint32_t v) {
      EXPECT_EQ(object, self);
      applied = memory::Ref<Vec3f>(v);
      log.push_back("apply");
    });
    // The vector goes out through the pointer, and the pointer itself is returned. Kind operations
    // and the draw see this velocity, while the distance moved in an update comes from
    // displacement.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MotionEntry(5), [this](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = velocity;
      return out;
    });
    Fake<Thiscall, void(uint32_t, float)>(MotionEntry(8), [this](uint32_t, float limit) {
      log.push_back("limit " + std::to_string(limit));
    });
    // The members' slots, each asked of its own member.
    Fake<Thiscall, uint32_t(uint32_t)>(RenderEntry(1), [this](uint32_t m) {
      EXPECT_EQ(m, renderAt);
      return model;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderEntry(2), [this](uint32_t m, uint32_t a) {
      EXPECT_EQ(m, renderAt);
      log.push_back("render A " + std::to_string(a));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(RenderEntry(3), [this](uint32_t m) {
      EXPECT_EQ(m, renderAt);
      return renderWord;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderEntry(4), [this](uint32_t m, uint32_t b) {
      EXPECT_EQ(m, renderAt);
      log.push_back("render B " + std::to_string(b));
    });
    // Two 32-bit numbers in one 64-bit result: 3 in the low half and 12 in the high half. The
    // sticking test finds them again as the second and third arguments of the bounds call.
    Fake<Thiscall, uint64_t(uint32_t)>(RenderEntry(5), [this](uint32_t m) {
      EXPECT_EQ(m, renderAt);
      return 0x0000000C00000003ull;
    });
    Fake<Thiscall, void(uint32_t)>(OwnedEntry(6), [this](uint32_t m) {
      EXPECT_EQ(m, ownedAt);
      log.push_back("owned draw");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(OwnedEntry(7), [this](uint32_t m, uint32_t) {
      EXPECT_EQ(m, ownedAt);
      log.push_back("owned step");
    });
    // Resolves the record's handle during the call, while the record is still alive, and stores
    // the plain object address. This goes to contacts and not to the log.
    Fake<Thiscall, void(uint32_t, uint32_t)>(OwnedEntry(10), [this](uint32_t, uint32_t r) {
      EXPECT_EQ(memory::Load32(r), self);
      contacts.push_back({memory::Load32(r + 4), HandleTarget(r + 8)});
    });

    // Hands out the queued jitters in order and then zeros, without holding them to the range
    // asked for. A test can thus queue 1.0 although the range is only 0.2 wide on each side.
    Fake<Cdecl, double(float, float)>(0x22E59, [this](float lo, float hi) {
      ranges.push_back({lo, hi});
      if (jitter.empty()) return 0.0;
      const double v = jitter.front();
      jitter.erase(jitter.begin());
      return v;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t, uint32_t v) { log.push_back("short4 " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t, uint32_t v) { word8.push_back(v); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5D390, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, self);
      log.push_back("extents " + std::to_string(m));
    });
    // The second argument must be zero, so each homing call an update makes is also checked to
    // name no target.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE6563, [this](uint32_t o, uint32_t t) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(t, 0u);
      log.push_back("home");
    });
    // Moves the object by the full displacement and reports no contact. An update with the default
    // displacement (4, 0, -2) takes it from (10, 20, 30) to (14, 20, 28).
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0xE69D3, [this](uint32_t o, float dx, float dy, float dz, uint32_t ignore, uint32_t a, uint32_t b) {
          EXPECT_EQ(ignore, 0u);
          sweeps.push_back({a, b});
          Vec3f& p = memory::Ref<core::GameObject>(o).position;
          p = {p.x + dx, p.y + dy, p.z + dz};
          return 3u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [this](uint32_t object, uint32_t handle) {
      return HandleTarget(handle) == object;
    });
    // Builds the contact record the owned list reads: object at +0, flags at +4 and a real handle
    // to the other object at +8. The handle goes through SetHandle so that its later release can
    // be seen.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xD7450, [this](uint32_t r, uint32_t object, uint32_t flags, uint32_t other) {
          memory::Store32(r, object);
          memory::Store32(r + 4, flags);
          SetHandle(r + 8, other);
          memory::Store32(r + 12, 0);
          memory::Store8(r + 16, 1);
          return r;
        });
  }

  // Builds an effect at (10, 20, 30) heading along (0, 3, 4) and makes it the current one. The
  // logs and the jitter queue are not reset, so a second effect in the same test gets zero jitter
  // unless the test queues more.
  uint32_t Make(uint32_t creator, int32_t number = 17) {
    // Set before the constructor runs, because fakes called during construction already compare
    // their object with it.
    self = Alloc(sizeof(EffectObject));
    made.push_back(self);  // the effect object answers its own slots too
    // A nonzero fill makes a field the constructor forgets show up as 0x99 bytes and not as a zero
    // that happens to be right.
    memory::FillGuest(self, 0x99, sizeof(EffectObject));
    const uint32_t position = At({10.0f, 20.0f, 30.0f});
    const uint32_t direction = At({0.0f, 3.0f, 4.0f});
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t,
                                        uint32_t)>(0xE7010, self, creator, position, 0x1234, direction, 0xA1, 0xB2,
                                                   number, 0x1C4F70)),
              self);
    madePosition = position;
    return self;
  }
  EffectObject& E() { return memory::Ref<EffectObject>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0xE73DD, self); }
  // Bit 0 of the flags is used for a contact with the scene, which has no other object, and bit 1
  // for a contact with an object.
  void Contact(uint32_t flags, uint32_t other) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xE7637, self, flags, other);
  }
  // Writes to the shared kind object, so the flags outlive the current effect. Call it again after
  // Make when a test needs other flags.
  void Flags(uint32_t flags) { memory::Store32(kind + 12, flags); }

  uint32_t kind = 0, record = 0, self = 0, madePosition = 0;
  uint32_t motionTable = 0, renderTable = 0, ownedTable = 0;
  uint32_t motionAt = 0, renderAt = 0, ownedAt = 0;  // where the members were constructed
  // Zero in either one stands for a render part that has nothing to stick: the sticking test sets
  // each to zero in turn and expects no attachment.
  uint32_t model = kModelItem, renderWord = 0x77;
  std::pair<uint32_t, uint32_t> createdFor;
  // Two zeros, one for each jitter of a construction, keep the direction as given.
  std::vector<double> jitter = {0.0, 0.0};
  std::vector<std::pair<float, float>> ranges;
  std::vector<std::string> log;
  std::vector<uint32_t> word8;
  std::vector<std::pair<uint32_t, uint32_t>> sweeps, contacts, hits;
  Vec3f startAt{}, startDirection{}, stepDirection{}, frameAt{}, frameVelocity{}, impactAt{}, impactVelocity{};
  // The velocity lies along z with length 5, so its normalised direction is exactly (0, 0, 1),
  // which keeps the expected numbers in the sticking and draw tests simple.
  Vec3f applied{}, displacement{4.0f, 0.0f, -2.0f}, velocity{0.0f, 0.0f, 5.0f};
  std::vector<Vec3f> stepsAt;
  uint32_t startPosition = 0, startDelay = 0;
  float hitAmount = 0.0f;
  uint8_t hitStop = 0;
};

TEST_F(EffectObjectTest, ConstructionAimsStartsAndLives300) {
  const uint32_t creator = MakeObject({0, 0, 0}, 0x8);
  // With these the direction (0, 3, 4) becomes (1, 1, 4), whose squared length is 18. Had the two
  // been taken in the other order, x and y would differ and the checks below would fail.
  jitter = {1.0, -2.0};
  Make(creator);
  const EffectObject& e = E();
  EXPECT_EQ(e.base.vtable, kEffectObjectVtableAt);
  EXPECT_EQ(names, std::vector<uint32_t>{0x1C4F70});
  EXPECT_EQ(e.base.position.y, 20.0f);
  EXPECT_EQ(HandleTarget(self + 92), creator);
  EXPECT_EQ(e.kind, kind);
  EXPECT_EQ(createdFor, (std::pair<uint32_t, uint32_t>{self, 17}));
  EXPECT_EQ(e.life, 300);
  EXPECT_EQ(e.startDelay, 0);
  EXPECT_EQ(e.stretch, 1.0f);
  EXPECT_EQ(e.sweepMaskA, 0u);
  EXPECT_EQ(e.sweepMaskB, 0u);
  EXPECT_EQ(e.oriented, 0);
  EXPECT_EQ(e.base.stateMaskLow, 0x10000u | 0x44000200u);
  EXPECT_EQ(e.base.stateMaskHigh, 0x2Au);  // left as the base built it
  // spread 0.4 * 0.5 for both jitters, x first.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_FLOAT_EQ(ranges[0].first, -0.2f);
  EXPECT_FLOAT_EQ(ranges[0].second, 0.2f);
  // (0 + 1, 3 - 2, 4) normalised times the speed 6.
  const float n = 6.0f / std::sqrt(18.0f);
  EXPECT_FLOAT_EQ(applied.x, n);
  EXPECT_FLOAT_EQ(applied.y, n);
  EXPECT_FLOAT_EQ(applied.z, 4 * n);
  // The kind is given the caller's own position pointer, not a copy, so the addresses must match.
  EXPECT_EQ(startPosition, madePosition);
  EXPECT_EQ(startDirection.z, 5.0f);  // the motion member's velocity
  EXPECT_EQ(startDelay, self + 182);
  // The words appear in decimal: 161 is 0xA1, 178 is 0xB2 and 4660 is 0x1234. The order matters:
  // the members exist before anything is passed to them, and the velocity is applied before the
  // kind's start operation is told about it.
  EXPECT_EQ(log, (std::vector<std::string>{"motion", "render", "owned", "render A 161", "render B 178", "apply",
                                           "limit 0.000000", "start", "extents " + std::to_string(kModelItem),
                                           "short4 4660"}));
  EXPECT_EQ(entered, std::vector<uint32_t>{self});
  // Compared as raw bits, since the routine receives the word as an integer and not as the float
  // 2.75.
  EXPECT_EQ(word8, std::vector<uint32_t>{memory::Load32(0x1B49E0)});
}

TEST_F(EffectObjectTest, ConstructionAtAPointWithoutACreator) {
  self = Alloc(sizeof(EffectObject));
  memory::FillGuest(self, 0x99, sizeof(EffectObject));
  // The stack pointer must be back at this value after the call, as a thiscall routine removes its
  // own stack arguments.
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
                0xE6E4B, self, 0u, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 2.0f, 24, 0x1C4F70u)),
            self);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(self + 92), 0u);  // an empty handle
  // Nine four-byte arguments follow self on the stack, 36 bytes in all. The creator sits at esp -
  // 36 and x of the position at esp - 32, so the kind reads the position straight from the
  // arguments.
  EXPECT_EQ(startPosition, esp - 36 + 4);     // its own position argument
  EXPECT_EQ(startAt.z, 3.0f);
  // The direction (0, 0, 2) is normalised to (0, 0, 1) before the speed 6 is applied, so its
  // length has no effect.
  EXPECT_FLOAT_EQ(applied.z, 6.0f);
  EXPECT_EQ(createdFor.second, 24u);
  EXPECT_EQ(E().base.stateMaskLow, 0x10000u | 0x44000200u);
  EXPECT_EQ(E().base.stateMaskHigh, 0x2Au);
  EXPECT_EQ(E().life, 300);
  EXPECT_EQ(word8.size(), 1u);
  // This constructor takes no render words and no index value, and it must not size the object
  // from a model either, so none of those calls may be in the log.
  for (const std::string& l : log) {
    EXPECT_EQ(l.find("render A"), std::string::npos);
    EXPECT_EQ(l.find("extents"), std::string::npos);
    EXPECT_EQ(l.find("short4"), std::string::npos);
  }
}

// The delay starts at 0 and the first update takes it to -1, so a new effect acts at once.
TEST_F(EffectObjectTest, FirstUpdateActsAndThe300thRetires) {
  Make(0);
  E().sweepMaskA = 0x11;
  E().sweepMaskB = 0x22;
  log.clear();
  Update();
  EXPECT_EQ(E().startDelay, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"owned step", "motion step"}));
  EXPECT_EQ(sweeps, (std::vector<std::pair<uint32_t, uint32_t>>{{0x11, 0x22}}));
  ASSERT_EQ(stepsAt.size(), 1u);  // a step fraction of 1: once, at the new position
  EXPECT_EQ(stepsAt[0].x, 14.0f);
  EXPECT_EQ(stepsAt[0].z, 28.0f);
  EXPECT_EQ(stepDirection.x, 4.0f);
  // Together with the update above this makes 299, which leaves a life of 1. The next update
  // brings it to 0 and retires the effect.
  for (int i = 2; i < 300; ++i) Update();
  EXPECT_TRUE(retired.empty());
  Update();
  EXPECT_EQ(E().life, 0);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
}

TEST_F(EffectObjectTest, PersistentKindOutlivesItsLifeAndADelayWaits) {
  Make(0);
  Flags(kKindPersistent);
  // The next update takes life to 0, where an effect without the persistent flag would retire.
  E().life = 1;
  Update();
  EXPECT_TRUE(retired.empty());
  // Counts 1, 0, -1 over three updates. The effect still waits at 0 and acts only on the third,
  // when the delay is below zero.
  E().startDelay = 2;
  stepsAt.clear();
  Update();
  Update();
  EXPECT_TRUE(stepsAt.empty());
  Update();
  EXPECT_EQ(stepsAt.size(), 1u);
}

TEST_F(EffectObjectTest, StepFractionSetsHowOftenTheStepRuns) {
  // The step runs at each multiple of the fraction that does not pass 1. With 0.3 that gives 0.3,
  // 0.6 and 0.9, as 1.2 is too far; 1.5 is past the end at once. Zero must give no steps, since a
  // walk that advances by zero would not end.
  struct Case {
    float fraction;
    std::vector<float> xs;  // old x 10, moved by 4
  } cases[] = {
      {0.25f, {11.0f, 12.0f, 13.0f, 14.0f}},
      {0.3f, {10.0f + 4 * 0.3f, 10.0f + 4 * 0.6f, 10.0f + 4 * 0.9f}},
      {1.0f, {14.0f}},
      {1.5f, {}},
      {0.0f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fraction);
    // A new effect for each row, because the update moves it and the expected x values all start
    // from 10.
    Make(0);
    memory::StoreF32(kind + 16, k.fraction);
    stepsAt.clear();
    Update();
    ASSERT_EQ(stepsAt.size(), k.xs.size());
    for (size_t i = 0; i < k.xs.size(); ++i) EXPECT_NEAR(stepsAt[i].x, k.xs[i], 1e-5);
  }
}

// Homing has to come before the owned list and the motion member take their step, so the whole log
// of one update is compared.
TEST_F(EffectObjectTest, HomingRunsFirst) {
  Make(0);
  Flags(kKindHoming);
  log.clear();
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"home", "owned step", "motion step"}));
}

TEST_F(EffectObjectTest, EndsWithItsCreatorUnderTheSessionByte) {
  const uint32_t creator = MakeObject({0, 0, 0});
  // Both creator bits are needed: 0x900000 is 0x800000 and 0x100000 together, and either one alone
  // leaves the effect flying. With the session byte at 0 even both bits do nothing.
  struct Case {
    uint8_t byte;
    uint32_t bits;
    bool retires;
  } cases[] = {{1, 0x900000, true}, {1, 0x100000, false}, {1, 0x800000, false}, {0, 0x900000, false}};
  for (const Case& k : cases) {
    Make(creator);
    retired.clear();
    stepsAt.clear();
    PlantU8(kEffectEndsWithCreatorByte, k.byte);
    memory::Ref<core::GameObject>(creator).stateMaskLow = k.bits;
    Update();
    EXPECT_EQ(!retired.empty(), k.retires);
    // An effect that ends this way must end before its kind's step operation runs in that update.
    EXPECT_EQ(stepsAt.empty(), k.retires);
  }
}

TEST_F(EffectObjectTest, SceneContactEndsEvenAPersistentEffect) {
  Make(0);
  Flags(kKindPersistent);
  Contact(1, 0);
  // A contact sets life to -1, unlike running out, which stops at 0.
  EXPECT_EQ(E().life, -1);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
  EXPECT_EQ(impactAt.x, 10.0f);
  EXPECT_EQ(impactVelocity.z, 5.0f);
  // The owned list is told of the contact too, with the same flags and no other object.
  EXPECT_EQ(contacts, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
  ASSERT_FALSE(released.empty());  // the contact record's handle

  Make(0);
  Flags(kKindScenePassThrough);
  retired.clear();
  log.clear();
  Contact(1, 0);
  EXPECT_TRUE(retired.empty());
  EXPECT_EQ(E().life, 300);
  // An empty log proves that the kind's impact operation did not run. It says nothing of the owned
  // list, whose contacts are recorded elsewhere.
  EXPECT_TRUE(log.empty());
}

TEST_F(EffectObjectTest, SidesDecideHitsAndStops) {
  // The effect's own side is the base's 0x2A & 0x1E = 0xA.
  struct Case {
    // The sides are values under the mask 0x1E. The effect's 0xA and the creator's 0x8 differ, so
    // the rows can tell a target on the creator's side, which is passed by, from one on the
    // effect's own side, which stops it.
    uint32_t creatorSide, otherSide, kindFlags;
    float amount;
    uint8_t stop;
    // A hit and an end are separate results: an effect can hit and fly on, and the impact
    // operation is expected exactly when it ends.
    bool hit, ends;
  } cases[] = {
      {0x8, 0x4, 0, 0.0f, 0, true, false},          // a hit that deals nothing flies on
      {0x8, 0x4, 0, 5.0f, 0, true, true},           // damage ends it
      {0x8, 0x4, 0, 0.0f, 1, true, true},           // so does the stop byte
      {0x8, 0x8, 0, 5.0f, 0, false, false},         // the creator's side is never hit
      {0x8, 0xA, 0, 0.0f, 0, true, true},           // its own side stops it
      {0x8, 0xA, kKindSameSideGoesOn, 0.0f, 0, true, false},
      {0x8, 0x4, kKindIgnoresObjects, 5.0f, 0, false, false},
  };
  for (const Case& k : cases) {
    // The first three rows share the trace 4000, as they differ only in the amount and the stop
    // byte.
    SCOPED_TRACE(k.otherSide * 1000 + k.kindFlags);
    const uint32_t creator = MakeObject({0, 0, 0}, k.creatorSide);
    const uint32_t other = MakeObject({1, 1, 1}, k.otherSide);
    Make(creator);
    Flags(k.kindFlags);
    hitAmount = k.amount;
    hitStop = k.stop;
    hits.clear();
    retired.clear();
    log.clear();
    Contact(2, other);
    EXPECT_EQ(!hits.empty(), k.hit);
    if (k.hit) EXPECT_EQ(hits[0], (std::pair<uint32_t, uint32_t>{self, other}));
    EXPECT_EQ(!retired.empty(), k.ends);
    EXPECT_EQ(std::count(log.begin(), log.end(), "impact") == 1, k.ends);
  }
}

TEST_F(EffectObjectTest, NeutralObjectStopsANeutralEffectAndTheCreatorIsIgnored) {
  const uint32_t creator = MakeObject({0, 0, 0}, 0x8);
  const uint32_t neutral = MakeObject({1, 1, 1}, 0x2);
  Make(creator);
  // Leaves the effect with side 0x2, the same as the neutral object's, and that match is what
  // stops it.
  E().base.stateMaskHigh = 0x2;
  Contact(2, neutral);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});

  Make(creator);
  retired.clear();
  contacts.clear();
  // Both contact bits are set, yet the creator is checked before either is acted on: the owned
  // list hears nothing and the scene bit does not end the effect.
  Contact(3, creator);
  EXPECT_TRUE(contacts.empty());
  EXPECT_TRUE(retired.empty());
  // The hits are not cleared after the first contact and may still hold the neutral object, so
  // only the last entry is checked against the creator.
  EXPECT_TRUE(hits.empty() || hits.back().second != creator);
}

TEST_F(EffectObjectTest, ObjectsWithBit34AreIgnoredByTheFlag) {
  // Bit 34 of the 64-bit state is bit 2 of the high word, 0x4. It lies inside the side mask, so
  // the object's side reads as 0x14.
  const uint32_t other = MakeObject({1, 1, 1}, 0x4 | 0x10);  // bit 34 and side 0x14
  Make(MakeObject({0, 0, 0}, 0x8));
  Flags(kKindIgnoresBit34);
  hitAmount = 5.0f;
  Contact(2, other);
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(retired.empty());
  // The ignored contact left the effect alive, so the same effect can meet the same object again,
  // and only the flag differs between the two results.
  Flags(0);
  Contact(2, other);
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(retired.size(), 1u);
}

TEST_F(EffectObjectTest, StickingLeavesTheModelInTheTargetsNearestSection) {
  const uint32_t target = MakeObject({50, 60, 70}, 0x10);
  const uint32_t targetTable = memory::Load32(target);
  // Puts the fake at slot 35, 140 bytes into the target's table. Its answer, 0x6E0000, must come
  // back as the first argument of the pose call below.
  memory::Store32(targetTable + 4 * 35, ObjectTestEntry(35));
  Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(35), [target](uint32_t o) {
    EXPECT_EQ(o, target);  // the target's own parts
    return 0x6E0000u;
  });
  std::vector<uint32_t> bounds;
  // Writes two corners through six pointers as signed integers. The sizes are 3 - (-2) = 5, 4 -
  // (-3) = 7 and 6 - 0 = 6, and the largest becomes the extent.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x55D77, [&](uint32_t m, uint32_t lo, uint32_t hi, uint32_t x0, uint32_t y0, uint32_t z0, uint32_t x1,
                   uint32_t y1, uint32_t z1) {
        bounds = {m, lo, hi};
        memory::Store32(x0, uint32_t(-2));
        memory::Store32(y0, uint32_t(-3));
        memory::Store32(z0, 0);
        memory::Store32(x1, 3);   // 5
        memory::Store32(y1, 4);   // 7, the largest
        memory::Store32(z1, 6);   // 6
      });
  Vec3f asked{};
  int32_t section = 9;
  // Notes the point searched from and answers with a section number. The tests use 9 for a section
  // found and 0 for none near.
  Fake<Cdecl, int32_t(uint32_t, float, float, float)>(0xE63F5, [&](uint32_t t, float x, float y, float z) {
    EXPECT_EQ(t, target);
    asked = {x, y, z};
    return section;
  });
  // Stands in for the constructor of StuckModelRecord: 52 zero bytes, then -1 in section at +44.
  // The 9 checked later must therefore have been written by the contact routine.
  Fake<Thiscall, uint32_t(uint32_t)>(0xE63C8, [](uint32_t r) {
    memory::FillGuest(r, 0, 52);
    memory::Store32(r + 44, uint32_t(-1));
    return r;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t m, uint32_t pose, float x, float, float, int32_t heading, int32_t n, uint32_t, uint32_t,
                   uint32_t matrix, float scale) {
        EXPECT_EQ(m, 0x6E0000u);
        EXPECT_EQ(pose, 0u);
        EXPECT_EQ(x, 50.0f);
        EXPECT_EQ(heading, 0x1234);
        EXPECT_EQ(n, 9);
        EXPECT_EQ(scale, 1.5f);
        EXPECT_NE(matrix, 0u);
      });
  // The matrix fakes do no maths and return their pointers so that the chain of calls can go on.
  // Only the product below leaves a mark, 0.5 in its first element, which must turn up in the
  // stuck orientation.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x38A1E, [](uint32_t out, uint32_t) { return out; });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36CC4, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t axis, int32_t) {
    EXPECT_EQ(axis, 2);
    return m;
  });
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float, float) { return 0x100; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37F36, [](uint32_t out, uint32_t, uint32_t) {
    memory::StoreF32(out, 0.5f);
    return out;
  });
  StuckModelRecord stuck{};
  // Copies the record inside the call, as the memory it points to need not last beyond it.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x367D2, [&](uint32_t t, uint32_t r) {
    EXPECT_EQ(t, target);
    stuck = memory::Ref<StuckModelRecord>(r);
  });

  Make(MakeObject({0, 0, 0}, 0x8));
  Flags(kKindSticks | kKindStickForward);
  hitAmount = 5.0f;
  Contact(2, target);
  EXPECT_EQ(bounds, (std::vector<uint32_t>{kModelItem, 3, 12}));
  // The effect is at z = 30, so the search starts at 30 + 7 = 37. Without the forward flag it
  // starts at 30, as checked further down.
  EXPECT_EQ(asked.z, 37.0f);  // pushed along the motion (0, 0, 1) by the extent 7
  EXPECT_EQ(stuck.model, kModelItem);
  EXPECT_EQ(stuck.renderWord, 0x77u);
  EXPECT_EQ(stuck.section, 9);
  EXPECT_EQ(stuck.extent, 7.0f);
  EXPECT_EQ(stuck.orientation[0], 0.5f);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});

  // No section near: nothing is attached; a neutral target or a model-less effect is not tried.
  stuck = {};
  // The kind still deals 5 damage, so this contact is a real hit, and the missing section alone
  // prevents the attachment.
  section = 0;
  Make(MakeObject({0, 0, 0}, 0x8));
  Flags(kKindSticks);
  Contact(2, target);
  EXPECT_EQ(stuck.model, 0u);
  EXPECT_EQ(asked.z, 30.0f);  // not pushed without the flag
  section = 9;
  // Set before the effect is made, since construction asks for the model as well.
  model = 0;
  Make(MakeObject({0, 0, 0}, 0x8));
  Flags(kKindSticks);
  Contact(2, target);
  EXPECT_EQ(stuck.model, 0u);
  // Nor without the render part's word, without the flag, on a neutral target, or on a target of
  // the creator's side that stops it as its own; a persistent effect sticks and flies on.
  model = kModelItem;
  struct Case {
    const char* why;
    uint32_t word, flags, targetSide, creatorSide;
    bool sticks, retires;
  };
  // The first four rows each take away one condition for sticking, while the effect still ends.
  // The last row keeps them all and adds the persistent flag, so the model is attached and the
  // effect stays.
  const Case cases[] = {{"no render word", 0, kKindSticks, 0x10, 0x8, false, true},
                        {"no flag", 0x77, 0, 0x10, 0x8, false, true},
                        {"a neutral target", 0x77, kKindSticks, 0x2, 0x8, false, true},
                        {"the creator's side", 0x77, kKindSticks, 0xA, 0xA, false, true},
                        {"persistent", 0x77, kKindSticks | kKindPersistent, 0x10, 0x8, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    stuck = {};
    renderWord = k.word;
    // The fakes above accept only target, so an attempt to stick to one of the other objects fails
    // their checks as well as the one on stuck.
    const uint32_t other = k.targetSide == 0x10 ? target : MakeObject({50, 60, 70}, k.targetSide);
    memory::Store32(memory::Load32(other) + 4 * 35, ObjectTestEntry(35));
    Make(MakeObject({0, 0, 0}, k.creatorSide));
    if (k.targetSide == 0x2) E().base.stateMaskHigh = 0x2;  // a neutral effect stops on it
    Flags(k.flags);
    retired.clear();
    log.clear();
    Contact(2, other);
    // Impact runs once in each row, whether or not the model sticks and whether or not the effect
    // retires.
    EXPECT_EQ(std::count(log.begin(), log.end(), "impact"), 1);
    EXPECT_EQ(stuck.model != 0, k.sticks);
    EXPECT_EQ(!retired.empty(), k.retires);
  }
}

TEST_F(EffectObjectTest, DrawTransformsThenShowsTheKind) {
  std::vector<uint32_t> matrices;
  // A matrix address of 0 means that the draw passed no matrix of its own.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [&](uint32_t o, uint32_t m, uint32_t a,
                                                                         uint32_t b) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 1u);
    matrices.push_back(m);
    log.push_back("render part");
  });
  std::vector<std::string> math;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t) {
    EXPECT_EQ(o, self);
    math.push_back("world");
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t m, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        math.push_back("direction " + std::to_string(px) + " " + std::to_string(py) + " " + std::to_string(pz) + " " +
                       std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(dz) + " " +
                       std::to_string(scale));
        return m;
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) {
    math.push_back("identity");
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x37103, [&](uint32_t m, float x, float y, float z) {
    math.push_back("rows " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    return m;
  });
  // Keeps the addresses of the result and both operands, because the test asks which matrices were
  // multiplied and not what came out.
  uint32_t product[3] = {};
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
    product[0] = out, product[1] = a, product[2] = b;
    math.push_back("multiply");
    return out;
  });
  Make(0);
  log.clear();
  Call<Thiscall, void(uint32_t)>(0xE7244, self);
  // With a stretch of 1 and no orientation the draw builds no matrix at all, so none of the maths
  // fakes may run.
  EXPECT_EQ(matrices, std::vector<uint32_t>{0});
  EXPECT_TRUE(math.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"owned draw", "render part", "frame"}));
  EXPECT_EQ(frameAt.y, 20.0f);
  EXPECT_EQ(frameVelocity.z, 5.0f);

  E().stretch = 2.0f;
  Call<Thiscall, void(uint32_t)>(0xE7244, self);
  // The x row keeps its factor 1 and only y and z take the stretch.
  EXPECT_EQ(math, (std::vector<std::string>{"world", "identity", "rows 1.000000 2.000000 2.000000", "multiply"}));
  EXPECT_NE(matrices[1], 0u);
  // The result goes back into the matrix that was the second operand, and that same matrix is
  // drawn. The first operand has to be a different one.
  EXPECT_EQ(product[0], matrices[1]);
  EXPECT_EQ(product[2], matrices[1]);
  EXPECT_NE(product[1], matrices[1]);

  math.clear();
  E().stretch = 1.0f;
  E().oriented = 1;
  objectScale = 0.5;
  Call<Thiscall, void(uint32_t)>(0xE7244, self);
  // The velocity (0, 0, 5) is normalised and negated, and negating its zeros gives -0, which
  // to_string prints with the sign.
  EXPECT_EQ(math[0], "direction 10.000000 20.000000 30.000000 -0.000000 -0.000000 -1.000000 0.500000");
  // The direction matrix replaces the world matrix as the first step, and the three stretch steps
  // still follow although the stretch is 1.
  EXPECT_EQ(math.size(), 4u);
  // Against the motion, normalised: (3, -4, 12) / 13.
  math.clear();
  velocity = {3.0f, -4.0f, 12.0f};
  Call<Thiscall, void(uint32_t)>(0xE7244, self);
  EXPECT_EQ(math[0], "direction 10.000000 20.000000 30.000000 " + std::to_string(-3.0f / 13.0f) + " " +
                         std::to_string(4.0f / 13.0f) + " " + std::to_string(-12.0f / 13.0f) + " 0.500000");
}

TEST_F(EffectObjectTest, DestructionDeletesTheKindAndTheMembers) {
  Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t m) { log.push_back("~owned " + std::to_string(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { log.push_back("~render " + std::to_string(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x1039B8, [this](uint32_t m) { log.push_back("~motion " + std::to_string(m - self)); });
  Make(MakeObject({0, 0, 0}));
  // Spoils the table pointer so that the check at the end shows the destructor putting the
  // effect's own table back.
  E().base.vtable = 0x1234;
  log.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE761B, self, 1u)), self);
  // The kind is deleted first, then the members go in the reverse of their construction order. The
  // numbers are their offsets in the effect, which shows that each destructor got its own member.
  EXPECT_EQ(log, (std::vector<std::string>{"delete 1", "~owned 168", "~render 120", "~motion 96"}));
  // The creator's handle at +92 must be the last handle released.
  EXPECT_EQ(released.back(), self + 92);
  EXPECT_EQ(destroyed, std::vector<uint32_t>{self});
  EXPECT_EQ(deleted, std::vector<uint32_t>{self});
  EXPECT_EQ(E().base.vtable, kEffectObjectVtableAt);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE7009, self)), self + 168);
}

TEST_F(EffectObjectTest, HandleMotionDeletingDestructorFreesOnBitZero) {
  std::vector<uint32_t> order;
  Fake<Thiscall, void(uint32_t)>(0xB2AB3, [&](uint32_t o) { order.push_back(o); });
  // Flags of 2 leave bit 0 clear: the destructor runs but the memory is kept. Flags of 3 set it,
  // so the second call also frees, which gives two entries in order but one in deleted.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE75FF, 0x530000u, 2u)), 0x530000u);
  EXPECT_TRUE(deleted.empty());
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE75FF, 0x530000u, 3u);
  EXPECT_EQ(order, (std::vector<uint32_t>{0x530000, 0x530000}));
  EXPECT_EQ(deleted, std::vector<uint32_t>{0x530000});
}

}  // namespace
}  // namespace effects
