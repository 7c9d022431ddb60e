/*
 * Runs the radar routines at their guest addresses against planted constants, hand-laid scene,
 * view, player and hero records, and fakes for the calls they make. The fixture's fields steer
 * those fakes and collect what they were given, and the tests compare the collected calls with the
 * radar's own words in guest memory. A frame is one Update, with the pad state planted before it.
 * Latch, zoom and parameters carry over between the frames of a test, so the order of frames
 * matters. An entry in the grid recording shows that a frame passed the first checks; an entry in
 * the draw recording shows that it reached the radar draw.
 */
#include "title/session/radar.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Gives the k-th entry address used for routines that exist just in this test; SetUp puts entry 0
// into the fake object table and registers a fake under it.
constexpr uint32_t RadarTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE20 + k); }

// One recorded radar draw. The object list is copied out during the call, its ending zero
// included, because the guest list is reused and a later frame may overwrite it.
struct RadarDrawCall {
  uint32_t scene;
  float p[5];
  uint32_t drawA, drawB;
  float cx, cy;
  uint32_t callback, angle;
  std::vector<uint32_t> list;
};

class RadarTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // These constants are planted before any routine runs, since the routines read them from the
    // guest image. They are round binary fractions, so the expected results can be compared
    // exactly.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);  // the zoom after passing its upper limit
    PlantF32(0x1B8A40, 0.5f);  // and after passing its lower one
    PlantF32(0x1B8C88, 1.25f);
    PlantF32(0x1B8C78, 0.75f);
    PlantF64(0x1B8C90, 0.5);
    PlantF64(0x1B8C80, -0.5);
    PlantF64(0x1B8C70, 3.0);
    PlantF64(0x1B8C68, 0.25);
    PlantF32(0x1B5958, 1.0f);
    PlantF32(0x1B8C28, 0.5f);
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1B8C24, 100.0f);
    PlantF32(0x1B8C20, 300.0f);
    // Preset g gets the targets 10+g, 20+g, 30+g, 40+g and 50+g for p0 to p4. No two are equal, so
    // a wrong row or column shows in the result: preset 2 must give 12, 22, 32, 42, 52. The p0/p1
    // and p3/p4 tables hold pairs 8 bytes apart, while p2 and the two draw words have tables of
    // single words.
    for (uint32_t g = 0; g < 3; ++g) {
      PlantF32(0x1B89E8 + 8 * g, 10.0f + float(g));
      PlantF32(0x1B89EC + 8 * g, 20.0f + float(g));
      PlantF32(0x1B8A00 + 4 * g, 30.0f + float(g));
      PlantF32(0x1B8A24 + 8 * g, 40.0f + float(g));
      PlantF32(0x1B8A28 + 8 * g, 50.0f + float(g));
      PlantU32(0x1B8A0C + 4 * g, 0x100 + g);
      PlantU32(0x1B8A18 + 4 * g, 0x200 + g);
    }
    PlantString(0x1B47DC, "sounds");
    PlantString(0x1B8C54, "preset0");
    PlantString(0x1B8C40, "preset1");
    PlantString(0x1B8C2C, "preset2");
    scene = Alloc(0x100);
    // Both scene words must be nonzero for the radar to update; the first test clears them one at
    // a time.
    memory::Store32(scene + 0x6C, 1);
    memory::Store32(scene + 0x80, 1);
    memory::Store32(0x2AFD54, scene);
    view = Alloc(3388);
    memory::Store32(0x2C2FA4, view);
    // The view's two floats are the centre handed to the radar draw and also the middle of the box
    // searched for objects.
    memory::StoreF32(view + 0x18, 500.0f);
    memory::StoreF32(view + 0x1C, 600.0f);
    objectTable = Alloc(16);
    // An object's position is fetched by a virtual call through the second slot of its table. The
    // fake answers with the address of the object's own vector at +56.
    memory::Store32(objectTable + 4, RadarTestEntry(0));
    Fake<Thiscall, uint32_t(uint32_t)>(RadarTestEntry(0), [](uint32_t self) { return self + 56; });
    heroes[0] = Object(1.0f, 2.0f, 3.0f, 0x100000);
    heroes[1] = Object(4.0f, 5.0f, 6.0f, 0x100000);
    memory::Store32(0x1E0010, 2);
    // Player records are 184 bytes apart. A record points to its hero at +0x6C and the hero holds
    // the player's index at +0x368, so the marker callback can get from an object back to its
    // record. The float at +0x0C must be positive for the hero to count as alive.
    for (uint32_t p = 0; p < 2; ++p) {
      memory::Store32(0x44A820 + 184 * p + 0x6C, heroes[p]);
      memory::StoreF32(0x44A820 + 184 * p + 0x0C, 10.0f);
      memory::Store32(heroes[p] + 0x368, p);
    }
    memory::Store32(0x2C2FA0, 0);
    memory::StoreF32(0x1DE568, 1.0f);
    InstallFakes();
  }

  // Lays out a minimal object: table pointer, position at +56 and type mask at +80. The 0x400
  // bytes also leave room for the words the tests set at +0x1D0 and +0x368.
  uint32_t Object(float x, float y, float z, uint32_t mask) {
    const uint32_t o = Alloc(0x400);
    memory::Store32(o, objectTable);
    memory::Ref<Vec3f>(o + 56) = {x, y, z};
    memory::Store32(o + 80, mask);
    return o;
  }
  // The fakes read the fixture's fields when they are called, not when they are installed, so a
  // test can change an answer between two frames.
  void InstallFakes() {
    Fake<Cdecl, void(float, float)>(0x541D7, [this](float x, float y) { grid.push_back({x, y, 0}); });
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    // Ports are one above the player number here, which is why Pad writes to the second input
    // record.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 1; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(memory::ReadGuestCString(pack, 16), "sounds");
      EXPECT_EQ(load, 1u);
      sounds.push_back(memory::ReadGuestCString(item, 16));
      return 0x5100u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(sound, 0x5100u);
      EXPECT_EQ(emitter, 0u);
      EXPECT_EQ(volume, 1.0f);
      return 1;
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, bool(uint32_t)>(0x3A144, [this](uint32_t name) {
      EXPECT_EQ(name, 0x1B4E9Cu);
      return blockingCallback;
    });
    Fake<Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t v) {
      EXPECT_EQ(v, view);
      return otherViewState;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x175B1, [this](uint32_t v) {
      EXPECT_EQ(v, view);
      return followed;
    });
    // The parameter arrives as a float argument and must equal the stored p3, so the question is
    // asked with the value already eased in this frame.
    Fake<Cdecl, bool(uint32_t, float)>(0x53CB3, [this](uint32_t s, float p3) {
      EXPECT_EQ(s, scene);
      EXPECT_EQ(p3, memory::LoadF32(0x2C2ED0));
      return sceneAnswer;
    });
    Fake<Cdecl, int32_t()>(0x53CAD, [this] { return fullyShown; });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float a, float b, float d, float e, float f, float g, uint32_t out, int32_t capacity) {
          // Stands in for the box search: it keeps the two corners, then writes the found objects
          // and a zero to the caller's buffer, as the list's readers stop at zero.
          box = {a, b, d, e, f, g};
          EXPECT_EQ(capacity, 256);
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x545A8, [this](uint32_t s, float p0, float p1, float p2, float p3, float p4, uint32_t da, uint32_t db, float cx,
                        float cy, uint32_t callback, uint32_t angle) {
          RadarDrawCall d{s, {p0, p1, p2, p3, p4}, da, db, cx, cy, callback, angle, {}};
          const uint32_t list = memory::Load32(0x2C2EC8);
          // The bound lies above the list's 256 words, so a list without its zero ends the copy
          // and fails the comparison instead of looping on.
          for (uint32_t i = 0; i < 300; ++i) {
            const uint32_t o = memory::Load32(list + 4 * i);
            d.list.push_back(o);
            if (o == 0) break;
          }
          draws.push_back(d);
        });
    // The angle is 16 bits wide, and the draw must receive it zero-extended: 0xBEEF arrives as
    // 0x0000BEEF.
    Fake<Thiscall, uint16_t(uint32_t)>(0x1756B, [this](uint32_t v) {
      EXPECT_EQ(v, view);
      return uint16_t(0xBEEF);
    });
    Fake<Cdecl, void()>(0x53C32, [this] { calls.push_back("device"); });
    Fake<Cdecl, void()>(0x7801B, [this] { calls.push_back("scene pass"); });
    Fake<Cdecl, void()>(0x46052, [this] { calls.push_back("display"); });
    Fake<Cdecl, void(uint32_t)>(0x7ABD5, [this](uint32_t s) {
      EXPECT_EQ(s, scene);
      calls.push_back("level pass");
    });
    Fake<Cdecl, void()>(0xE1B16, [this] { calls.push_back("nothing"); });
  }
  void Update() { Call<Cdecl, void()>(0x47651); }
  // Pad player entry f plays on port f + 1; the preset button is mask 0x40.
  void Pad(uint32_t pressed, uint32_t held, float analog) {
    memory::Store32(0x2C2F74, 0);
    memory::Store32(0x2C2F8C, 1);
    memory::Store32(0x2C43D0, 0x40);
    const uint32_t input = 0x3169EC + 56;
    memory::Store32(input, pressed);
    memory::Store32(input + 4, held);
    memory::StoreF32(input + 0x18, analog);
  }
  void Parameters(float p0, float p1, float p2, float p3, float p4) {
    memory::StoreF32(0x2C2ED8, p0);
    memory::StoreF32(0x2C2ED4, p1);
    memory::StoreF32(0x2C2EDC, p2);
    memory::StoreF32(0x2C2ED0, p3);
    memory::StoreF32(0x2C2ECC, p4);
  }

  uint32_t scene = 0, view = 0, objectTable = 0, heroes[2] = {};
  uint32_t overlay = 0;
  uint8_t statusFlag = 0;
  bool blockingCallback = false, otherViewState = false, sceneAnswer = true;
  int32_t followed = 0, fullyShown = 0;
  std::vector<uint32_t> found;
  std::vector<float> box;
  std::vector<Vec3f> grid;
  std::vector<std::string> sounds, calls;
  std::vector<RadarDrawCall> draws;
};

