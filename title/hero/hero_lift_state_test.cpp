/*
 * Runs the update routine of hero state 13 one step at a time against faked guest routines and
 * compares the calls it makes with expected lists. SetUp builds a hero, one liftable object and
 * their helper objects in guest memory; the fakes check their arguments, record them, or answer
 * from fixture fields that a test changes beforehand. The state's phase byte carries progress
 * between steps: 0 searches and snaps the hero into place, 1 waits for the grab, 2 is an extra
 * step for heavy lifts and 3 waits for the finish. To reach the grab, a test runs phase 0 first,
 * then sets animation event bit 0x10 and runs again. The call list holds the latest step's calls,
 * so an expectation describes one step.
 */
#include <string>
#include <tuple>
#include <vector>

#include "title/hero/hero_lift_search.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The last two digits of a FixtureSlot number are the index of the table slot it is planted in:
// 736 is slot 36 of the object's table, 803 slot 3 of the hero holder's. The exception is 815,
// which fills a whole table.
class HeroLiftStateTest : public HeroStateFixture {
 protected:
  // The base SetUp has to run first, because the hero, its original table and the state memory
  // used below come from it. A test that needs another answer fakes the same address again, and
  // the later fake takes over.
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 0;
    PlayerSlotOf(0).heroIndex = 4;
    // The hero gets a new table of 42 slots. Five entries are carried over from the base fixture's
    // table, three lead to fakes set below, and the rest stay zero.
    std::vector<uint32_t> heroSlots(42, 0);
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[3] = FixtureSlot(3);
    heroSlots[5] = FixtureSlot(5);
    heroSlots[36] = FixtureSlot(36);
    PlantU32(hero, FixtureTable(heroSlots));
    // The hero's heading. The same 0x1000 has to arrive at the candidate search, and it turns up
    // again as the turn given to an object named "heavy".
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(3), [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x1000u;
    });
    // The hero's radius, by which the snap spot stands off from the contact point.
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 1.0;
    });
    heroHolder = Alloc(8);
    PlantU32(heroHolder, FixtureTable({0, 0, 0, FixtureSlot(803)}));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(36), [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroHolder;
    });
    // Logs a word instead of an address, so a call list can state which object was handed over;
    // anything but the lifted object shows up as "hold ?".
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(FixtureSlot(803), [this](uint32_t self, uint32_t h, uint32_t o) {
      EXPECT_EQ(self, heroHolder);
      EXPECT_EQ(h, hero);
      Log("hold " + std::string(o == object ? "object" : "?"));
    });
    object = Alloc(2048);
    PlantU32(object, FixtureTable({FixtureSlot(700), FixtureSlot(701), FixtureSlot(702), 0, 0, 0, 0, 0, 0,
                                   FixtureSlot(709), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, FixtureSlot(736), FixtureSlot(737)}));
    // Offset 1900 is this fixture's own place for the position: the code under test gets its
    // address through slot 1, and the placing fake writes it through slot 0.
    memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 3.0f, 10.0f};
    // The name, which keys the text database lookup and picks the placement in the class tests.
    memory::Store32(object + 44, AllocString("crate"));
    part = Alloc(16);
    PlantU32(part, FixtureTable({0, 0, FixtureSlot(902), 0, 0, 0, 0, 0, 0, FixtureSlot(909)}));
    // Byte +4 answers the part's flags and byte +8 its busy test; NothingToLiftOrBusy sets the
    // latter to have the lift refused.
    PlantU32(part + 4, 1);
    objectHolder = Alloc(8);
    PlantU32(objectHolder, FixtureTable({0, 0, 0, 0, 0, 0, FixtureSlot(806)}));
    // Moves the object as well as recording the point, so a position read after the placement sees
    // the new place.
    Fake<Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(700), [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, object);
      placed.push_back(memory::Ref<math::Vec3f>(p));
      memory::Ref<math::Vec3f>(o + 1900) = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(701), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return o + 1900;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(FixtureSlot(702), [this](uint32_t o, int32_t a) {
      EXPECT_EQ(o, object);
      turned.push_back(a);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(709), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return sizeClass;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(736), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return objectHolder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(737), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return part;
    });
    // The attachment part's flags (slot 2) and busy test (slot 9) answer bytes, as the attachment
    // member's own routines do: the rest of the result register keeps what it held.
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(902), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return memory::Load8(p + 4);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(909), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return memory::Load8(p + 8);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(806), [this](uint32_t h) {
      EXPECT_EQ(h, objectHolder);
      return uint8_t(0);
    });
    // The candidate search. It must be asked from the hero's present position and heading, and it
    // fills in a contact point and a normal besides returning the object. Both outputs are written
    // even when `candidate` is 0, so a refusal has to come from the returned value.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
        0x8CA5A, [this](uint32_t self, float x, float y, float z, int32_t heading, uint32_t a, uint32_t b) {
          EXPECT_EQ(self, State(13));
          const math::Vec3f at = memory::Ref<math::Vec3f>(position);  // from where the hero stands
          EXPECT_EQ(x, at.x);
          EXPECT_EQ(y, at.y);
          EXPECT_EQ(z, at.z);
          EXPECT_EQ(heading, 0x1000);
          memory::Ref<math::Vec3f>(a) = {0.0f, 2.0f, 10.0f};
          memory::Ref<math::Vec3f>(b) = {0.0f, -1.0f, 0.0f};
          return candidate;
        });
    // The arguments are logged in call order, y before x. The answer 0x4000 is what appears as
    // "heading 4000" after a snap.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + F(y) + " " + F(x));
      return 0x4000;
    });
    // The hero ends at `landed` whatever displacement was asked for. That lets a test choose how
    // far from the spot the move stops, while the log still shows the request.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          EXPECT_EQ(o, hero);
          Log("snap " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)) + " " + F(memory::LoadF32(d + 8)));
          memory::Ref<math::Vec3f>(position) = landed;
          return 0u;
        });
    // Stands in for linking the object into the state's list: the node keeps the object at +12 and
    // becomes the head at State(13) + 20. Tests that run several lifts store 0 there, so that the
    // next phase 0 starts without the earlier object.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t v) {
      EXPECT_EQ(a, State(13) + 20);
      EXPECT_EQ(b, object + 32);
      EXPECT_EQ(v, object);
      const uint32_t node = Alloc(16);
      memory::Store32(node + 12, v);
      memory::Store32(a, node);
      return node;
    });
    Fake<Cdecl, int32_t()>(0x4A93B, [] { return 0; });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [](uint32_t a, uint32_t b) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
      return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) +
                       double(p.z - q.z) * (p.z - q.z));
    });
    // Joins two words into a 64-bit mask, +80 low and +84 high. A value of 4 at +84 is therefore
    // bit 34 of the result.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return (uint64_t(memory::Load32(o + 84)) << 32) | memory::Load32(o + 80);
    });
    // The class casts answer the object for `castClass` only.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t offset, uint32_t from, uint32_t to, uint32_t ref) {
          EXPECT_EQ(o, object);
          EXPECT_EQ(offset, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(ref, 0u);
          castTo.push_back(to);
          return to == castClass ? o : 0u;
        });
    // The keyed lookup keeps its key in the record's first word, a mark of it in the second.
    const uint32_t db = Alloc(8);
    // All 16 slots lead to the same fake, so the tests do not depend on which slot the lookup goes
    // through.
    PlantU32(db, FixtureTable(std::vector<uint32_t>(16, FixtureSlot(815))));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // The second word is derived from the key, so the value lookup below can tell that both words
    // of a record were passed on and in the right order.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      memory::Store32(r, key), memory::Store32(r + 4, key ^ 0x5A5A);
      return r;
    });
    // Reads the name when a fake is called, not now, because some tests give the object another
    // name later.
    const auto name = [this] { return memory::Load32(object + 44); };
    // The existence check takes the addresses of three records and looks at their keys; the value
    // lookup after it takes the same records by value, as six words.
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        FixtureSlot(815), [this, db, name](uint32_t d, uint32_t column, uint32_t row, uint32_t table) {
          EXPECT_EQ(d, db);
          EXPECT_EQ(memory::Load32(column), 0x1BD304u);
          EXPECT_EQ(memory::Load32(row), name());
          EXPECT_EQ(memory::Load32(table), 0x1BD310u);
          return uint8_t(listed ? 1 : 0);
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x45381, [this, name](uint32_t c1, uint32_t c2, uint32_t r1, uint32_t r2, uint32_t t1, uint32_t t2) {
          EXPECT_EQ(std::vector<uint32_t>({c1, c2, r1, r2, t1, t2}),
                    std::vector<uint32_t>({0x1BD304u, 0x1BD304u ^ 0x5A5A, name(), name() ^ 0x5A5A, 0x1BD310u,
                                           0x1BD310u ^ 0x5A5A}));
          return listedValue;
        });
    // Answers no for the default hero 4, so no cue component is attached unless a test fakes this
    // again.
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t x) {
      EXPECT_EQ(x, PlayerSlotOf(0).heroIndex);
      return 0u;
    });
    // Normalises the vector in place and returns its former length: (0, -3, -4) becomes (0, -0.6,
    // -0.8) with the answer 5.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      const double n = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      d = {float(d.x / n), float(d.y / n), float(d.z / n)};
      return n;
    });
    // Answers a length of 0. The format is checked by its address, not by its text.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [](uint32_t b, uint32_t format, int32_t) {
      EXPECT_EQ(format, 0x1BD000u);
      memory::Store8(b, 0);
      return 0;
    });
    Fake<Thiscall, void(uint32_t)>(0x7E7D5, [this](uint32_t o) { Log(o == hero ? "turn tracks" : "turn ?"); });
    Fake<Thiscall, void(uint32_t)>(0x7E972, [this](uint32_t o) { Log(o == hero ? "upper tracks" : "upper ?"); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x7DA23, [this](uint32_t o, uint8_t k) {
      EXPECT_EQ(o, hero);
      Log("clear weights " + std::to_string(k));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t o, int32_t m) {
      EXPECT_EQ(o, hero);
      Log("carry " + std::to_string(m));
    });
    // Constants that the code under test reads from the image. Several can be recognised in the
    // expected calls: 0.75 is the animation rate of phase 1, 1.25 and 0.625 are the rates of phase
    // 3 for size classes 1 and 2, and 0.2 with 0.3 go with the play of entry 34.
    PlantF32(0x1B4948, 2.0f);
    PlantF32(0x1B49E0, 0.5f);
    PlantF32(0x1B4944, 0.75f);
    PlantF32(0x1B4FD4, 0.5f);
    PlantF32(0x1B49FC, 1.25f);
    PlantF32(0x1BD348, 0.625f);
    PlantF32(0x1B58D0, 0.2f);
    PlantF32(0x1B49C0, 0.3f);
    // The three animation entries in the order a heavy lift uses them: 32 after the snap, 33 at
    // the grab, 34 for the last phase. A light lift goes from 32 straight to 34.
    Animation(32, 20), Animation(33, 21), Animation(34, 22);
    candidate = object;
  }
  // The phase is a signed byte at +16 of the state. Writing it lets a test start or repeat a phase
  // without going through the earlier ones.
  void Phase(int8_t p) { PlantU8(State(13) + 16, uint8_t(p)); }
  int8_t Phase() { return int8_t(memory::Load8(State(13) + 16)); }
  // A `candidate` of 0 means that the search finds nothing, and a `castClass` of 0 makes both
  // casts fail, which leaves the object in neither liftable class.
  uint32_t heroHolder = 0, object = 0, part = 0, objectHolder = 0, candidate = 0, sizeClass = 1, castClass = 0;
  bool listed = false;  // the text database has the object's heavy entry, of value `listedValue`
  int32_t listedValue = 1;
  std::vector<uint32_t> castTo;
  std::vector<math::Vec3f> placed;
  std::vector<int32_t> turned;
  // The default is exactly the snap spot, so a test that does not set it has the hero arrive.
  math::Vec3f landed{0.0f, 1.0f, 10.0f};
};

