/*
 * Runs the hover routines at their guest addresses while the routines they call are replaced by
 * fakes. SetUp plants the tables, constants and button masks they read. Many of the fakes check
 * their arguments and add a line to one shared log, so a test can compare which calls were made
 * and in what order. Other fakes answer from fixture fields such as powerAnswer, floorFlag and
 * handle, so a test picks a branch by setting those before the call. Results that are not calls
 * are read back from hero and state memory.
 */
#include "title/hero/hero_hover_state.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroHoverStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 0;
    PlayerSlotOf(0).heroIndex = 5;
    // The holder is the object that the hero's slot 36 returns. Of its 14 slots only three have a
    // routine: 2 gives the handle, 13 writes an offset and 12 receives one.
    holder = Alloc(16);
    std::vector<uint32_t> holderSlots(14, 0);
    holderSlots[2] = FixtureSlot(402);
    holderSlots[12] = FixtureSlot(412);
    holderSlots[13] = FixtureSlot(413);
    PlantU32(holder, FixtureTable(holderSlots));
    handle = Alloc(4);
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(402), [this](uint32_t o) {
      EXPECT_EQ(o, holder);
      return handle;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FixtureSlot(413), [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, holder);
      // ThrowFromOverTheHead expects this offset to come back through slot 12 with only z changed,
      // from 3 to 3.5.
      memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, float, float, float)>(FixtureSlot(412), [this](uint32_t o, float x, float y, float z) {
      EXPECT_EQ(o, holder);
      Log("offset " + F(x) + " " + F(y) + " " + F(z));
    });
    std::vector<uint32_t> heroSlots(42, 0);
    // These slots keep the routines of the base fixture. Slots 7 and 36 get fakes below, and the
    // rest stay 0, so a new virtual call on the hero needs its slot filled here first.
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[7] = FixtureSlot(7);
    heroSlots[36] = FixtureSlot(36);
    PlantU32(hero, FixtureTable(heroSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(36), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return holder;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(7), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      // Half of this 4.0 gives the distance of 2 at which the dive takes over in
      // HeightAndTheFallIntoADive.
      return 4.0;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6600u; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7CD58, [this](uint32_t m, int32_t k) {
      EXPECT_EQ(m, 0x6600u);
      Log("notice " + std::to_string(k));
    });
    Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
      EXPECT_EQ(i, H().player);
      return enterPad;
    });
    // Stands in for the angle lookup with fixed answers. The enter pad's stick (0, 1) fails the
    // first test and passes the second, giving the 0x3000 that EnterAndExit expects; swapped
    // arguments would give 0x1000.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float a, float b) { return a > 0 ? 0x1000 : b > 0 ? 0x3000 : 0; });
    // Each hero routine is handed this hero; the log names the calls that take more.
    Fake<Thiscall, void(uint32_t)>(0x7F419, [this](uint32_t h) { Log(Own(h, "envelope on")); });
    Fake<Thiscall, void(uint32_t)>(0x7F45C, [this](uint32_t h) { Log(Own(h, "envelope off")); });
    Fake<Thiscall, void(uint32_t)>(0x7F2A8, [this](uint32_t h) { Log(Own(h, "ground height")); });
    Fake<Thiscall, int32_t(uint32_t)>(0x7E7A9, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return H().carryMode;
    });
    Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) { Log(Own(h, "drop")); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
      Log(Own(h, "release " + std::to_string(w)));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) { Log(Own(h, "carry " + std::to_string(m))); });
    Fake<Cdecl, void(uint32_t)>(0x309A5, [this](uint32_t h) { Log(Own(h, "wing component")); });
    Fake<Cdecl, void(uint32_t)>(0x308EF, [this](uint32_t h) { Log(Own(h, "jet component")); });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x79371, [this](uint32_t level, uint32_t h) {
      EXPECT_EQ(level, memory::Load32(0x2AFD54));
      EXPECT_EQ(h, hero);
      // The dive test measures from this 10.0 and not from the groundHeight field: at height 11.5
      // the gap is 1.5, under the limit of 2, while the field's 9.0 would leave 2.5.
      return 10.0;
    });
    Fake<Cdecl, double(int32_t)>(0x7D9A3, [this](int32_t player) {
      EXPECT_EQ(player, H().player);
      return 1.0;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [this](uint32_t v) {
      // Keeps the vector itself, since the fixed 0.5 returned below says nothing about what was
      // measured. Tests check the vector and the stored result separately.
      moved.push_back(memory::Ref<math::Vec3f>(v));
      return 0.5;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [this](uint32_t h, uint32_t pad) {
      EXPECT_EQ(h, hero);
      powerPad = pad;
      return powerAnswer;
    });
    Fake<Cdecl, uint8_t(int32_t)>(0x7F241, [this](int32_t player) {
      EXPECT_EQ(player, H().player);
      return floorFlag;
    });
    Fake<Thiscall, void(uint32_t, int32_t, uint8_t)>(0x86053, [this](uint32_t s, int32_t kind, uint8_t r) {
      EXPECT_EQ(s, hero + 1216);
      Log("melee " + std::to_string(kind) + " " + std::to_string(r));
    });
    Fake<Cdecl, bool(int32_t, int32_t)>(0x81BB8, [this](int32_t player, int32_t state) {
      EXPECT_EQ(player, H().player);
      EXPECT_EQ(state, H().currentState);
      return true;
    });
    // Returns a 64-bit mask whose high word comes from object + 84 and whose low word is 0, so a
    // planted 4 becomes bit 34.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return uint64_t(memory::Load32(o + 84)) << 32; });
    // The local copy of the holder's handle is released, not the holder's own.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t l) {
      EXPECT_EQ(l, handleCopy);
      EXPECT_NE(l, handle);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [this](uint32_t self, uint32_t src) {
      EXPECT_EQ(src, handle);
      // Remembers where the local copy lives, so that the release fake above can tell it from the
      // holder's own handle.
      handleCopy = self;
      memory::Store32(self, memory::Load32(src));
      return self;
    });
    PlantF32(0x1BD26C, 0.5f);
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1B83E0, 0.5f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47F8, 0.5f);
    PlantF32(0x1B9604, 1.0f);
    // Entries are 8 bytes apart, one word for each of two players, and these are the words of
    // player 0. Each entry has its own bit, so a pad value in the tests names exactly one button
    // per bit.
    PlantU32(0x2C43D8, 0x1);   // b0
    PlantU32(0x2C43E0, 0x2);   // b1
    PlantU32(0x2C43E8, 0x4);   // b2
    PlantU32(0x2C43F0, 0x8);   // b3
    PlantU32(0x2C43F8, 0x10);  // b4
    enterPad = Pad(0.0f, 1.0f);
    memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 13.0f};
  }
  // Puts an object in the hero's hands by building the chain the code follows: the handle holds a
  // node, and the node holds the object at +12. Storing 0 in the handle empties the hands again.
  void Carry(uint32_t highMask) {
    const uint32_t object = Alloc(2048), node = Alloc(16);
    memory::Store32(object + 84, highMask);
    memory::Store32(node + 12, object);
    memory::Store32(handle, node);
  }
  // Passes the line through unchanged after checking the hero, so it can wrap the argument of Log.
  std::string Own(uint32_t h, const std::string& line) {
    EXPECT_EQ(h, hero) << line;
    return line;
  }
  uint32_t holder = 0, handle = 0, handleCopy = 0, enterPad = 0, powerPad = 0;
  std::vector<math::Vec3f> moved;
  uint8_t powerAnswer = 0, floorFlag = 0;
};