// The first case is the one that updates, and the others change one condition at a time. A first
// player of -1 stops the radar, except when the startup byte is set, as the sixth case shows.
TEST_F(RadarTest, TheRadarStandsStillWithoutItsLevelOrItsPlayer) {
  struct Case {
    uint32_t countdown;
    uint8_t hold, startup;
    bool noScene;
    int32_t first;
    uint32_t sceneWord;
    bool updates;
  };
  const Case cases[] = {
      {0, 0, 0, false, 0, 1, true},  {5, 0, 0, false, 0, 1, false}, {0, 1, 0, false, 0, 1, false},
      {0, 0, 0, true, 0, 1, false},  {0, 0, 0, false, -1, 1, false}, {0, 0, 1, false, -1, 1, true},
      {0, 0, 0, false, 0, 0, false},
  };
  for (const Case& k : cases) {
    grid.clear();
    memory::Store32(0x2AE0D8, k.countdown);
    memory::Store8(0x2AE108, k.hold);
    memory::Store8(0x316AC2, k.startup);
    memory::Store32(0x2AFD54, k.noScene ? 0 : scene);
    memory::Store32(0x2C2FA0, uint32_t(k.first));
    memory::Store32(scene + 0x80, k.sceneWord);
    Update();
    EXPECT_EQ(grid.size(), k.updates ? 2u : 0u) << k.countdown << int(k.hold) << int(k.startup) << k.first;
  }
  // The scene's other word stops it alike.
  grid.clear();
  memory::Store32(scene + 0x80, 1);
  memory::Store32(scene + 0x6C, 0);
  Update();
  EXPECT_TRUE(grid.empty());
  memory::Store32(scene + 0x6C, 1);
  // The first connected player must have a hero; the grid hears of every hero there is.
  grid.clear();
  // Player 1 loses its hero and is then named first, which stops the frame although player 0 still
  // has one. With player 0 first the frame runs, and the grid hears of that one hero alone.
  memory::Store32(0x44A820 + 184 + 0x6C, 0);
  memory::Store32(0x2C2FA0, 1);
  Update();
  EXPECT_TRUE(grid.empty());
  memory::Store32(0x2C2FA0, 0);
  Update();
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_EQ(grid[0].x, 1.0f);
  EXPECT_EQ(grid[0].y, 2.0f);
}

