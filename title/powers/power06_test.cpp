/*
 * Runs the guest routines of power 6 against a faked game and checks the fields they write and the
 * calls they make. SetUp plants constants and stats in guest memory, builds one object table
 * shared by the hero and the targets, and puts lambdas behind engine addresses. The lambdas answer
 * from fixture fields such as aimTarget, blocked and around, and record calls in log, damage,
 * pushes and ends. A test sets those fields, calls Create, moves time with Tick, then calls Update
 * or a single step routine and compares the records. Create must run before anything that reads
 * the instance.
 */
#include "title/powers/power06.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP6TestTick = 0x2AFD58;
// These addresses carry nothing but fakes. They have to differ from one another, because a fake is
// installed by address and a shared address would give two slots the same behaviour.
constexpr uint32_t kP6TestPosition = 0x0F8000;
constexpr uint32_t kP6TestSetHeading = 0x0F8010;
constexpr uint32_t kP6TestHeading = 0x0F8020;
constexpr uint32_t kP6TestRadius = 0x0F8030;
constexpr uint32_t kP6TestHeight = 0x0F8040;
constexpr uint32_t kP6TestRenderPart = 0x0F8050;
constexpr uint32_t kP6TestModelData = 0x0F8060;
constexpr uint32_t kP6TestList = 0x0F8070;
constexpr uint32_t kP6TestFactor = 0x0F8080;
constexpr uint32_t kP6TestTurn = 0x0F8090;
constexpr uint32_t kP6TestEnd = 0x0F80A0;
constexpr uint32_t kP6Named00 = 0x1BD48C, kP6Named02 = 0x1BD494, kP6Named04 = 0x1BD4A4, kP6Named06 = 0x1BD4D0,
                   kP6Named09 = 0x1BD504, kP6Named11 = 0x1BD518;