TEST_F(HeroLiftStateTest, SnapArrivesWithinOne) {
  // The spot is (0, 1, 10): the contact (0, 2, 10) plus the normal (0, -1, 0) times the radius 1.
  struct Case {
    math::Vec3f landed;
    bool arrived;
  };
  // Height is judged apart from flat distance. The second landing is 1.118 from the spot in a
  // straight line yet arrives, being exactly 1 away on the ground and 0.5 in height. The third is
  // 1.00005 away on the ground and the fourth 0.6 off in height, so both fail.
  const Case cases[] = {{{0.0f, 1.0f, 10.0f}, true},   {{1.0f, 1.0f, 10.5f}, true},
                        {{1.0f, 1.01f, 10.0f}, false}, {{0.0f, 1.0f, 10.6f}, false}};
  for (const Case& k : cases) {
    // The previous case moved the hero, filled the list head and may have advanced the phase, so
    // all three are put back.
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    memory::Store32(State(13) + 20, 0);
    Phase(0);
    landed = k.landed;
    RunWith(kLiftUpdateAt, 13, Pad());
    if (k.arrived) {
      // The heading is taken from the negated normal: (0, -1, 0) gives y 1 and x -0, and the log
      // keeps the sign of the zero.
      EXPECT_EQ(calls, (std::vector<std::string>{"atan 1 -0", "snap 0 2 0", "heading 4000", "push e32 0 806"}));
      EXPECT_EQ(Phase(), 1);
      // Phase 0 stores what later phases need: +28 holds the y of the object's position (0, 3, 10)
      // and +48 the y of the contact normal (0, -1, 0).
      EXPECT_EQ(memory::LoadF32(State(13) + 28), 3.0f);
      EXPECT_EQ(memory::LoadF32(State(13) + 48), -1.0f);
    } else {
      // A hero who did not arrive is put back at the starting point (0, 0, 10) before the state is
      // given up, and the phase stays 0.
      EXPECT_EQ(calls, (std::vector<std::string>{"atan 1 -0", "snap 0 2 0", "place 0 0 10", "request -2"}));
      EXPECT_EQ(Phase(), 0);
    }
  }
}