// A press only latches the button; the change comes on the release, so a round takes two frames.
// From 0 the index goes to 1, 2 and back to 0, and the sound belongs to the preset just reached.
TEST_F(RadarTest, PressingAndReleasingThePresetButtonCyclesThePresetsWithTheirSounds) {
  memory::Store32(0x2C2EE0, 0);
  for (int round = 0; round < 3; ++round) {
    Pad(0x40, 0x40, 0.0f);
    Update();
    Pad(0, 0, 0.0f);
    Update();
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"preset1", "preset2", "preset0"}));
  EXPECT_EQ(memory::Load32(0x2C2EE0), 0u);
  EXPECT_EQ(memory::LoadF32(0x1DE568), 1.0f);
}

// The zoom is multiplied per frame: 1.0 x 1.25 = 1.25, then 1.25 x 0.75 = 0.9375. Having zoomed,
// the release that follows leaves the preset at 1 and plays nothing.
TEST_F(RadarTest, AnalogMovementWhileTheButtonIsDownZoomsInsteadOfChangingThePreset) {
  memory::Store32(0x2C2EE0, 1);
  Pad(0x40, 0x40, 0.75f);
  Update();
  EXPECT_EQ(memory::LoadF32(0x1DE568), 1.25f);
  // The second input word is 0 here and the zoom still moves, so zooming depends on the first word
  // and the analog value.
  Pad(0x40, 0, -0.75f);
  Update();
  EXPECT_EQ(memory::LoadF32(0x1DE568), 0.9375f);
  Pad(0, 0, 0.0f);
  Update();
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(memory::Load32(0x2C2EE0), 1u);
  // A value exactly at a threshold does not zoom.
  Pad(0x40, 0, 0.5f);
  Update();
  EXPECT_EQ(memory::LoadF32(0x1DE568), 0.9375f);
}

