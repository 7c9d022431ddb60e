/*
 * Runs the teleport prompt's routines through their guest addresses against a faked engine and
 * checks the exact order of the calls they make. The fixture plants the image constants, replaces
 * each engine routine of interest with a fake that appends a line to a shared call log, and places
 * two heroes, two pads and one target object. Tests build a prompt from property texts, set
 * positions, pad words or flags, call a routine, then compare the log and the object's fields.
 * Building a prompt through the helper empties the log, so what follows holds only the calls under
 * test.
 */
#include "title/world/teleport_prompt_object.h"

#include <string>
#include <vector>

#include "title/session/player_roster.h"
#include "title/state/session.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// The address of the pack's name text, the same one the prompt passes when it loads the pack and
// fetches the arrival sound.
constexpr uint32_t kTeleportTestPack = 0x1C42EC;

class TeleportPromptTest : public WorldTest {
 protected:
  // The base fixture has to be set up first, since the fakes and planted values below go into the
  // guest memory and call table it provides.
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantString(0x1BA3C0, "nm");
    PlantString(0x1C43C4, "up");
    PlantString(0x1BBC54, "pk");
    PlantString(0x1C42FC, "DEFAULT_KEY");
    PlantString(0x1C42F8, "to");
    PlantString(kTeleportTestPack, "gate.pak");
    PlantString(0x1C43D0, "arrive");
    // The planted floats all differ, so a routine that reads the wrong constant shows up as a
    // wrong number in a field or in the log.
    PlantF32(0x1B4B28, 3.25f);
    // The plain radius; the constructor squares it, so the prompt compares against 25.
    PlantF32(0x1B83D4, 5.0f);
    PlantF32(0x1B47FC, 0.75f);
    PlantF32(0x1B5898, 6.5f);
    PlantU32(0x2AFAC8, 0x7E57);
    // One separate bit per player, 0x40 and 0x80, so a press tested against the other player's
    // mask fails to match.
    PlantU32(0x2C43E0, 0x40);
    PlantU32(0x2C43E4, 0x80);
    hudList = Alloc(16);
    PlantU32(0x2C4B78, hudList);
    // The table ends before the keys that follow it in the image.
    for (uint32_t i = 0; i < 24; ++i) PlantU32(kTeleportPromptVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // Stands in for the base constructor. It starts the state mask at 0x10000 low and 2 high,
    // nonzero in both halves, so a test can see that the prompt adds its bits without losing those
    // already there.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z));
          Game(self).properties = props;
          Game(self).position = {x, y, z};
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          TrackObject(self);
          return self;
        });
    // Only the text held in target resolves; any other name gives 0, which is how a test gets a
    // prompt whose target is missing.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      const std::string n = memory::ReadGuestCString(name, 64);
      Log("find " + n);
      return n == target ? targetObject : 0u;
    });
    // Fills both result words, matching the capacity of 2 that Activate asks for, and leaves the
    // second one empty.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [this](uint32_t name, uint32_t out, int32_t capacity) {
      const std::string n = memory::ReadGuestCString(name, 64);
      Log("findall " + n + " " + std::to_string(capacity));
      memory::Store32(out, n == target ? targetObject : 0u);
      memory::Store32(out + 4, 0);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      Log("loadpack " + Hex(name));
      return 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t v) {
      Log("link " + Hex(a) + " " + Hex(b) + " " + Hex(v));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activation " + Hex(o) + " " + std::to_string(r));
      return active;
    });
    // Answers the check for an AI-driven slot; true makes Update skip that player before its pad
    // is read.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t i) {
      Log("slotactive " + std::to_string(i));
      return uint32_t(slotActive[i & 1]);
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t i) {
      Log("pad " + std::to_string(i));
      return pads[i & 1];
    });
    // Returns a spot shifted by (1.5, -2.5, 0.25), so the arrival point cannot be mistaken for the
    // target's own position: (100, 200, 30) becomes (101.5, 197.5, 30.25).
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x5AE4B, [this](uint32_t out, float x, float y, float z, int32_t s, int32_t cl, uint32_t f, uint32_t any) {
          Log("segment " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(s) + " " + std::to_string(cl) +
              " " + Hex(f) + " " + Hex(any));
          memory::Ref<math::Vec3f>(out) = {x + 1.5f, y - 2.5f, z + 0.25f};
          return out;
        });
    Fake<Thiscall, void(uint32_t, float, float, float)>(0x7F3E8, [this](uint32_t h, float x, float y, float z) {
      Log("reset " + Hex(h) + " " + Num(x) + " " + Num(y) + " " + Num(z));
    });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x1FC2D, [this](int32_t n, uint32_t overlay) {
      Log("countdown " + std::to_string(n) + " " + Hex(overlay));
    });
    // The returned 0x5A5D must turn up again in the sound line, which proves that the sample
    // fetched is the one played.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("packitem " + Hex(pack) + " " + Hex(item) + " " + Hex(load));
      return 0x5A5Du;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("sound " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 3;
        });
    // Knows a single key. With the default knownKey no lookup succeeds, so ShowPrompt takes its
    // creating path until a test sets the pair.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t l, int32_t key) {
      Log("hudfind " + Hex(l) + " " + std::to_string(key));
      return key == knownKey ? knownElement : 0u;
    });
    // The block is 0x540 bytes because ShowPrompt reads the key word at 0x530. The key carries the
    // style, giving 0x3100 for player 0 and 0x3101 for player 1.
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
      Log("hudcreate " + memory::ReadGuestCString(key, 64) + " " + std::to_string(style));
      const uint32_t e = Alloc(0x540);
      memory::Store32(e + 0x530, 0x3100 + style);
      return e;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t n) {
      Log("fade " + Hex(e) + " " + std::to_string(n));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) { Log("param " + Hex(e) + " " + Num(v)); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4CFA5, [this](uint32_t e, uint8_t on) {
      Log("enable " + Hex(e) + " " + std::to_string(on));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4DA6A, [this](uint32_t e, int32_t w) {
      Log("linkword " + Hex(e) + " " + Hex(uint32_t(w)));
    });
    targetObject = MakeObject().address;
    Place(targetObject, 100.0f, 200.0f, 30.0f);
    state::PlayerCount = 2;
    // Each hero gets 0x800 bytes, enough for the busy word at 0x750 and the arrival byte at 0x3DA.
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject(0x800).address;
      PlantU32(0x44A88C + 184 * i, heroes[i]);
      pads[i] = Alloc(32);
    }
    // The living list is slot 1, then slot 0. Reversing it shows that Activate goes through the
    // list rather than counting slots.
    PlantU32(0x2C2F84, 1);
    PlantU32(0x2C2F88, 0);
    session::LivingPlayerCount = 2;
  }
  // Builds the property list as guest pointers to texts of the form name=value, with room for one
  // word more than there are texts.
  uint32_t Props(std::initializer_list<std::string> texts) {
    const uint32_t list = Alloc(4 * uint32_t(texts.size() + 1));
    uint32_t i = 0;
    for (const std::string& t : texts) memory::Store32(list + 4 * i++, AllocString(t));
    return list;
  }
  // The object is filled with 0xCD first, so a field the constructor fails to set keeps a visible
  // wrong value instead of a lucky zero. The prompt stands at (10, 20, 7), and the distance tests
  // count from there.
  uint32_t Build(uint32_t props) {
    const uint32_t self = Alloc(152);
    memory::FillGuest(self, 0xCD, 152);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(0xE2AAB, self, 10.0f, 20.0f, 7.0f,
                                                                                props)),
              self);
    calls.clear();
    return self;
  }
  // A prompt whose target exists and which has no prompt text of its own, so it shows DEFAULT_KEY.
  uint32_t Ready() { return Build(Props({"to=gate", "nm=tp"})); }
  TeleportPromptObject& T(uint32_t self) { return memory::Ref<TeleportPromptObject>(self); }
  // These helpers call by guest address, so the binding and calling convention are exercised along
  // with the routine.
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xE5901, self); }
  void Show(uint32_t self, int32_t i) { Call<Thiscall, void(uint32_t, int32_t)>(0xE2D0D, self, i); }
  void Hide(uint32_t self, int32_t i) { Call<Thiscall, void(uint32_t, int32_t)>(0xE2DBD, self, i); }

  std::string target = "gate";
  uint32_t targetObject = 0, hudList = 0, knownElement = 0;
  // Chosen to equal neither the initial -1 nor a key the creation fake hands out.
  int32_t knownKey = 0x7FFF0000;
  uint32_t heroes[2] = {}, pads[2] = {};
  bool active = true;
  bool slotActive[2] = {false, false};
};

