/*
 * Runs the tracker's routines through their guest addresses, with the services they call replaced
 * by fakes. SetUp plants the constants, strings and vtable slots they read, then constructs one
 * tracker and one hero for player 1. Fakes such as the search, the handle setter and the drawing
 * calls write their arguments to vectors, which the tests compare with exact expected lists. A
 * test steers the outcome through inWorld, firstActive, the planted tick and direct writes into
 * guest memory, and has to do so before the call that reads them.
 */
#include "title/hud/objective_tracker.h"

#include <string>
#include <utility>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

constexpr uint32_t kTrackerTestPack = 0x7100;
// The guest addresses from which ReferenceHero loads the two hero pointers.
constexpr uint32_t kTrackerTestHero0 = 0x44A88C;
constexpr uint32_t kTrackerTestHero1 = 0x44A944;

class ObjectiveTrackerTest : public HudTest {
 protected:
  // The order matters: fakes, constants and the vtable must be in place before the constructor
  // runs at the end, since it already calls into them.
  void SetUp() override {
    HudTest::SetUp();
    FakeTextServices();
    FakeScreen();
    PlantString(0x1B961C, "frame");
    PlantString(0x1B9608, "arrow");
    PlantString(0x1B4820, "%d");
    // The limit applies to squared distances, so objects up to just under 1000 units away can be
    // found.
    PlantF32(0x1B7B58, 1.0e6f);
    // This scale and the next, 2 and 1/128, are exact in binary, so the angle can be compared
    // without a tolerance.
    PlantF32(0x1B9634, 2.0f);
    PlantF32(0x1B9630, 0.0078125f);
    PlantF32(0x1B4A58, 0.375f);
    // This value comes back as F0 in the style lines that the drawing tests expect.
    PlantU32(0x2C300C, 0xF0);
    const uint32_t table = 0x1B97EC;
    PlantU32(table + 4 * kSlotTypeName, 0x4DEC5);
    PlantU32(table + 4 * kSlotSetText, 0x4CEE8);
    // The prepare slot leads to a fake, so Draw's virtual call leaves a line in calls and its
    // place in the order can be checked.
    PlantU32(table + 4 * kSlotPrepareDraw, HudTestEntry(11));
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(11), [this](uint32_t self) { calls.push_back(self == tracker ? "prepare" : "prepare of another"); });
    packTextures["frame"] = Texture(120, 90);
    packTextures["arrow"] = Texture(16, 16);
    packTextures["panel_a"] = Texture(100, 60);
    FakeElementPack(kTrackerTestPack);
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      handleInits.push_back(h);
      memory::Store32(h, 0);
      return h;
    });
    // In these fakes a handle simply stores the object's address, with 0 for empty, and the null
    // object 0x44F340 is stored as 0 too. Tests can therefore read a handle directly or empty it
    // by writing 0.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t object) {
      handleSets.push_back(object);
      memory::Store32(h, object == 0x44F340 ? 0 : object);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t object = memory::Load32(h);
      return object ? object : 0x44F340u;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) { calls.push_back("release " + std::to_string(h)); });
    // A nonzero firstActive makes ReferenceHero pass over player 0's hero; the default 0 lets that
    // hero be used.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return p == 0 ? firstActive : 0u; });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 0x40); });
    // Writes the objects and a closing 0 into the routine's 64-entry buffer, so inWorld may hold
    // at most 63.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [this](uint32_t name, uint32_t out, int32_t capacity) {
      searches.push_back(Narrow(name) + " " + std::to_string(capacity));
      for (size_t i = 0; i < inWorld.size(); ++i) memory::Store32(out + 4 * uint32_t(i), inWorld[i]);
      memory::Store32(out + 4 * uint32_t(inWorld.size()), 0);
    });
    // Divides by 5 whatever the real length is, which is right for offsets such as (3, 4, 0) and
    // keeps the expected numbers simple. It writes both v and out, as the caller reads the result
    // from v.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const float x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      normalised.push_back({x, y, z});
      memory::StoreF32(v, x / 5.0f);
      memory::StoreF32(v + 4, y / 5.0f);
      memory::StoreF32(v + 8, z / 5.0f);
      memory::MoveInGuest(out, v, 12);
      return out;
    });
    // The fixed result makes the angle depend only on the scales and the heading; the arguments
    // are checked through atan.
    Fake<Cdecl, double(float, float)>(0x36E1C, [this](float y, float x) {
      atan.push_back({y, x});
      return 0.75;
    });
    // The set bits in the high half would turn a full 32-bit reading into a negative number, so a
    // right angle shows that they were dropped.
    Fake<Cdecl, uint32_t(int32_t)>(0x57F76, [this](int32_t player) {
      headingFor.push_back(player);
      return 0xFFFF0100u;  // the heading 256 in the low half
    });
    objectVtable = MakeVtable({0, HudTestEntry(1)});
    Fake<Thiscall, uint32_t(uint32_t)>(HudTestEntry(1), [](uint32_t o) { return o + 0x10; });
    hero = Object(0.0f, 0.0f, 0.0f);
    // Player 1 rather than 0, so that headingFor tells this hero from one whose player field is 0.
    memory::Store32(hero + 0x368, 1);
    PlantU32(kTrackerTestHero0, hero);
    tracker = Alloc(1964);
    // The filler makes any field the constructor leaves unset show up as 0xEE bytes instead of
    // passing for zero.
    memory::FillGuest(tracker, 0xEE, 1964);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DE55, tracker)), tracker);
    // Drops lookups made so far, so that a test's list holds only its own.
    packLooked.clear();
  }
  uint32_t Texture(uint16_t w, uint16_t h) {
    const uint32_t t = Alloc(16);
    memory::Store16(t, w);
    memory::Store16(t + 2, h);
    return t;
  }
  // The position lies at +0x10, where the fake position method points, and the state at +0x40,
  // where the fake mask getter reads 64 bits. The size of 0x400 also leaves room for the player
  // number at +0x368.
  uint32_t Object(float x, float y, float z, uint32_t state = 0) {
    const uint32_t o = Alloc(0x400);
    memory::Store32(o, objectVtable);
    memory::StoreF32(o + 0x10, x);
    memory::StoreF32(o + 0x14, y);
    memory::StoreF32(o + 0x18, z);
    memory::Store64(o + 0x40, state);
    return o;
  }
  HudElementD& d() { return memory::Ref<HudElementD>(tracker); }
  // An empty name is passed as address 0, not as the address of an empty string.
  void SetTarget(const std::string& name) {
    Call<Thiscall, void(uint32_t, uint32_t)>(0x4D2D0, tracker, name.empty() ? 0u : AllocString(name));
  }
  void UpdateTarget(uint32_t force) { Call<Thiscall, void(uint32_t, uint32_t)>(0x4D0C8, tracker, force); }
  uint32_t Held() { return memory::Load32(tracker + 0x7A4); }
  // Clears the records first, so indices into calls count from this drawing's start. The stack
  // check shows that Draw gave back all the guest stack it took.
  void Draw() {
    calls.clear();
    lengths.clear();
    Call<Thiscall, void(uint32_t)>(0x4DEE9, tracker);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Needed by each test that gets as far as drawing textures. The recorded lines keep the argument
  // order of the calls, with colours in hexadecimal.
  void FakeQuadsAndRects() {
    Fake<Cdecl, void(uint32_t, float, float, float, float, int32_t, uint32_t, float)>(
        0x72F5D, [this](uint32_t t, float x, float y, float a, float s, int32_t mode, uint32_t colour, float last) {
          char line[160];
          std::snprintf(line, sizeof line, "quad %X %g %g %g %g %d %08X %g", t, x, y, a, s, mode, colour, last);
          calls.push_back(line);
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x72FB8, [this](uint32_t t, int32_t x, int32_t y, int32_t layer, uint32_t colour) {
          char line[96];
          std::snprintf(line, sizeof line, "rect %X %d %d %d %08X", t, x, y, layer, colour);
          calls.push_back(line);
        });
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }

  std::vector<std::string> searches;
  std::vector<uint32_t> handleInits, handleSets, inWorld;
  std::vector<std::vector<float>> normalised, atan;
  std::vector<int32_t> headingFor;
  uint32_t tracker = 0, hero = 0, objectVtable = 0, firstActive = 0;
};

TEST_F(ObjectiveTrackerTest, ConstructionClearsTheTrackerAndSetsBothColours) {
  EXPECT_EQ(d().base.vtable, 0x1B97ECu);
  EXPECT_EQ(d().base.fadeLength, 50);  // the base was built first
  EXPECT_EQ(d().counter, 0);
  // The OR is 0 only if all three are 0.
  EXPECT_EQ(d().frameTexture | d().panelTexture | d().arrowTexture, 0u);
  EXPECT_EQ(d().textBoxMode, 0);
  EXPECT_EQ(d().arrowAngle, 0.0f);
  EXPECT_EQ(d().panelName[0], 0);
  EXPECT_EQ(d().target[0], 0);
  EXPECT_EQ(handleInits, (std::vector<uint32_t>{tracker + 0x7A4}));
  // The first component lands in the lowest byte: 67, 91, 102 are 0x43, 0x5B, 0x66. The top byte
  // is the alpha, 0 at construction.
  EXPECT_EQ(d().base.colour, 0x00665B43u);
  EXPECT_EQ(d().textColour, 0x001C5C5Du);
  // The fraction is cut off: 64.5 gives 64, or 0x40, in the top byte. Reading the colour applies
  // it although the stored value still has alpha 0.
  d().base.alpha = 64.5f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DCEE, tracker)), 0x401C5C5Du);
  Call<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4DCC1, tracker, 1, 2, 3);
  EXPECT_EQ(d().textColour, 0x40030201u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4DEC5, tracker)), 0x1B4764u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ObjectiveTrackerTest, ThePanelNameIsCutAndTheTexturesLoaded) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, tracker, AllocString("panel_a"));
  EXPECT_EQ(packLooked, (std::vector<std::string>{"frame", "panel_a", "arrow"}));
  EXPECT_EQ(d().frameTexture, packTextures["frame"]);
  EXPECT_EQ(d().panelTexture, packTextures["panel_a"]);
  EXPECT_EQ(d().arrowTexture, packTextures["arrow"]);
  // 270 characters do not fit the 256-byte field. Reading back exactly 256 with a limit of 400
  // shows that the byte behind the field ends the string.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, tracker, AllocString(std::string(270, 'p')));
  EXPECT_EQ(Narrow(tracker + 0x64C, 400), std::string(256, 'p'));
  EXPECT_EQ(d().panelTexture, 0u);
  EXPECT_TRUE(LogContains("error: hud: the pack hud_elements holds no picture " + std::string(64, 'p') + "\n"));
  Call<Thiscall, void(uint32_t, int32_t)>(0x4D08E, tracker, -9);
  EXPECT_EQ(d().counter, -9);
}

