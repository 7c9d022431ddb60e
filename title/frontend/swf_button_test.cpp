/*
 * Drives a button through its entry constants and its table slots and checks what it leaves in
 * guest memory. Child characters are bare objects whose table holds recording fakes, so draws,
 * ticks and notices land in one list of strings whose order is compared too. The helpers add
 * records, actions and conditions through the button's own routines. Order matters in them: an
 * action waits in pendingActions until the next condition takes the waiting list, so Action comes
 * before the Condition it belongs to.
 */
#include "title/frontend/swf_button.h"

#include <string>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;
using swf_testing::SwfTestEntry;

std::string BtnNum(float v) {
  char b[32];
  snprintf(b, sizeof b, "%g", double(v));
  return b;
}

// The fixture builds a fresh button with id 0x3C, interactive, and two children, A and B, before
// each test.
class SwfButtonTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    button = Alloc(sizeof(SwfButton));
    // Filling the block with 0x4D first means a field the constructor must set cannot pass a check
    // by happening to be zero.
    memory::FillGuest(button, 0x4D, sizeof(SwfButton));
    Call<Thiscall, uint32_t(uint32_t, uint16_t, int32_t)>(kSwfButtonConstructAt, button, 0x3C, 1);
    // Children whose draw, tick and notice slots record what they get.
    child = NewChild("A");
    other = NewChild("B");
  }
  // Each child takes three consecutive test entries: child 0 uses 0 to 2, child 1 uses 3 to 5.
  // Only the draw, tick and notice slots of its table are filled, so the button must call no other
  // slot on it.
  uint32_t NewChild(const std::string& name) {
    const uint32_t table = Alloc(4 * kSwfSlotCount);
    const uint32_t k = uint32_t(children++) * 3;
    memory::Store32(table + 4 * kSwfSlotDraw, SwfTestEntry(k));
    memory::Store32(table + 4 * kSwfSlotTick, SwfTestEntry(k + 1));
    memory::Store32(table + 4 * kSwfSlotNotify, SwfTestEntry(k + 2));
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        SwfTestEntry(k), [this, name](uint32_t, uint32_t e, uint32_t m, uint32_t ct) {
          const SwfMatrix w = memory::Ref<SwfMatrix>(m);
          // The entry prints in decimal, so 0x51 shows as 81. Of the matrix, the text keeps the a,
          // tx and ty terms.
          calls.push_back("draw " + name + " " + std::to_string(e) + " " + BtnNum(w.a) + " " + BtnNum(w.tx) + " " +
                          BtnNum(w.ty) + " " + std::to_string(ct));
        });
    Fake<Thiscall, void(uint32_t)>(SwfTestEntry(k + 1), [this, name](uint32_t) { calls.push_back("tick " + name); });
    Fake<Thiscall, void(uint32_t)>(SwfTestEntry(k + 2), [this, name](uint32_t) { calls.push_back("notice " + name); });
    const uint32_t ch = Alloc(sizeof(SwfCharacter));
    memory::Store32(ch, table);
    return ch;
  }
  uint32_t Record(uint32_t states, uint32_t character, float scale, float tx, uint32_t ct = 0) {
    const uint32_t r = Alloc(sizeof(SwfButtonRecord));
    // The 0x77 fill leaves a non-null next, so the list ends properly only if AddRecord sets that
    // link itself.
    memory::FillGuest(r, 0x77, sizeof(SwfButtonRecord));
    SwfButtonRecord& rec = memory::Ref<SwfButtonRecord>(r);
    rec.stateFlags = states;
    rec.character = character;
    rec.matrix = {scale, 0, 0, scale, tx, 4};
    rec.colorTransform = ct;
    Call<Thiscall, void(uint32_t, uint32_t)>(kSwfButtonAddRecordAt, button, r);
    return r;
  }
  uint32_t Action(int32_t code) {
    const uint32_t a = Alloc(sizeof(SwfAction));
    // As with records, the prev and next links start as garbage and AddAction has to write them.
    memory::FillGuest(a, 0x66, sizeof(SwfAction));
    memory::Ref<SwfAction>(a).code = code;
    Call<Thiscall, void(uint32_t, uint32_t)>(kSwfButtonAddActionAt, button, a);
    return a;
  }
  void Condition(uint16_t code) { Call<Thiscall, void(uint32_t, uint16_t)>(kSwfButtonAddConditionAt, button, code); }
  // Goes through the button's table rather than the entry constant, so the event slot's wiring is
  // tested as well.
  uint32_t Take(int32_t code) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(SwfCharacterSlotAddress(button, kSwfSlotHandleEvent), button, code);
  }
  SwfButton& B() { return memory::Ref<SwfButton>(button); }

  uint32_t button = 0, child = 0, other = 0;
  int children = 0;
  std::vector<std::string> calls;
};