// Time stands at tick 1000 until a test calls Tick. The hero's heading lives in a field that the
// heading fakes read and write, so a turn made by the power is seen by its own later reads.
class Power06Test : public PowersTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the hero used below belongs to it.
    PowersTest::SetUp();
    PlantU32(kP6TestTick, 1000);
    PlantString(0x1BE0C4, "dash");
    PlantString(0x1BE168, "Dash");
    PlantString(0x1BE17C, "the dash");
    // Table entries are 4 bytes wide, so a slot's address is the table plus 4 times its index.
    // Slot 1 of the instance table at 0x1BE194 is therefore 0x1BE198, and it leads to the fake
    // that records the end of the power.
    PlantU32(0x1BE144 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BE194 + 4 * 1, kP6TestEnd);
    PlantF32(0x1B4FE8, 8.0f);   // dash speed
    PlantF32(0x1BE1C0, 0.5f);
    PlantF32(0x1B4DF0, 1.0f);
    PlantF32(0x1B4994, 10.0f);  // reach scale
    PlantF32(0x1B4948, 1.0f);
    PlantF32(0x1BE1AC, 2.0f);   // the ring grows 2 a tick
    PlantF32(0x1B4788, 0.5f);
    PlantF32(0x1B4944, 0.25f);
    PlantF32(0x1B49F4, 1.0f);
    PlantF32(0x1B4FD4, 3.0f);
    PlantF32(0x1B83D4, 1.0f);
    PlantF32(0x1BD464, 4.0f);
    PlantF32(0x1B5918, -1.0f);  // no dust
    PlantF32(0x1B4A0C, 1.0f);

    descriptor = kPower06Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower06ConstructAt, descriptor);
    // The key is written after construction so that the constructor cannot overwrite it. The 3
    // bytes are the two letters and the terminating zero, and the SetStat calls below file their
    // values under the same key.
    memory::CopyToGuest(descriptor + 784, "p6", 3);
    SetStat("p6", kEnergyCostStat, 2, 6.0f);
    SetStat("p6", kP6Named00, 2, 1000.0f);  // reach 10000: the dash is not cut short by its distance
    SetStat("p6", kP6Named02, 2, 3.0f);     // wave limit 30
    // Level 4 gets a value of its own so that a lookup at the wrong level shows up: it would give
    // a wave limit of 5 x 10 = 50 instead of the 3 x 10 = 30 of level 2.
    SetStat("p6", kP6Named02, 4, 5.0f);
    Slot().level = 1;

    // The index is the slot number through which the power calls an object. Slots left at zero
    // have no routine, so a new virtual call in the power needs an entry and a fake here.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP6TestPosition, slots[2] = kP6TestSetHeading, slots[3] = kP6TestHeading, slots[5] = kP6TestRadius,
    slots[7] = kP6TestHeight, slots[38] = kP6TestRenderPart, slots[41] = kP6TestList, slots[47] = kP6TestTurn;
    objectTable = Table(slots);
    memory::Store32(hero, objectTable);
    // Answers an address inside the object, not a copy. The movement fake writes to the same
    // place, hero + 200, so the next read sees the moved position.
    Fake<Thiscall, uint32_t(uint32_t)>(kP6TestPosition, [](uint32_t o) { return o + 200; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP6TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return uint32_t(heading);
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP6TestSetHeading, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, hero);
      // Headings wrap at 16 bits: 0x10100 is kept as 0x0100.
      heading = uint16_t(h);
      log.push_back("heading " + std::to_string(h & 0xFFFF));
    });
    // A target's radius and height: only targets are asked.
    Fake<Thiscall, float(uint32_t)>(kP6TestRadius, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 2.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kP6TestHeight, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 6.0f;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        kP6TestTurn, [this](uint32_t o, uint32_t zero, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0u);
          log.push_back("turn " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
        });
    // The chain hero, render part, model is checked link by link: slot 38 of the hero gives this
    // part, slot 1 of the part gives the word 0x6600, and the node point fake expects that word as
    // its model.
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP6TestModelData}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP6TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP6TestModelData, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    componentList = Alloc(8);
    std::vector<uint32_t> listSlots(14, 0);
    listSlots[13] = kP6TestFactor;
    memory::Store32(componentList, Table(listSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(kP6TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return componentList;
    });
    Fake<Thiscall, float(uint32_t)>(kP6TestFactor, [this](uint32_t l) {
      EXPECT_EQ(l, componentList);
      return 1.0f;
    });
    // Records the tick and leaves the instance allocated, so a test can still read its fields
    // after the power has ended.
    Fake<Thiscall, void(uint32_t)>(kP6TestEnd, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      ends.push_back(int32_t(memory::Load32(kP6TestTick)));
    });
    // Node 1 is wherever the test has put fist. The placement arguments are ignored, so moving the
    // hero does not move the fist.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float, float, float, int32_t, uint32_t player, int32_t node, uint32_t out,
                        uint32_t, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(node, 1);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = fist;
        });
    // A full turn is 65536 units. 0x4000 is a quarter turn, with a cosine of about 0 and a sine of
    // 1, so the starting heading points along +y. The mask makes negative and wrapped angles
    // agree.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      // The vector is normalised in place and then copied to out, so both hold the result. A zero
      // vector is left as it is, which avoids a division by zero.
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [](uint32_t a, uint32_t b) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) +
                       double(p.z - q.z) * (p.z - q.z));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t, uint32_t, float age) {
      EXPECT_EQ(age, 0.0f) << def;
    });
    FakeActivation(instance);
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      log.push_back("push " + std::to_string(memory::Load32(mask)) + " " + std::to_string(memory::Load32(mask + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) {
      released.push_back(head);
      // Clearing the head makes the list read as empty after its release, while released keeps the
      // address for the tests that check which list was given up.
      memory::Store32(head, 0);
    });
    // A lookup answers with the item's own address, which is why the log names animations by
    // address. With windUp false the two wind-up items read as missing, and the power has to go on
    // without them.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t) {
      return (item == 0x1BE0EC || item == 0x1BE0D0) && !windUp ? 0u : item;
    });
    // The result is returned in xmm0, unlike the other float fakes, so it needs its own calling
    // convention. The value 20 matches the wind-up that ConstructionAimsAndWindsUp expects to end
    // at tick 1000 + 20 = 1020.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t) { return 20.0f; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t clip, float, uint32_t f) {
      log.push_back("push animation " + std::to_string(clip) + " " + std::to_string(f));
      return 1u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      log.push_back("sound " + std::to_string(sound));
      return 1;
    });
    // In this fake and the four after it an object handle is one word holding the object's
    // address. They clear, set, copy, compare and read it. The comparison answers true when handle
    // and object differ.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t t) {
      memory::Store32(h, t);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [](uint32_t h, uint32_t from) {
      memory::Store32(h, memory::Load32(from));
      return h;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return memory::Load32(h) != o; });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt,
        [this](uint32_t, float, float, float, uint32_t d, uint8_t turn, uint32_t e, uint32_t f, uint32_t g) {
          EXPECT_EQ(turn, 1);
          // The AND is all ones only if both words are 0xFFFFFFFF, so one check covers the two of
          // them.
          EXPECT_EQ(e & f, 0xFFFFFFFFu);
          EXPECT_EQ(g, 0u);
          log.push_back("aim " + std::to_string(d));
          return aimTarget;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          // The OR is zero only if all four switches are zero, so the power has to ask for the
          // plain form of the move both for the hero and for objects it pushes.
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          // A hero step is applied to the position even when blocked is set; only the answer
          // changes. Steps of other objects are recorded and not applied, so a pushed target stays
          // where the test put it.
          if (o == hero) {
            math::Vec3f& p = memory::Ref<math::Vec3f>(hero + 200);
            const math::Vec3f& s = memory::Ref<math::Vec3f>(step);
            p = {p.x + s.x, p.y + s.y, p.z + s.z};
            return blocked ? 1u : 0u;
          }
          pushes.push_back(o);
          pushSteps.push_back(memory::Ref<math::Vec3f>(step));
          return 0u;
        });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float, float, float, uint32_t, float radius, float, uint32_t, uint32_t high, uint32_t out,
                        uint32_t, float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(high, 18u);
          log.push_back("gather " + std::to_string(radius));
          uint32_t next = 0;
          // Walking backwards lets each new node point at the one made before it, so the finished
          // list has the order of around: {a, b} is read as a, then b. The link is at offset 0 and
          // the object at offset 12. With around empty, the list head is set to 0.
          for (auto it = around.rbegin(); it != around.rend(); ++it) {
            const uint32_t node = Alloc(16);
            memory::Store32(node, next);
            memory::Store32(node + 12, *it);
            next = node;
          }
          memory::Store32(out, next);
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t, uint32_t power) {
      EXPECT_EQ(memory::ReadGuestCString(power, 10), "dash");
      return uint8_t(rollPasses ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t o, uint32_t power) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(memory::ReadGuestCString(power, 10), "dash");
      procs.push_back(target);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float low, float high, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          // Target, both bounds and kind go into one string, so a single comparison also checks
          // the order and the number of hits.
          damage.push_back(std::to_string(target) + " " + std::to_string(low) + " " + std::to_string(high) + " " +
                           std::to_string(kind));
        });
    Fake<Cdecl, void(float, uint8_t)>(0x453C2, [this](float s, uint8_t) { log.push_back("rumble " + std::to_string(s)); });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [this](uint32_t o, uint32_t point, float r, float w, int32_t n, uint32_t word, uint32_t t, uint32_t z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(point, instance + 92);
          log.push_back("ring " + std::to_string(r) + " " + std::to_string(w) + " " + std::to_string(n) + " " +
                        std::to_string(word) + " " + std::to_string(t) + " " + std::to_string(z));
        });
  }
  // Creates the instance at level 2 with the hero as owner. The allocation fake stores the address
  // in instance before the constructor runs, because other fakes compare against that field and
  // may be called during construction. It also pins the guest size of the instance at 144 bytes.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 144u);
      return instance = AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower06CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0x4000);
  }
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower06InstanceUpdateAt, instance, 1, 2, 3,
                                                                           4);
  }
  // Nothing else advances time. Several updates without a Tick between them run in the same game
  // tick.
  void Tick(int32_t t) { PlantU32(kP6TestTick, uint32_t(t)); }
  // The reference is made from the current instance address, so it is meaningful only after
  // Create.
  Power06Instance& P() { return memory::Ref<Power06Instance>(instance); }
  // Makes a target that shares the hero's table, so the same fakes answer for both. The 256 bytes
  // cover the position at 200, and the mask is filed for the exclusion checks. Bit 0x800000, for
  // example, keeps an object from being touched or damaged.
  uint32_t Object(const math::Vec3f& at, uint64_t mask) {
    const uint32_t o = Alloc(256);
    memory::Store32(o, objectTable);
    memory::Ref<math::Vec3f>(o + 200) = at;
    masks[o] = mask;
    return o;
  }

  // With aimTarget at 0 the search finds nothing, which is what a test gets unless it sets the
  // field.
  uint32_t descriptor = 0, instance = 0, renderPart = 0, componentList = 0, objectTable = 0, aimTarget = 0;
  uint16_t heading = 0x4000;
  bool windUp = true, blocked = false, rollPasses = false;
  math::Vec3f fist = {0, 0, 0};
  std::vector<uint32_t> released;  // the lists given to ReleaseLinks
  std::vector<uint32_t> around, pushes;
  std::vector<math::Vec3f> pushSteps;
  std::vector<std::string> log, damage;
  std::vector<int32_t> ends;
  std::vector<uint32_t> procs;
};