TEST_F(ObjectiveTrackerTest, TheNearestLiveObjectOfTheNameIsTracked) {
  // The dead and hidden objects are 1 unit away and would win if their state bits were ignored.
  const uint32_t far = Object(30.0f, 40.0f, 0.0f), dead = Object(1.0f, 0.0f, 0.0f, 0x800000);
  // The z of 9 must not count in the search, where the squared distance stays 25, but it does
  // appear in the vector that is normalised.
  const uint32_t hidden = Object(0.0f, 1.0f, 0.0f, 0x20000), nearA = Object(3.0f, 4.0f, 9.0f);
  const uint32_t nearB = Object(-4.0f, 3.0f, 0.0f);  // as near as nearA: the first one wins
  inWorld = {far, dead, hidden, nearA, nearB};
  SetTarget("Crystal");
  EXPECT_EQ(searches, (std::vector<std::string>{"Crystal 64"}));
  EXPECT_EQ(Held(), nearA);
  // The 0 is the clearing before the search; then come far with 2500 and nearA with 25. nearB ties
  // at 25 and is never stored.
  EXPECT_EQ(handleSets, (std::vector<uint32_t>{0, far, nearA}));
  EXPECT_EQ(normalised, (std::vector<std::vector<float>>{{3.0f, 4.0f, 9.0f}}));
  // After the division by 5, y is 4 / 5 and x is 3 / 5 with its sign turned.
  EXPECT_EQ(atan, (std::vector<std::vector<float>>{{0.8f, -0.6f}}));
  EXPECT_EQ(headingFor, (std::vector<int32_t>{1}));
  EXPECT_EQ(d().arrowAngle, -0.5f);  // 0.75 x 2 - 256 / 128
  // Differs only in letter case, so the search count must stay at 1.
  SetTarget("cRYSTAL");
  EXPECT_EQ(searches.size(), 1u);
  SetTarget("other");
  EXPECT_EQ(searches.size(), 2u);
  EXPECT_EQ(Narrow(tracker + 0x760), "other");
}

