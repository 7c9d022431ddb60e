/*
 * Exercises the walker's guest routines by address, from construction to saved state, by comparing
 * a log of calls and the resulting guest memory with expected values. SetUp plants the constants,
 * key strings and tables, and the fake constructors hook each member to its logging table.
 * Construct then builds a walker with 10 of 10 points and leaves its log in place, so tests that
 * check later calls clear the log first. The stubs read the fixture's fields when they are called,
 * which lets a test change a heading or a turn after SetUp.
 */
#include "title/world/damageable_walker.h"

#include <map>

#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// A walker built by its own constructor over fake members: the controller, the render part,
// the script pair and the owned list are tables of logging fakes; the hit points are the real
// MemberG with its entries planted in its table.
class DamageableWalkerTest : public WorldTest {
 protected:
  uint32_t self = 0, animState = 0, animKey = 0, walkerParams = 0, strstrHits = 0;
  // The walker's heading as slot 3 reports it. The slot 2 stub only logs the new heading, so this
  // field changes only when a test sets it.
  uint16_t heading = 0x1000;
  // Copied into the step record by the controller stub, the way a controller hands its turn back
  // to the walker.
  int16_t controllerTurn = 0;
  uint32_t group = 0x3A;
  uint8_t strstrAnswer = 0;

  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D48, 4.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A94, 50.0f);
    // Planted at the two addresses the constructor searches for, so the names used in the tests
    // decide which key matches.
    PlantString(0x1C2D0C, "boss");
    PlantString(0x1C2D04, "guard");
    // Slots 5, 9 and 10 (flags, current points and their setter) run the real guest routines,
    // while slot 7, the maximum, is a stub reading +4. The current points are at +24, not at +4 as
    // in the prop's pair.
    PlantU32(kMemberGVtable + 4 * 5, 0xD74EF);
    PlantU32(kMemberGVtable + 4 * 7, S<double(uint32_t)>([](uint32_t m) { return memory::LoadF32(m + 4); }));
    PlantU32(kMemberGVtable + 4 * 9, 0xD7504);
    PlantU32(kMemberGVtable + 4 * 10, 0xD74F6);
    animKey = Alloc(20);
    memory::FillGuest(animKey, 0x5A, 20);
    animState = Alloc(8);
    // Every member stub checks it is asked of the walker's own member: the controller at +88, the
    // render part at +656, the scripts at +704, the owned list at +800.
    memory::Store32(animState, SlotTable({{5, S<uint32_t(uint32_t, uint32_t, int32_t)>([this](uint32_t a, uint32_t o, int32_t n) {
                                         EXPECT_EQ(a, animState);
                                         Log("play " + Hex(o) + " " + std::to_string(n));
                                         return 1u;
                                       })},
                                      {9, S<uint32_t(uint32_t)>([this](uint32_t a) {
                                         EXPECT_EQ(a, animState);
                                         return animKey;
                                       })}}));
    // The activation range comes from slot 9 of this object. 75 lies above the least radius of 50,
    // so it should be used as it is.
    walkerParams = Alloc(8);
    memory::Store32(walkerParams, SlotTable({{9, S<double(uint32_t)>([this](uint32_t p) {
                                               EXPECT_EQ(p, walkerParams);
                                               return 75.0;
                                             })}}));
    PlantU32(kDamageableWalkerVtable + 4 * 2, S<void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, self);
      Log("setHeading " + Hex(uint32_t(h)));
    }));
    PlantU32(kDamageableWalkerVtable + 4 * 3, S<uint16_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      return heading;
    }));
    // Answers the address of the embedded controller, which the walker asks for its animation
    // state through slot 6.
    PlantU32(kDamageableWalkerVtable + 4 * 35, S<uint32_t(uint32_t)>([](uint32_t o) { return o + 88; }));
    PlantU32(kDamageableWalkerVtable + 4 * 38, 0xD6FC1);
    PlantU32(kDamageableWalkerVtable + 4 * 40, 0xD6FC8);
    const uint32_t controllerTable =
        SlotTable({{1, S<void(uint32_t, uint32_t)>([this](uint32_t c, uint32_t s) {
                  // The record is taken by reference because the turn has to be written back into
                  // guest memory, where the walker reads it after the call.
                  MotionStep& m = memory::Ref<MotionStep>(s);
                  Log("controller.step " + Hex(c) + " " + Hex(m.object) + " " + Hex(m.flags));
                  m.turn = controllerTurn;
                })},
               {2, S<void(uint32_t, uint32_t)>([this](uint32_t c, uint32_t r) {
                  Log("controller.hit " + Hex(c) + " " + Num(memory::LoadF32(r + 8)));
                })},
               {6, S<uint32_t(uint32_t)>([this](uint32_t c) {
                  // The animation state must be asked of the controller itself, not of the walker
                  // that contains it.
                  EXPECT_EQ(c, self + 88);
                  return animState;
                })},
               {12, S<uint32_t(uint32_t)>([this](uint32_t c) {
                  EXPECT_EQ(c, self + 88);
                  return walkerParams;
                })}});
    const uint32_t ownedTable =
        SlotTable({{6, S<void(uint32_t)>([this](uint32_t o) { Log("owned.draw " + Hex(o)); })},
               {7, S<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t s) {
                  EXPECT_EQ(l, self + 800);
                  Log("owned.step " + Hex(memory::Load32(s)) + " " + Hex(memory::Load32(s + 24)));
                })},
               {8, S<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                  EXPECT_EQ(l, self + 800);
                  Log("owned.hit " + Num(memory::LoadF32(r + 8)));
                })}});
    const uint32_t partTableW = SlotTable({{7, S<uint32_t(uint32_t)>([this](uint32_t p) {
                                            EXPECT_EQ(p, self + 656);
                                            // The group is read when the slot is called and
                                            // appears as the first word of the saved state.
                                            return group;
                                          })},
                                       {8, S<void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t g) {
                                          EXPECT_EQ(p, self + 656);
                                          Log("group " + Hex(g));
                                        })}});
    const uint32_t scriptsTable =
        SlotTable({{3, S<void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t o) { Log("scripts.draw " + Hex(p) + " " + Hex(o)); })}});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          // The constructor searches the name stored in the object, so the fake base has to store
          // it or the key search would read the 0xCD fill as an address.
          Game(o).name = name;
          // The high half of 2 must come through every mask change, and the low 0x10000 must stay
          // under the bits added later.
          Game(o).stateMaskLow = 0x10000;
          Game(o).stateMaskHigh = 2;
          return o;
        });
    // The table's address is captured by value, because the local variable is gone by the time a
    // test constructs a walker.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6B9F, [this, controllerTable](uint32_t m, uint32_t owner) {
      memory::Store32(m, controllerTable);
      Log("ctor.controller " + Hex(m) + " " + Hex(owner));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this, partTableW](uint32_t m) {
      memory::Store32(m, partTableW);
      Log("ctor.part " + Hex(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108517, [this, scriptsTable](uint32_t m) {
      memory::Store32(m, scriptsTable);
      Log("ctor.scripts " + Hex(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this, ownedTable](uint32_t m) {
      memory::Store32(m, ownedTable);
      Log("ctor.owned " + Hex(m));
      return m;
    });
    // Each destructor fake logs its label and the address it was given, so the tests can check
    // both the order and the member offsets.
    for (auto [at, what] : {std::pair{0xD6C26u, "dtor.controller"}, {0x108550u, "dtor.scripts"},
                            {0x10513Au, "dtor.part"}, {0x10871Cu, "dtor.owned"}, {0x5D7EAu, "dtor.base"}})
      Fake<Thiscall, void(uint32_t)>(at, [this, what = std::string(what)](uint32_t m) { Log(what + " " + Hex(m)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      Log("short68 " + Hex(o) + " " + std::to_string(v));
    });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) {
      Log("definition " + Hex(o));
      // The maximum is at +4 and the current points at +24 of the hit points; both start at 10.
      memory::StoreF32(o + 768 + 4, 10.0f);
      memory::StoreF32(o + 768 + 24, 10.0f);
    });
    // Performs a real substring search and, like strstr, answers the address of the match or 0.
    // Each search is logged, so a test can see whether the second one was made.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(libs::kStrstrAt, [this](uint32_t text, uint32_t key) {
      Log("strstr " + memory::ReadGuestCString(text, 64) + " " + memory::ReadGuestCString(key, 64));
      const std::string t = memory::ReadGuestCString(text, 64), k = memory::ReadGuestCString(key, 64);
      const size_t at = t.find(k);
      return at == std::string::npos ? 0u : text + uint32_t(at);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("list40 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("list80 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0xD0ADB, [this](uint32_t o) { Log("dim " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t d, uint32_t s) {
      Log("render " + Hex(o) + " " + Hex(m) + " " + Hex(d) + " " + Hex(s));
    });
  }
  uint32_t Construct(const std::string& name) {
    calls.clear();
    // A new block is used each time, and self is set before the call because the stubs compare
    // against it while the constructor runs.
    self = Alloc(kDamageableWalkerSize);
    memory::FillGuest(self, 0xCD, kDamageableWalkerSize);
    const uint32_t text = AllocString(name);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xD8098, self, text, 1.5f,
                                                                                             -2.0f, 3.25f, 0x600D0u)),
              self);
    // The constructor takes six stack arguments besides self and must remove all of them, or esp
    // ends up off its start.
    EXPECT_EQ(c.esp, kStackTop);
    return text;
  }
  // Fills in only the amount at +8, the one field of the record that the stubs and TakeHit read.
  void Hit(float amount) {
    const uint32_t record = Alloc(20);
    memory::StoreF32(record + 8, amount);
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD7001, self, record);
    EXPECT_EQ(c.esp, kStackTop);
  }
  float Current() { return memory::LoadF32(self + 768 + 24); }
};

