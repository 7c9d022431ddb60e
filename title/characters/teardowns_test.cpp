// The destructors of the characters and their objects, each run through its own entry on
// marker-filled storage: each restores its class's table, takes down its members in its order
// (every member destructor and handle release a fake that records the member it was given),
// ends with its base's destructor, and in its deleting form frees the storage (with the
// allocator the object came from) only when bit 0 of its argument is set, answering the object.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type04.h"
#include "title/characters/npc_type06.h"
#include "title/characters/npc_type07_ball.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type10.h"
#include "title/characters/npc_type11.h"
#include "title/characters/staggered_minion.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest address of the word that bounds NpcType09's walk over player slots. The tests plant 1 or 2
// here, and the number of slots the destructor asks about has to follow it.
constexpr uint32_t kPlayerCountWord = 0x1E0010;
// With the 184-byte stride, slot 0's session word is here and slot 1's is at 0x44A890 + 184 =
// 0x44A948. The tests plant distinct values in the two, so a recorded call tells which slot it
// came from.
constexpr uint32_t kPlayerSessionWord = 0x44A890;  // PlayerSlot +0x70, slots 184 bytes apart
// State n gets the entry kStateExitBase + 16 * n, so state 4's fake sits at 0x0F7C40 and state 6's
// at 0x0F7C60. Distinct entries let the log show which state was left.
constexpr uint32_t kStateExitBase = 0x0F7C00;     // fakes of the states' Exit, 16 bytes apart

// Recorded and expected steps are both spelled through this one helper, so they compare as plain
// strings: At("parts", 260) gives "parts +260".
std::string At(const std::string& what, size_t offset) { return what + " +" + std::to_string(offset); }

// The fakes append to one shared log in call order, so comparing it with an expected list checks
// which members were taken down, at which offsets and in what sequence. The rows' callbacks take
// the fixture as a parameter and use its public part.
class TeardownsTest : public testing_guest::GuestTest {
 protected:
  // The base SetUp runs first, since the allocation and the fakes below rely on the guest
  // environment it prepares.
  void SetUp() override {
    GuestTest::SetUp();
    owned = testing_guest::OwnedTables();
    // 2048 bytes have to cover the largest class tested. Label's range check and the refills in
    // the tests repeat the same number, so it must change in all of them together.
    object = AllocFilled(2048);
    // Entry of each faked destructor, paired with the word the log uses for it. These take the
    // member's address as their this pointer, and the expected lists must use the same spellings.
    const std::pair<uint32_t, const char*> members[] = {
        {0x146F7, "animation reset"}, {0xD9E96, "world object"},   {0x1077A2, "parts"},
        {0x6CC26, "sound stop"},      {0x5D7EA, "game object"},    {0x10871C, "owned list"},
        {0x10513A, "member A"},       {0xFED07, "animated object"}, {0x105094, "part holder"},
        {0x106C3C, "member F"},       {0x1039B8, "member B"},      {0x10894B, "character"},
        {0x13CAC, "handle"},          {dispatch::TitleEntry(13, 0x905), "sound stop forward"},
    };
    for (const auto& [at, name] : members) {
      // Copied into a string that the fake captures by value, because the fake is called long
      // after this loop has ended.
      const std::string label = name;
      Fake<Thiscall, void(uint32_t)>(at, [this, label](uint32_t self) { log.push_back(Label(label, self)); });
    }
    // Unlike the entries above, these are Cdecl functions that take the address as an ordinary
    // argument. Keeping the two deallocators under separate names is what lets a test tell which
    // allocator a deleting form used.
    const std::pair<uint32_t, const char*> frees[] = {
        {0x528A8, "release"}, {0x558D4, "delete"}, {0x558B5, "free uncounted"}};
    for (const auto& [at, name] : frees) {
      const std::string label = name;
      Fake<Cdecl, uint32_t(uint32_t)>(at, [this, label](uint32_t a) {
        // The fake frees nothing, so the object's storage stays readable after a deleting form and
        // can be refilled for the next call.
        log.push_back(Label(label, a));
        return 0u;
      });
    }
    // A sound handle is a number and not an address in the object, so it is logged as it stands:
    // 0x1D3 becomes "stop sound 467".
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop sound " + std::to_string(h)); });
  }

