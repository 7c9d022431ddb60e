/*
 * Drives MemberD through its guest entry addresses, and in the last test through its declared
 * virtual table, and checks the record, the state bytes and the calls made on other objects. Plain
 * blocks of guest memory serve the first two tests. The others use a fixture with a holder, a
 * second object and a fake MemberE whose held handle the test sets itself. Stubs append their
 * arguments to vectors, so a check covers both what was called and what was not. Holds must bind
 * the object before SetHolder can record a holder, because the routine refuses a holder whose
 * MemberE does not hold the object.
 */
#include "title/members/member_d.h"

#include <string>
#include <vector>

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class MemberDTest : public MembersTest {};

TEST_F(MemberDTest, FreshAndFlagReads) {
  // The block does not start as zeros, so the zero fields below prove that Construct wrote them,
  // and the 0xAA at +11 that it leaves the pad byte alone.
  const uint32_t d = Filled(12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105EDC, d)), d);
  const MemberD& m = memory::Ref<MemberD>(d);
  EXPECT_EQ(m.vtable, kMemberDVtable);
  EXPECT_EQ(m.holder, 0u);
  EXPECT_EQ(m.holdBegun, 0);
  EXPECT_EQ(m.releasePending, 0);
  EXPECT_EQ(m.flags, 1);
  EXPECT_EQ(m.pad11, 0xAA);
  struct Case {
    uint32_t stored;
    uint8_t read;
  };
  // The even values 6 and 0xFE lose their three low bits when read, giving 0 and 0xF8; the odd
  // values 5 and 0xFF come back whole.
  for (const Case& k : {Case{6, 0}, Case{5, 5}, Case{0xFE, 0xF8}, Case{0xFF, 0xFF}}) {
    // The extra 0x1200 shows that the setter drops everything above the low byte: 0x1206 is stored
    // as 6.
    Call<Thiscall, void(uint32_t, uint32_t)>(0x103D57, d, 0x1200u | k.stored);
    EXPECT_EQ(m.flags, uint8_t(k.stored));
    // Presetting eax shows that the getter writes only its low byte: for a stored 0xFE the
    // register ends as 0x777777F8.
    c.eax = 0x77777777;
    Call<Thiscall, void(uint32_t)>(0x103D61, d);
    EXPECT_EQ(c.eax, 0x77777700u | k.read) << k.stored;
  }
}

TEST_F(MemberDTest, PendingReleaseIsConsumedOnce) {
  std::vector<std::pair<uint32_t, uint32_t>> set;
  // Stands in for the holder setter at slot 4. Its odd return value shows that ApplyPendingRelease
  // passes the setter's result on.
  const uint32_t setHolder = Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      [&](uint32_t, uint32_t object, uint32_t holder) {
        set.push_back({object, holder});
        return 0x5150u;
      });
  const uint32_t d = Filled(12);
  memory::Store32(d, MakeVtable({0, 0, 0, 0, setHolder}));
  memory::Ref<MemberD>(d).releasePending = 1;
  // The routine takes the address of a record whose first word is the object. The stub only
  // compares that word, so 0x61A00 need not be a real object.
  const uint32_t word = Alloc(4);
  memory::Store32(word, 0x61A00);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103D3E, d, word)), 0x5150u);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0], std::make_pair(0x61A00u, 0u));
  EXPECT_EQ(memory::Ref<MemberD>(d).releasePending, 0);
  // The first call consumed the flag, so this one returns 0 and the setter is not called again.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103D3E, d, word)), 0u);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x103FAF, d)), 0);
}

// Two objects, the holder with a fake MemberE holding what the test says.
class MemberDHoldTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    memberE = Alloc(8);
    // Notes the call and rebinds the fake's handle at +4. Unlike MemberESetHeldObject it never
    // calls MemberD, so the tests see one side at a time.
    const uint32_t setHeld = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t h, uint32_t o) {
      unbinds.push_back({h, o});
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, memberE + 4, o);
    });
    const uint32_t handle = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 4; });
    memory::Store32(memberE, MakeVtable({0, setHeld, handle}));
    // Both objects hand out the same fake MemberE at slot 36. The second one serves as something
    // else for the holder to hold.
    holder = MakeOwner({{36, memberE}});
    other = MakeOwner({{36, memberE}});
    object = MakeOwner({});
    d = Filled(12);
    Call<Thiscall, uint32_t(uint32_t)>(0x105EDC, d);
    const uint32_t isHeld = AskedOf<uint8_t>(d, [this] { return heldAnswer; });
    // Replaces the table that Construct wrote: slot 4 stays the real setter, while slot 9 gives
    // the answer the test chooses. It has to come after the construction, which would overwrite
    // it.
    memory::Store32(d, MakeVtable({0, 0, 0, 0, 0x103D6B, 0, 0, 0, 0, isHeld}));
  }
  void Holds(uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, memberE + 4, o); }
  // Reads the record straight from guest memory: the handle word points at a block whose word at
  // +12 is the object, and a zero handle word means nobody is recorded.
  uint32_t Holder() { return memory::Load32(d + 4) ? memory::Load32(memory::Load32(d + 4) + 12) : 0; }
  void SetHolder(uint32_t h) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x103D6B, d, object, h); }
  // The object's parts (its slot 35) hand out an action controller whose slot 7 notes its code.
  void NotifyThroughParts() {
    // Has to run before a test clears a recorded holder, because SetHolder then goes from the
    // object's slot 35 to the parts' slot 6 and calls slot 7 of the controller it gets there.
    const uint32_t parts = MakeOwner({}), controller = Alloc(8);
    memory::Store32(controller, MakeVtable({0, 0, 0, 0, 0, 0, 0,
                                           Stub<Thiscall, void(uint32_t, uint32_t)>([this, controller](uint32_t m, uint32_t code) {
                                             EXPECT_EQ(m, controller);
                                             notified.push_back(code);
                                           })}));
    SetSlot(parts, 6, AskedOf<uint32_t>(parts, [controller] { return controller; }));
    SetSlot(object, 35, AskedOf<uint32_t>(object, [parts] { return parts; }));
  }

  uint32_t memberE = 0, holder = 0, other = 0, object = 0, d = 0;
  uint8_t heldAnswer = 0;
  std::vector<std::pair<uint32_t, uint32_t>> unbinds;
  std::vector<uint32_t> notified;
};