TEST_F(DamageableWalkerTest, ConstructorBuildsMembersInOrderAndMarksNamedWalkers) {
  // The name holds the second key but not the first, so both searches appear in the log, followed
  // by a second mask write that takes 0x11000 to 0x13000.
  const uint32_t name = Construct("old guard 2");
  EXPECT_EQ(memory::Load32(self), kDamageableWalkerVtable);
  EXPECT_EQ(memory::Load32(self + 768), kMemberGVtable);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "base " + Hex(name) + " 1.5 -2 3.25 600D0", "ctor.controller " + Hex(self + 88) + " " + Hex(self),
                       "ctor.part " + Hex(self + 656), "ctor.scripts " + Hex(self + 704), "ctor.owned " + Hex(self + 800),
                       "mask " + Hex(self) + " 11000 2", "short68 " + Hex(self) + " 2", "definition " + Hex(self), "list40 " + Hex(self),
                       "strstr old guard 2 boss", "strstr old guard 2 guard", "mask " + Hex(self) + " 13000 2"}));
  // The first key found: no second search.
  Construct("bossy");
  // A key counts at any position, so "bossy" matches "boss" and the search for the other key is
  // skipped.
  EXPECT_EQ(Matching("strstr"), (std::vector<std::string>{"strstr bossy boss"}));
  EXPECT_EQ(Game(self).stateMaskLow, 0x13000u);
  Construct("walker");
  // Neither key is in this name, so the 0x2000 bit stays clear.
  EXPECT_EQ(Game(self).stateMaskLow, 0x11000u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6FC1, self)), self + 656);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6FC8, self)), self + 768);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6FCF, self)), self + 800);
}