// Calls the constructor directly because Build would empty the log checked at the end. The
// 36-character name is cut to 31, the 26 letters and 01234, and the raise value 3 is stored as 1.
TEST_F(TeleportPromptTest, ConstructionWithTargetRaisedMaskAndALongName) {
  const uint32_t self = Alloc(152);
  memory::FillGuest(self, 0xCD, 152);
  Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(
      0xE2AAB, self, 10.0f, 20.0f, 7.0f, Props({"nm=abcdefghijklmnopqrstuvwxyz0123456789", "up=3", "to=gate"}));
  const TeleportPromptObject& t = T(self);
  EXPECT_EQ(memory::Load32(self), kTeleportPromptVtable);
  EXPECT_EQ(std::string(t.name), "abcdefghijklmnopqrstuvwxyz01234");
  EXPECT_EQ(t.raiseMask, 1);
  EXPECT_EQ(t.targetKnown, 1);
  EXPECT_EQ(t.retryAllowed, 1);
  EXPECT_EQ(t.unused123, 0);
  EXPECT_EQ(t.unused124, 3.25f);
  EXPECT_EQ(t.radiusSquared, 25.0f);
  EXPECT_EQ(t.hudKey[0], -1);
  EXPECT_EQ(t.hudKey[1], -1);
  EXPECT_EQ(t.hudElement[0], 0u);
  EXPECT_EQ(t.hudElement[1], 0u);
  EXPECT_EQ(t.promptKey, 0x1C42FCu);
  EXPECT_EQ(Game(self).stateMaskLow, 0x210200u);
  EXPECT_EQ(Game(self).stateMaskHigh, 2u);
  EXPECT_EQ(calls, (std::vector<std::string>{"base 0 10 20 7", "find gate", "loadpack " + Hex(kTeleportTestPack),
                                             "link 44FA48 " + Hex(self + 32) + " " + Hex(self),
                                             "mask " + Hex(self) + " 210200 2", "list10 " + Hex(self)}));
}