// Builds two conditions with the same code and one with another, then checks which list a lookup
// returns and how the state words move.
TEST_F(SwfButtonTest, ConditionsFindTheirActionsNewestFirstAndCodeZeroShowsTheUpState) {
  EXPECT_EQ(B().base.kind, kSwfButton);
  EXPECT_EQ((B().stateA | B().stateB | B().word56), 0);
  EXPECT_EQ(B().stateMask, 1);
  EXPECT_EQ(B().stateC, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SwfCharacterSlotAddress(button, kSwfSlotAcceptsEvents), button)), 1u);

  // A plain (DefineButton) button: no condition records, its actions stay pending.
  const uint32_t plain = Action(0x07);
  EXPECT_EQ(Take(0x1C00), 0u);
  EXPECT_EQ(B().pendingActions, plain);

  // The second action is appended behind the first, with both links set.
  const uint32_t second = Action(0x81);
  EXPECT_EQ(memory::Ref<SwfAction>(second).prev, plain);
  EXPECT_EQ(memory::Ref<SwfAction>(plain).next, second);
  // The key code sits from bit 9 up: 0x1C00 >> 9 is 14. The condition takes both waiting actions,
  // which empties pendingActions.
  Condition(0x1C00);  // key 14
  EXPECT_EQ(B().pendingActions, 0u);
  const uint32_t later = Action(0x06);
  Condition(0x1C00);  // the same code again, defined later
  Action(0x09);
  Condition(0x0200);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfButtonFindConditionActionsAt, button, 0x1C00)), later);

  // Distinct values show where each word goes: stateA's 5 must arrive in stateB and stateC's 7 in
  // stateD, while stateMask keeps its 4.
  B().stateA = 5;
  B().stateC = 7;
  B().stateMask = 4;
  const uint32_t holder = Take(0x1C00);
  EXPECT_EQ(holder, SwfButtonTransition);
  EXPECT_EQ(memory::Ref<SwfAction>(holder).next, later);
  EXPECT_EQ(memory::Ref<SwfAction>(holder).code, 0);
  EXPECT_EQ(B().stateB, 5);
  EXPECT_EQ(B().stateD, 7);
  EXPECT_EQ(B().stateMask, 4);
  // A miss returns null and also clears the shared holder's next, so the list found by the call
  // before is no longer reachable through it.
  EXPECT_EQ(Take(0x0E00), 0u);  // no such condition
  EXPECT_EQ(memory::Ref<SwfAction>(SwfButtonTransition).next, 0u);
  EXPECT_EQ(Take(0), 0u);
  EXPECT_EQ(B().stateMask, 1);

  failA = 1;  // a condition record that cannot be made changes nothing
  const uint32_t pending = Action(0x0A);
  const uint32_t head = B().conditions;
  Condition(0x4000);
  EXPECT_EQ(B().conditions, head);
  EXPECT_EQ(B().pendingActions, pending);
}

// After construction stateMask is 1, so a record is shown when bit 0 of its flags is set: 0x1 and
// 0x9 pass, 0x2 does not.
TEST_F(SwfButtonTest, OnlyRecordsOfTheShownStatesDrawAndTick) {
  const uint32_t own = Alloc(sizeof(SwfColorTransform));
  Record(0x1, child, 2.0f, 3.0f, own);  // up state
  Record(0x2, other, 1.0f, 0.0f);       // over state: hidden after a reset
  Record(0x1, 0, 1.0f, 0.0f);           // no character
  Record(0x9, other, 3.0f, -1.0f);      // up and hit-test states
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  // The record's matrix applies before this translation: A's offset (3, 4) plus (10, 20) gives 13
  // and 24, and B's -1 + 10 gives 9. With no transform passed in, each child gets its record's
  // own, which is null for B.
  memory::Ref<SwfMatrix>(matrix) = {1, 0, 0, 1, 10, 20};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(button, kSwfSlotDraw), button, 0x51,
                                                             matrix, 0);
  // The record's matrix applies first: (s x + t, s y + 4), then the parent's translation.
  EXPECT_EQ(calls, (std::vector<std::string>{"draw A 81 2 13 24 " + std::to_string(own), "draw B 81 3 9 24 0"}));

  calls.clear();
  const uint32_t given = Alloc(sizeof(SwfColorTransform));
  B().stateD = 0;  // differs from stateC: children are told
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kSwfButtonDrawAt, button, 0x52, matrix, given);
  // A transform passed in replaces the record's own, so A now gets the given one. Each notice
  // follows that child's draw.
  EXPECT_EQ(calls, (std::vector<std::string>{"draw A 82 2 13 24 " + std::to_string(given), "notice A",
                                             "draw B 82 3 9 24 " + std::to_string(given), "notice B"}));
  calls.clear();
  Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(button, kSwfSlotTick), button);
  EXPECT_EQ(calls, (std::vector<std::string>{"tick A", "tick B"}));
  // With mask 2 the 0x2 record alone matches; 0x9 & 2 is 0, so B is ticked once.
  B().stateMask = 2;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kSwfButtonTickVisibleChildrenAt, button);
  EXPECT_EQ(calls, (std::vector<std::string>{"tick B"}));
}

// Leaves one action list owned by a condition and one still pending, so both paths of the
// destructor run.
TEST_F(SwfButtonTest, DeletingFreesActionsRecordsAndConditions) {
  const uint32_t ct = Alloc(sizeof(SwfColorTransform));
  const uint32_t r = Record(0x1, child, 1.0f, 0.0f, ct);
  const uint32_t a1 = Action(0x07);
  Condition(0x0200);
  const uint32_t cond = B().conditions;
  const uint32_t a2 = Action(0x06);
  std::vector<uint32_t> destroyed;
  // The fake action destructor just notes the address, which keeps destruction and freeing apart
  // in the two lists.
  Fake<Thiscall, void(uint32_t)>(kSwfActionDestructAt, [&](uint32_t a) { destroyed.push_back(a); });
  freed.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(button, kSwfSlotDelete), button, 1);
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{a2, a1}));
  // Pending actions go first, then each record after its colour transform, then each condition
  // after its actions, and the button last. The child is absent: a record does not own its
  // character.
  EXPECT_EQ(freed, (std::vector<uint32_t>{a2, ct, r, a1, cond, button}));
  EXPECT_EQ(B().records, 0u);
  EXPECT_EQ(B().conditions, 0u);
  EXPECT_EQ(B().pendingActions, 0u);
  EXPECT_EQ(B().base.vtable, SwfCharacterBaseVtable());
}

}  // namespace
}  // namespace frontend