TEST_F(DamageableWalkerTest, DeletingDestructorRunsTheChainAndFreesOnBitZero) {
  Construct("walker");
  // With flags 3, bit 1 is set as well, which must not change the outcome: bit 0 alone decides
  // whether the block is freed.
  for (uint32_t flags : {0u, 3u}) {
    calls.clear();
    // The junk value must be replaced by the walker's table, which proves the destructor stores it
    // again.
    memory::Store32(self, 0x1234);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD8161, self, flags)), self);
    EXPECT_EQ(memory::Load32(self), kDamageableWalkerVtable);
    // The exact reverse of the member construction order, with the base last.
    std::vector<std::string> want = {"dtor.owned " + Hex(self + 800), "dtor.scripts " + Hex(self + 704),
                                     "dtor.part " + Hex(self + 656), "dtor.controller " + Hex(self + 88),
                                     "dtor.base " + Hex(self)};
    if (flags & 1) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// Hits mark the mask like a prop's and always end at the controller; a hit on spent points
// still reaches the owned objects and the controller; flag bit 32 blocks every receiver.
TEST_F(DamageableWalkerTest, HitsMarkTheMaskAndReachTheController) {
  Construct("walker");
  // The rows share one walker: 10 - 4 = 6, 6 - 4.5 = 1.5, 1.5 - 1.5 = 0. The fourth hit finds no
  // points left, so the points and the mask stay as they were although 7 is above the threshold.
  struct Case {
    float amount, left;
    uint32_t low;
  } cases[] = {{4.0f, 6.0f, 0x11000}, {4.5f, 1.5f, 0x411000}, {1.5f, 0.0f, 0x2C11200}, {7.0f, 0.0f, 0x2C11200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amount);
    calls.clear();
    Hit(k.amount);
    EXPECT_EQ(Current(), k.left);
    EXPECT_EQ(Game(self).stateMaskLow, k.low);
    // The first and last entries fix the order: owned objects hear of the hit before the points
    // change, and the controller after the mask is marked.
    EXPECT_EQ(calls.front(), "owned.hit " + Num(k.amount));
    EXPECT_EQ(calls.back(), "controller.hit " + Hex(self + 88) + " " + Num(k.amount));
  }
  Construct("walker");
  // The 64-bit flag word lies at +16 with its high half at +20, so bit 32 is bit 0 of the word at
  // +20.
  memory::Store32(self + 768 + 20, 1);
  memory::Store32(self + 768 + 16, 0xFFFFFFFF);
  calls.clear();
  Hit(25.0f);
  // An empty log shows that neither the owned objects nor the controller were told and that the
  // mask was not written.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Current(), 10.0f);
  // The low half still holds all ones from before, so this also shows that none of bits 0 to 31
  // blocks a hit.
  memory::Store32(self + 768 + 20, 0xFFFFFFFE);  // every bit but 32
  Hit(25.0f);
  EXPECT_EQ(Current(), -15.0f);
  // 25 is above the threshold but leaves -15, so the mask gains only the used-up group: 0x11000 |
  // 0x2800200 = 0x2811200.
  EXPECT_EQ(Game(self).stateMaskLow, 0x2811200u);
}

