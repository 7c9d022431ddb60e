/*
 * Runs the grab's guest routines against planted guest memory and faked engine calls, then
 * compares what they returned, stored and called. Each test puts characters into hits, which the
 * faked ray query hands out as its hit list, and into entries, which the faked database lookups
 * answer from. The search tests read the returned candidate, while the update tests step the phase
 * kept in the state 14 record and compare the ordered call log. A run of the update needs the
 * phase, the hero's position and the byte at hero + 171 set first, because the routine carries on
 * from whatever they hold.
 */
#include "title/hero/hero_grab_state.h"

#include <map>

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroGrabStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 0;
    H().liftClass = 1;
    PlayerSlotOf(0).heroIndex = 4;
    // The hero gets a new method table here. Slots 0, 1, 2, 34 and 41 are copied from the
    // fixture's table so that its fakes go on answering; a slot that is neither copied nor filled
    // below stays 0.
    std::vector<uint32_t> heroSlots(42, 0);
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[3] = FixtureSlot(3);
    heroSlots[5] = FixtureSlot(5);
    heroSlots[36] = FixtureSlot(36);
    PlantU32(hero, FixtureTable(heroSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(3), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 0x2000u;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 1.0;
    });
    // The hero's holder and the holder inside each character share this table, so one fake serves
    // both and tells them apart by the address it is called with.
    holderVtable = FixtureTable({0, 0, 0, FixtureSlot(803), 0, 0, FixtureSlot(806)});
    heroHolder = Alloc(8);
    PlantU32(heroHolder, holderVtable);
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(36), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return heroHolder;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(FixtureSlot(803), [this](uint32_t h, uint32_t by, uint32_t t) {
      EXPECT_EQ(h, heroHolder);
      EXPECT_EQ(by, hero);
      Log("hold " + Hex(t));
    });
    // The answer comes from the byte at +4 of the holder asked, so a test could mark the hero's
    // holder or a single character's as occupied without a new fake.
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(806), [](uint32_t h) { return memory::Load8(h + 4); });
    objectVtable = FixtureTable({FixtureSlot(700), FixtureSlot(701), 0, 0, 0, FixtureSlot(705), 0, 0, 0,
                                 FixtureSlot(709), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, FixtureSlot(736), FixtureSlot(737)});
    partVtable = FixtureTable({0, 0, FixtureSlot(902), 0, 0, 0, 0, 0, 0, FixtureSlot(909)});
    // A character answers out of its own memory: position at +1900, the slot 5 float at +1912,
    // size class at +1916, holder at +1920 and attachment part at +1940. Changing one of these
    // words is enough to change what the grab sees.
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(701), [](uint32_t o) { return o + 1900; });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(705), [](uint32_t o) { return memory::LoadF32(o + 1912); });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(709), [](uint32_t o) { return memory::Load32(o + 1916); });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(736), [](uint32_t o) { return o + 1920; });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(737), [](uint32_t o) { return o + 1940; });
    // The attachment part's flags (slot 2) and busy test (slot 9) answer bytes, as the attachment
    // member's own routines do: the rest of the result register keeps what it held.
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(902), [](uint32_t p) { return memory::Load8(p + 4); });
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(909), [](uint32_t p) { return memory::Load8(p + 8); });
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, int32_t heading, float length, float width, uint32_t a, uint32_t b,
                        uint32_t list, uint32_t d, float e, uint32_t last) {
          rays.push_back(F(x) + " " + F(y) + " " + F(z) + " " + Hex(uint32_t(heading)) + " " + F(length) + " " +
                         F(width) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + " " +
                         F(e) + " " + std::to_string(last));
          // The list head has to arrive empty, since the fake writes its first node straight into
          // it.
          EXPECT_EQ(memory::Load32(list), 0u);
          rayLists.push_back(list);
          // Nodes are appended at the tail: link starts at the list head and then moves to the
          // newest node, whose word 0 is the next pointer and whose word +12 is the object. Hits
          // {a, b} thus become head, a, b, in the order the test gave.
          uint32_t link = list;
          for (uint32_t o : hits) {
            const uint32_t node = Alloc(16);
            memory::Store32(link, node);
            memory::Store32(node + 12, o);
            link = node;
          }
        });
    // Kept in call order, so comparing this with rayLists shows that a list was neither leaked nor
    // released twice.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) { released.push_back(h); });
    const uint32_t db = Alloc(8);
    // All sixteen slots hold the same fake, so the test does not depend on which slot the query
    // goes through.
    PlantU32(db, FixtureTable(std::vector<uint32_t>(16, FixtureSlot(815))));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // A key object is reduced to its first word, the key's address. That is why the two lookups
    // can load row and col back and use them as the pair in entries.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      memory::Store32(r, key);
      return r;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        FixtureSlot(815), [this](uint32_t, uint32_t table, uint32_t row, uint32_t col) {
          EXPECT_EQ(memory::Load32(table), 0x1B4CC8u);
          return uint8_t(entries.count({memory::Load32(row), memory::Load32(col)}));
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x45381, [this](uint32_t, uint32_t, uint32_t row, uint32_t, uint32_t col, uint32_t) {
          // at() throws for a pair that was not planted, so reading a value without asking for its
          // existence first breaks the test instead of yielding 0.
          return entries.at({row, col});
        });
    // Normalises in place and returns the former length. A zero vector would divide by zero, so
    // the tests keep character and search point apart.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      p = {float(p.x / l), float(p.y / l), float(p.z / l)};
      return l;
    });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(ignore | narrow | contact, 0u);
          Log("move " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)) + " " + F(memory::LoadF32(d + 8)) + " " +
              std::to_string(quiet));
          // The hero lands where the test says, whatever step was asked for. Setting landed
          // therefore decides whether the trial move of the reach query counts as having arrived.
          memory::Ref<math::Vec3f>(position) = landed;
          return 0u;
        });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      // The arguments are recorded in the order y, x and the returned angle is fixed, so the
      // facing is checked by its input and not by the angle.
      faces.push_back({y, x});
      return 0x4000;
    });
    // Links a handle to an object with the node layout of the ray list: the handle's word points
    // at a node and the object is at +12.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t, uint32_t v) {
      const uint32_t node = Alloc(16);
      memory::Store32(node + 12, v);
      memory::Store32(a, node);
      return node;
    });
    Fake<Cdecl, int32_t()>(0x4A93B, [] { return 0; });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [this](uint32_t a, uint32_t b) {
      // Only the addresses are checked and the distance is always 0. The spot must lie in the
      // state record at +24, and the grabbed character must be hits[0], so a test with several
      // hits could not use this fake as it stands.
      EXPECT_EQ(a, State(14) + 24);  // the spot reached
      EXPECT_TRUE(!hits.empty() && b == hits[0] + 1900);  // the character's position
      return 0.0;
    });
    Fake<Thiscall, void(uint32_t)>(0x10A0B4, [this](uint32_t t) { Log("taken " + Hex(t)); });
    // The fixture's default hero is 4, for which this answers 0, so the ordinary grab logs contain
    // no glow line.
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t x) { return x == 5 || x == 7 || x == 8 ? 1u : 0u; });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x3158C, [this](uint32_t o, int32_t s) {
      Log("glow " + Hex(o) + " " + std::to_string(s));
      return true;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [](uint32_t b, uint32_t, int32_t) {
      memory::Store8(b, 0);
      return 0;
    });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t f) {
      Log("rumble " + F(s) + " " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) {
      EXPECT_EQ(h, hero);
      Log("carry " + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t)>(0x7E910, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("move tracks");
    });
    // The planted constants are exact in binary, so products print as short text and can be
    // compared as strings. The 6 and 2 come back as the ray's length and width, and 1.25 and 0.625
    // as the last animation speeds for size 1 and size 2.
    PlantF32(0x1B83D4, 6.0f);
    PlantF32(0x1B478C, 2.0f);
    PlantF32(0x1B4994, 1.0f);
    PlantF32(0x1B4948, 2.0f);
    PlantF32(0x1B49E0, 0.5f);
    PlantF32(0x1B4944, 0.75f);
    PlantF32(0x1B4FD4, 0.5f);
    PlantF32(0x1B4788, 0.25f);
    PlantF32(0x1B49FC, 1.25f);
    PlantF32(0x1BD348, 0.625f);
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    Animation(38, 10), Animation(39, 11), Animation(40, 12);
  }
  // Builds a character at x 0 that can be grabbed. The address of its name text, stored at +44, is
  // also its row key in entries. A negative strength plants no strength entry at all, which is a
  // different case from a strength of 0.
  uint32_t Character(float y, float z, const std::string& name, int32_t strength) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, objectVtable);
    memory::Ref<math::Vec3f>(o + 1900) = {0.0f, y, z};
    PlantF32(o + 1912, 1.0f);
    PlantU32(o + 1916, 1);
    PlantU32(o + 1920, holderVtable);
    PlantU32(o + 1940, partVtable);
    // This is the part's word at +4, which its slot 2 fake reads as the flags byte.
    PlantU32(o + 1944, 1);
    const uint32_t text = AllocString(name);
    PlantU32(o + 44, text);
    entries[{text, 0x1BD34C}] = 1;
    if (strength >= 0) entries[{text, 0x1BD2C4}] = strength;
    return o;
  }
  // Offset 16 is the signed phase byte of the grab record.
  void Phase(int8_t p) { PlantU8(State(14) + 16, uint8_t(p)); }
  int8_t Phase() { return int8_t(memory::Load8(State(14) + 16)); }
  uint32_t holderVtable = 0, heroHolder = 0, objectVtable = 0, partVtable = 0;
  std::vector<uint32_t> hits, rayLists, released;
  std::vector<std::pair<float, float>> faces;
  std::vector<std::string> rays;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> entries;
  // Default landing point, 2 along y from the hero's start; it matches the spot for a character at
  // y 4, and the reach test replaces it.
  math::Vec3f landed{0.0f, 2.0f, 10.0f};
};