TEST_F(HeroHoverStateTest, EnterAndExit) {
  H().heroFlags = 1;
  Run(kHoverEnterAt, 8);
  EXPECT_EQ(calls, (std::vector<std::string>{"notice 1", "envelope on", "ground height", "vertical 0"}));
  EXPECT_EQ(memory::Load16(State(8) + 16), 0x3000);  // the angle of (stick x, stick y) = (0, 1)
  EXPECT_EQ(H().hoverMode, 1);
  // The byte is set along with the notice and is not cleared here, which is why the second entry
  // below logs no "notice 1".
  EXPECT_EQ(memory::Load8(0x44A804), 1);
  // A hero that cannot hover falls, keeping a quarter of its vertical speed; the notice only once.
  H().heroFlags = 0;
  // The expected velocity is 0 0 -2: x and y are dropped and z is -8 * 0.25.
  motionVelocity = {3.0f, 4.0f, -8.0f};
  H().carryMode = 2;
  Run(kHoverEnterAt, 8);
  EXPECT_EQ(calls, (std::vector<std::string>{"envelope on", "ground height", "vertical -1", "velocity 0 0 -2", "drop",
                                             "release 0", "carry 0"}));
  // Leaving for the states that come back keeps the hover.
  H().carryMode = 0;
  // An exit towards one of these states must call nothing and leave hoverMode at 1. States 15 and
  // 17 are among those the hover's own buttons request.
  for (const int32_t next : {1, 2, 9, 15, 17}) {
    H().pendingState = next;
    Run(kHoverExitAt, 8);
    EXPECT_TRUE(calls.empty()) << next;
    EXPECT_EQ(H().hoverMode, 1);
  }
  H().pendingState = 0;
  // The carry mode is already 0 here, yet with mode 5 requested the exit must still drop, release
  // and set mode 0.
  H().requestedCarryMode = 5;
  Run(kHoverExitAt, 8);
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical -0.5", "envelope off", "drop", "release 0", "carry 0"}));
  EXPECT_EQ(H().hoverMode, 0);
}