 public:
  // Turns an address into an offset, so expectations don't depend on where the object was
  // allocated: object + 200 under "member A" reads "member A +200".
  std::string Label(const std::string& what, uint32_t at) const {
    // The range is half open. An address outside the object falls through to its raw value without
    // a plus sign, so a destructor handed a wrong pointer shows up as a mismatch in the log.
    if (at >= object && at < object + 2048) return At(what, at - object);
    return what + " " + std::to_string(at);
  }
  // Looks up a class's table address by name. An unknown name records a failure and yields 0; the
  // callers that take 0 as "no table to check" then skip the comparison, but the test has already
  // failed.
  uint32_t Owned(const char* name) const {
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(owned, name);
    EXPECT_NE(t, nullptr) << name;
    return t != nullptr ? t->address : 0;
  }
  // A state object whose Exit (slot 1) records its number.
  uint32_t State(uint32_t n) {
    const uint32_t exit = kStateExitBase + 16 * n;
    // The fake is installed before the state object exists, so it keeps a pointer to the map
    // element and reads the address when called. Elements of a std::map don't move when others are
    // inserted, so the pointer stays good while further states are added.
    uint32_t* at = &stateAt[n];
    Fake<Thiscall, void(uint32_t)>(exit, [this, n, at](uint32_t o) {
      EXPECT_EQ(o, *at) << "the state's Exit is asked of the state";
      log.push_back("exit " + std::to_string(n));
    });
    const uint32_t s = Alloc(16);
    // The object's first word points at its table. Exit is the second entry, at byte offset 4; the
    // other entries are 0 because a teardown is expected to call Exit alone.
    memory::Store32(s, MakeVtable({0, exit, 0, 0, 0}));
    *at = s;
    // Building the same number again overwrites its map element, so the Exit check follows the
    // newest object. This matters because preparations build fresh states before each call.
    return s;
  }
  // A seven-entry state table whose entries record their own number on Exit.
  uint32_t StateTable() {
    // Seven guest pointers, indexed by state number. A destructor that picks the wrong index logs
    // a different "exit n" and fails the comparison.
    const uint32_t t = Alloc(4 * 7);
    for (uint32_t n = 0; n < 7; ++n) memory::Store32(t + 4 * n, State(n));
    return t;
  }

  std::vector<testing_guest::OwnedTableImage> owned;
  // Guest address of the storage that the tests reuse for one class after another; it is refilled
  // before each destructor call.
  uint32_t object = 0;
  // Steps in the order the fakes were called. It has to be cleared before a call whose steps are
  // to be compared.
  std::vector<std::string> log;
  std::map<uint32_t, uint32_t> stateAt;  // each numbered state object
};

// One class's row in the table test. The optional callbacks may be null, and the test then skips
// that preparation or check; the row still has its deleting form compared with its plain
// destructor if it has one.
struct Teardown {
  const char* name;
  // Guest address. The plain form takes the object alone, while the deleting form also takes the
  // flags and returns the object.
  uint32_t destroy;   // the plain destructor's entry
  // 0 means the class has no deleting form to run, and the test moves to the next row after the
  // plain destructor.
  uint32_t deleting;  // the deleting form's entry
  const char* free;   // how the deleting form frees the storage
  std::function<uint32_t(TeardownsTest&)> table;  // the class's table, or 0 when it keeps the word
  // Runs after the marker fill and before each call, plain or deleting, so it must set up from
  // scratch whatever the destructor reads, such as state tables and handles.
  std::function<void(TeardownsTest&)> prepare;
  std::function<std::vector<std::string>(TeardownsTest&)> expected;  // or null: the family's tests check it
  // Runs right after the plain destructor, while its writes are still in the storage; the refill
  // before the deleting form would wipe them.
  std::function<void(TeardownsTest&)> after = nullptr;                // further checks of the plain destructor
};