TEST_F(MemberDHoldTest, SetHolderNeedsTheHoldersSide) {
  SetHolder(holder);  // the holder's MemberE does not hold the object
  EXPECT_EQ(Holder(), 0u);
  Holds(object);
  heldAnswer = 1;
  SetHolder(holder);  // held already
  EXPECT_EQ(Holder(), 0u);
  heldAnswer = 0;
  SetHolder(holder);
  EXPECT_EQ(Holder(), holder);
  // The record was empty before, so there was no earlier holder to unbind.
  EXPECT_TRUE(unbinds.empty());
  // The stack pointer is back at its start, so the calls popped what they were given.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberDHoldTest, ClearingKeepsARecordWhoseHolderHoldsAnother) {
  Holds(object);
  SetHolder(holder);
  NotifyThroughParts();
  // The holder now holds neither this object nor nothing, so clearing leaves the record in place,
  // yet the controller still gets code 16.
  Holds(other);
  SetHolder(0);
  EXPECT_EQ(Holder(), holder);
  EXPECT_EQ(notified, std::vector<uint32_t>{16});
  Holds(object);
  SetHolder(0);
  EXPECT_EQ(Holder(), 0u);
  // Only the second clearing reached the holder's side, with object 0 for letting go; the notice
  // went out both times.
  ASSERT_EQ(unbinds.size(), 1u);
  EXPECT_EQ(unbinds[0], std::make_pair(holder, 0u));
  EXPECT_EQ(notified.size(), 2u);
}

// A recorded hold is begun once: the object is marked (bit 0x4000000 unless its high word has
// 0x4) and the holder is asked to take it when its MemberE is not active; a release request
// marks the release pending and asks an active holder to let go; detaching empties the record.
TEST_F(MemberDHoldTest, BeginReleaseAndDetach) {
  // The fixture's set-held and held-handle stubs, at +4 and +8 of the old table, are carried into
  // the new one, which adds the take, release and active slots.
  const uint32_t t = memory::Load32(memberE);
  uint8_t active = 0;
  std::vector<std::string> asked;
  memory::Store32(memberE, MakeVtable({0, memory::Load32(t + 4), memory::Load32(t + 8),
                                       Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                           [&](uint32_t m, uint32_t h, uint32_t o) {
                                             EXPECT_EQ(m, memberE);
                                             asked.push_back("take " + members_testing::Hex(h) + " " +
                                                             members_testing::Hex(o));
                                           }),
                                       Stub<Thiscall, void(uint32_t, uint32_t)>([&](uint32_t m, uint32_t h) {
                                         EXPECT_EQ(m, memberE);
                                         asked.push_back("release " + members_testing::Hex(h));
                                       }),
                                       0, AskedOf<uint8_t>(memberE, [&] { return active; })}));
  const auto begin = [&] { Call<Thiscall, void(uint32_t, uint32_t)>(0x103EBD, d, object); };
  // Calls the real test by its address, not through slot 9, where the fixture's fixed answer sits.
  const auto isHeld = [&] { return Call<Thiscall, uint8_t(uint32_t)>(0x10402C, d); };
  // Starting bits in both words show that marking the object keeps the rest: 0x10 becomes
  // 0x4000010 and the high word stays 2.
  Game(object).stateMaskLow = 0x10;
  Game(object).stateMaskHigh = 2;
  begin();  // nobody recorded: nothing
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Game(object).stateMaskLow, 0x10u);
  EXPECT_EQ(isHeld(), 0);
  Holds(object);
  SetHolder(holder);
  EXPECT_EQ(isHeld(), 0);  // recorded but not begun
  begin();
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 1);
  EXPECT_EQ(Game(object).stateMaskLow, 0x4000010u);
  EXPECT_EQ(Game(object).stateMaskHigh, 2u);
  EXPECT_EQ(asked, std::vector<std::string>{"take " + members_testing::Hex(holder) + " " + members_testing::Hex(object)});
  EXPECT_EQ(isHeld(), 1);
  asked.clear();
  begin();  // begun already
  EXPECT_TRUE(asked.empty());
  // not active: no release asked
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103F4F, d, 0x5EED);
  // The request ends the hold but keeps the holder recorded, which is why begin can run again
  // below without another SetHolder.
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 0);
  EXPECT_EQ(memory::Ref<MemberD>(d).releasePending, 1);
  EXPECT_TRUE(asked.empty());
  // an object with high bit 0x4 is not marked; an active holder is not asked to take it
  Game(object).stateMaskLow = 0x10;
  Game(object).stateMaskHigh = 4;
  active = 1;
  begin();
  EXPECT_EQ(Game(object).stateMaskLow, 0x10u);
  EXPECT_TRUE(asked.empty());
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103F4F, d, 0x5EED);
  EXPECT_EQ(asked, std::vector<std::string>{"release " + members_testing::Hex(holder)});
  // detaching from the object the holder holds unbinds it there too
  memory::Ref<MemberD>(d).holdBegun = 1;
  memory::Ref<MemberD>(d).flags = 6;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103CC9, d, object);
  EXPECT_EQ(Holder(), 0u);
  EXPECT_EQ(unbinds, (std::vector<std::pair<uint32_t, uint32_t>>{{holder, 0u}}));
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 0);
  EXPECT_EQ(memory::Ref<MemberD>(d).releasePending, 0);
  EXPECT_EQ(memory::Ref<MemberD>(d).flags, 1);
  // a holder holding another object keeps it
  Holds(object);
  SetHolder(holder);
  Holds(other);
  unbinds.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103CC9, d, object);
  // The record is gone although the holder's MemberE was not called, as it held the other object.
  EXPECT_EQ(Holder(), 0u);
  EXPECT_TRUE(unbinds.empty());
}