// The limits are tested after the multiplication. 2.5 x 1.25 = 3.125 passes 3 and is put back to
// 2, not to 3; 0.3 x 0.75 = 0.225 falls below 0.25 and is put back to 0.5. The last case shows
// that 3.5 is corrected even without analog movement.
TEST_F(RadarTest, TheZoomIsPutBackWhenItPassesItsLimits) {
  struct Case {
    float before, analog, after;
  };
  for (const Case& k : {Case{2.5f, 0.75f, 2.0f}, Case{2.0f, 0.75f, 2.5f}, Case{0.3f, -0.75f, 0.5f},
                        Case{0.4f, -0.75f, 0.3f}, Case{3.5f, 0.0f, 2.0f}}) {
    memory::StoreF32(0x1DE568, k.before);
    Pad(0x40, 0, k.analog);
    Update();
    EXPECT_FLOAT_EQ(memory::LoadF32(0x1DE568), k.after) << k.before;
  }
}

// Either condition alone keeps the pad unread. The latch must stay 0 as well, or a later release
// would change the preset.
TEST_F(RadarTest, ThePadIsNotReadUnderTheFrontEndOrAnOverlay) {
  memory::Store8(0x2C4AA0, 1);
  Pad(0x40, 0x40, 0.75f);
  Update();
  memory::Store8(0x2C4AA0, 0);
  overlay = 1;
  Update();
  EXPECT_EQ(memory::LoadF32(0x1DE568), 1.0f);
  EXPECT_EQ(memory::Load8(0x2C3E70), 0);
}

TEST_F(RadarTest, TheParametersEaseTowardsThePresetAndSnapWhenClose) {
  memory::Store32(0x2C2EE0, 0);
  Parameters(9.5f, 10.0f, 29.75f, 0.0f, 50.0f);
  Update();
  EXPECT_EQ(memory::LoadF32(0x2C2ED8), 10.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED4), 12.5f);
  EXPECT_EQ(memory::LoadF32(0x2C2EDC), 30.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED0), 10.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ECC), 50.0f);
  // The near snap is 1, the far one 0.5: 29 is eased, not snapped.
  Parameters(9.0f, 19.5f, 29.0f, 39.75f, 49.0f);
  Update();
  EXPECT_EQ(memory::LoadF32(0x2C2ED8), 9.25f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED4), 20.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2EDC), 29.25f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED0), 40.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ECC), 49.25f);
}

// One blocking answer is on per round. The lowest planted p0 target is 10, so a single unblocked
// frame would have moved p0 away from 0.
TEST_F(RadarTest, NoEasingOrDrawWhileSomethingElseHoldsTheView) {
  Parameters(0, 0, 0, 0, 0);
  for (int k = 0; k < 3; ++k) {
    statusFlag = k == 0;
    blockingCallback = k == 1;
    otherViewState = k == 2;
    Update();
  }
  EXPECT_EQ(memory::LoadF32(0x2C2ED8), 0.0f);
  EXPECT_TRUE(draws.empty());
}