// The embedded sub-objects at `offsets` hold the base table named `base` after the destructor.
std::function<void(TeardownsTest&)> BaseTablesAt(const char* base, std::vector<size_t> offsets) {
  // The name and offsets are captured by copy because the returned function is kept in a static
  // row and outlives this call. The table is looked up when it runs, since that needs a live
  // fixture.
  return [base, offsets](TeardownsTest& t) {
    const uint32_t table = t.Owned(base);
    for (size_t at : offsets) EXPECT_EQ(memory::Load32(t.object + uint32_t(at)), table) << base << " +" << at;
  };
}

// Stands for a sound that is playing. Any value but -1 would serve, as -1 means no handle.
constexpr uint32_t kHeldSound = 0x1D3;

// The rows are built once, on first use, and outlive the fixture that asked for them. Their
// callbacks therefore take the fixture as an argument and must not capture one.
const std::vector<Teardown>& Teardowns() {
  static const std::vector<Teardown> rows = {
      {"NpcType06Spawn", 0x120B81, 0x122B10, "delete", [](TeardownsTest&) { return 0x1C90BCu; }, nullptr,
       [](TeardownsTest&) {
         // The offsets fall from 984 to 0: the members go from the highest to the lowest, and the
         // base at the object's own address goes last.
         return std::vector<std::string>{At("animation reset", 984), At("parts", 260), At("owned list", 248),
                                         At("member A", 200), At("game object", 0)};
       }},
      {"NpcType06Marker", 0x1210FA, 0x1238A2, "delete", [](TeardownsTest&) { return 0x1C91A4u; }, nullptr,
       [](TeardownsTest&) { return std::vector<std::string>{At("sound stop", 112), At("game object", 0)}; }},
      {"NpcType02Prop", 0x1111B6, 0x114808, "delete", [](TeardownsTest&) { return 0x1C84ACu; }, nullptr,
       [](TeardownsTest&) {
         // Offsets of named fields come from offsetof, so they follow the struct if its layout
         // changes, while the literal ones elsewhere must be kept in step by hand.
         return std::vector<std::string>{At("animation reset", offsetof(NpcType02Prop, animation)),
                                         At("world object", 0)};
       }},
      {"NpcType07Ball", kNpcType07BallDestroyAt, kNpcType07BallDeletingDestructorAt, "delete",
       [](TeardownsTest& t) { return t.Owned("NpcType07Ball"); },
       [](TeardownsTest& t) { memory::Store32(t.object + offsetof(NpcType07Ball, loopSound), kHeldSound); },
       [](TeardownsTest&) {
         // The held sound is stopped by its handle before the base's destructor runs.
         return std::vector<std::string>{"stop sound " + std::to_string(kHeldSound), At("animated object", 0)};
       }},
      {"NpcType07BallField", kNpcType07BallFieldDestroyAt, kNpcType07BallFieldDeletingDestructorAt, "delete",
       [](TeardownsTest& t) { return t.Owned("NpcType07BallField"); },
       [](TeardownsTest& t) { memory::Store32(t.object + offsetof(NpcType07BallField, humSound), kHeldSound); },
       [](TeardownsTest&) {
         return std::vector<std::string>{"stop sound " + std::to_string(kHeldSound), At("animated object", 0)};
       }},
      {"StaggeredMinion", kMinionEntry(0), kMinionEntry(1), "delete",
       [](TeardownsTest&) { return StaggeredMinionVtable(); }, nullptr,
       [](TeardownsTest&) {
         // "release" is logged with the address of the handle field itself, not with the object
         // the handle refers to.
         return std::vector<std::string>{At("release", offsetof(StaggeredMinion, link)), At("character", 0)};
       }},
      // The first and fourth classes' destructors are their families' own tests'; here their
      // deleting forms run them before the free.
      {"NpcType01", 0x10CFB4, 0x10E249, "delete", nullptr,
       [](TeardownsTest& t) {
         // This word lies outside the object, so the fill doesn't touch it; it is pointed at a
         // fresh 256-byte block before each call.
         memory::Store32(kNpcViewObjectWord, t.Alloc(256));
         // Replaces the marker bytes with an empty value, so the destructor doesn't take them for
         // a real pointer. The next line does the same for the sound, with -1.
         memory::Store32(t.object + offsetof(NpcType01, parts), 0);
         memory::Store32(t.object + offsetof(NpcType01, heldSound), uint32_t(-1));
       },
       nullptr},
      {"NpcType04", 0x119D71, 0x11A21F, "delete", [](TeardownsTest&) { return kNpcType04Vtable; },
       [](TeardownsTest& t) { memory::Store32(t.object + offsetof(NpcType04, attachedModel), 0); }, nullptr},
      {"NpcType09AttackState", kNpcType09AttackStateDestroyAt, kNpcType09AttackStateDeletingDestructorAt,
       "free uncounted", nullptr, nullptr,
       [](TeardownsTest& t) {
         // Looked up here just to insist that the base table exists; the five embedded tables are
         // compared with it in the row's last callback.
         const uint32_t base = t.Owned("NpcType09Attack");
         EXPECT_NE(base, 0u);
         std::vector<std::string> e;
         // Written in the order the releases must come, sweep first and combo last. Each step is
         // the attack's offset plus that of the target handle inside it.
         for (size_t at : {offsetof(NpcType09AttackState, sweepAttack), offsetof(NpcType09AttackState, lungeAttack),
                           offsetof(NpcType09AttackState, burstAttack), offsetof(NpcType09AttackState, beamAttack),
                           offsetof(NpcType09AttackState, comboAttack)})
           e.push_back(At("release", at + offsetof(NpcType09Attack, target)));
         return e;
       },
       BaseTablesAt("NpcType09Attack",
                    {offsetof(NpcType09AttackState, sweepAttack), offsetof(NpcType09AttackState, lungeAttack),
                     offsetof(NpcType09AttackState, burstAttack), offsetof(NpcType09AttackState, beamAttack),
                     offsetof(NpcType09AttackState, comboAttack)})},
      {"NpcType09", kNpcType09DestroyAt, kNpcType09DeletingDestructorAt, "delete",
       [](TeardownsTest& t) { return t.Owned("NpcType09"); },
       [](TeardownsTest& t) {
         NpcType09& n = memory::Ref<NpcType09>(t.object);
         // The destructor must leave the current state through entry 4 of the table, which gives
         // the "exit 4" that opens the expected log.
         n.stateMachine.current = 4;
         n.stateMachine.table = t.StateTable();
       },
       [](TeardownsTest&) {
         // 0x5E55 is 24149, so the second step reads "session 2 of 24149 1.000000". Slot 0 is
         // inactive in this test, hence a single session step, and it comes after the state's Exit
         // and before the first release.
         std::vector<std::string> e = {"exit 4", "session 2 of " + std::to_string(0x5E55u) + " 1.000000",
                                       At("release", offsetof(NpcType09, summonedB)),
                                       At("release", offsetof(NpcType09, summonedA)),
                                       At("release", offsetof(NpcType09, target)),
                                       At("member F", offsetof(NpcType09, moveGoal)),
                                       At("owned list", offsetof(NpcType09, ownedObjects)),
                                       At("member A", offsetof(NpcType09, renderPart)),
                                       At("member B", offsetof(NpcType09, motion)),
                                       At("part holder", offsetof(NpcType09, model))};
         // The same five releases as in the NpcType09AttackState row, moved by the offset of the
         // embedded attack state. They come after the class's other members and before the base.
         for (size_t at : {offsetof(NpcType09AttackState, sweepAttack), offsetof(NpcType09AttackState, lungeAttack),
                           offsetof(NpcType09AttackState, burstAttack), offsetof(NpcType09AttackState, beamAttack),
                           offsetof(NpcType09AttackState, comboAttack)})
           e.push_back(At("release", offsetof(NpcType09, attackState) + at + offsetof(NpcType09Attack, target)));
         e.push_back(At("game object", 0));
         return e;
       }},
      {"NpcType10AttackMachine", kNpcType10AttackMachineDestroyAt, 0, nullptr,
       [](TeardownsTest& t) { return t.Owned("NpcType10AttackMachine"); }, nullptr,
       [](TeardownsTest&) {
         // Every attack here holds its handle 8 bytes in, so 8 is added to the attack's own
         // offset.
         std::vector<std::string> e = {At("release", offsetof(NpcType10AttackMachine, marked) + 8),
                                       At("release", offsetof(NpcType10AttackMachine, spread) + 8),
                                       At("release", offsetof(NpcType10AttackMachine, barrage) + 8)};
         // Five melee attacks, 40 bytes apart, are taken down from the last to the first, as C++
         // does with arrays: i = 4 gives melee + 168 and i = 0 gives melee + 8.
         for (int i = 4; i >= 0; --i)
           e.push_back(At("release", offsetof(NpcType10AttackMachine, melee) + 40 * size_t(i) + 8));
         return e;
       },
       BaseTablesAt("NpcType10Attack",
                    {offsetof(NpcType10AttackMachine, marked), offsetof(NpcType10AttackMachine, spread),
                     offsetof(NpcType10AttackMachine, barrage), offsetof(NpcType10AttackMachine, melee),
                     offsetof(NpcType10AttackMachine, melee) + 40, offsetof(NpcType10AttackMachine, melee) + 80,
                     offsetof(NpcType10AttackMachine, melee) + 120, offsetof(NpcType10AttackMachine, melee) + 160})},
      {"NpcType10", kNpcType10DestroyAt, kNpcType10DeletingDestructorAt, "delete",
       [](TeardownsTest& t) { return t.Owned("NpcType10"); },
       [](TeardownsTest& t) {
         NpcType10& n = memory::Ref<NpcType10>(t.object);
         // A different index from the NpcType09 row's 4, so the expected first step is "exit 5".
         n.stateMachine.current = 5;
         n.stateMachine.table = t.StateTable();
       },
       [](TeardownsTest&) {
         std::vector<std::string> e = {"exit 5",
                                       At("release", offsetof(NpcType10, contactObject)),
                                       At("release", offsetof(NpcType10, target)),
                                       At("owned list", offsetof(NpcType10, ownedObjects)),
                                       At("member A", offsetof(NpcType10, renderPart)),
                                       At("member B", offsetof(NpcType10, motion)),
                                       At("part holder", offsetof(NpcType10, model)),
                                       At("sound stop forward", offsetof(NpcType10, loopSound))};
         // The embedded machine's offset, added to the steps of the NpcType10AttackMachine row.
         // Those steps follow the class's other members and come before the base's destructor.
         const size_t m = offsetof(NpcType10, attackMachine);
         for (size_t at : {offsetof(NpcType10AttackMachine, marked), offsetof(NpcType10AttackMachine, spread),
                           offsetof(NpcType10AttackMachine, barrage)})
           e.push_back(At("release", m + at + 8));
         for (int i = 4; i >= 0; --i)
           e.push_back(At("release", m + offsetof(NpcType10AttackMachine, melee) + 40 * size_t(i) + 8));
         e.push_back(At("game object", 0));
         return e;
       }},
      {"NpcType11AttackMachine", kNpcType11AttackMachineDestroyAt, 0, nullptr,
       [](TeardownsTest& t) { return t.Owned("NpcType11AttackMachine"); },
       [](TeardownsTest& t) {
         NpcType11AttackMachine& m = memory::Ref<NpcType11AttackMachine>(t.object);
         // Slot order is A, B, C, D, grab, E. The releases expected below run the other way, from
         // E back to A.
         const size_t states[] = {offsetof(NpcType11AttackMachine, attackA), offsetof(NpcType11AttackMachine, attackB),
                                  offsetof(NpcType11AttackMachine, attackC), offsetof(NpcType11AttackMachine, attackD),
                                  offsetof(NpcType11AttackMachine, grab),    offsetof(NpcType11AttackMachine, attackE)};
         // The slots hold guest addresses, so they are built from t.object and not from the host
         // reference m. They would otherwise contain marker bytes.
         for (int k = 0; k < 6; ++k) m.slots[k] = t.object + uint32_t(states[k]);
       },
       [](TeardownsTest&) {
         // Each release is at the state's offset plus 8, where its handle lies.
         return std::vector<std::string>{At("release", offsetof(NpcType11AttackMachine, attackE) + 8),
                                         At("release", offsetof(NpcType11AttackMachine, grab) + 8),
                                         At("release", offsetof(NpcType11AttackMachine, attackD) + 8),
                                         At("release", offsetof(NpcType11AttackMachine, attackC) + 8),
                                         At("release", offsetof(NpcType11AttackMachine, attackB) + 8),
                                         At("release", offsetof(NpcType11AttackMachine, attackA) + 8)};
       },
       BaseTablesAt("NpcType11AttackState",
                    {offsetof(NpcType11AttackMachine, attackA), offsetof(NpcType11AttackMachine, attackB),
                     offsetof(NpcType11AttackMachine, attackC), offsetof(NpcType11AttackMachine, attackD),
                     offsetof(NpcType11AttackMachine, grab), offsetof(NpcType11AttackMachine, attackE)})},
      {"NpcType11", kNpcType11DestroyAt, kNpcType11DeletingDestructorAt, "delete",
       [](TeardownsTest& t) { return t.Owned("NpcType11"); },
       [](TeardownsTest& t) {
         NpcType11& n = memory::Ref<NpcType11>(t.object);
         n.stateMachine.current = 3;
         const uint32_t table = t.StateTable();
         // This class holds its seven state pointers inside the object, where NpcType09 and
         // NpcType10 hold a pointer to a table, so the entries are copied over one by one.
         for (uint32_t k = 0; k < 7; ++k) n.stateTable[k] = memory::Load32(table + 4 * k);
         // The attack machine's slots hold its embedded states, as its constructor leaves them.
         const uint32_t m = t.object + offsetof(NpcType11, attackMachine);
         const size_t states[] = {offsetof(NpcType11AttackMachine, attackA), offsetof(NpcType11AttackMachine, attackB),
                                  offsetof(NpcType11AttackMachine, attackC), offsetof(NpcType11AttackMachine, attackD),
                                  offsetof(NpcType11AttackMachine, grab),    offsetof(NpcType11AttackMachine, attackE)};
         // The base is the embedded machine's address, not the object's, so the slots point at the
         // states inside this very object.
         for (int k = 0; k < 6; ++k) n.attackMachine.slots[k] = m + uint32_t(states[k]);
       },
       [](TeardownsTest&) {
         const size_t m = offsetof(NpcType11, attackMachine);
         // In this class the attack machine goes directly after the state's Exit, ahead of the
         // model and the other members; in NpcType09 and NpcType10 the attacks come just before
         // the base.
         std::vector<std::string> e = {"exit 3"};
         for (size_t at : {offsetof(NpcType11AttackMachine, attackE), offsetof(NpcType11AttackMachine, grab),
                           offsetof(NpcType11AttackMachine, attackD), offsetof(NpcType11AttackMachine, attackC),
                           offsetof(NpcType11AttackMachine, attackB), offsetof(NpcType11AttackMachine, attackA)})
           e.push_back(At("release", m + at + 8));
         // The remaining members in their required order, closing with the base's destructor at
         // offset 0.
         for (const std::string& s :
              {At("part holder", offsetof(NpcType11, model)), At("owned list", offsetof(NpcType11, ownedObjects)),
               At("release", offsetof(NpcType11, target)), At("member A", offsetof(NpcType11, renderPart)),
               At("member F", offsetof(NpcType11, moveGoal)), At("member B", offsetof(NpcType11, motion)),
               At("game object", 0)})
           e.push_back(s);
         return e;
       }},
  };
  return rows;
}