TEST_F(DamageableWalkerTest, DrawRunsScriptsOwnedObjectsAndTheRenderPart) {
  Construct("walker");
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD6FD6, self);
  // Scripts are drawn first and receive the walker's address as an argument. The owned objects'
  // draw takes no argument beyond the list itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"scripts.draw " + Hex(self + 704) + " " + Hex(self),
                                             "owned.draw " + Hex(self + 800), "render " + Hex(self) + " 0 1 1"}));
}

// The step goes to the owned objects and then the controller, with the activation flag; the
// walker then turns by the controller's heading change (wrapping at 16 bits).
TEST_F(DamageableWalkerTest, UpdateFeedsTheControllerAndAppliesItsTurn) {
  Construct("walker");
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
    Log("activation " + std::to_string(r));
    // A new walker's mask has bit 0x10 clear, so setting it here makes this the step on which the
    // walker becomes active, and the flags read 1.
    Game(o).stateMaskLow |= 0x10;
    return true;
  });
  // Chosen to overflow: 0xF000 + 0x1234 = 0x10234, which must reach the setter as 0x234.
  heading = 0xF000;
  controllerTurn = 0x1234;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD817D, self);
  // The new heading comes last, since it depends on the turn the controller wrote during its step.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 75", "owned.step " + Hex(self) + " 1",
                                             "controller.step " + Hex(self + 88) + " " + Hex(self) + " 1",
                                             "dim " + Hex(self), "setHeading 234"}));
}

TEST_F(DamageableWalkerTest, SavedStateKeepsFractionGroupAndAnimation) {
  Construct("walker");
  memory::StoreF32(self + 768 + 24, 2.5f);
  // Only the byte at +16 is set and its neighbours keep the 0x5A fill, so reading a whole word
  // there would not give 7.
  memory::Store8(animKey + 16, 7);
  const uint32_t buffer = Alloc(12);
  memory::FillGuest(buffer, 0xEE, 12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD70C3, self, buffer)), 12u);
  EXPECT_EQ(memory::Load32(buffer), 0x3Au);
  EXPECT_EQ(memory::LoadF32(buffer + 4), 0.25f);
  EXPECT_EQ(memory::Load32(buffer + 8), 7u);

  // 17 and 19 sit on either side of the final animation, 18, and show that only an exact match
  // finishes the walker.
  struct Case {
    uint32_t animation;
    bool finished;
  } cases[] = {{7, false}, {17, false}, {18, true}, {19, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.animation);
    Construct("walker");
    // The new walker's maximum is 40 and the buffer still holds the fraction 0.25 from the save
    // above, so 10 points are expected in every row. Only the animation word differs between rows.
    memory::StoreF32(self + 768 + 4, 40.0f);
    memory::Store32(buffer + 8, k.animation);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD7147, self, buffer)), 12u);
    EXPECT_EQ(Current(), 10.0f);
    std::vector<std::string> want = {"group 3A"};
    // The animation is played first, then the mask gains 0x2A00200 (0x11000 becomes 0x2A11200),
    // and the list change comes last. In the other rows only the group is logged.
    if (k.finished)
      want.insert(want.end(), {"play " + Hex(self) + " 18", "mask " + Hex(self) + " 2A11200 2", "list80 " + Hex(self)});
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