// The hero's lift class is 1. The brute with strength 2 is beyond it, the bird is 1.5 above the
// search point, and the guard with strength 1 and a height gap of 0.5 passes, although it comes
// last in the hit list.
TEST_F(HeroGrabStateTest, StrengthAndHeightPickTheCandidate) {
  const uint32_t strong = Character(3, 10, "brute", 2);
  const uint32_t high = Character(3, 11.5f, "bird", -1);
  const uint32_t fine = Character(3, 10.5f, "guard", 1);
  hits = {strong, high, fine};
  // One block for both results: the contact in the first 12 bytes, the normal in the next 12.
  const uint32_t out = Alloc(24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
                kGrabFindCandidateAt, State(14), 0.0f, 0.0f, 10.0f, 0x2000, out, out + 12)),
            fine);
  // The normal points from the character at (0, 3, 10.5) to the search point at (0, 0, 10). That
  // is (0, -3, -0.5) with length sqrt(9.25), so its y is -3 / sqrt(9.25).
  EXPECT_FLOAT_EQ(memory::LoadF32(out + 16), -3.0f / std::sqrt(9.25f));
  // One ray from the point along the heading, 6 long and 2 wide; its hit list released once.
  EXPECT_EQ(rays, std::vector<std::string>{"0 0 10 2000 6 2 0 0 0 0 1"});
  EXPECT_EQ(released, rayLists);
  // Without a grabbable entry nothing is found; while holding, nothing is searched.
  entries.erase({memory::Load32(fine + 44), 0x1BD34C});
  // With the guard's entry gone the brute is still too strong and the bird still too high, so no
  // hit is left to fall back on.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
                kGrabFindCandidateAt, State(14), 0.0f, 0.0f, 10.0f, 0x2000, 0u, 0u)),
            0u);
  EXPECT_EQ(released, rayLists);  // found nothing: released all the same
  EXPECT_EQ(released.size(), 2u);
}