// Runs the plain destructor first and records its steps, then requires the deleting form to repeat
// exactly those steps, followed by one free when bit 0 is set.
TEST_F(TeardownsTest, EachDestructorTakesDownItsMembersAndItsDeletingFormFreesOnBitZero) {
  // Two player slots, only the second active, for the ninth class's session parameter.
  PlantU32(kPlayerCountWord, 2);
  // Slot 0 gets a value of its own although it is inactive: if the destructor ignored the activity
  // check, 0x5E50 would turn up in the log.
  PlantU32(kPlayerSessionWord, 0x5E50);
  PlantU32(kPlayerSessionWord + 184, 0x5E55);
  // Answers whether a slot is active, by index, so of the two planted slots just slot 1 passes.
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t i) { return i == 1; });
  Fake<Thiscall, void(uint32_t, float)>(kN9SessionSetFloatParameterAt, [this](uint32_t s, float v) {
    log.push_back("session 2 of " + std::to_string(s) + " " + std::to_string(v));
  });
  for (const Teardown& k : Teardowns()) {
    SCOPED_TRACE(k.name);
    // The order counts: the fill would wipe the row's fields if it came second. Clearing the log
    // last leaves nothing from an earlier call in the comparison.
    auto prepare = [&] {
      memory::FillGuest(object, testing_guest::GuestTest::kFillByte, 2048);
      if (k.prepare) k.prepare(*this);
      log.clear();
    };
    prepare();
    // The guest stack pointer must come back to this value after each call. A destructor that pops
    // too much or too little would upset the calls that follow.
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(k.destroy, object);
    EXPECT_EQ(c.esp, esp);
    // A copy, since the log is cleared before each deleting call. It also covers rows without an
    // expected list, whose deleting forms are still held to it.
    const std::vector<std::string> destroyed = log;
    if (k.expected) EXPECT_EQ(destroyed, k.expected(*this));
    // An empty log would let a destructor that did nothing agree with a deleting form that did
    // nothing. Being an ASSERT, it ends the whole test and not just this row.
    ASSERT_FALSE(destroyed.empty());
    const uint32_t table = k.table ? k.table(*this) : 0;
    // The class's own table is still in the first word because the base's destructor is a fake
    // that writes nothing there.
    if (table != 0) EXPECT_EQ(memory::Load32(object), table);
    if (k.after) k.after(*this);
    if (k.deleting == 0) continue;
    // 0 and 2 must not free, 1 and 0xFFFFFFFF must. The 2 shows that another bit alone doesn't
    // count, and the last value that extra bits don't prevent the free.
    for (uint32_t flags : {0x0u, 0x2u, 0x1u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(flags);
      prepare();
      // The object's address is the answer for all four flag values, even when the storage has
      // been freed.
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.deleting, object, flags)), object);
      EXPECT_EQ(c.esp, esp);
      std::vector<std::string> e = destroyed;
      // Added at the end, because the storage may be freed only after the members and the base
      // have been taken down. The row's word also fixes which allocator must be used.
      if (flags & 1) e.push_back(At(k.free, 0));
      EXPECT_EQ(log, e);
    }
  }
}