TEST_F(ObjectiveTrackerTest, NoObjectOfTheNameLeavesTheHandleEmpty) {
  SetTarget("nothing");
  EXPECT_EQ(Held(), 0u);
  EXPECT_TRUE(atan.empty());
  // A made-up address in the handle, so that the clearing can be seen.
  memory::Store32(tracker + 0x7A4, 0x1234);
  SetTarget("");
  EXPECT_EQ(d().target[0], 0);
  EXPECT_EQ(Held(), 0u);
  EXPECT_EQ(handleSets.back(), 0u);
  // No name at all clears alike; without a name nothing is searched, forced or not.
  SetTarget("again");
  memory::Store32(tracker + 0x7A4, 0x1234);
  handleSets.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D2D0, tracker, 0u);
  EXPECT_EQ(d().target[0], 0);
  EXPECT_EQ(handleSets, std::vector<uint32_t>{0});
  const size_t before = searches.size();
  UpdateTarget(1);
  EXPECT_EQ(searches.size(), before);
}

TEST_F(ObjectiveTrackerTest, BetweenForcedSearchesOnlyEverySixtiethStepSearches) {
  const uint32_t a = Object(10.0f, 0.0f, 0.0f), b = Object(2.0f, 0.0f, 0.0f);
  inWorld = {a};
  // 61 is no multiple of 60, so only the forced search in SetTarget runs and b, added afterwards,
  // goes unnoticed.
  PlantU32(0x2AFD58, 61);
  SetTarget("t");
  inWorld = {a, b};
  UpdateTarget(0);
  EXPECT_EQ(Held(), a);
  // 120 is a multiple of 60: the search runs again and takes b, with squared distance 4 against
  // 100.
  PlantU32(0x2AFD58, 120);
  UpdateTarget(0);
  EXPECT_EQ(Held(), b);
  EXPECT_EQ(searches.size(), 2u);
  PlantU32(0x2AFD58, 121);
  memory::Store32(tracker + 0x7A4, 0);  // the target is gone
  UpdateTarget(0);
  EXPECT_EQ(searches.size(), 3u);
  UpdateTarget(1);
  EXPECT_EQ(searches.size(), 4u);
}