// Both refusals come before any movement: the list has neither a snap nor a place call, just the
// request.
TEST_F(HeroLiftStateTest, NothingToLiftOrBusy) {
  candidate = 0;
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"request -2"}));
  candidate = object;
  // The search succeeds this time; the part's busy byte alone causes the refusal.
  PlantU32(part + 8, 1);
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"request -2"}));
  // Phases past 3 do nothing.
  Phase(4);
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroLiftStateTest, LightAndHeavyLifts) {
  // heavy: the text database lists the object with the value 1
  struct Case {
    bool listed;
    int32_t value;
    uint32_t size;
    bool heavy;
  };
  // Two separate things make a lift take the extra phase: a database entry whose value is exactly
  // 1, or size class 2. A listed object with the value 2 and size 1 remains light.
  for (const Case& k : {Case{false, 1, 1, false}, Case{true, 1, 1, true}, Case{true, 2, 1, false},
                        Case{false, 1, 2, false}}) {
    SCOPED_TRACE(testing::Message() << k.listed << " " << k.value << " " << k.size);
    // `heavy` is just the database answer, the one stored at +36. Size class 2 goes through phase
    // 2 as well but leaves that byte at 0.
    const bool isHeavy = k.heavy || k.size == 2;
    listed = k.listed, listedValue = k.value;
    sizeClass = k.size;
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    // Repeated for each case so that the stored position and the one found at the grab agree; a
    // lift is dropped when the object has moved too far.
    memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 3.0f, 10.0f};
    memory::Store32(State(13) + 20, 0);
    Phase(0);
    RunWith(kLiftUpdateAt, 13, Pad());
    ASSERT_EQ(Phase(), 1);
    // Event bit 0x10 is the grab moment in phase 1.
    animationEvents = 0x10;
    PlantU8(hero + 171, 4);
    castTo.clear();
    RunWith(kLiftUpdateAt, 13, Pad());
    EXPECT_EQ(calls, (std::vector<std::string>{"animate 0.75", "move 5 pad", "hold object", "carry 1",
                                               isHeavy ? "push e33 0 803" : "play e34 0.2 0.3 802"}));
    // Both casts are tried, in this order, though neither succeeds here.
    EXPECT_EQ(castTo, (std::vector<uint32_t>{0x1E385C, 0x1E3878}));
    EXPECT_EQ(memory::Load8(State(13) + 36), k.heavy ? 1 : 0);
    EXPECT_EQ(memory::Load32(State(13) + 40), k.size);
    if (isHeavy) {
      EXPECT_EQ(Phase(), 2);
      // The event bit is still set, so phase 2 ends after one step and starts the entry that a
      // light lift began at the grab.
      RunWith(kLiftUpdateAt, 13, Pad());
      EXPECT_EQ(calls, (std::vector<std::string>{"animate 1", "move 5 pad", "play e34 0.2 0.3 802"}));
    }
    EXPECT_EQ(Phase(), 3);
    // Both 0x10 and 0x20 are set. With 0x10 alone phase 3 makes the track calls but no request, as
    // the finish in TheSecondClassIsPlacedByItsName shows; the request 0 comes with 0x20.
    animationEvents = 0x30;
    RunWith(kLiftUpdateAt, 13, Pad());
    // The rate goes by size class and not by the heavy flag: a listed object of size 1 still
    // finishes at 1.25.
    EXPECT_EQ(calls, (std::vector<std::string>{k.size == 2 ? "animate 0.625" : "animate 1.25", "move 5 pad",
                                               "turn tracks", "upper tracks", "request 0"}));
    EXPECT_EQ(H().loadSizeClass, int32_t(k.size));
  }
}