TEST_F(Power06Test, ConstructionAimsAndWindsUp) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE144u);
  EXPECT_EQ(d.id, 6u);
  const uint8_t flags[6] = {1, 1, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  aimTarget = Object({5, 5, 0}, 0);
  PlantU32(0x1E3CD8, 0x8811);
  PlantU32(0x4176D8, 4);  // the override does not reach the wave limit
  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(P().base.vtable, 0x1BE194u);
  EXPECT_EQ(P().target, aimTarget);
  EXPECT_EQ(P().dashHeading, 0x4000);
  EXPECT_EQ(P().seenHeading, 0x4000);
  EXPECT_EQ(P().speed, 8.0f);
  EXPECT_EQ(P().waveLimit, 30.0f);
  EXPECT_EQ(P().windUpEndTick, 1020);
  EXPECT_EQ(P().base.kind, 4);
  // The whole log is compared, so the order is part of the test: the exclusion mask is pushed
  // before the search it limits, then come the wind-up animation and its sound. The second mask
  // word is 32 here, whereas FindAimTarget pushes 0x2C.
  EXPECT_EQ(log, (std::vector<std::string>{"push " + std::to_string(0x820200) + " 32", "aim 0",
                                           "push animation " + std::to_string(0x1BE0EC) + " 2054",
                                           "sound " + std::to_string(0x8811)}));
}

