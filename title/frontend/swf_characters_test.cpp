/*
 * These tests check display lists, characters, colour transforms and matrices by calling routines
 * through fixed entry constants and then reading the structures back from guest memory. A fixture
 * builds a fresh list for each test, and its helpers construct characters, place them at depths
 * and read the linked entries out in order. A second fixture builds on it with characters whose
 * virtual tables point at recording fakes, so a test can check who was asked, in what order, and
 * when a search stopped. Structures are passed around as 32-bit guest addresses, with 0 standing
 * for null.
 */
#include "title/frontend/swf_characters.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;

class SwfCharactersTest : public swf_testing::SwfTest {
 protected:
  // The base SetUp runs first because planting values and allocating rely on the guest memory it
  // prepares.
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    list = Alloc(sizeof(SwfDisplayList));
  }
  // The constructor's return value is used as the character's address, so callers depend on it
  // returning the object it was given. Kind is fixed to a shape here; a test that needs another
  // kind overwrites the field afterwards.
  uint32_t Character(uint16_t id) {
    const uint32_t ch = AllocFilled(sizeof(SwfCharacter));
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfCharacterConstructAt, ch, kSwfShape, id);
  }
  // A zero character makes this a move of whatever already stands at the depth. The tests pass
  // matrix and cxform as arbitrary numbers such as 0x100 and compare them only as addresses, so
  // they need not point at real structures.
  void Place(uint32_t ch, uint16_t depth, uint32_t matrix, uint32_t cxform, uint16_t clip = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t)>(
        kSwfDisplayListPlaceAt, list, ch, depth, matrix, cxform, 0, clip);
  }
  // (depth, character) of every entry in order.
  std::vector<std::pair<int, uint32_t>> Entries() {
    std::vector<std::pair<int, uint32_t>> out;
    // Entries come out in link order, unsorted, so comparing the result checks the list's ordering
    // as well as its contents.
    for (uint32_t e = memory::Ref<SwfDisplayList>(list).head; e != 0; e = memory::Ref<SwfDisplayEntry>(e).next)
      out.push_back({memory::Ref<SwfDisplayEntry>(e).depth, memory::Ref<SwfDisplayEntry>(e).character});
    return out;
  }
  uint32_t list = 0;
};

TEST_F(SwfCharactersTest, PlacingKeepsOneEntryADepthInOrder) {
  const uint32_t a = Character(1), b = Character(2), c2 = Character(3);
  Place(a, 5, 0x100, 0x200);
  Place(b, 2, 0x110, 0x210);
  // The second placement at depth 5 replaces a, and that one dropped entry accounts for the single
  // block returned to the pool.
  Place(c2, 5, 0x120, 0x220);
  using E = std::vector<std::pair<int, uint32_t>>;
  EXPECT_EQ(Entries(), (E{{2, b}, {5, c2}}));
  EXPECT_EQ(poolFreed.size(), 1u);
  // Removal answers the character that stood at the depth. Depth 9 holds nothing, so the next call
  // answers 0 and leaves the list alone.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint16_t)>(kSwfDisplayListRemoveAt, list, 0, 2)), b);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint16_t)>(kSwfDisplayListRemoveAt, list, 0, 9)), 0u);
  EXPECT_EQ(Entries(), (E{{5, c2}}));
}

TEST_F(SwfCharactersTest, AMoveTakesWhatItLacksFromTheEntryAtItsDepth) {
  const uint32_t a = Character(1);
  // The move that follows brings only matrix 0x180, so the colour transform 0x200 and clip depth 9
  // must be carried over from this entry.
  Place(a, 4, 0x100, 0x200, 9);
  Place(0, 4, 0x180, 0);
  const SwfDisplayEntry& e = memory::Ref<SwfDisplayEntry>(memory::Ref<SwfDisplayList>(list).head);
  EXPECT_EQ(e.character, a);
  EXPECT_EQ(e.matrix, 0x180u);
  EXPECT_EQ(e.colorTransform, 0x200u);
  EXPECT_EQ(e.clipDepth, 9);
  EXPECT_EQ(e.next, 0u);
  // A move at an empty depth changes nothing.
  Place(0, 7, 0x190, 0);
  EXPECT_EQ(Entries().size(), 1u);
  // Three placements and one surviving entry leave two blocks returned: one for the entry replaced
  // at depth 4, one for the move that found nothing at depth 7.
  EXPECT_EQ(poolFreed.size(), 2u);
  // A new character without a matrix takes the matrix and the clip depth of the entry it replaces.
  const uint32_t b = Character(2);
  Place(b, 4, 0, 0x250);
  // The head is read again because the placement replaced the entry that e refers to.
  const SwfDisplayEntry& f = memory::Ref<SwfDisplayEntry>(memory::Ref<SwfDisplayList>(list).head);
  EXPECT_EQ(Entries(), (std::vector<std::pair<int, uint32_t>>{{4, b}}));
  EXPECT_EQ(f.matrix, 0x180u);
  EXPECT_EQ(f.colorTransform, 0x250u);
  EXPECT_EQ(f.clipDepth, 9);
}