TEST_F(ObjectiveTrackerTest, TheSecondPlayersHeroMeasuresWhenTheFirstCannot) {
  const uint32_t other = Object(100.0f, 0.0f, 0.0f);
  memory::Store32(other + 0x368, 0);
  PlantU32(kTrackerTestHero1, other);
  inWorld = {Object(3.0f, 4.0f, 0.0f)};
  firstActive = 1;
  SetTarget("t");
  // Measured from the second hero: 3 - 100 = -97. The heading is then asked for that hero's
  // player, 0.
  EXPECT_EQ(normalised.back(), (std::vector<float>{-97.0f, 4.0f, 0.0f}));
  EXPECT_EQ(headingFor.back(), 0);
  firstActive = 0;
  // Now player 0's slot is usable again but its hero carries the dead bit, so the second hero must
  // still be chosen.
  memory::Store64(hero + 0x40, 0x800000);
  UpdateTarget(1);
  EXPECT_EQ(headingFor.back(), 0);
  memory::Store64(hero + 0x40, 0);
  UpdateTarget(1);
  EXPECT_EQ(headingFor.back(), 1);
  // With neither hero there is nothing to measure from, and even a forced update returns before
  // the search.
  PlantU32(kTrackerTestHero0, 0);
  PlantU32(kTrackerTestHero1, 0);
  const size_t before = searches.size();
  UpdateTarget(1);
  EXPECT_EQ(searches.size(), before);
}

TEST_F(ObjectiveTrackerTest, TheTrackerDrawsArrowLabelCounterPanelAndFrame) {
  FakeQuadsAndRects();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, tracker, AllocString("panel_a"));
  inWorld = {Object(3.0f, 4.0f, 0.0f)};
  SetTarget("t");
  d().base.alpha = 64.5f;
  d().counter = 7;
  PlantString(tracker + 0x112, "");
  // The label consists of 16-bit characters, so the letter and its terminator take two bytes each.
  memory::Store16(tracker + 0x112, u'L');
  memory::Store16(tracker + 0x114, 0);
  Draw();
  const std::string arrow = Hex(packTextures["arrow"]), panel = Hex(packTextures["panel_a"]), frame = Hex(packTextures["frame"]);
  // The tracker stands at (550, 36), and the expected positions add fixed offsets to it: the arrow
  // at 580 = 550 + 30, the label at 612 = 550 + 62, the number at 615 = 550 + 65, the panel at 557
  // = 550 + 7. The list also fixes the order, with panel and frame last.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "prepare", "quad " + arrow + " 580 66 -0.5 1 7 40808080 0.375",
                       "style F0 6 52665B43 -1", "wtext 612 82 L 114 -100 500 14", "font 401C5C5D 64 0",
                       "centred 615 57 7 10000", "state", "rect " + panel + " 557 43 6 40808080",
                       "rect " + frame + " 550 36 6 40808080"}));
  // The offsets come in pairs for arrow, label, number and panel; the frame is drawn at the
  // tracker's own position.
  EXPECT_EQ(lengths, (std::vector<int32_t>{30, 30, 62, 46, 65, 21, 7, 7}));
  EXPECT_EQ(d().base.drawnX, 550.0f);
  EXPECT_EQ(d().base.drawnY, 36.0f);
}