TEST_F(Power06Test, MissingWindUpDashesFromTheConstructionTick) {
  windUp = false;
  Create();
  // No wind-up animation means no 20 ticks of waiting: the end tick is the construction tick
  // itself, and the kind is 3 instead of 4. The update below still runs at tick 1000 and must
  // already start the dash animation.
  EXPECT_EQ(P().windUpEndTick, 1000);
  EXPECT_EQ(P().base.kind, 3);
  log.clear();
  Update();
  EXPECT_NE(std::find(log.begin(), log.end(), "push animation " + std::to_string(0x1BE104) + " 2051"), log.end());
}

TEST_F(Power06Test, WindUpTurnsTowardsTheTargetAndTheDashEndsByOneHundredEightyTicks) {
  aimTarget = Object({3, 4, 5}, 0);
  Create();
  Tick(1001);
  log.clear();
  Update();
  // During the wind-up an update turns the hero to the target's position and logs nothing else. A
  // sound or an animation at this point would break the exact match.
  EXPECT_EQ(log, std::vector<std::string>{"turn 3.000000 4.000000 5.000000"});
  // Stops at the first recorded end, so the instance is not updated after it. The limit of 1260
  // keeps the loop finite if the end never comes.
  for (int32_t t = 1002; t <= 1260 && ends.empty(); ++t) {
    Tick(t);
    Update();
  }
  // One end is recorded, in the very tick that endTick names. The 210 ticks since construction fit
  // 180 plus the 30 that BlockedDashEndsAtOnce shows between the block and the end. The planted
  // reach of 10000 keeps distance from ending the dash sooner.
  EXPECT_EQ(ends, std::vector<int32_t>{1210});
  EXPECT_EQ(P().endTick, 1210);
  EXPECT_LT(P().speed, 8.0f) << "the speed decays once the dash has ended";
  EXPECT_GT(P().covered, 0.0f);
}