// Heroes 5, 7 and 8 have the cue component attached to the hero and then to the lifted object,
// both with the object's size class.
TEST_F(HeroLiftStateTest, TheCueComponentGoesOnTheHeroAndTheObject) {
  PlayerSlotOf(0).heroIndex = 5;
  // Replaces the fake from SetUp, which answers 0 for whichever hero is in the slot.
  Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t x) { return x == 5 || x == 7 || x == 8 ? 1u : 0u; });
  std::vector<std::pair<uint32_t, int32_t>> cues;
  // Recorded apart from the call log, so the expected calls stay those of an ordinary heavy grab.
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x3158C, [&](uint32_t o, int32_t level) {
    cues.push_back({o, level});
    return true;
  });
  sizeClass = 2;
  memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
  memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 3.0f, 10.0f};
  memory::Store32(State(13) + 20, 0);
  Phase(0);
  RunWith(kLiftUpdateAt, 13, Pad());
  animationEvents = 0x10;
  PlantU8(hero + 171, 4);
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 0.75", "move 5 pad", "hold object", "carry 1", "push e33 0 803"}));
  EXPECT_EQ(cues, (std::vector<std::pair<uint32_t, int32_t>>{{hero, 2}, {object, 2}}));
}

// The grab moment of an object of the first liftable class: it goes into the hero's hands, lower
// and nearer when it is tall, raised when it is short, with the name-given shifts.
TEST_F(HeroLiftStateTest, TheFirstClassIsPlacedInTheHerosHands) {
  PlantF32(0x1B83D4, 2.0f), PlantF32(0x1B3E48, 0.5f), PlantF32(0x1B84E0, 1.5f), PlantF32(0x1B4B2C, 0.25f);
  PlantF32(0x1B49F4, 0.125f);
  PlantString(0x1BD33C, "beam"), PlantString(0x1BD32C, "side"), PlantString(0x1BD31C, "short");
  PlantString(0x1BD2B4, "partner");
  // The same table as in SetUp with slot 7 added, because this class is asked for its height.
  PlantU32(object, FixtureTable({FixtureSlot(700), FixtureSlot(701), FixtureSlot(702), 0, 0, 0, 0, FixtureSlot(707), 0,
                                 FixtureSlot(709), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, FixtureSlot(736), FixtureSlot(737)}));
  double height = 0.0;
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(707), [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return height;
  });
  std::vector<std::pair<float, float>> atans;
  // Keeps the arguments as numbers instead of logging them. The snap in phase 0 calls this too, so
  // the list is cleared between the two steps.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return 0x4000;
  });
  castClass = 0x1E385C;
  // D = the unit vector from the object at (0, 4, 14) to the hero at (0, 1, 10): (0, -0.6, -0.8)
  struct Case {
    const char* name;
    double height;
    uint32_t high;
    bool placed;
    math::Vec3f at;
  };
  // A tall "crate" moves 0.25 along D and drops 0.5: y = 4 - 0.15 = 3.85, z = 14 - 0.2 - 0.5 =
  // 13.3. "BEAM" moves 1.5 further along D, and "side" shifts 0.6 x 0.75 = 0.45 at a right angle.
  // Height 2.0 counts as short, which raises the object by 0.125 with no pull towards the hero;
  // "Short" adds 1.5 along D, giving y 3.1 and z 12.925. "partner" is placed where it already is.
  // Upper and lower case make no difference to the names.
  for (const Case& k : {Case{"crate", 3.0, 0, true, {0.0f, 3.85f, 13.3f}},
                        Case{"BEAM", 3.0, 0, true, {0.0f, 2.95f, 12.1f}},
                        Case{"side", 3.0, 0, true, {0.45f, 3.85f, 13.3f}},
                        Case{"crate", 2.0, 0, true, {0.0f, 4.0f, 14.125f}},
                        Case{"Short", 2.0, 0, true, {0.0f, 3.1f, 12.925f}},
                        Case{"partner", 1.0, 0, true, {0.0f, 4.0f, 14.0f}},
                        Case{"crate", 3.0, 4, false, {}}}) {
    SCOPED_TRACE(testing::Message() << k.name << " " << k.height << " high " << k.high);
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 4.0f, 14.0f};
    memory::Store32(object + 44, AllocString(k.name));
    // A 4 in the high mask word keeps the object from being placed or turned, though it is still
    // handed to the holder.
    memory::Store32(object + 84, k.high);
    memory::Store32(State(13) + 20, 0);
    height = k.height;
    Phase(0);
    RunWith(kLiftUpdateAt, 13, Pad());
    ASSERT_EQ(Phase(), 1);
    placed.clear(), turned.clear(), atans.clear(), castTo.clear();
    animationEvents = 0x10;
    RunWith(kLiftUpdateAt, 13, Pad());
    // Cleared so that phase 0 of the next case does not run with the grab event set.
    animationEvents = 0;
    EXPECT_TRUE(Called("hold object"));
    // The second cast is tried even though the first has succeeded.
    EXPECT_EQ(castTo, (std::vector<uint32_t>{0x1E385C, 0x1E3878}));
    if (!k.placed) {
      EXPECT_TRUE(placed.empty());
      EXPECT_TRUE(turned.empty());
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].x, k.at.x, 1e-5);
    EXPECT_NEAR(placed[0].y, k.at.y, 1e-5);
    EXPECT_NEAR(placed[0].z, k.at.z, 1e-5);
    ASSERT_EQ(atans.size(), 1u);
    EXPECT_NEAR(atans[0].first, 0.6f, 1e-6);  // -D.y
    EXPECT_EQ(atans[0].second, 0.0f);         // -D.x
    EXPECT_EQ(turned, std::vector<int32_t>{0x4000});
  }
}