TEST_F(ObjectiveTrackerTest, ATextBoxOrANegativeCounterReplacesTheNumber) {
  FakeQuadsAndRects();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, tracker, AllocString("panel_a"));
  d().base.x = 100.75f;
  d().base.y = 20.0f;
  // A negative count leaves out the number, and without a target there is no arrow, so the state
  // line moves up to index 4.
  d().counter = -1;
  Draw();
  EXPECT_EQ(calls[1], "style F0 6 00665B43 -1");
  EXPECT_EQ(calls[2], "wtext 162 66  114 -100 500 14");
  EXPECT_EQ(calls[4], "state");  // no number, no arrow without a target
  EXPECT_TRUE(Filtered("centred").empty());
  d().counter = 0;
  Draw();
  EXPECT_EQ(Filtered("centred"), (std::vector<std::string>{"centred 165 41 0 10000"}));
  d().textBoxMode = 1;
  Draw();
  // Box mode skips the label, so the font line follows the style directly and the text appears
  // only in the box.
  EXPECT_EQ(calls[2], "font 001C5C5D 0 0");
  EXPECT_EQ(calls[3], "box 165 41  1000000");
  EXPECT_EQ(d().base.drawnX, 100.0f);
  // One coordinate below 0: centred over the panel at the safe area's top.
  for (const auto& [px, py] : {std::pair{100.75f, -1.0f}, std::pair{-1.0f, 20.0f}}) {
    d().base.x = px;
    d().base.y = py;
    Draw();
    EXPECT_EQ(d().base.drawnX, 550.0f) << px;  // 640 - (50 + 40)
    EXPECT_EQ(d().base.drawnY, 36.0f) << px;
  }
}

TEST_F(ObjectiveTrackerTest, NothingIsDrawnWithoutTimeOrFrameAndAMissingPanelIsLeftOut) {
  FakeQuadsAndRects();
  Draw();
  EXPECT_TRUE(calls.empty());  // no frame texture yet
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, tracker, AllocString("panel_missing"));
  d().base.displayTime = 0.0f;
  Draw();
  EXPECT_TRUE(calls.empty());
  d().base.displayTime = 2.0f;
  Draw();
  // A missing panel has width 0, so x becomes 640 - (0 + 40) = 600. The state line just before the
  // frame shows that no panel was drawn.
  EXPECT_EQ(calls.back(), "rect " + Hex(packTextures["frame"]) + " 600 36 6 00808080");
  EXPECT_EQ(calls[calls.size() - 2], "state");
}

TEST_F(ObjectiveTrackerTest, TheUpdateCountsDownLoadsTexturesAndFollowsTheTarget) {
  inWorld = {Object(3.0f, 4.0f, 0.0f)};
  // Written straight into the field, bypassing SetTargetName and its forced search. The one search
  // seen below thus comes from the empty handle, as tick 7 is not due either.
  memory::WriteGuestCString(tracker + 0x760, "t", 64);
  d().base.displayTime = 1.0f;
  PlantU32(0x2AFD58, 7);
  Call<Thiscall, void(uint32_t)>(0x4E15E, tracker);
  EXPECT_EQ(d().base.displayTime, 0.75f);
  EXPECT_EQ(packLooked, (std::vector<std::string>{"frame", "", "arrow"}));
  EXPECT_EQ(searches.size(), 1u);  // the handle held nothing
  // The second update finds the frame texture loaded and the handle filled, so it neither loads
  // nor searches, but it still works out the angle again.
  Call<Thiscall, void(uint32_t)>(0x4E15E, tracker);
  EXPECT_EQ(packLooked.size(), 3u);
  EXPECT_EQ(searches.size(), 1u);
  EXPECT_EQ(atan.size(), 2u);
}

TEST_F(ObjectiveTrackerTest, DestructionReleasesTheTargetHandle) {
  std::vector<uint32_t> freed;
  // The fake only notes the address, so the tracker's memory stays readable for the checks after
  // the free.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F487, tracker, 1u)), tracker);
  EXPECT_EQ(calls, (std::vector<std::string>{"release " + std::to_string(tracker + 0x7A4)}));
  EXPECT_EQ(d().base.vtable, 0x1B95BCu);
  EXPECT_EQ(freed, (std::vector<uint32_t>{tracker}));
  // The plain destructor must free nothing, and neither may the deleting one with flags 2, where
  // bit 0 is clear.
  Call<Thiscall, void(uint32_t)>(0x4DECB, tracker);
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F487, tracker, 2u)), tracker);
  EXPECT_EQ(freed.size(), 1u);
}

}  // namespace
}  // namespace hud