TEST_F(HeroHoverStateTest, ComponentByHero) {
  const std::pair<int32_t, const char*> cases[] = {{5, "wing component"}, {7, "wing component"}, {8, "wing component"},
                                                   {6, "jet component"},  {4, nullptr}};
  for (const auto& [index, expected] : cases) {
    PlayerSlotOf(0).heroIndex = index;
    Run(kHoverAttachComponentAt, 8);
    // A null name stands for a hero without a component, where the log must stay empty.
    EXPECT_EQ(calls, expected ? std::vector<std::string>{expected} : std::vector<std::string>{}) << index;
  }
}

TEST_F(HeroHoverStateTest, HeightAndTheFallIntoADive) {
  // Hovering: even ticks refresh the ground height; the hero settles halfway to it.
  H().heroFlags = 1;
  // Half the way from the starting height 13 to 9 is 11, the z of the expected place call. The
  // second run gives 11 again, so it too starts from 13.
  H().groundHeight = 9.0f;
  Tick(100);
  RunWith(kHoverUpdateAt, 8, Pad());
  EXPECT_EQ(calls[0], "ground height");
  EXPECT_EQ(calls[1], "place 1 2 11");
  Tick(101);
  RunWith(kHoverUpdateAt, 8, Pad());
  EXPECT_EQ(calls[0], "place 1 2 11");
  // Not hovering: odd ticks only; within 0.5 * 4 of the ground the dive takes over.
  H().heroFlags = 0;
  memory::StoreF32(position + 8, 11.5f);
  Tick(100);
  RunWith(kHoverUpdateAt, 8, Pad());
  EXPECT_FALSE(Called("request 10"));
  Tick(101);
  RunWith(kHoverUpdateAt, 8, Pad());
  // The request is the whole log, so the update ends there without placing or moving the hero.
  EXPECT_EQ(calls, (std::vector<std::string>{"request 10"}));
  // Now the gap to 10.0 is exactly 2 and no dive is expected, so the limit itself does not count
  // as near.
  memory::StoreF32(position + 8, 12.0f);
  // The moved distance is the length of what the step moved the hero by.
  Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(
      kMoveStepAt, [this](uint32_t h, int32_t mode, uint32_t pad, uint32_t external) {
        EXPECT_EQ(h, hero);
        Log("move " + std::to_string(mode) + (pad != 0 ? " pad" : " 0") + " " + std::to_string(external));
        // Moves the hero from (1, 2, 12) to (4, 6, 15), so the vector to be measured is (3, 4, 3).
        // A step that left the position alone could not show that the difference is taken.
        memory::Ref<math::Vec3f>(position) = {4.0f, 6.0f, 15.0f};
        return uint16_t(0);
      });
  moved.clear();
  RunWith(kHoverUpdateAt, 8, Pad());
  EXPECT_FALSE(Called("request 10"));
  EXPECT_TRUE(Called("move 0 pad 0"));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].x, 3.0f);
  EXPECT_EQ(moved[0].y, 4.0f);
  EXPECT_EQ(moved[0].z, 3.0f);
  EXPECT_EQ(memory::LoadF32(State(8) + 20), 0.5f);
}