// The second liftable class: a heavy one starts its heavy lift and rumbles; its name picks how it
// is placed and turned; at the finish a release-ready one ends its lift.
TEST_F(HeroLiftStateTest, TheSecondClassIsPlacedByItsName) {
  PlantF32(0x1B4B2C, 0.25f), PlantF32(0x1B4994, 0.375f), PlantF32(0x1B4A68, 0.625f), PlantF32(0x1B4788, 0.25f);
  PlantString(0x1BD2F4, "turn"), PlantString(0x1BD2E4, "up"), PlantString(0x1BD274, "heavy");
  PlantString(0x1BD2D4, "post");
  std::vector<std::pair<float, float>> atans;
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return 0x2000;
  });
  castClass = 0x1E3878;
  std::vector<std::string> lifts;
  // Goes to its own list, while the end of the lift below is logged with the other calls because
  // its position among them matters.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDB750, [&](uint32_t y, uint32_t f) {
    EXPECT_EQ(y, object);
    lifts.push_back("heavy " + std::to_string(f));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDB7C1, [&](uint32_t y, uint32_t f) {
    EXPECT_EQ(y, object);
    Log("end " + std::to_string(f));
  });
  std::vector<float> rumbles;
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [&](float s, int32_t f) {
    EXPECT_EQ(f, 0);
    rumbles.push_back(s);
  });
  // hero at (0, 1, 10), object at (-3, 5, 14): the flat direction to the hero D2 = (0.6, -0.8, 0)
  struct Case {
    const char* name;
    std::vector<math::Vec3f> at;
    std::vector<std::pair<float, float>> atan;
    std::vector<int32_t> turned;
  };
  // "Turn" shifts by 0.25 at a right angle to D2: (-0.8, -0.6) x 0.25 = (-0.2, -0.15), and takes
  // its angle from -D2. "up" rises by 0.375 and takes its angle from the plain difference (-3, 4),
  // not normalised. "heavy" copies the hero's heading 0x1000 without being moved. "post" moves
  // 0.375 along D2, which is (0.225, -0.3), and rises by 0.625 without turning. An empty list
  // means that the call must not happen.
  for (const Case& k : {Case{"Turn", {{-3.2f, 4.85f, 14.0f}}, {{0.8f, -0.6f}}, {0x2000}},
                        Case{"up", {{-3.0f, 5.0f, 14.375f}}, {{4.0f, -3.0f}}, {0x2000}},
                        Case{"heavy", {}, {}, {0x1000}},
                        Case{"post", {{-2.775f, 4.7f, 14.625f}}, {}, {}},
                        Case{"crate", {}, {}, {}}}) {
    SCOPED_TRACE(k.name);
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    memory::Ref<math::Vec3f>(object + 1900) = {-3.0f, 5.0f, 14.0f};
    memory::Store32(object + 44, AllocString(k.name));
    memory::Store32(State(13) + 20, 0);
    Phase(0);
    RunWith(kLiftUpdateAt, 13, Pad());
    ASSERT_EQ(Phase(), 1);
    // Drops the angle call made by the snap, leaving what the grab itself does.
    placed.clear(), turned.clear(), atans.clear();
    animationEvents = 0x10;
    RunWith(kLiftUpdateAt, 13, Pad());
    animationEvents = 0;
    ASSERT_EQ(placed.size(), k.at.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_NEAR(placed[i].x, k.at[i].x, 1e-5);
      EXPECT_NEAR(placed[i].y, k.at[i].y, 1e-5);
      EXPECT_NEAR(placed[i].z, k.at[i].z, 1e-5);
    }
    ASSERT_EQ(atans.size(), k.atan.size());
    for (size_t i = 0; i < atans.size(); ++i) {
      EXPECT_NEAR(atans[i].first, k.atan[i].first, 1e-6);
      EXPECT_NEAR(atans[i].second, k.atan[i].second, 1e-6);
    }
    EXPECT_EQ(turned, k.turned);
  }
  // heavy: the heavy lift starts and all players rumble with (size class + 1) x 0.25
  listed = true;
  sizeClass = 2;
  lifts.clear();
  // The object goes straight ahead of the hero again; its name is still "crate", so the name adds
  // no placement or turn.
  memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 4.0f, 14.0f};
  memory::Store32(State(13) + 20, 0);
  Phase(0);
  RunWith(kLiftUpdateAt, 13, Pad());
  animationEvents = 0x10;
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(lifts, std::vector<std::string>{"heavy 0"});
  // (2 + 1) x 0.25 = 0.75. The list was not cleared after the cases above, so a single entry also
  // shows that the unlisted objects caused no rumble.
  EXPECT_EQ(rumbles, std::vector<float>{0.75f});
  // the finish: only a release-ready object (byte +227 set, +228 clear) ends its lift
  for (const auto& [ready, busy, ends] : {std::tuple{1, 0, true}, std::tuple{1, 1, false}, std::tuple{0, 0, false}}) {
    PlantU8(object + 227, uint8_t(ready)), PlantU8(object + 228, uint8_t(busy));
    // Phase 3 is entered directly, with the object and size class 2 left over from the heavy grab
    // and event bit 0x10 still set.
    Phase(3);
    RunWith(kLiftUpdateAt, 13, Pad());
    std::vector<std::string> expected = {"animate 0.625", "move 5 pad", "turn tracks", "upper tracks"};
    // The end of the lift belongs after the move and before the two track calls.
    if (ends) expected.insert(expected.begin() + 2, "end 1");
    EXPECT_EQ(calls, expected) << ready << busy;
  }
}