// The ninth class's destructor sets the parameter back for every active player slot, up to the
// title's count.
TEST_F(TeardownsTest, TheNinthClassResetsTheSessionParameterOfEachActiveSlot) {
  // Session and value in call order, so the comparison below covers the order of the slots as
  // well.
  std::vector<std::pair<uint32_t, float>> set;
  Fake<Thiscall, void(uint32_t, float)>(kN9SessionSetFloatParameterAt,
                                        [&](uint32_t s, float v) { set.push_back({s, v}); });
  std::vector<int32_t> asked;
  // Answers yes for any slot, so the count word is the one thing that limits the calls.
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [&](int32_t i) {
    asked.push_back(i);
    return true;
  });
  PlantU32(kPlayerSessionWord, 0x5E50);
  PlantU32(kPlayerSessionWord + 184, 0x5E55);
  // Both session words stay planted while the count is 1, so a walk that went past the count would
  // record 0x5E55 too.
  for (uint32_t count : {1u, 2u}) {
    SCOPED_TRACE(count);
    PlantU32(kPlayerCountWord, count);
    memory::FillGuest(object, testing_guest::GuestTest::kFillByte, 2048);
    NpcType09& n = memory::Ref<NpcType09>(object);
    // The destructor leaves the current state first, so it needs a valid index and table even
    // though this test doesn't compare the log.
    n.stateMachine.current = 0;
    n.stateMachine.table = StateTable();
    set.clear();
    asked.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType09DestroyAt, object);
    std::vector<std::pair<uint32_t, float>> expected = {{0x5E50, 1.0f}};
    if (count == 2) expected.push_back({0x5E55, 1.0f});
    EXPECT_EQ(set, expected);
    // Asking about a slot beyond the count would raise this number even if no session were set for
    // it.
    EXPECT_EQ(asked.size(), count);
  }
}