TEST_F(RadarTest, TheRadarIsDrawnWithTheListOfMarkedObjectsAndTheHeroesLast) {
  memory::Store32(0x2C2EE0, 2);
  // p0 starts half a unit short of its target and must reach the draw as 12, so the easing comes
  // before the draw within a frame.
  Parameters(11.5f, 22.0f, 32.0f, 42.0f, 52.0f);
  memory::StoreF32(0x1DE568, 1.5f);
  const uint32_t a = Object(0, 0, 0, 0), b = Object(0, 0, 0, 0x80000);
  // The search also returns a hero. It is left out of the found part and appears once, in the
  // block of heroes appended before the zero.
  found = {a, heroes[1], b};
  Update();
  ASSERT_EQ(draws.size(), 1u);
  const RadarDrawCall& d = draws[0];
  EXPECT_EQ(d.scene, scene);
  EXPECT_EQ(d.p[0], 12.0f);
  EXPECT_EQ(d.p[1], 22.0f);
  EXPECT_EQ(d.p[2], 48.0f);  // 32 x the zoom
  EXPECT_EQ(d.p[3], 42.0f);
  EXPECT_EQ(d.p[4], 52.0f);
  EXPECT_EQ(d.drawA, 0x102u);
  EXPECT_EQ(d.drawB, 0x202u);
  EXPECT_EQ(d.cx, 500.0f);
  EXPECT_EQ(d.cy, 600.0f);
  EXPECT_EQ(d.callback, 0x4566Au);
  EXPECT_EQ(d.angle, 0xBEEFu);
  EXPECT_EQ(d.list, (std::vector<uint32_t>{a, b, heroes[0], heroes[1], 0}));
  // The half-size is 100: x 500 and y 600 come from the view, and z is 3, the height of hero 0,
  // which gives -97 to 103.
  EXPECT_EQ(box, (std::vector<float>{400, 500, -97, 600, 700, 103}));  // around the followed hero's height
  // With the radar fully shown the half-size becomes 300, and following hero 1 moves the height to
  // 6, so z runs from -294 to 306.
  fullyShown = 1;
  followed = 1;
  Update();
  EXPECT_EQ(box, (std::vector<float>{200, 300, -294, 800, 900, 306}));
}

// The draw still happens, but the box search is skipped and the heroes are not listed either.
TEST_F(RadarTest, WithoutTheScenesAnswerTheDrawGetsAnEmptyList) {
  sceneAnswer = false;
  found = {Object(0, 0, 0, 0)};
  Update();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].list, std::vector<uint32_t>{0});
  EXPECT_TRUE(box.empty());
}

// Player 0 stays the first player with a living hero, so these frames pass the early checks and
// stop just before the draw.
TEST_F(RadarTest, NoDrawWithoutALivingFollowedHero) {
  followed = -1;
  Update();
  followed = 1;
  memory::StoreF32(0x44A820 + 184 + 0x0C, -1.0f);
  Update();
  memory::StoreF32(0x44A820 + 184 + 0x0C, 0.0f);
  memory::Store32(0x44A820 + 184 + 0x6C, 0);
  Update();
  EXPECT_TRUE(draws.empty());
}