// The name "later" is not the one the lookup fake knows, so targetKnown ends at 0. Without the
// raise property the low mask gains just 0x200, from 0x10000 to 0x10200.
TEST_F(TeleportPromptTest, ConstructionWithoutTargetOrRaiseTakesThePromptKeyProperty) {
  const uint32_t self = Build(Props({"to=later", "pk=TELEPORT_KEY"}));
  EXPECT_EQ(T(self).targetKnown, 0);
  EXPECT_EQ(T(self).raiseMask, 0);
  EXPECT_EQ(std::string(T(self).name), "");
  EXPECT_EQ(memory::ReadGuestCString(T(self).promptKey, 32), "TELEPORT_KEY");
  EXPECT_EQ(Game(self).stateMaskLow, 0x10200u);
}

// Clearing targetKnown by hand imitates a target that appeared after construction. With active
// false the first part also shows that the retry comes before the activation check and does not
// depend on it.
TEST_F(TeleportPromptTest, TheFirstFrameRetriesTheTargetOnce) {
  const uint32_t found = Build(Props({"to=gate"}));
  T(found).targetKnown = 0;
  active = false;
  Update(found);
  EXPECT_EQ(T(found).targetKnown, 1);
  EXPECT_EQ(T(found).retryAllowed, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"find gate", "activation " + Hex(found) + " 600"}));

  // The target never appears here: two updates, yet one lookup, since the first attempt uses up
  // retryAllowed.
  const uint32_t never = Build(Props({"to=later"}));
  active = true;
  Update(never);
  Update(never);
  EXPECT_EQ(T(never).targetKnown, 0);
  EXPECT_EQ(Count("find "), 1);
  EXPECT_EQ(Count("pad "), 0);  // no target: no player is examined
}

// With a limit of 25, (3, 4) and (0, -5) land exactly on it and show nothing, while (3, 3.9) gives
// 24.21 and (-4.9, 0) gives 24.01 and do. The height offsets of 50 and -90 change nothing. The pad
// count confirms that buttons are read only within range.
TEST_F(TeleportPromptTest, TheRadiusIsExclusiveAndFlat) {
  struct Case {
    float dx, dy, dz;
    bool shown;
  } cases[] = {{3.0f, 4.0f, 50.0f, false}, {3.0f, 3.9f, 50.0f, true}, {-4.9f, 0.0f, -90.0f, true}, {0.0f, -5.0f, 0.0f, false}};
  // A new prompt for each case, so an element shown by the case before cannot carry over.
  for (const Case& k : cases) {
    const uint32_t self = Ready();
    state::PlayerCount = 1;
    Place(heroes[0], 10.0f + k.dx, 20.0f + k.dy, 7.0f + k.dz);
    Update(self);
    EXPECT_EQ(T(self).hudElement[0] != 0, k.shown) << k.dx << " " << k.dy;
    EXPECT_EQ(Count("hudcreate "), k.shown ? 1 : 0);
    EXPECT_EQ(Count("pad "), k.shown ? 1 : 0);
  }
}