TEST_F(Power06Test, BlockedDashEndsAtOnce) {
  Create();
  blocked = true;
  // The wind-up ends at tick 1020, so the loop runs one tick past it to let the dash meet the
  // obstacle.
  for (int32_t t = 1001; t <= 1021; ++t) {
    Tick(t);
    Update();
  }
  // 1051 is 30 ticks after the last update at 1021. Being blocked sets the end tick; it does not
  // end the power in the same update.
  EXPECT_EQ(P().endTick, 1051);
}

TEST_F(Power06Test, SteeringFollowsTheOwnersTurnAtTheStatRate) {
  SetStat("p6", kP6Named04, 2, 0.5f);
  Create();
  // The owner turns by 0x200 and the stat of 0.5 lets half of that through, so the dash heading
  // becomes 0x4000 + 0x100 = 0x4100.
  heading = 0x4000 + 0x200;
  Call<Thiscall, void(uint32_t, uint8_t)>(kPower06InstanceSteerAt, instance, 0);
  EXPECT_EQ(P().dashHeading, 0x4100);
  // The steered heading is also written back to the owner and remembered as seen. If 0x4200 were
  // remembered instead, the next call would take the correction for a new turn.
  EXPECT_EQ(P().seenHeading, 0x4100);
  EXPECT_EQ(log.back(), "heading " + std::to_string(0x4100));
  // 0x4100 is about 91.4 degrees, whose sine is 0.9997, so the direction still lies within the
  // tolerance of +y.
  EXPECT_NEAR(P().direction.y, 1.0f, 1e-3);
}

TEST_F(Power06Test, FistTouchesTheFirstObjectInItsBand) {
  Create();
  fist = {10.0f, -4.0f, 3.0f};
  const uint32_t gone = Object({10, -4, 0}, 0x800000);
  const uint32_t high = Object({10, -4, -5}, 0);          // band -6..2: the fist is above it
  const uint32_t wide = Object({12.4f, -2.2f, 0}, 0);     // 2.4^2 + 1.8^2 = 9 > 2 x 2 + 4
  const uint32_t touched = Object({11.6f, -2.8f, 0}, 0);  // 1.6^2 + 1.2^2 = 4 <= 8, band -1..7
  // The object that counts comes last, so the search has to pass over one rejected by its mask,
  // one by height and one by distance before it finds it.
  around = {gone, high, wide, touched};
  PlantU32(0x1E3CDC, 0x8822);
  log.clear();
  released.clear();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kPower06InstanceDetectImpactAt, instance)), 1);
  EXPECT_EQ(P().touched, 1);
  // The impact is the fist's own position, not that of the touched object at 11.6, -2.8, 0.
  EXPECT_EQ(P().impact.x, 10.0f);
  EXPECT_EQ(P().impact.y, -4.0f);
  EXPECT_EQ(P().impact.z, 3.0f);
  EXPECT_EQ(log.back(), "sound " + std::to_string(0x8822));
  EXPECT_EQ(released, std::vector<uint32_t>{instance + 108});  // the list of objects around
  around = {gone, high, wide};
  // Cleared by hand so that the 1 left by the first call cannot be mistaken for a result of the
  // second. The list of gathered objects must be released on a miss as well as on a hit.
  P().touched = 0;
  released.clear();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kPower06InstanceDetectImpactAt, instance)), 0);
  EXPECT_EQ(P().touched, 0);
  EXPECT_EQ(released, std::vector<uint32_t>{instance + 108});
}