// The byte table turns a hero index into one of eight colours; indices 7 and 8, for example, share
// the last one. An index of 15 lies past the table and leaves the colour words unwritten, though
// the answer is still 1.
TEST_F(RadarTest, TheMarkerCallbackColoursHeroesByTheirIndexAndMarkedObjectsAlike) {
  const uint8_t cases[15] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1};
  for (uint32_t i = 0; i < 15; ++i) PlantU8(0x45814 + i, cases[i]);
  const int32_t colours[8][3] = {{36, 36, 128}, {64, 128, 64}, {64, 64, 64}, {126, 36, 27},
                                 {128, 128, 0}, {0, 0, 0},     {0, 128, 0},  {237, 188, 39}};
  const uint32_t marked = Object(7, 8, 9, 0x80000);
  memory::Store16(marked + 0x1D0, 0xFFFF);
  memory::Store16(marked + 4, 0x1234);
  const uint32_t list = Alloc(16);
  memory::Store32(list, heroes[1]);
  memory::Store32(list + 4, marked);
  memory::Store32(0x2C2EC8, list);
  const uint32_t out = Alloc(64);
  const auto ask = [&](int32_t i) {
    // The fill is renewed before each question, so an output that the callback did not write reads
    // as 0xCC bytes.
    memory::FillGuest(out, 0xCC, 64);
    return Call<Cdecl, int32_t(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x4566A, i, out, out + 12, out + 16, out + 20, out + 24, out + 28);
  };
  for (int32_t hero = 0; hero < 15; ++hero) {
    memory::Store32(0x44A820 + 184, uint32_t(hero));
    EXPECT_EQ(ask(0), 1);
    EXPECT_EQ(int32_t(memory::Load32(out + 16)), colours[cases[hero]][0]) << hero;
    EXPECT_EQ(int32_t(memory::Load32(out + 20)), colours[cases[hero]][1]) << hero;
    EXPECT_EQ(int32_t(memory::Load32(out + 24)), colours[cases[hero]][2]) << hero;
    EXPECT_EQ(memory::LoadF32(out + 28), 1.0f);
    EXPECT_EQ(memory::LoadF32(out), 4.0f);
  }
  memory::Store32(0x44A820 + 184, 15);
  EXPECT_EQ(ask(0), 1);
  EXPECT_EQ(memory::Load32(out + 16), 0xCCCCCCCCu);
  // A dead hero shows only while bit 0x20 of the clock is set.
  memory::StoreF32(0x44A820 + 184 + 0x0C, 0.0f);
  memory::Store32(0x2AFD58, 0x1F);
  EXPECT_EQ(ask(0), 0);
  memory::Store32(0x2AFD58, 0x20);
  EXPECT_EQ(ask(0), 1);
  EXPECT_EQ(ask(1), 1);
  EXPECT_EQ(memory::Load32(out + 16), 231u);
  EXPECT_EQ(memory::Load32(out + 20), 193u);
  EXPECT_EQ(memory::Load32(out + 24), 82u);
  EXPECT_EQ(memory::LoadF32(out + 8), 9.0f);
  EXPECT_EQ(memory::Load16(out + 12), 0x1234);
  // The object's word is stored as 16 bits, and the two bytes after it must stay untouched.
  EXPECT_EQ(memory::Load16(out + 14), 0xCCCC);
  memory::Store16(marked + 0x1D0, 0);
  EXPECT_EQ(ask(1), 0);
  memory::Store16(marked + 0x1D0, 0x8000);
  // An object with the 0x80000 bit gets no marker when 0x800000 is set beside it, and the mask 0
  // below gets none either.
  memory::Store32(marked + 80, 0x880000);
  EXPECT_EQ(ask(1), 0);
  memory::Store32(marked + 80, 0);
  EXPECT_EQ(ask(1), 0);
  // Entry 2 is the zero that ends the list. The callback answers -1 there, apart from the 0 that
  // means an object is listed but not shown now.
  EXPECT_EQ(ask(2), -1);
}

// From zero, all five parameters stand on the targets of preset 2 after one call, where easing
// would have covered a quarter of the way.
TEST_F(RadarTest, APresetIsAppliedWithoutEasing) {
  memory::Store32(0x2C2EE0, 2);
  Parameters(0, 0, 0, 0, 0);
  Call<Cdecl, void(uint32_t)>(0x45603, 77);
  EXPECT_EQ(calls, std::vector<std::string>{"device"});
  EXPECT_EQ(memory::LoadF32(0x2C2ED8), 12.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED4), 22.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2EDC), 32.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ED0), 42.0f);
  EXPECT_EQ(memory::LoadF32(0x2C2ECC), 52.0f);
}

// The hold byte drops just the display step, while a nonzero skip word drops the whole scene step
// and the radar update.
TEST_F(RadarTest, TheSceneStepAndTheRadarCallbackHonourTheSkipWord) {
  Call<Cdecl, void()>(0x47D9B);
  EXPECT_EQ(calls, (std::vector<std::string>{"scene pass", "display", "level pass", "nothing"}));
  calls.clear();
  memory::Store8(0x2AE108, 1);
  Call<Cdecl, void()>(0x47D9B);
  EXPECT_EQ(calls, (std::vector<std::string>{"scene pass", "level pass", "nothing"}));
  // The hold must be cleared first because it also stops the radar update that the callback at
  // 0x47D8C is expected to run.
  memory::Store8(0x2AE108, 0);
  calls.clear();
  Call<Cdecl, void()>(0x47D8C);
  EXPECT_EQ(grid.size(), 2u);
  memory::Store32(0x2C44F0, 1);
  Call<Cdecl, void()>(0x47D9B);
  Call<Cdecl, void()>(0x47D8C);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(grid.size(), 2u);
}

}  // namespace
}  // namespace session