TEST_F(SwfCharactersTest, ColorTransformClampsEveryChannel) {
  const uint32_t t = Alloc(sizeof(SwfColorTransform));
  // The first four values are scales and the next four are addends, both in red, green, blue,
  // alpha order. Red 100 gives 100 x 2 + 100 = 300, which clamps to 255.
  memory::Ref<SwfColorTransform>(t) = {2.0f, 1.0f, 0.5f, 2.0f, 100.0f, -20.0f, 3.5f, -400.0f, 0, {}};
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyRedAt, t, 100)), 255);   // 300
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyGreenAt, t, 10)), 0);    // -10
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyBlueAt, t, 21)), 14);    // 13.999
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyAlphaAt, t, 150)), 0);   // -100
  // The packed colour holds alpha in its top byte, then red, green and blue. Alpha 200 gives 200 x
  // 2 - 400 = 0, red 16 gives 132 (0x84), green 10 gives -10 and so 0, and blue 21 gives 14
  // (0x0E).
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfColorTransformApplyAt, t, 0xC8100A15u)), 0x0084000Eu);  // 0, 132, 0, 14
  // With this flag set the addend is a fraction of 256 instead of a channel value.
  memory::Ref<SwfColorTransform>(t).scaleAdds = 1;
  memory::Ref<SwfColorTransform>(t).addRed = 0.5f;  // 0.5 x 256
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyRedAt, t, 0)), 128);
}

TEST_F(SwfCharactersTest, MultiplyMayWriteOverAnOperand) {
  const uint32_t p = Alloc(sizeof(SwfMatrix)), q = Alloc(sizeof(SwfMatrix)), r = Alloc(sizeof(SwfMatrix));
  const SwfMatrix mp = {2.0f, 1.0f, 3.0f, 4.0f, 5.0f, 6.0f}, mq = {1.0f, 2.0f, 0.5f, 1.5f, 10.0f, 20.0f};
  memory::Ref<SwfMatrix>(p) = mp;
  memory::Ref<SwfMatrix>(q) = mq;
  // The object is the left operand, r receives the product and q is the right operand.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMatrixMultiplyAt, p, r, q);
  // a = 2*1 + 3*2, b = 1*1 + 4*2, c = 2*0.5 + 3*1.5, d = 1*0.5 + 4*1.5, tx = 2*10 + 3*20 + 5, ty = 10 + 80 + 6.
  const SwfMatrix expect = {8.0f, 9.0f, 5.5f, 6.5f, 85.0f, 96.0f};
  EXPECT_EQ(memcmp(&memory::Ref<SwfMatrix>(r), &expect, sizeof expect), 0);
  // Here the output is the left operand itself. Storing a = 8 into p before c is computed would
  // give 8 x 0.5 + 3 x 1.5 = 8.5 instead of 5.5, so the operands must be read before they are
  // overwritten.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMatrixMultiplyAt, p, p, q);
  EXPECT_EQ(memcmp(&memory::Ref<SwfMatrix>(p), &expect, sizeof expect), 0);
}

TEST_F(SwfCharactersTest, CharacterListFindsTheNewestDefinition) {
  const uint32_t movie = Alloc(sizeof(SwfMovie));
  const uint32_t older = Character(4), newer = Character(4), other = Character(5);
  // The two characters with id 4 go in with another between them, so the lookup has to prefer the
  // later addition, and id 5 must still be found behind it.
  for (uint32_t ch : {older, other, newer}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddCharacterAt, movie, ch);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 4)), newer);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 5)), other);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 6)), 0u);
}

}  // namespace
}  // namespace frontend