// The lift sound: variant 1 + (the stepped generator >> 16) mod 3, played at the hero.
TEST_F(HeroLiftStateTest, TheLiftSoundIsAVariantPlayedAtTheHero) {
  PlantU32(0x2AFA28, 1);  // steps to 0x3C88596C: 0x3C88 = 15496, mod 3 = 1, variant 2
  PlantU32(table, AllocString("HEROPACK"));
  std::vector<int32_t> variants;
  // Takes the place of the SetUp fake and answers 5, the length of "lift2".
  Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [&](uint32_t b, uint32_t format, int32_t v) {
    EXPECT_EQ(format, 0x1BD000u);
    variants.push_back(v);
    memory::WriteGuestCString(b, "lift" + std::to_string(v), 32);
    return 5;
  });
  std::vector<std::string> finds;
  // The address returned here is the item that the sound call has to receive, seen there as E9000.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t name, uint32_t load) {
    finds.push_back(memory::ReadGuestCString(pack, 16) + " " + memory::ReadGuestCString(name, 32) + " " + std::to_string(load));
    return 0x0E9000u;
  });
  std::vector<std::string> sounds;
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t item, float x, float y, float z, float v) {
    sounds.push_back(Hex(item) + " " + F(x) + " " + F(y) + " " + F(z) + " " + F(v));
    return 1;
  });
  memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
  Phase(0);
  RunWith(kLiftUpdateAt, 13, Pad());
  animationEvents = 0x10;
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(variants, std::vector<int32_t>{2});
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x3C88596Cu);
  EXPECT_EQ(finds, std::vector<std::string>{"HEROPACK lift2 1"});
  // The sound is at (0, 1, 10), where the snap left the hero, and not at the starting point (0, 0,
  // 10).
  EXPECT_EQ(sounds, std::vector<std::string>{"E9000 0 1 10 1"});
  // hero 6 gets its jet component at the grab
  PlayerSlotOf(0).heroIndex = 6;
  std::vector<uint32_t> jets;
  Fake<Cdecl, void(uint32_t)>(0x35E58, [&](uint32_t h) { jets.push_back(h); });
  // A second lift in the same test: list head, phase and events go back to their starting values
  // before phase 0 runs.
  memory::Store32(State(13) + 20, 0);
  Phase(0);
  animationEvents = 0;
  RunWith(kLiftUpdateAt, 13, Pad());
  animationEvents = 0x10;
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(jets, std::vector<uint32_t>{hero});
}