// The hero stands in range in each case, so reading the pad is the sign that no skip applied. Busy
// value 8 is let through, 0x10 and the top bit are not, and of the state mask only 0x800000
// blocks: 0x7FFFFF, every bit below it, passes.
TEST_F(TeleportPromptTest, PlayersBusyActiveOrMaskedAreSkipped) {
  struct Case {
    uint32_t busy;
    bool slotActive;
    uint32_t mask;
    bool examined;
  } cases[] = {{8, false, 0x10000, true},   {0x10, false, 0, false}, {0x80000000, false, 0, false},
               {0, true, 0, false},         {0, false, 0x800000, false}, {0, false, 0x7FFFFF, true}};
  for (const Case& k : cases) {
    const uint32_t self = Ready();
    state::PlayerCount = 1;
    Place(heroes[0], 11.0f, 21.0f, 7.0f);
    memory::Store32(heroes[0] + 0x750, k.busy);
    slotActive[0] = k.slotActive;
    Game(heroes[0]).stateMaskLow = k.mask;
    Update(self);
    EXPECT_EQ(Count("pad 0"), k.examined ? 1 : 0) << Hex(k.busy) << " " << Hex(k.mask);
  }
}

// Both heroes are in range but only pad 0 is read, because the press ends the scan before player
// 1. The log fixes the order: find the target, find a spot, move hero 1 and hero 0 as the living
// list has them, start the countdown, play the sound, then hide both prompts.
TEST_F(TeleportPromptTest, APressMovesEveryLivingHeroAndEndsTheScan) {
  const uint32_t self = Ready();
  Place(heroes[0], 11.0f, 21.0f, 7.0f);
  Place(heroes[1], 12.0f, 19.0f, 7.0f);
  // Made-up element words; hiding passes them on to the enable fake, which only logs them.
  T(self).hudElement[0] = 0xE1E0;
  T(self).hudElement[1] = 0xE1E1;
  memory::Store32(pads[0] + 16, 0x41);  // shares 0x40 with player 0's mask
  // Prefilled with 0x22 so the 1 checked below can only come from Activate.
  memory::FillGuest(heroes[0] + 0x3DA, 0x22, 1);
  memory::FillGuest(heroes[1] + 0x3DA, 0x22, 1);
  Update(self);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "activation " + Hex(self) + " 600", "slotactive 0", "pad 0", "findall gate 2",
                       "segment 100 200 30 90 24 0 0", "reset " + Hex(heroes[1]) + " 101.5 197.5 30.25",
                       "reset " + Hex(heroes[0]) + " 101.5 197.5 30.25", "countdown 5 1",
                       "packitem " + Hex(kTeleportTestPack) + " 1C43D0 1", "sound 5A5D 101.5 197.5 30.25 1",
                       "enable E1E0 0", "enable E1E1 0"}));
  EXPECT_EQ(memory::Load8(heroes[0] + 0x3DA), 1);
  EXPECT_EQ(memory::Load8(heroes[1] + 0x3DA), 1);
  EXPECT_EQ(T(self).hudElement[0], 0u);
  EXPECT_EQ(T(self).hudElement[1], 0u);
}

// Player 0 is 30 units away and out of it; player 1 is 2 away. The bit 0x40 in player 1's pad
// belongs to player 0's mask, so the prompt is merely shown; with 0x80 in the same word both
// heroes are moved, including the distant one.
TEST_F(TeleportPromptTest, ThePadsWordTwelveCountsAndOtherBitsDoNot) {
  const uint32_t self = Ready();
  state::PlayerCount = 2;
  Place(heroes[0], 40.0f, 20.0f, 7.0f);  // out of range
  Place(heroes[1], 10.0f, 22.0f, 7.0f);
  memory::Store32(pads[1] + 12, 0x40);  // player 0's button, not player 1's
  Update(self);
  EXPECT_EQ(Count("reset "), 0);
  EXPECT_NE(T(self).hudElement[1], 0u);
  memory::Store32(pads[1] + 12, 0x80);
  Update(self);
  EXPECT_EQ(Count("reset "), 2);
}