// Through the member's table as a disc lays it out: the holder handle (5), the notice of a hold
// taken (6) that begins it and asks the holder to take the object, the notice of its end (7) that
// marks a release pending, the strike record (1), which consumes that release through the holder
// setter (4), and the reset an owner runs (0), which detaches the member.
TEST_F(MemberDHoldTest, TheTablesSlotsAreTheMembersOwnRoutines) {
  testing_guest::PlantDeclaredEntries(kMemberDVtable);
  // From here slot 9 is the real IsHeld too, so the fixture's heldAnswer no longer has any effect.
  memory::Store32(d, kMemberDVtable);
  // Slots are four bytes each, so slot 5 is read at +20.
  const auto slot = [](uint32_t n) { return memory::Load32(kMemberDVtable + 4 * n); };
  const uint32_t t = memory::Load32(memberE);
  std::vector<std::string> asked;
  memory::Store32(memberE, MakeVtable({0, memory::Load32(t + 4), memory::Load32(t + 8),
                                       Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                           [&](uint32_t m, uint32_t h, uint32_t o) {
                                             EXPECT_EQ(m, memberE);
                                             asked.push_back("take " + members_testing::Hex(h) + " " +
                                                             members_testing::Hex(o));
                                           }),
                                       0, 0, AskedOf<uint8_t>(memberE, [] { return uint8_t(0); })}));
  // The pending release below clears a recorded holder and so reaches the controller.
  NotifyThroughParts();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(5), d)), d + 4);
  Holds(object);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(slot(4), d, object, holder);
  EXPECT_EQ(Holder(), holder);
  Game(object).stateMaskLow = 0x10;
  Game(object).stateMaskHigh = 2;
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(6), d, object);
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 1);
  EXPECT_EQ(Game(object).stateMaskLow, 0x4000010u);
  EXPECT_EQ(asked, std::vector<std::string>{"take " + members_testing::Hex(holder) + " " + members_testing::Hex(object)});
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(7), d, object);
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 0);
  EXPECT_EQ(memory::Ref<MemberD>(d).releasePending, 1);
  const uint32_t word = Alloc(4);
  memory::Store32(word, object);
  // With the flag set this becomes SetHolder with holder 0. The fake still holds the object, so
  // both sides are cleared and code 16 is sent.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(1), d, word);
  EXPECT_EQ(memory::Ref<MemberD>(d).releasePending, 0);
  EXPECT_EQ(Holder(), 0u) << "the pending release cleared the holder record";
  EXPECT_EQ(unbinds, (std::vector<std::pair<uint32_t, uint32_t>>{{holder, 0u}}));
  EXPECT_EQ(notified, std::vector<uint32_t>{16});
  // The unbind above emptied the fake's handle, so the object has to be bound again before a
  // holder can be recorded.
  Holds(object);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(slot(4), d, object, holder);
  memory::Ref<MemberD>(d).holdBegun = 1;
  memory::Ref<MemberD>(d).flags = 6;
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(0), d, object);
  EXPECT_EQ(Holder(), 0u);
  EXPECT_EQ(memory::Ref<MemberD>(d).holdBegun, 0);
  EXPECT_EQ(memory::Ref<MemberD>(d).flags, 1);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