// The ball's two forms stop a held sound only: a handle of -1 is left alone.
TEST_F(TeardownsTest, TheBallsStopNoSoundWithoutAHandle) {
  // The two forms keep the handle in different fields, so each entry is paired with the offset of
  // its own.
  const std::pair<uint32_t, size_t> forms[] = {{kNpcType07BallDestroyAt, offsetof(NpcType07Ball, loopSound)},
                                               {kNpcType07BallFieldDestroyAt, offsetof(NpcType07BallField, humSound)}};
  for (const auto& [entry, sound] : forms) {
    memory::FillGuest(object, testing_guest::GuestTest::kFillByte, 2048);
    // Stored after the fill, which would otherwise leave marker bytes that look like a held sound.
    memory::Store32(object + uint32_t(sound), uint32_t(-1));
    log.clear();
    Call<Thiscall, void(uint32_t)>(entry, object);
    // The base's destructor must be the sole step: a "stop sound" entry would make the lists
    // differ.
    EXPECT_EQ(log, std::vector<std::string>{At("animated object", 0)});
  }
}

// Deleting forms without a plain destructor of their own: each restores the base table it
// names, releases what the base holds and frees on bit 0 with its allocator.
TEST_F(TeardownsTest, DeletingFormsOfTheBasesFreeOnBitZero) {
  // Here the steps are written out in full, as there is no plain destructor whose log could serve
  // as the reference.
  struct Form {
    const char* name;
    uint32_t entry;
    // Returning 0 means the first word isn't compared, as in the NpcType07BallProp row.
    std::function<uint32_t()> table;
    std::vector<std::string> steps;
    // Null accepts either deallocator, though still exactly one call to it.
    const char* free;
  };
  // A local array, rebuilt with the test, so its callbacks may capture this, unlike the static
  // rows above.
  const Form forms[] = {
      {"NpcType01Parts", 0x10CC04, [] { return 0x1C8114u; }, {At("parts", 0)}, "free uncounted"},
      {"NpcType07BallProp", kNpcType07BallPropDeletingDestructorAt, [] { return 0u; }, {At("animated object", 0)},
       "delete"},
      {"NpcType09Attack", kNpcType09AttackDeletingDestructorAt, [this] { return Owned("NpcType09Attack"); },
       {At("release", 8)}, "free uncounted"},
      // Its free is not named; it frees the storage once.
      {"NpcType10Attack", kNpcType10AttackDeletingDestructorAt, [this] { return Owned("NpcType10Attack"); },
       {At("release", 8)}, nullptr},
      {"NpcType11AttackState", kNpcType11AttackStateDeletingDestructorAt,
       [this] { return Owned("NpcType11AttackState"); }, {At("release", 8)}, "free uncounted"},
  };
  for (const Form& k : forms) {
    SCOPED_TRACE(k.name);
    // 3 sets bit 0 together with bit 1 and must free just as 1 does, while 2 must not.
    for (uint32_t flags : {0x0u, 0x2u, 0x1u, 0x3u}) {
      SCOPED_TRACE(flags);
      memory::FillGuest(object, testing_guest::GuestTest::kFillByte, 2048);
      log.clear();
      const uint32_t esp = c.esp;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.entry, object, flags)), object);
      EXPECT_EQ(c.esp, esp);
      std::vector<std::string> e = k.steps;
      if (flags & 1) {
        // Used when the row names no allocator: the last logged step decides which word is
        // expected. If nothing was freed, this is false, "delete" is expected and the comparison
        // fails, so a missing free is still caught.
        const bool uncounted = !log.empty() && log.back() == At("free uncounted", 0);
        e.push_back(At(k.free != nullptr ? k.free : uncounted ? "free uncounted" : "delete", 0));
      }
      EXPECT_EQ(log, e);
      // Checked for the freeing flags too, which works because the fake deallocators leave the
      // storage as it was.
      if (const uint32_t t = k.table(); t != 0) EXPECT_EQ(memory::Load32(object), t);
    }
  }
}

}  // namespace
}  // namespace characters