// Without the property Activate returns before making a logged call; with a name that matches
// nothing it stops after the search, so no hero moves and no sound plays.
TEST_F(TeleportPromptTest, ActivateWithoutPropertyOrObjectDoesNothing) {
  const uint32_t none = Build(Props({"nm=x"}));
  Call<Thiscall, void(uint32_t)>(0xE2C30, none);
  EXPECT_TRUE(calls.empty());
  const uint32_t missing = Build(Props({"to=nowhere"}));
  Call<Thiscall, void(uint32_t)>(0xE2C30, missing);
  EXPECT_EQ(calls, (std::vector<std::string>{"findall nowhere 2"}));
}

// Follows one element through its life: created, left alone while shown, hidden, then found again
// by key 0x3101, which the log prints as 12545. The second showing sets the parameter and enables
// it but repeats neither the fade nor the button mask.
TEST_F(TeleportPromptTest, ShowPromptCreatesAnElementThenFindsItByItsKey) {
  const uint32_t self = Ready();
  Show(self, 1);
  const uint32_t e = T(self).hudElement[1];
  ASSERT_NE(e, 0u);
  EXPECT_EQ(T(self).hudKey[1], 0x3101);
  EXPECT_EQ(T(self).hudKey[0], -1);
  EXPECT_EQ(calls, (std::vector<std::string>{"hudfind " + Hex(hudList) + " -1", "hudcreate DEFAULT_KEY 1",
                                             "fade " + Hex(e) + " 15", "param " + Hex(e) + " 0.75",
                                             "linkword " + Hex(e) + " 80"}));
  calls.clear();
  Show(self, 1);  // already shown
  EXPECT_TRUE(calls.empty());
  Hide(self, 1);
  EXPECT_EQ(T(self).hudElement[1], 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable " + Hex(e) + " 0"}));
  calls.clear();
  // From here the list fake can find the element made above, as if it were still in the HUD list.
  knownKey = 0x3101;
  knownElement = e;
  Show(self, 1);
  EXPECT_EQ(T(self).hudElement[1], e);
  EXPECT_EQ(calls, (std::vector<std::string>{"hudfind " + Hex(hudList) + " 12545", "param " + Hex(e) + " 0.75",
                                             "enable " + Hex(e) + " 1"}));
  calls.clear();
  Show(self, 0);
  // Entry 0 is the lookup with player 0's key, still -1, so creation comes second.
  EXPECT_EQ(calls[1], "hudcreate DEFAULT_KEY 0");
  EXPECT_EQ(calls.back(), "linkword " + Hex(T(self).hudElement[0]) + " 40");
}

// With no prompt text Hide leaves even a stored element untouched, so the made-up 0xE1E1 stays in
// its slot.
TEST_F(TeleportPromptTest, AZeroPromptKeyDisablesBothPromptOperations) {
  const uint32_t self = Ready();
  T(self).promptKey = 0;
  Show(self, 0);
  T(self).hudElement[1] = 0xE1E1;
  Hide(self, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(T(self).hudElement[0], 0u);
  EXPECT_EQ(T(self).hudElement[1], 0xE1E1u);
  T(self).promptKey = 0x1C42FC;
  T(self).hudElement[1] = 0;
  Hide(self, 1);  // nothing shown: nothing to hide
  EXPECT_TRUE(calls.empty());
}

// The prompt's own position comes first, then the planted size 6.5 and texture word 0x7E57, with
// the colour numbers 255, 0, 0 and 128 between them.
TEST_F(TeleportPromptTest, DrawQueuesTheSpriteAtThePosition) {
  const uint32_t self = Ready();
  std::vector<std::string> sprites;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                   uint32_t t, int32_t rot, int32_t mode) {
        sprites.push_back(Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " +
                          std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                          std::to_string(a) + " " + Hex(t) + " " + std::to_string(rot) + " " + std::to_string(mode));
      });
  Call<Thiscall, void(uint32_t)>(0xE2BED, self);
  EXPECT_EQ(sprites, (std::vector<std::string>{"10 20 7 0 6.5 255 0 0 128 7E57 0 2"}));
}

// The table word is spoiled before each call, and the base destructor's fake logs what it finds
// there, so both lines show that the prompt's table was put back first. Flags 0 destroys without
// freeing; flags 1 frees afterwards.
TEST_F(TeleportPromptTest, TheDeletingDestructorFreesOnBitZero) {
  const uint32_t self = Ready();
  std::vector<std::string> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { log.push_back("base " + Hex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back("free " + Hex(o)); });
  memory::Store32(self, 0x1234);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE58DF, self, 0);
  memory::Store32(self, 0x1234);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE58DF, self, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1C4314", "base 1C4314", "free " + Hex(self)}));
}

}  // namespace
}  // namespace world