namespace frontend {
namespace {

// Characters whose name, event and hit-test slots are fakes recording what they are asked.
class SwfDisplayQueriesTest : public SwfCharactersTest {
 protected:
  // Builds a character of the given kind whose three query slots answer from its row in answers.
  // The row is read at call time, so a test can change an answer after the character is placed.
  uint32_t Answering(int32_t kind, uint32_t name, uint32_t accepts, uint32_t holder) {
    const uint32_t ch = AllocFilled(sizeof(SwfCharacter));
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfCharacterConstructAt, ch, kind, 1);
    const uint32_t base = memory::Load32(ch);
    const uint32_t table = Alloc(4 * kSwfSlotCount);
    // The whole table is copied so that replacing three slots affects this character alone and the
    // other slots keep their constructed values.
    for (uint32_t s = 0; s < kSwfSlotCount; ++s) PlantU32(table + 4 * s, memory::Load32(base + 4 * s));
    // Each character takes three consecutive test entries, four bytes apart; the row count before
    // the push keeps the groups from overlapping.
    const uint32_t slots = swf_testing::SwfTestEntry(3 * uint32_t(answers.size()));
    answers.push_back({name, accepts, holder});
    // The fakes capture the index by value, since later pushes may move the rows in memory.
    const size_t i = answers.size() - 1;
    Fake<Thiscall, uint32_t(uint32_t)>(slots, [this, i, ch](uint32_t self) {
      EXPECT_EQ(self, ch);
      asked.push_back({i, 20});
      return answers[i][0];
    });
    Fake<Thiscall, uint32_t(uint32_t)>(slots + 4, [this, i](uint32_t) {
      asked.push_back({i, 21});
      return answers[i][1];
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(slots + 8, [this, i](uint32_t, int32_t event) {
      asked.push_back({i, 22});
      events.push_back(event);
      return answers[i][2];
    });
    PlantU32(table + 4 * kSwfSlotName, slots);
    PlantU32(table + 4 * kSwfSlotAcceptsEvents, slots + 4);
    PlantU32(table + 4 * kSwfSlotHandleEvent, slots + 8);
    memory::Store32(ch, table);
    return ch;
  }
  // Only the next link matters: nonzero means the holder has actions, zero means it is empty.
  uint32_t Holder(uint32_t next) {
    const uint32_t a = Alloc(sizeof(SwfAction));
    memory::Ref<SwfAction>(a).next = next;
    return a;
  }
  uint32_t HitTest(int32_t event) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfDisplayListHitTestAt, list, event);
  }
  std::vector<std::vector<uint32_t>> answers;
  // Pairs a character's creation index with the slot asked: 20 for name, 21 for accepting events,
  // 22 for handling one.
  std::vector<std::pair<size_t, int>> asked;
  std::vector<int32_t> events;
};

TEST_F(SwfDisplayQueriesTest, FindSpriteAsksOnlySpritesForTheirNames) {
  const uint32_t shape = Answering(kSwfShape, AllocString("Hero"), 0, 0);
  const uint32_t unnamed = Answering(kSwfSprite, 0, 0, 0);
  const uint32_t other = Answering(kSwfSprite, AllocString("Villain"), 0, 0);
  const uint32_t hero = Answering(kSwfSprite, AllocString("Hero"), 0, 0);
  const uint32_t second = Answering(kSwfSprite, AllocString("hero"), 0, 0);
  uint16_t depth = 1;
  for (uint32_t ch : {shape, unnamed, other, hero, second}) Place(ch, depth++, 0x100, 0x200);
  auto find = [&](uint32_t name) { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfDisplayListFindSpriteAt, list, name); };
  EXPECT_EQ(find(AllocString("HERO")), hero);
  // The shape (0) is never asked despite its matching name, the unnamed sprite (1) does not end
  // the search, and the last sprite (4) is not reached because hero already matched without regard
  // to case.
  EXPECT_EQ(asked, (std::vector<std::pair<size_t, int>>{{1, 20}, {2, 20}, {3, 20}}));
  EXPECT_EQ(find(AllocString("nobody")), 0u);
  asked.clear();
  // A null name answers 0 before any character is asked.
  EXPECT_EQ(find(0), 0u);
  EXPECT_TRUE(asked.empty());
}