TEST_F(Power06Test, ShockWaveBurstsOncePerUse) {
  SetStat("p6", kNamed16Stat, 2, 10.0f);
  SetStat("p6", kP6Named06, 2, 0.0f);
  // With this stat at 0 the upper damage bound equals the lower one. The two stats at -1 keep the
  // optional bits out of the damage kind; DamageKindFollowsTheRollsAndHitsMayPush sets them to 2
  // and gets those bits.
  SetStat("p6", kP6Named09, 2, -1.0f);
  SetStat("p6", kP6Named11, 2, -1.0f);
  Create();
  P().impact = {0, 0, 0};
  const uint32_t inside = Object({31, 0, 0}, 0);   // 31 - 2 <= 30
  const uint32_t outside = Object({33, 0, 0}, 0);
  // Bit 34 of the mask excludes this object although it stands next to the impact.
  const uint32_t hero2 = Object({1, 0, 0}, uint64_t(0x4) << 32);
  around = {inside, outside, hero2};
  log.clear();
  // No Tick is called in the loop, so the ring grows once per call and not by elapsed time, and
  // the burst is recorded at tick 1000.
  int steps = 0;
  while (Call<Thiscall, uint8_t(uint32_t)>(kPower06InstanceShockWaveStepAt, instance) == 1) ++steps;
  EXPECT_EQ(steps, 15);  // 2, 4, ... 30 are within the limit
  // Only the inside object is hurt. The outside one has its near edge at 33 - 2 = 31, beyond the
  // limit of 30. The rumble below still counts all three gathered objects, not just the one hit.
  EXPECT_EQ(damage, std::vector<std::string>{std::to_string(inside) + " 10.000000 10.000000 " +
                                             std::to_string(0x20010401)});
  // Level 2 x 0.5 + 3 objects x 0.25 + 1.
  EXPECT_EQ(std::count(log.begin(), log.end(), "rumble 2.750000"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "ring 30.000000 3.000000 500 0 " + std::to_string(0x44C978) + " 0"), 1);
  // The gathering happens once for the whole wave, with a radius of twice the limit: 2 x 30 = 60.
  EXPECT_EQ(std::count(log.begin(), log.end(), "gather 60.000000"), 1);
  EXPECT_EQ(P().burstTick, 1000);
}

TEST_F(Power06Test, DamageKindFollowsTheRollsAndHitsMayPush) {
  SetStat("p6", kNamed16Stat, 2, 10.0f);
  SetStat("p6", kP6Named06, 2, 0.0f);
  SetStat("p6", kP6Named09, 2, 2.0f);
  SetStat("p6", kP6Named11, 2, 2.0f);
  Create();
  const uint32_t o = Object({1, 0, 0}, 0);
  rollPasses = true;
  // These two fakes stand for building a rotation and applying it. The second copies the vector
  // unchanged, so the expected push can be worked out from the direction alone.
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x37578, [](uint32_t m, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t v) {
    memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(v);
    return out;
  });
  P().direction = {0.6f, 0.8f, 0};
  PlantF32(0x1B4A68, 2.5f);  // the push speed
  // Replaces the 1.0 planted by SetUp. A factor other than 1 shows that the push really is
  // multiplied by it: 0.6 x 2.5 x 1.5 = 2.25 along x and 0.8 x 2.5 x 1.5 = 3 along y.
  PlantF32(0x1B4948, 1.5f);  // steps a second
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower06InstanceHitTargetAt, instance, 2, o);
  EXPECT_EQ(pushes, std::vector<uint32_t>{o});
  // The unit direction (turned by a rotation the fake leaves as it is) times 2.5 times 1.5.
  ASSERT_EQ(pushSteps.size(), 1u);
  EXPECT_NEAR(pushSteps[0].x, 0.6f * 3.75f, 1e-5);
  EXPECT_NEAR(pushSteps[0].y, 0.8f * 3.75f, 1e-5);
  EXPECT_EQ(pushSteps[0].z, 0.0f);
  // Compared with the shock wave's 0x20010401, the passed rolls add the bits 0x100 and 0x800 to
  // the kind.
  EXPECT_EQ(damage, std::vector<std::string>{std::to_string(o) + " 10.000000 10.000000 " +
                                             std::to_string(0x20010501 | 0x800)});
  EXPECT_EQ(procs, std::vector<uint32_t>{o});
  damage.clear();
  // The mask is changed after the first hit, so this call shows that DamageTarget checks the
  // exclusion itself and does not rely on its caller.
  masks[o] = 0x800000;
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kPower06InstanceDamageTargetAt, instance, o, 1.0f);
  EXPECT_TRUE(damage.empty());
}

}  // namespace
}  // namespace powers