TEST_F(HeroGrabStateTest, ReachableWithinTwiceTheRadius) {
  // Character at (0, 3, 10): the spot is (0, 1, 10).
  hits = {Character(3, 10, "guard", -1)};
  // The trial move ends exactly on the spot, so the character counts as reachable.
  landed = {0.0f, 1.0f, 10.0f};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kGrabFindReachableAt, State(14))), hits[0]);
  // The query must not leave the hero displaced: after the trial it is placed back at its start,
  // which the log shows as the second call.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 2 0 1", "place 0 0 10"}));  // the trial, then back
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kGrabFindReachableRestAt, State(14))), hits[0]);
  // Two radii away or more: no trial.
  calls.clear();
  memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
  // One unit further out, the spot moves from y 1 to y 2. With a hero radius of 1 that is exactly
  // two radii away, so this pins the limit itself as out of reach.
  hits = {Character(4, 10, "guard", -1)};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kGrabFindReachableAt, State(14))), 0u);
  EXPECT_FALSE(CalledPrefix("move"));
}

// Size 1 goes from phase 1 straight to 3, while size 2 passes through phase 2 with an animation of
// its own. Both end in the same hand-over, apart from the animation speed.
TEST_F(HeroGrabStateTest, GrabAndFinish) {
  for (const uint32_t size : {1u, 2u}) {
    hits = {Character(3, 10, "guard", -1)};
    PlantU32(hits[0] + 1916, size);
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    // The previous round leaves this byte at 4, which would trigger the grab moment at once.
    PlantU8(hero + 171, 0);
    Phase(0);
    faces.clear();
    RunWith(kGrabUpdateAt, 14, Pad());
    EXPECT_EQ(Phase(), 1);
    // Facing against the contact normal (0, -1, 0) of the character at (0, 3).
    EXPECT_EQ(faces, (std::vector<std::pair<float, float>>{{1.0f, 0.0f}}));
    EXPECT_TRUE(Called("push e38 0 806"));
    // Nothing until the animation's flag comes.
    RunWith(kGrabUpdateAt, 14, Pad());
    EXPECT_EQ(Phase(), 1);
    EXPECT_FALSE(CalledPrefix("taken"));
    PlantU8(hero + 171, 4);
    RunWith(kGrabUpdateAt, 14, Pad());
    // The grab moment in order: the character is taken, held, carried; the rumble by its size
    // class ((size + 1) x 0.25) and the next animation.
    const std::string t = Hex(hits[0]);
    EXPECT_EQ(calls, (std::vector<std::string>{"animate 0.75", "move 5 pad", "taken " + t, "hold " + t, "carry 4",
                                               size == 2 ? "rumble 0.75 0" : "rumble 0.5 0",
                                               size == 2 ? "push e39 0 803" : "push e40 0 806"}));
    if (size == 2) {
      EXPECT_TRUE(Called("push e39 0 803"));
      EXPECT_EQ(Phase(), 2);
      // Phase 2 waits for this animation event. It is cleared right after the run so that the last
      // phase does not see it.
      animationEvents = 0x10;
      RunWith(kGrabUpdateAt, 14, Pad());
      animationEvents = 0;
      EXPECT_TRUE(Called("push e40 0 806"));
    } else {
      EXPECT_TRUE(Called("push e40 0 806"));
    }
    EXPECT_EQ(Phase(), 3);
    // A nonzero count is planted to show that the hand-over resets it.
    H().heavyHits = 3;
    RunWith(kGrabUpdateAt, 14, Pad());
    EXPECT_EQ(calls, (std::vector<std::string>{size == 2 ? "animate 0.625" : "animate 1.25", "move 5 pad",
                                               "move tracks", "request 0"}));
    // The carry takes the size class over from the grabbed character.
    EXPECT_EQ(H().loadSizeClass, int32_t(size));
    EXPECT_EQ(H().heavyHits, 0);
  }
}

// Heroes 5, 7 and 8 have the hero's cue component attached with the object's size class.
TEST_F(HeroGrabStateTest, TheCueComponentGoesOnTheHeroWithTheSizeClass) {
  PlayerSlotOf(0).heroIndex = 7;
  hits = {Character(3, 10, "guard", -1)};
  PlantU32(hits[0] + 1916, 2);
  memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
  PlantU8(hero + 171, 0);
  Phase(0);
  // The first run only starts the grab; the component is attached in the second, once the flag at
  // hero + 171 is set.
  RunWith(kGrabUpdateAt, 14, Pad());
  PlantU8(hero + 171, 4);
  RunWith(kGrabUpdateAt, 14, Pad());
  EXPECT_TRUE(CalledPrefix("taken"));
  std::vector<std::string> glows;
  for (const std::string& s : calls)
    if (s.rfind("glow", 0) == 0) glows.push_back(s);
  // Comparing the whole list also proves that it is attached just once, to the hero and not to the
  // grabbed character.
  EXPECT_EQ(glows, std::vector<std::string>{"glow " + Hex(hero) + " 2"});
}

}  // namespace
}  // namespace hero