TEST_F(SwfDisplayQueriesTest, HitTestReturnsTheFirstHolderWithActions) {
  const uint32_t empty = Holder(0), full = Holder(0x4444);
  const uint32_t refuses = Answering(kSwfButton, 0, 0, full);
  const uint32_t idle = Answering(kSwfButton, 0, 1, empty);
  const uint32_t acts = Answering(kSwfSprite, 0, 1, full);
  const uint32_t after = Answering(kSwfButton, 0, 1, full);
  uint16_t depth = 1;
  for (uint32_t ch : {refuses, idle, acts, after}) Place(ch, depth++, 0x100, 0x200);
  EXPECT_EQ(HitTest(0x1234), full);
  // The first button refuses and so is never handed the event; the second accepts, but its empty
  // holder lets the search go on; the sprite's holder has actions and ends it before the last
  // button.
  EXPECT_EQ(asked, (std::vector<std::pair<size_t, int>>{{0, 21}, {1, 21}, {1, 22}, {2, 21}, {2, 22}}));
  EXPECT_EQ(events, (std::vector<int32_t>{0x1234, 0x1234}));
  // Without actions anywhere the last answer stands, even a null one.
  answers[2][2] = empty;
  // The two earlier characters still answer an empty holder, so a result of 0 shows that the last
  // accepting character's answer replaces theirs.
  answers[3][2] = 0;
  EXPECT_EQ(HitTest(7), 0u);
  answers[3][2] = empty;
  EXPECT_EQ(HitTest(7), empty);
  // With nobody accepting, no holder is ever obtained and the result is 0.
  answers[1][1] = answers[2][1] = answers[3][1] = 0;
  EXPECT_EQ(HitTest(7), 0u);
}

// Removing by depth alone answers nothing but drops the entry there; resetting the pool hands
// the display list's own pool to BlockPool::Reset.
TEST_F(SwfCharactersTest, RemoveDepthAndResetPoolWorkOnTheListItself) {
  const uint32_t a = Character(1), b = Character(2);
  Place(a, 3, 0x100, 0x200);
  Place(b, 6, 0x110, 0x210);
  // Cleared so that the count below covers the removal alone.
  poolFreed.clear();
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfDisplayListRemoveDepthAt, list, 6);
  using E = std::vector<std::pair<int, uint32_t>>;
  EXPECT_EQ(Entries(), (E{{3, a}}));
  EXPECT_EQ(poolFreed.size(), 1u);
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfDisplayListRemoveDepthAt, list, 9);
  EXPECT_EQ(Entries(), (E{{3, a}}));
  // The guest stack pointer must be back at its starting value, which shows that the calls removed
  // their own arguments.
  EXPECT_EQ(c.esp, kStackTop);
  std::vector<uint32_t> reset;
  Fake<Thiscall, void(uint32_t)>(0x55AF1, [&](uint32_t pool) { reset.push_back(pool); });
  Call<Thiscall, void(uint32_t)>(kSwfDisplayListResetPoolAt, list);
  // The pool is embedded in the list, so the expected argument is the list's address plus the
  // member's offset, not a pointer loaded from it.
  EXPECT_EQ(reset, std::vector<uint32_t>{list + uint32_t(offsetof(SwfDisplayList, pool))});
}

// Only sprites (kind 3) are asked to release their display data (slot 29), in list order.
TEST_F(SwfCharactersTest, ReleasingSpriteCharactersAsksOnlySprites) {
  std::vector<uint32_t> released;
  Fake<Thiscall, void(uint32_t)>(swf_testing::SwfTestEntry(40), [&](uint32_t ch) { released.push_back(ch); });
  const uint32_t table = Alloc(4 * 32);
  memory::Store32(table + 4 * kSwfSlotReleaseDisplay, swf_testing::SwfTestEntry(40));
  const uint32_t movie = Alloc(sizeof(SwfMovie));
  std::vector<uint32_t> sprites;
  for (int32_t kind : {kSwfSprite, kSwfShape, kSwfSprite, kSwfEditText, kSwfMorphShape}) {
    // Ids follow the kind, so both sprites share id 13, and both must still be released.
    const uint32_t ch = Character(uint16_t(10 + kind));
    // Non-sprites get the recording table too, so a release wrongly sent to one of them would show
    // up in the result.
    memory::Ref<SwfCharacter>(ch).vtable = table;
    memory::Ref<SwfCharacter>(ch).kind = kind;
    Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddCharacterAt, movie, ch);
    if (kind == kSwfSprite) sprites.push_back(ch);
  }
  Call<Thiscall, void(uint32_t)>(kSwfReleaseSpriteCharactersAt, movie);
  // The list keeps the newest first.
  EXPECT_EQ(released, (std::vector<uint32_t>{sprites[1], sprites[0]}));
}

}  // namespace
}  // namespace frontend