namespace powers {
namespace {

TEST_F(Power06Test, TrailCoversTheLastStep) {
  PlantF32(0x1B47FC, 2.0f);
  PlantF32(0x1B47B0, 0.25f);
  PlantF32(0x1B59A0, 0.5f);
  Create();
  P().direction = {1.0f, 0.0f, 0.0f};
  std::vector<std::string> trail;
  // Takes the place of the emitter fake from SetUp. It captures the local trail by reference, so
  // it must not be called after this test body has returned.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float) {
    EXPECT_EQ(def, 0x44C8C8u);
    EXPECT_EQ(memory::LoadF32(v), 3.0f);
    trail.push_back(std::to_string(memory::LoadF32(p)));
  });
  // Steps of 8 from 4 ahead of the hero, starting a quarter step in: one early on, then enough for the step.
  Call<Thiscall, void(uint32_t)>(kPower06InstanceEmitEffectsAt, instance);
  EXPECT_EQ(trail, std::vector<std::string>{"12.000000"});
  trail.clear();
  P().lastStep = 20.0f;
  Call<Thiscall, void(uint32_t)>(kPower06InstanceEmitEffectsAt, instance);
  // Particles are 8 apart. A last step of 20 needs three of them, since two intervals cover only
  // 16.
  EXPECT_EQ(trail, (std::vector<std::string>{"12.000000", "20.000000", "28.000000"}));
}

}  // namespace
}  // namespace powers

namespace powers {
namespace {

// The aim target for a hero: the search in range with the exclusion mask {0x820200, 0x2C}
// pushed, the owner's target list released, the mask popped, and the search's object answered.
TEST_F(Power06Test, TheAimTargetIsTheRangeSearchsUnderItsMask) {
  // Three different values, each exact in binary, show that the constants reach the search in the
  // right order and print without rounding noise.
  PlantF32(0x1B478C, 11.5f);
  PlantF32(0x1BE18C, 22.25f);
  PlantF32(0x1B7B10, 33.75f);
  memory::Store8(hero + 978, 5);
  std::vector<std::string> steps;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [&](uint32_t mask) {
    steps.push_back("push " + std::to_string(memory::Load32(mask)) + " " + std::to_string(memory::Load32(mask + 4)));
  });
  Fake<Cdecl, void()>(0x59128, [&] { steps.push_back("pop"); });
  // Logged relative to the hero, so the expected text does not depend on where the hero was
  // allocated.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    steps.push_back("release +" + std::to_string(head - hero));
    return 0u;
  });
  const uint32_t found = Alloc(64);
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      0x9B82B, [&](uint32_t owner, float a, float b, float r, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                   uint32_t g) {
        EXPECT_EQ(owner, hero);
        steps.push_back("find " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(r) + " " +
                        std::to_string(d) + " " + std::to_string(turn) + " " + std::to_string(int32_t(e)) + " " +
                        std::to_string(int32_t(f)) + " " + std::to_string(g));
        return found;
      });
  // The routine takes its arguments from the guest stack and has to remove them itself. A wrong
  // count would leave the stack pointer shifted for the caller.
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower06FindAimTargetAt, descriptor, hero)), found);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(steps, (std::vector<std::string>{"push " + std::to_string(0x820200) + " " + std::to_string(0x2C),
                                             "find 11.500000 22.250000 33.750000 5 1 -1 -1 0", "release +432",
                                             "pop"}));
}

}  // namespace
}  // namespace powers