// The snap marks the render part of heroes 11 and 12 (and 3 in option 11) with bit 1, hero 9's
// with bit 2.
TEST_F(HeroLiftStateTest, TheSnapMarksTheRenderPartOfSomeHeroes) {
  std::vector<uint32_t> heroSlots(42, 0);
  // Copies the table SetUp planted, fakes included, and adds slot 38, which hands out the render
  // part.
  for (uint32_t k = 0; k < 42; ++k) heroSlots[k] = memory::Load32(memory::Load32(hero) + 4 * k);
  heroSlots[38] = FixtureSlot(38);
  PlantU32(hero, FixtureTable(heroSlots));
  const uint32_t renderPart = Alloc(16);
  PlantU32(renderPart, FixtureTable({0, 0, 0, 0, 0, 0, 0, FixtureSlot(957), FixtureSlot(958)}));
  Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(38), [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return renderPart;
  });
  // The flags already hold 0x40, so the expected 0x41 and 0x42 show that the new bit is added to
  // the old value instead of replacing it.
  Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(957), [&](uint32_t p) {
    EXPECT_EQ(p, renderPart);
    return 0x40u;
  });
  std::vector<uint32_t> written;
  Fake<Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(958), [&](uint32_t p, uint32_t f) {
    EXPECT_EQ(p, renderPart);
    written.push_back(f);
  });
  int32_t option = 0;
  // Captures `option` by reference, so each case changes the answer by assigning the variable.
  Fake<Cdecl, int32_t()>(0x4A93B, [&] { return option; });
  struct Case {
    int32_t index, option;
    std::vector<uint32_t> written;
  };
  // Hero 3 is marked with option 11 but not with 10, and hero 4 not even with 11: the option
  // counts together with the hero.
  for (const Case& k : {Case{11, 0, {0x41}}, Case{12, 0, {0x41}}, Case{3, 11, {0x41}}, Case{3, 10, {}}, Case{9, 0, {0x42}},
                        Case{4, 11, {}}}) {
    PlayerSlotOf(0).heroIndex = k.index;
    option = k.option;
    written.clear();
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    memory::Store32(State(13) + 20, 0);
    Phase(0);
    RunWith(kLiftUpdateAt, 13, Pad());
    EXPECT_EQ(Phase(), 1);
    EXPECT_EQ(written, k.written) << k.index << " " << k.option;
  }
}

// Phase 0 stored the object at y 3; at the grab it stands 0.6 away from there. The step still
// animates and moves, then asks for state 0 without a hold or carry call.
TEST_F(HeroLiftStateTest, ObjectLostBeforeTheGrab) {
  Phase(0);
  RunWith(kLiftUpdateAt, 13, Pad());
  memory::Ref<math::Vec3f>(object + 1900) = {0.0f, 3.6f, 10.0f};  // moved away
  animationEvents = 0x10;
  RunWith(kLiftUpdateAt, 13, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 0.75", "move 5 pad", "request 0"}));
}

// The exit routine is run by itself, with no lift before it, and makes this one call.
TEST_F(HeroLiftStateTest, ExitClearsTheUpperWeights) {
  Run(kLiftExitAt, 13);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear weights 1"}));
}

}  // namespace
}  // namespace hero