TEST_F(HeroHoverStateTest, Buttons) {
  // One row is one call: the buttons pressed and held, the carry mode, the high mask word of the
  // carried object (0 for empty hands), the answers of the power and floor fakes, and the exact
  // log.
  struct Case {
    uint32_t pressed, held;
    int32_t mode;
    uint32_t carriedHigh;
    uint8_t power, floor;
    std::vector<std::string> expected;
  };
  // The rows also fix what blocks what. Button 0x4 requests state 10 only with the floor flag set;
  // without it the press falls through to 0x10. A carried object with bit 34 blocks both 0x10 and
  // 0x2 in carry mode 1.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, {"drop", "release 0", "request 17"}},
      {0x4, 0, 0, 0, 0, 1, {"request 10"}},
      {0x4 | 0x10, 0, 0, 0, 0, 0, {"melee 1 1"}},
      {0x10, 0, 4, 0, 0, 0, {"melee 6 1"}},
      {0x10, 0, 1, 0, 0, 0, {"melee 7 1"}},
      {0x10, 0, 1, 4, 0, 0, {}},
      {0x8, 0, 0, 0, 0, 0, {"melee 2 1"}},
      {0x2, 0, 4, 0, 0, 0, {"play e94 0.25 0.03125 802", "carry 5"}},
      {0x2, 0, 1, 0, 0, 0, {"play e86 0.25 0.03125 802", "carry 2"}},
      {0x2, 0, 1, 4, 0, 0, {}},
      {0, 0x1, 0, 0, 0, 0, {"drop", "release 0", "request 15"}},
  };
  // The rows for 0x2 play these two animations; the 0.25 and 0.03125 planted next appear in their
  // log lines.
  Animation(86, 10), Animation(94, 10);
  PlantF32(0x1B58D0, 0.25f);
  PlantF32(0x1B4A20, 0.03125f);
  H().heroFlags = 1;
  H().currentState = 8;
  for (const Case& k : cases) {
    // Empties the hands first, or an object from an earlier row would carry over into this one.
    memory::Store32(handle, 0);
    if (k.carriedHigh) Carry(k.carriedHigh);
    H().carryMode = k.mode;
    powerAnswer = k.power;
    floorFlag = k.floor;
    calls.clear();
    const uint32_t pad = Pad(0, 0, k.held, k.pressed);
    Call<Thiscall, void(uint32_t, uint32_t, float, float)>(kHoverHandleButtonsAt, State(8), pad, 0.0f, 0.0f);
    EXPECT_EQ(calls, k.expected) << k.pressed << " " << k.mode;
    // The power routine must be handed the pad in every row, including those where a button
    // decides the outcome.
    EXPECT_EQ(powerPad, pad) << k.pressed << " " << k.mode;
  }
  // Hero 2 has no melee buttons; the hold cuts the tracks to four.
  PlayerSlotOf(0).heroIndex = 2;
  // The last row left the power and floor answers, the carry mode and the handle at 0, so the hero
  // index alone keeps this 0x10 press from logging melee 1.
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t, float, float)>(kHoverHandleButtonsAt, State(8), Pad(0, 0, 0, 0x10), 0.0f,
                                                         0.0f);
  EXPECT_TRUE(calls.empty());
  PlantU8(hero + 168, 6);
  // Track 2 gets a value other than 0, so the check below proves that the hold clears it.
  PlantF32(HeroTrackField(2, 8), 0.7f);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t, float, float)>(kHoverHandleButtonsAt, State(8), Pad(0, 0, 0x1, 0), 0.0f,
                                                         0.0f);
  EXPECT_EQ(memory::Load8(hero + 168), 4);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(2, 8)), 0.0f);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(0, 16)), 1.0f);
}

TEST_F(HeroHoverStateTest, ThrowFromOverTheHead) {
  H().carryMode = 2;
  const uint32_t heavy = Alloc(2048), node = Alloc(16);
  memory::Store32(heavy + 44, AllocString("Boulder"));
  memory::Store32(node + 12, heavy);
  memory::Store32(handle, node);
  // The case differs from the object's name on purpose: the names match only through the
  // comparison faked below, which ignores case and returns 0 for equal.
  PlantString(0x1BD274, "BOULDER");
  const uint32_t lift = Animation(47, 10);
  PlantF32(lift + 20, 1.5f);
  PlantF32(0x1B4948, 2.0f);
  PlantF32(0x1B7F50, 1.5f);
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
    std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
    for (auto& ch : x) ch = char(std::tolower(ch));
    for (auto& ch : y) ch = char(std::tolower(ch));
    return x == y ? 0 : 1;
  });
  Fake<Thiscall, void(uint32_t, float, float)>(0x82C75, [this](uint32_t, float a, float b) {
    Log("throw " + F(a) + " " + F(b));
  });
  // With these event bits set, the same update both throws and returns to carry mode 0.
  animationEvents = 0x30;
  RunWith(kHoverUpdateAt, 8, Pad(0.6f, 0.8f));
  // 1.5 / (int)(2 * 1.5) raises the held object by 0.5.
  EXPECT_EQ(calls, (std::vector<std::string>{"offset 1 2 3.5", "animate 1", "move 5 pad", "throw 1 0", "carry 0"}));
  // The faked length would have stored 0.5, so 0 shows that the throw does not record a moved
  // distance.
  EXPECT_EQ(memory::LoadF32(State(8) + 20), 0.0f);
}

}  // namespace
}  // namespace hero
