/*
 * Drives the checkpoint's routines at their guest addresses and checks what they leave in the
 * object's memory and what they ask of the rest of the game. The base fixture replaces the
 * functions those routines call with host fakes that verify arguments and append to vectors, so a
 * test can state its expectation as a list of recorded calls. Update tests run SetUpLevel first
 * and then alternate HeroAt and Update, because the arming byte carries over from one call to the
 * next. The drawing fixture builds on the same setup but gives the object a virtual table of its
 * own.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/checkpoint.h"
#include "title/core/test_missing_items.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The tests reach the code by address alone, so these three must match the addresses given for the
// same routines in the checkpoint's slot table.
constexpr uint32_t kSaveStateAt = 0x1CB5D;
constexpr uint32_t kLoadStateAt = 0x1CF00;
constexpr uint32_t kUpdateAt = 0x1CF72;
constexpr uint32_t kCheckpointTable = 0x1B4CEC;
constexpr uint32_t kInnerRadiusAt = 0x1B49E8;
constexpr uint32_t kTriggerRadiusAt = 0x1B478C;
constexpr uint32_t kPlayerCountAt = 0x2C2F8C;
constexpr uint32_t kActiveListAt = 0x2C2F74;
// The sum is 0x44A88C. SetUpLevel plants the hero's address in this word, and the update finds the
// hero through it.
constexpr uint32_t kFirstSlotHeroAt = 0x44A820 + 0x6C;

// Gives a callable guest address for fake virtual method k. Entries are 4 bytes apart and run
// downward, so k = 1 lies 4 bytes below k = 0. Two fakes given the same k would share one address,
// hence the level setup uses 0 to 3 and the drawing fixture 10 to 15.
uint32_t CheckpointCallback(uint32_t k) { return dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 40 - k); }

// Holds one raw 264-byte object and the recorders. The object is not constructed here: tests plant
// just the fields their routine reads, at byte offsets, so a change of the object's layout must be
// carried into these offsets.
class CheckpointTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    object = Alloc(264);
    track = Alloc(16);
    // This value comes back in the loading test: the animation fake hangs the track on the player,
    // and the routine is expected to copy the float at track + 4 to object + 252.
    PlantF32(track + 4, 2.5f);
    // The model pack's name: the text found by the object's name between its two keys, formatted.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this](uint32_t k1, uint32_t name, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4CC8u);
      EXPECT_EQ(name, memory::Load32(object + 44));
      EXPECT_EQ(k3, 0x1B4CD8u);
      return kModelText;
    });
    // Writes no text to the buffer but remembers its address. The item lookup below compares that
    // address with the pack it is given, which proves that the formatted name is the one used.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress, [this](uint32_t out, uint32_t format, uint32_t text) {
      EXPECT_EQ(format, 0x1B47CCu);
      EXPECT_EQ(text, kModelText);
      packName = out;
      return 0;
    });
    // Answers the same handle, 0x5000, for whatever item is asked, so later checks of 0x5000 prove
    // that a looked-up item was passed on. Which item it was is checked through the recorded list.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      // The sound comes from its own pack by name, the models and the animation from the formatted one.
      EXPECT_EQ(pack, item == 0x1B4DC8 ? 0x1B47DCu : packName) << std::hex << item;
      items.push_back(item);
      EXPECT_EQ(load, 1u);
      return 0x5000u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                        float rateOut, float time) {
          pushes.push_back({player, clip, flags, wIn, rateIn, wOut, rateOut, time});
          // The real call leaves a track in the player, and the code under test reads it
          // afterwards; without this store the 2.5 planted in SetUp could not be found.
          memory::Store32(player + 8, track);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x51991, [this](uint32_t node) { inserted.push_back(node); });
  }
  // A level with one player whose hero stands on the x axis, and everything the update reaches.
  void SetUpLevel() {
    // Must run before Update is called: it supplies the positions, the radii, the player count and
    // the script that the update looks up. It is kept out of SetUp so that tests of saving,
    // loading and construction do not depend on it.
    objectAt = Alloc(12);
    hero = Alloc(2048);
    heroAt = Alloc(12);
    // Replaces slot 1 (byte 4) of the checkpoint's own table, then points the object at that
    // table. The update asks for a position through this slot, for the checkpoint here and for the
    // hero through the hero's table below.
    PlantU32(kCheckpointTable + 4, CheckpointCallback(0));
    PlantU32(object, kCheckpointTable);
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(0), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return objectAt;
    });
    PlantU32(hero, MakeVtable({0, CheckpointCallback(1)}));
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(1), [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    PlantU32(kFirstSlotHeroAt, hero);
    PlantU32(kActiveListAt, 0);
    PlantU32(kPlayerCountAt, 1);
    // The radius called inner is the larger of the two. With 300 and 100, a hero at 50 triggers,
    // one at 200 is in the band where nothing changes, and one at 400 re-arms the checkpoint.
    PlantF32(kInnerRadiusAt, 300.0f);
    PlantF32(kTriggerRadiusAt, 100.0f);
    // The record must name the object, carry 1.0 at byte 4 and be zero in the other checked
    // fields. The checks run inside the fake because the record may be gone once the update
    // returns.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t record) {
      EXPECT_EQ(o, object);
      EXPECT_EQ(memory::Load32(record), object);
      EXPECT_EQ(memory::LoadF32(record + 4), 1.0f);
      for (uint32_t at : {8u, 12u, 16u, 24u}) EXPECT_EQ(memory::Load32(record + at), 0u) << at;
      EXPECT_EQ(memory::Load16(record + 20), 0u);
    });
    // Stands for the activation test: the radius has to be 600, and the answer is the fixture's
    // flag, so a test can switch the checkpoint out of range without moving the hero.
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t, int32_t radius) {
      EXPECT_EQ(radius, 600);
      return active;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x169AA, [this](uint32_t player, uint32_t position, uint32_t move, uint32_t yaw) {
          EXPECT_EQ(player, object + 220);
          EXPECT_EQ(position, objectAt);
          EXPECT_EQ(move, 0u);
          EXPECT_EQ(yaw, 0u);
        });
    // Checks that the glow is eased from 0 to 1 with the time at object + 140 as the parameter,
    // and with the two tangents taken from image constants. The constant answer 0.0 keeps the
    // eased value out of the update tests.
    Fake<Cdecl, double(float, float, float, float, float)>(0x36DAA, [this](float t, float p0, float p1, float m0, float m1) {
      EXPECT_EQ(t, memory::LoadF32(object + 140));
      EXPECT_EQ(p0, 0.0f);
      EXPECT_EQ(p1, 1.0f);
      EXPECT_EQ(m0, memory::LoadF32(0x1B4DF0));
      EXPECT_EQ(m1, memory::LoadF32(0x1B4A0C));
      return 0.0;
    });
    // Measures just the first two components, so height does not count in the distances of these
    // tests.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::sqrt(double(memory::LoadF32(v)) * memory::LoadF32(v) + double(memory::LoadF32(v + 4)) * memory::LoadF32(v + 4));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, 0x5000u);  // the item found
      EXPECT_EQ(emitter, 0u);
      EXPECT_EQ(volume, 1.0f);
      ++sounds;
      return 0;
    });
    Fake<Cdecl, void(uint32_t)>(0x68ABA, [this](uint32_t flag) { saves.push_back(flag); });
    // The script is reached through two steps: the accessor returns the address of a slot, and the
    // slot holds the script's address. Its table has the object setter in slot 2 and the function
    // call in slot 4; the slots left at 0 are not expected to be called.
    scriptSlot = Alloc(4);
    script = Alloc(16);
    PlantU32(scriptSlot, script);
    PlantU32(script, MakeVtable({0, 0, CheckpointCallback(2), 0, CheckpointCallback(3)}));
    Fake<Cdecl, uint32_t()>(0x50AAD, [this]() { return scriptSlot; });
    // Returns its argument unchanged, which is why the tests can compare the script's object with
    // the checkpoint's own address.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(CheckpointCallback(2), [this](uint32_t s, uint32_t o) {
      EXPECT_EQ(s, script);
      scriptObjects.push_back(o);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(CheckpointCallback(3), [this](uint32_t, uint32_t f) { functions.push_back(f); });
  }
  // Moves the hero along x while the checkpoint's position is left alone, so the distance is set
  // by this one number. It has effect at the next Update.
  void HeroAt(float x) { PlantF32(heroAt, x); }
  void Update() { Call<Thiscall, void(uint32_t)>(kUpdateAt, object); }
  // Reads the byte that decides whether the next approach may save: 1 when armed, 0 after a save
  // until the hero has gone far enough away.
  uint8_t Armed() { return memory::Load8(object + 260); }

  struct PushRecord {
    uint32_t player, clip, flags;
    float wIn, rateIn, wOut, rateOut, time;
  };
  uint32_t object = 0, track = 0, objectAt = 0, hero = 0, heroAt = 0, script = 0, scriptSlot = 0;
  bool active = true;
  int sounds = 0;
  // Passed from the text lookup to the sprintf fake, which compares it as a number; neither fake
  // reads memory there.
  static constexpr uint32_t kModelText = 0x7700;
  uint32_t packName = 0;
  std::vector<uint32_t> saves, scriptObjects, functions;
  std::vector<uint32_t> items, inserted;
  std::vector<PushRecord> pushes;
};

// Saves a 1 and then loads a 0 over it. Starting from 1 matters: the final 0 in the object can
// then have come from the load alone. Loading an unreached checkpoint must also leave the light
// and the animation untouched.
TEST_F(CheckpointTest, SavedByteRoundTripsAndBothReturnOne) {
  const uint32_t byte = Alloc(4);
  PlantU8(object + 136, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSaveStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(byte), 1u);

  PlantU8(byte, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 0u);
  EXPECT_TRUE(inserted.empty());
  EXPECT_TRUE(pushes.empty());
}

// A checkpoint saved as reached must come back already lit, with no fade. The load therefore does
// more than copy the byte: it inserts the light node, starts the animation and sets the glow
// fields to their end values.
TEST_F(CheckpointTest, LoadingAReachedCheckpointTurnsTheGlowFullyOn) {
  const uint32_t byte = Alloc(4);
  PlantU8(byte, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 1u);
  EXPECT_EQ(inserted, std::vector<uint32_t>{object + 160});
  EXPECT_EQ(items, std::vector<uint32_t>{0x1B4DA8});
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].player, object + 220);
  // 0x5000 is the handle the lookup fake returned, so the clip pushed is the item found and not
  // the item's name.
  EXPECT_EQ(pushes[0].clip, 0x5000u);
  EXPECT_EQ(pushes[0].flags, 4u);
  // The weight is 1 with rate 0 both ways and the time is 0, so the clip plays at full weight from
  // its first frame with no blend.
  EXPECT_EQ(pushes[0].wIn, 1.0f);
  EXPECT_EQ(pushes[0].rateIn, 0.0f);
  EXPECT_EQ(pushes[0].wOut, 1.0f);
  EXPECT_EQ(pushes[0].rateOut, 0.0f);
  EXPECT_EQ(pushes[0].time, 0.0f);
  EXPECT_EQ(memory::LoadF32(object + 252), 2.5f);
  EXPECT_EQ(memory::Load16(object + 226), 128u);
  // These glow fields are set straight to 1. If the load left them at 0, the glow would have to
  // build up again after every restored game.
  EXPECT_EQ(memory::LoadF32(object + 140), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 144), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 152), 1.0f);
}

// Follows the arming byte through positions 500, 50, 50, 200, 50, 400 and 50. Saves are expected
// at the first 50 and at the last one, two in all, because the checkpoint is armed at 500 and 400
// and not at 200.
TEST_F(CheckpointTest, OneSavePerApproach) {
  SetUpLevel();
  // The first update has to happen far away: it is this call that arms the checkpoint and lets the
  // next approach save.
  HeroAt(500.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  // Inside the trigger radius: one save and one run of the script, however long the hero stays.
  HeroAt(50.0f);
  Update();
  Update();
  EXPECT_EQ(saves, std::vector<uint32_t>{1});
  EXPECT_EQ(scriptObjects, std::vector<uint32_t>{object});
  EXPECT_EQ(functions, std::vector<uint32_t>{0x1B4DB8});
  EXPECT_EQ(memory::Load8(object + 136), 1u);
  EXPECT_EQ(sounds, 1);
  // Out of the trigger radius but within the inner one: still not re-armed.
  HeroAt(200.0f);
  // At 200 the hero is outside the trigger radius of 100 but inside 300. The gap between the two
  // radii stops a hero who hovers at the trigger's edge from saving again and again.
  Update();
  EXPECT_EQ(Armed(), 0u);
  HeroAt(50.0f);
  Update();
  EXPECT_EQ(saves.size(), 1u);
  // Beyond the inner radius it re-arms; the next approach saves again, with no second sound.
  HeroAt(400.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  HeroAt(50.0f);
  Update();
  EXPECT_EQ(saves.size(), 2u);
  EXPECT_EQ(functions.size(), 2u);
  // The reached byte was already 1 at the second approach, so the save and the script repeat while
  // the sound does not.
  EXPECT_EQ(sounds, 1);
}

// The hero stands at distance 0 throughout, where an armed checkpoint would normally save. Having
// no players, or being out of activation range, must win over that distance: the checkpoint arms
// and neither saves nor counts as reached.
TEST_F(CheckpointTest, ArmsWithNoPlayersOrOutOfActivationRange) {
  SetUpLevel();
  PlantU32(kPlayerCountAt, 0);
  HeroAt(0.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  PlantU32(kPlayerCountAt, 1);
  // Cleared by hand so that the second Update has to set it; otherwise the 1 left by the first
  // case would satisfy the check.
  PlantU8(object + 260, 0);
  active = false;
  Update();
  EXPECT_EQ(Armed(), 1u);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(memory::Load8(object + 136), 0u);
}

// Records each destruction step as a letter with its address, so that both the order and the
// targets are compared in one go.
TEST_F(CheckpointTest, DeletingDestructorTearsDownInOrderAndFreesOnlyWithBitZero) {
  std::vector<std::pair<char, uint32_t>> steps;
  Fake<Thiscall, void(uint32_t)>(0x146F7, [&](uint32_t p) { steps.push_back({'r', p}); });
  Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [&](uint32_t n) {
    steps.push_back({'u', n});
    return n;
  });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [&](uint32_t m) { steps.push_back({'m', m}); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { steps.push_back({'g', o}); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { steps.push_back({'d', b}); });
  // The reverse of the construction order checked further down: the player at 220, the light node
  // at 160, the member at 88, and the base object last, since it was built first.
  const std::vector<std::pair<char, uint32_t>> teardown = {
      {'r', object + 220}, {'u', object + 160}, {'m', object + 88}, {'g', object}};
  // With flags 0 the parts are torn down but the memory is kept, as for an object whose storage
  // belongs to someone else. The object's address is returned in both cases.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1CD18, object, 0u)), object);
  EXPECT_EQ(steps, teardown);
  steps.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1CD18, object, 1u)), object);
  auto freed = teardown;
  // Bit 0 adds one step, and it must come last because the teardown still uses the object's
  // memory.
  freed.push_back({'d', object});
  EXPECT_EQ(steps, freed);
}

// The idle operation does nothing: the object is as it was and nothing is popped.
TEST_F(CheckpointTest, TheIdleOperationChangesNothing) {
  // Gives each word after the first a different value, so a store or a swap between fields would
  // show in the byte comparison.
  for (uint32_t at = 4; at < 264; at += 4) memory::Store32(object + at, 0x7C000000u + at);
  std::vector<uint8_t> before(264), after(264);
  memory::CopyFromGuest(before.data(), object, before.size());
  Call<Thiscall, void(uint32_t)>(0x1D460, object);
  // The stack pointer must be back at its start, which a routine popping an argument it does not
  // have would break.
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), object, after.size());
  EXPECT_EQ(after, before);
}

// Checks the constructor's calls in order, the fields it clears and the two shared glow items,
// then builds the object twice more to see how a texture absent from the pack is handled.
TEST_F(CheckpointTest, ConstructionLeavesItUnreachedWithTheLightOutOfTheGrid) {
  std::vector<std::string> steps;
  auto hex = [](uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return std::string(b);
  };
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
        EXPECT_EQ(self, object);
        steps.push_back("object " + memory::ReadGuestCString(name, 32) + " " + std::to_string(int(x)) +
                        std::to_string(int(y)) + std::to_string(int(z)) + " " + hex(properties));
        // The base constructor stores the name here. The text lookup faked in SetUp compares its
        // argument with this same field, so without the store that check would fail.
        memory::Store32(self + 44, name);
        return self;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [&](uint32_t m) {
    steps.push_back("member +" + std::to_string(m - object));
    return m;
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [&](uint32_t n, float x, float y, float z, float radius, float value, int16_t a, int16_t b, int16_t cc,
                   uint32_t d, uint8_t kind) {
        steps.push_back("light");
        EXPECT_EQ(n, object + 160);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 2.0f);
        EXPECT_EQ(z, 3.0f);
        EXPECT_EQ(radius, 0.0f);
        EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(a, 140);
        EXPECT_EQ(b, 140);
        EXPECT_EQ(cc, 300);
        // Passed as a 32-bit word but meant as a signed number, hence the cast before comparing.
        EXPECT_EQ(int32_t(d), -16);
        EXPECT_EQ(kind, 0);
        return n;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [&](uint32_t p) {
    steps.push_back("player +" + std::to_string(p - object));
    return p;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [&](uint32_t self, uint32_t v) {
    EXPECT_EQ(self, object);
    steps.push_back("short68 " + std::to_string(v));
  });
  Fake<Cdecl, void(uint32_t)>(0xCF9B2, [&](uint32_t self) {
    EXPECT_EQ(self, object);
    steps.push_back("definition");
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t self) {
    EXPECT_EQ(self, object);
    steps.push_back("enter");
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    steps.push_back("unlink +" + std::to_string(n - object));
    return n;
  });
  Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [&](uint32_t self, float v) {
    EXPECT_EQ(self, object);
    steps.push_back("param " + std::to_string(v));
  });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [&](uint32_t p) { steps.push_back("clear +" + std::to_string(p - object)); });
  // The old mask has bit 0 set in both halves. The values expected at the end, 0x20000401 and
  // 0x21, are 1 with 0x20000400 and 1 with 0x20 added, which shows that the constructor keeps the
  // existing bits and does not overwrite them.
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return 0x0000000100000001ull;
  });
  uint32_t low = 0, high = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t l, uint32_t h) {
    EXPECT_EQ(o, object);
    low = l;
    high = h;
  });
  bool glowHeld = true;  // the pack holds the glow's texture
  std::vector<std::string> packs;
  // Replaces the fixture's lookup to return different handles for the model and the texture, so
  // swapping them would be noticed, and to let glowHeld make the texture disappear later in the
  // test.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(load, 1u);
    steps.push_back("find " + hex(item));
    packs.push_back(memory::ReadGuestCString(pack, 32));
    return item == 0x1B4CB0 ? 0x7000u : item == 0x1B4CBC && glowHeld ? 0x7100u : 0u;
  });
  // The pack's name: the object's pack text put in the title's format.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress, [](uint32_t out, uint32_t, uint32_t) {
    // A readable name is written here, unlike in the fixture's fake, because this test reads the
    // pack's name back as text and expects it in the log line.
    memory::WriteGuestCString(out, "ckpt_fx", 32);
    return 7;
  });
  // Filling with 0xCD and planting non-zero fields makes sure that each zero checked after
  // construction was written by the constructor.
  memory::FillGuest(object, 0xCD, 264);
  PlantU8(object + 136, 1);
  PlantU8(object + 260, 1);
  PlantF32(object + 140, 0.5f);
  PlantU32(object + 156, 9);
  const uint32_t name = AllocString("checkpoint01");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x1CA0C, object, name, 1.0f,
                                                                                          2.0f, 3.0f, 0x5150u)),
            object);
  // The light is built and then unlinked at once, so a new checkpoint is unlit in the grid. The
  // texture, 1B4CBC, is looked up before the model, 1B4CB0.
  EXPECT_EQ(steps, (std::vector<std::string>{"object checkpoint01 123 5150", "member +88", "light", "player +220",
                                             "short68 2", "definition", "enter", "unlink +160", "param 1.000000",
                                             "clear +220", "find 1B4CBC", "find 1B4CB0"}));
  EXPECT_EQ(memory::Load32(object), 0x1B4CECu);
  EXPECT_EQ(memory::Load8(object + 136), 0u);
  EXPECT_EQ(memory::Load8(object + 260), 0u);
  EXPECT_EQ(memory::LoadF32(object + 140), 0.0f);
  EXPECT_EQ(memory::Load32(object + 156), 0u);
  EXPECT_EQ(memory::Load32(0x2ADF40), 0x7000u);
  EXPECT_EQ(memory::Load32(0x2ADF44), 0x7100u);
  EXPECT_EQ(low, 0x20000401u);
  EXPECT_EQ(high, 0x21u);
  EXPECT_EQ(packs, (std::vector<std::string>{"ckpt_fx", "ckpt_fx"}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
  // A glow texture the pack does not hold is none, and named once, however many checkpoints
  // are built.
  PlantString(0x1B4CBC, "glow.tex");
  // The lookup fake holds this flag by reference, so the change applies to the two constructions
  // that follow without installing the fake again.
  glowHeld = false;
  for (int k = 0; k < 2; ++k)
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x1CA0C, object, name, 1.0f, 2.0f, 3.0f,
                                                                                 0x5150u);
  // The shared word held 0x7100 from the first construction. It must be overwritten with 0, or a
  // stale texture would remain in use.
  EXPECT_EQ(memory::Load32(0x2ADF44), 0u);
  EXPECT_EQ(memory::Load32(0x2ADF40), 0x7000u);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: checkpoints: the pack ckpt_fx holds no picture glow.tex\n"});
}

// The drawing: an object whose slots give its position, heading, scale and render member, and
// records of the model and sprite calls.
class CheckpointDrawTest : public CheckpointTest {
 protected:
  // The arguments of one model drawing. The matrix is kept as an address; what it holds is checked
  // at the time of the call.
  struct ModelCall {
    uint32_t model, second;
    float x, y, z;
    uint32_t word, matrix, player, maskLow, maskHigh;
  };
  struct SpriteCall {
    float x, y, z, depth, size;
    int32_t red, green, blue, alpha;
    uint32_t sprite;
    int32_t rotation, mode;
  };
  // Runs the base setup without SetUpLevel, so no hero or script exists here. Drawing is expected
  // to need nothing beyond what is planted below.
  void SetUp() override {
    CheckpointTest::SetUp();
    objectAt = Alloc(12);
    PlantF32(objectAt, 1.0f);
    PlantF32(objectAt + 4, 2.0f);
    PlantF32(objectAt + 8, 3.0f);
    // The highest slot used is 38, so the table needs 39 entries. The unused ones stay 0.
    std::vector<uint32_t> slots(39, 0);
    slots[1] = CheckpointCallback(10);
    slots[3] = CheckpointCallback(11);
    slots[15] = CheckpointCallback(12);
    slots[38] = CheckpointCallback(13);
    const uint32_t table = Alloc(4 * 39);
    for (uint32_t k = 0; k < 39; ++k) PlantU32(table + 4 * k, slots[k]);
    PlantU32(object, table);
    render = Alloc(16);
    PlantU32(render, MakeVtable({0, CheckpointCallback(14), 0, CheckpointCallback(15)}));
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(10), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return objectAt;
    });
    Fake<Thiscall, uint16_t(uint32_t)>(CheckpointCallback(11), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return uint16_t(0x4000);
    });
    Fake<Thiscall, double(uint32_t)>(CheckpointCallback(12), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return 2.0;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(13), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      steps.push_back("render");
      return render;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(14), [this](uint32_t r) {
      EXPECT_EQ(r, render);
      return 0x6100u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(15), [this](uint32_t r) {
      EXPECT_EQ(r, render);
      return 0x6200u;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t out, float x, float y, float z, int32_t angle, float scale) {
          matrices.push_back({x, y, z, float(angle), scale});
          // Marks the matrix it was asked to build. The model fake looks for 0xAB in the matrix it
          // receives, which ties the two calls together although the arithmetic is not done.
          PlantU32(out, 0xAB);
          return out;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t word, uint32_t matrix,
                        uint32_t player, uint32_t lo, uint32_t hi) {
          steps.push_back("model");
          EXPECT_EQ(memory::Load32(matrix), 0xABu);
          models.push_back({model, second, x, y, z, word, matrix, player, lo, hi});
          return 1u;
        });
    Fake<Cdecl, void(uint32_t)>(0x50C0B, [this](uint32_t rect) {
      steps.push_back("clip");
      for (uint32_t k = 0; k < 4; ++k) clip.push_back(memory::Load16(rect + 2 * k));
    });
    Fake<Cdecl, void()>(0x50C3A, [this]() { steps.push_back("reset clips"); });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { steps.push_back("level " + std::to_string(level)); });
    Fake<Cdecl, void()>(0x51491, [this]() { steps.push_back("settings"); });
    Fake<Cdecl, uint32_t()>(0x55F14, [this]() {
      steps.push_back("model state");
      return 0u;
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t sprite, int32_t rotation, int32_t mode) {
          steps.push_back("sprite");
          sprites.push_back({x, y, z, depth, size, r, g, b, a, sprite, rotation, mode});
        });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) {
      steps.push_back("move");
      EXPECT_EQ(node, object + 160);
    });
    // The glow's constants and state: lift 2 x eased glow 0.5 + 10 over the object's z of 3.
    PlantF32(0x1B3D48, 0.0f);
    // These numbers differ from one another so that a constant read from the wrong address changes
    // a result. For the height, 2 x 0.5 + 10 gives a lift of 11, and 3 + 11 gives the 14 expected
    // below.
    PlantF32(0x1B49C8, 2.0f);
    PlantF32(0x1B4DA4, 10.0f);
    PlantF32(0x1B4B34, 4.0f);
    PlantF32(0x1B49FC, 3.0f);
    PlantF32(0x1B4A58, 7.0f);
    PlantF32(0x1B4DA0, 20.0f);
    PlantF32(0x1B4D9C, 30.0f);
    PlantU32(0x2AFAC8, 0x7700);
    PlantU32(0x2ADF40, 0x7000);
    PlantU32(0x2ADF44, 0x7100);
    // The counter that turns the glow: with 5 here, the model's angle is 1200 and the sprite's
    // rotation 600.
    PlantU32(0x2AFD58, 5);
    PlantF32(object + 144, 0.5f);
    PlantF32(object + 148, 0.25f);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(0x1CD5D, object); }

  uint32_t render = 0;
  std::vector<std::string> steps;
  std::vector<std::vector<float>> matrices;
  std::vector<ModelCall> models;
  std::vector<SpriteCall> sprites;
  std::vector<uint16_t> clip;
};

// The byte at object + 224 decides whether the animation player at object + 220 is passed to the
// model drawing. While it is 0 the argument must be null, and the model is drawn all the same.
TEST_F(CheckpointDrawTest, DrawsTheModelWithItsPlayerOnlyWhilePlaying) {
  struct Case {
    uint8_t playing;
    uint32_t player;
  } cases[] = {{0, 0}, {1, 220}};
  for (const Case& k : cases) {
    models.clear();
    matrices.clear();
    PlantU8(object + 224, k.playing);
    Draw();
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_EQ(matrices[0], (std::vector<float>{1.0f, 2.0f, 3.0f, float(0x4000), 2.0f}));
    ASSERT_EQ(models.size(), 1u);
    const ModelCall& m = models[0];
    EXPECT_EQ(m.model, 0x6100u);
    EXPECT_EQ(m.second, 0x6200u);
    EXPECT_EQ(m.x, 1.0f);
    EXPECT_EQ(m.y, 2.0f);
    EXPECT_EQ(m.z, 3.0f);
    EXPECT_EQ(m.word, 1u);
    EXPECT_EQ(m.player, k.player ? object + k.player : 0u);
    EXPECT_EQ(m.maskLow, 0xFFFFFFFFu);
    EXPECT_EQ(m.maskHigh, 0xFFFFFFFFu);
  }
  // The render member is asked once for each of its two words.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "render"), 4);
}

// Counts model drawings: 1 is the checkpoint alone, 2 means that the glow was added. The first
// case has a glow time of 1 but is not reached, the second is reached with a time of 0; both must
// stay at 1.
TEST_F(CheckpointDrawTest, TheGlowFollowsOnlyAReachedCheckpointPastItsFirstGlowStep) {
  struct Case {
    uint8_t reached;
    float glowTime;
    size_t models;
  } cases[] = {{0, 1.0f, 1}, {1, 0.0f, 1}, {1, 0.5f, 2}};
  for (const Case& k : cases) {
    models.clear();
    PlantU8(object + 136, k.reached);
    PlantF32(object + 152, k.glowTime);
    Draw();
    EXPECT_EQ(models.size(), k.models) << int(k.reached) << " " << k.glowTime;
  }
}

// Calls the glow routine directly, so the checkpoint's own model does not appear among the steps.
// The exact sequence is compared because clip, level and settings calls affect the drawing that
// comes after them.
TEST_F(CheckpointDrawTest, TheGlowDrawsAboveTheObjectAndMovesTheLightUnderIt) {
  Call<Thiscall, void(uint32_t)>(0x1CB6F, object);
  EXPECT_EQ(steps, (std::vector<std::string>{"clip", "reset clips", "level 64", "model", "settings", "model state",
                                             "sprite", "move"}));
  EXPECT_EQ(clip, (std::vector<uint16_t>{128, 128, 128, 0}));
  // P = (1, 2, 3 + 2 x 0.5 + 10); angle = 5 x 60 x 4; scale = 0.5 x 3.
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0], (std::vector<float>{1.0f, 2.0f, 14.0f, 1200.0f, 1.5f}));
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].model, 0x7000u);
  EXPECT_EQ(models[0].second, 0x7100u);
  EXPECT_EQ(models[0].z, 14.0f);
  EXPECT_EQ(models[0].word, 1u);
  EXPECT_EQ(models[0].player, 0u);
  EXPECT_EQ(models[0].maskLow, 0xFFFFFFFFu);
  ASSERT_EQ(sprites.size(), 1u);
  const SpriteCall& s = sprites[0];
  EXPECT_EQ((std::vector<float>{s.x, s.y, s.z, s.depth}), (std::vector<float>{1.0f, 2.0f, 14.0f, 7.0f}));
  // With the planted constants this is (5 + 30) x 0.5 = 17.5: the value at object + 148 widens the
  // sprite, and the eased glow at object + 144 scales the result.
  EXPECT_EQ(s.size, (0.25f * 20.0f + 30.0f) * 0.5f);
  EXPECT_EQ((std::vector<int32_t>{s.red, s.green, s.blue, s.alpha}), (std::vector<int32_t>{32, 32, 128, 64}));
  EXPECT_EQ(s.sprite, 0x7700u);
  EXPECT_EQ(s.rotation, 600);
  EXPECT_EQ(s.mode, 3);
  // The light's centre: P lowered again by 2 x 0.5.
  EXPECT_EQ(memory::LoadF32(object + 208), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 212), 2.0f);
  EXPECT_EQ(memory::LoadF32(object + 216), 13.0f);
}

}  // namespace
}  // namespace mainloop
