/*
 * Drives the HUD list through its guest addresses, with elements that are blank blocks of guest
 * memory whose virtual calls land in fakes. Each fake answers from a host-side record or adds a
 * line to a shared log, so a test sets up the answers, calls a list routine, and compares the
 * order of deletes, focus notices, updates and draws. The list is built by its own getter during
 * set-up, after the allocation fakes are in place. A derived fixture also fakes the element
 * constructors and setters to check the five factories, and a separate one checks the reallocation
 * that the main fixture replaces.
 */
#include "title/hud/hud_list.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_hud;

// A listed element whose table slots are fakes that read this record.
struct ListTestElement {
  // Guest address of the type's text, as slot 1 returns it. Both sides of it matter: lookups by
  // name compare the text, while replacement within a type compares the address.
  uint32_t typeName = 0;
  // While this is false, a newcomer removes earlier elements whose type name matches as text in
  // any case. When it is true, the name address and the style decide.
  bool replacesOwnType = false;
  // Asked of the element being added, not of the one already listed: a newcomer whose set holds
  // the style leaves earlier elements of that style in place.
  std::set<int32_t> keepsStyles;
  // Slot 4 answers 1 for this word and 2 for any other, so a caller that took every nonzero answer
  // as a match would remove too much.
  uint32_t removeFor = 0xFFFFFFFF;
  int32_t style = 0;
  // Protects in both directions: an element wanting the focus is not replaced, and it replaces
  // nothing when it is added. Several tests set it just to keep elements of one type side by side.
  bool wantsFocus = false;
  // Makes the update fake set the display time to 0, which the list treats as run out within the
  // same pass.
  bool expireOnUpdate = false;
  // Label for the log and for Listed(). The list never sees it, so it is unrelated to the type
  // name.
  std::string name;
};

class HudListTest : public testing_hud::HudTest {
 protected:
  // The fakes have to be installed before the getter runs at the end, because building the list
  // already allocates both the list block and its entries.
  void SetUp() override {
    HudTest::SetUp();
    FakeTables();
    // Serves the list block and the elements made by the factories. Returning 0 on request lets a
    // test follow the path of a failed allocation.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      allocations.push_back(size);
      return failAllocation ? 0u : AllocFilled(size);
    });
    // The entry storage comes through this second allocator and is recorded apart, so the other
    // record holds just list and element sizes.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      tagged.push_back({size, tag});
      return Alloc(size);
    });
    // Logs the block and releases nothing, so tests can still read an array's fields after its
    // destructor has run.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    // Stands in for SetCapacity, so growth can be checked by the capacity asked for. It really
    // moves the entries, since the list goes on reading them: growing from 25 to 50 allocates 600
    // bytes and copies the 300 in use. Taking the smaller of count and capacity keeps a shrinking
    // copy inside the new block.
    Fake<Thiscall, void(uint32_t, int32_t)>(0x437F6, [this](uint32_t array, int32_t capacity) {
      capacities.push_back(capacity);
      HudEntryArray& a = memory::Ref<HudEntryArray>(array);
      const uint32_t grown = Alloc(uint32_t(capacity) * 12);
      memory::MoveInGuest(grown, a.entries, uint32_t(std::min(a.count, capacity)) * 12);
      a.entries = grown;
      a.capacity = capacity;
      if (a.count > capacity) a.count = capacity;
    });
    // Reports the view state that gates updating and drawing. The check on the object proves that
    // the caller loaded the pointer planted below and did not pass the address of the word holding
    // it.
    Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [this](uint32_t self) {
      EXPECT_EQ(self, 0x6B00u);
      return viewState;
    });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    PlantU32(0x2C2FA4, 0x6B00);
    // The elements' text is upper case and the planted one lower case, so a match between them has
    // to ignore case.
    hint = AllocString("HINT");
    PlantString(0x1B95A0, "hint");
    box = AllocString("box");
    // The getter stores the list's address in a global word, from which the fixture takes it.
    Call<Cdecl, void()>(0x50419);
    list = memory::Load32(kTestListPointer);
  }

  // Builds one table shared by all test elements. The position in the list is the slot number, and
  // slots 8 and 11 to 14 stay 0 because no fake is provided for them.
  void FakeTables() {
    vtable = MakeVtable({HudTestEntry(0), HudTestEntry(1), HudTestEntry(2), HudTestEntry(3), HudTestEntry(4),
                         HudTestEntry(5), HudTestEntry(6), HudTestEntry(7), 0, HudTestEntry(9), HudTestEntry(10), 0, 0,
                         0, 0, HudTestEntry(15), HudTestEntry(16), HudTestEntry(17)});
    // Frees nothing and keeps the host record, so a deleted element can still be named in later
    // checks.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(HudTestEntry(0), [this](uint32_t e, uint32_t flags) {
      log.push_back("delete " + Of(e).name + " " + std::to_string(flags));
      return e;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(HudTestEntry(1), [this](uint32_t e) { return Of(e).typeName; });
    Fake<Thiscall, bool(uint32_t)>(HudTestEntry(2), [this](uint32_t e) { return Of(e).replacesOwnType; });
    Fake<Thiscall, bool(uint32_t, int32_t)>(HudTestEntry(3), [this](uint32_t e, int32_t style) {
      return Of(e).keepsStyles.count(style) != 0;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(HudTestEntry(4), [this](uint32_t e, uint32_t word) {
      return uint8_t(Of(e).removeFor == word ? 1 : 2);
    });
    Fake<Thiscall, int32_t(uint32_t)>(HudTestEntry(5), [this](uint32_t e) { return Of(e).style; });
    Fake<Thiscall, bool(uint32_t, int32_t)>(HudTestEntry(6), [this](uint32_t e, int32_t style) {
      log.push_back("style " + Of(e).name + " " + std::to_string(style));
      return true;
    });
    // The list hands the new key to the element through this slot, which is how tests can compare
    // an element's id with the key Add returned.
    Fake<Thiscall, void(uint32_t, int32_t)>(HudTestEntry(7), [](uint32_t e, int32_t key) {
      Element(e).id = key;
    });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(9), [this](uint32_t e) {
      log.push_back("update " + Of(e).name);
      if (Of(e).expireOnUpdate) Element(e).displayTime = 0.0f;
    });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(10), [this](uint32_t e) { log.push_back("draw " + Of(e).name); });
    Fake<Thiscall, bool(uint32_t)>(HudTestEntry(15), [this](uint32_t e) { return Of(e).wantsFocus; });
    // Looks up the focused element's name too, so the log shows which element the others were told
    // about.
    Fake<Thiscall, void(uint32_t, uint32_t)>(HudTestEntry(16), [this](uint32_t e, uint32_t focused) {
      log.push_back("moved " + Of(e).name + " to " + Of(focused).name);
    });
    Fake<Thiscall, void(uint32_t)>(HudTestEntry(17), [this](uint32_t e) { log.push_back("gained " + Of(e).name); });
  }

  // A new visible element with a display time.
  uint32_t Make(const std::string& name, uint32_t typeName, int32_t style = 0) {
    // 0x660 is 1632 bytes, the same size the fifth factory allocates.
    const uint32_t e = Alloc(0x660);
    memory::Store32(e, vtable);
    Element(e).alpha = 50.0f;
    Element(e).shown = 1;
    Element(e).displayTime = 3.0f;
    // A marker that numbering would not produce here: finding it later means the element was
    // skipped.
    Element(e).stackIndex = 0x7777;
    // The values follow the field order of ListTestElement, so a field inserted there must also be
    // inserted here and in the factory fixture.
    elements[e] = ListTestElement{typeName, false, {}, 0xFFFFFFFF, style, false, false, name};
    return e;
  }
  // An address without a record gets a blank one instead of an error, so a wrong element shows up
  // as an empty name in the log.
  ListTestElement& Of(uint32_t e) { return elements[e]; }
  int32_t Add(uint32_t e) { return Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x5048D, list, e); }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < List().array.count; ++i) names.push_back(Of(Entry(i).element).name);
    return names;
  }
  HudList& List() { return memory::Ref<HudList>(list); }
  // The reference points into the current entry storage. Take it again after an Add that may grow
  // the array, because growth moves the entries.
  HudEntry& Entry(int32_t i) { return memory::Ref<HudEntry>(List().array.entries + 12 * uint32_t(i)); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x4F02C, list); }
  void Draw() { Call<Thiscall, void(uint32_t)>(0x4F12E, list); }

  std::map<uint32_t, ListTestElement> elements;
  std::vector<std::string> log;
  std::vector<uint32_t> allocations;
  std::vector<std::pair<uint32_t, uint32_t>> tagged;
  std::vector<int32_t> capacities;
  uint32_t vtable = 0, list = 0, hint = 0, box = 0, viewState = 1;
  uint8_t inGame = 0;
  bool failAllocation = false;
};

TEST_F(HudListTest, TheListIsMadeOnceWithRoomFor25) {
  // One block of 36 bytes for the list itself, then 25 entries of 12 bytes, which gives the 300
  // checked next.
  EXPECT_EQ(allocations, (std::vector<uint32_t>{36}));
  EXPECT_EQ(tagged, (std::vector<std::pair<uint32_t, uint32_t>>{{300, 0x1B59DC}}));
  EXPECT_EQ(List().vtable, 0x1B9958u);
  EXPECT_EQ(List().array.vtable, 0x1B97E0u);
  EXPECT_EQ(List().array.count, 0);
  EXPECT_EQ(List().array.capacity, 25);
  EXPECT_EQ(List().array.step, 0);
  EXPECT_EQ(List().nextKey, 1);
  EXPECT_EQ(List().closeFlag, 0);
  EXPECT_EQ(List().focused, 0u);
  Call<Cdecl, void()>(0x50419);
  EXPECT_EQ(allocations.size(), 1u);
  // With the pointer word cleared the getter tries to build again, and a failed allocation must
  // leave the word at 0.
  PlantU32(kTestListPointer, 0);
  failAllocation = true;
  Call<Cdecl, void()>(0x50419);
  EXPECT_EQ(memory::Load32(kTestListPointer), 0u);
}

TEST_F(HudListTest, TheConstructorClearsWhatItOwns) {
  const uint32_t block = Alloc(36);
  // A nonzero fill separates fields the constructor writes from those it leaves alone: step must
  // become 0, while unused1C must still read 0xEE.
  memory::FillGuest(block, 0xEE, 36);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4ED9C, block)), block);
  const HudList& l = memory::Ref<HudList>(block);
  EXPECT_EQ(l.vtable, 0x1B9958u);
  EXPECT_EQ(l.array.vtable, 0x1B97E0u);
  EXPECT_EQ(l.array.capacity, 25);
  EXPECT_EQ(l.array.count, 0);
  ASSERT_FALSE(tagged.empty());
  EXPECT_EQ(tagged.back(), (std::pair<uint32_t, uint32_t>{25 * 12, 0x1B59DC}));
  EXPECT_NE(l.array.entries, 0xEEEEEEEEu);
  EXPECT_EQ(l.nextKey, 1);
  EXPECT_EQ(l.closeFlag, 0);
  EXPECT_EQ(l.focused, 0u);
  EXPECT_EQ(l.unused1C, 0xEE);
  EXPECT_EQ(l.array.step, 0);
  // The stack pointer is back at its start, so the callee removed exactly the arguments pushed for
  // it.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudListTest, KeysCountUpAndReachTheElements) {
  const uint32_t a = Make("a", box), b = Make("b", hint), d = Make("d", AllocString("third"));
  EXPECT_EQ(Add(a), 1);
  EXPECT_EQ(Add(b), 2);
  EXPECT_EQ(Add(d), 3);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(Element(a).id, 1);
  EXPECT_EQ(Element(d).id, 3);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(List().nextKey, 4);
  // The answer is a bool in the low byte; the mask drops the upper bits of the register, which
  // carry no meaning.
  EXPECT_TRUE((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4EF37, list, 2) & 0xFF));
  EXPECT_EQ(log, (std::vector<std::string>{"delete b 1"}));
  EXPECT_EQ(Add(Make("e", hint)), 4);  // keys are never reused
  EXPECT_FALSE((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4EF37, list, 2) & 0xFF));
}

TEST_F(HudListTest, AnElementOfTheSameNameReplacesTheEarlierOne) {
  // The three box elements differ in the case of their type name, so all of them match as text.
  // "keeper" survives because it wants the focus, and "other" because its name differs.
  const uint32_t first = Make("first", box), keeper = Make("keeper", AllocString("BOX"));
  Of(keeper).wantsFocus = true;
  Add(first);
  Add(keeper);
  Add(Make("other", hint));
  Add(Make("second", AllocString("Box")));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"keeper", "other", "second"}));
  EXPECT_EQ(log, (std::vector<std::string>{"delete first 1"}));
}

TEST_F(HudListTest, AnElementReplacingItsOwnTypeKeepsOtherStylesAndKeptStyles) {
  const uint32_t one = Make("one", hint, 1), two = Make("two", hint, 2), kept = Make("kept", hint, 2);
  const uint32_t copy = Make("copy", AllocString("HINT"), 2), replacing = Make("replacing", hint, 2);
  const uint32_t focus = Make("focus", hint, 2);
  for (uint32_t e : {one, two, kept, copy, replacing, focus}) Of(e).replacesOwnType = true;
  Of(kept).keepsStyles = {2};
  Of(focus).wantsFocus = true;
  // Adding "kept" spares "two" through its own kept style 2, "focus" spares both because it wants
  // the focus, and "copy" has the same text at another address.
  for (uint32_t e : {one, two, kept, focus, copy}) Add(e);
  EXPECT_TRUE(log.empty());  // another style, a kept style, another type-name address
  // Shares address and style 2 with "two", "kept" and "focus" and keeps no style itself, so the
  // first two go. The search runs from the end, hence "kept" before "two".
  Add(replacing);
  EXPECT_EQ(log, (std::vector<std::string>{"delete kept 1", "delete two 1"}));  // not the one wanting the focus
  EXPECT_EQ(Listed(), (std::vector<std::string>{"one", "focus", "copy", "replacing"}));
}

TEST_F(HudListTest, MarkedElementsAreRemovedLastFirst) {
  for (const char* n : {"p", "q", "r"}) {
    const uint32_t e = Make(n, hint, 3);
    Of(e).replacesOwnType = true;
    Of(e).keepsStyles = {3};
    Add(e);
  }
  // The earlier three could pile up because each kept style 3 when it was added. This one keeps
  // none, so their own sets do not protect them.
  const uint32_t e = Make("s", hint, 3);
  Of(e).replacesOwnType = true;
  Add(e);
  EXPECT_EQ(log, (std::vector<std::string>{"delete r 1", "delete q 1", "delete p 1"}));
}

TEST_F(HudListTest, TheFocusedElementAloneUpdatesAndDrawsAndEveryoneIsToldOnce) {
  const uint32_t a = Make("a", box), b = Make("b", hint);
  Add(a);
  Add(b);
  const uint32_t f = Make("f", AllocString("prompt"));
  Of(f).wantsFocus = true;
  Add(f);
  EXPECT_EQ(List().focused, f);
  // All three entries were marked when the focus changed. The notices go out before the single
  // update, and the focused element is told about itself as well.
  Update();
  Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"moved a to f", "moved b to f", "moved f to f", "update f", "draw f"}));
  log.clear();
  // Sending a notice clears the entry's mark, so a second pass with the same focus stays silent.
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"update f"}));
  // A second element wanting the focus takes it without telling anyone.
  const uint32_t g = Make("g", AllocString("prompt2"));
  Of(g).wantsFocus = true;
  Add(g);
  EXPECT_EQ(List().focused, g);
  log.clear();
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"update g"}));
  // Released: every element is told once, and all update again.
  Of(g).wantsFocus = false;
  // Both must stop wanting the focus before it is worked out again; otherwise the remaining one
  // would still be a candidate.
  Of(f).wantsFocus = false;
  Call<Thiscall, void(uint32_t)>(0x4EEC8, list);
  EXPECT_EQ(List().focused, 0u);
  log.clear();
  Update();
  // With nobody focused the notice comes through slot 17, and each element gets it just before its
  // own update rather than all in advance.
  EXPECT_EQ(log, (std::vector<std::string>{"gained a", "update a", "gained b", "update b", "gained f", "update f",
                                           "gained g", "update g"}));
}

TEST_F(HudListTest, StackIndicesCountByStyleForHintsAndUpForOthers) {
  const uint32_t h1 = Make("h1", hint, 2), h2 = Make("h2", AllocString("Hint"), 2), h3 = Make("h3", hint, 1);
  const uint32_t gone = Make("gone", hint, 2), back = Make("back", hint, 2);
  // An element is left out of the numbering when it is both faded and no longer shown. "h2" and
  // "back" each meet one of the two conditions, so they still take a place.
  Element(gone).alpha = 0.25f;
  Element(gone).shown = 0;
  Element(h2).shown = 0;  // fading out but not yet gone
  Element(back).alpha = 0.25f;  // faded, but coming back
  // Keeping styles 1 and 2 lets these same-typed elements stay listed together.
  for (uint32_t e : {h1, gone, h2, h3, back}) elements[e].replacesOwnType = true, elements[e].keepsStyles = {1, 2};
  for (uint32_t e : {h1, gone, h2, h3, back}) Add(e);
  // Style 2 counts downwards in list order: h1 gets 0, h2 gets -1, "gone" is passed over and
  // "back" gets -2. Style 1 has a count of its own, so h3 starts again at 0.
  EXPECT_EQ(Element(h1).stackIndex, 0);
  EXPECT_EQ(Element(h2).stackIndex, -1);
  EXPECT_EQ(Element(h3).stackIndex, 0);
  EXPECT_EQ(Element(back).stackIndex, -2);
  EXPECT_EQ(Element(gone).stackIndex, 0x7777);
  const uint32_t b1 = Make("b1", box), b2 = Make("b2", box);
  elements[b1].wantsFocus = true;
  elements[b2].wantsFocus = true;
  Add(b1);
  Add(b2);
  EXPECT_EQ(Element(b1).stackIndex, 0);
  EXPECT_EQ(Element(b2).stackIndex, 1);
  // The names are compared as texts: copies in other cases find the same elements.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x4EDFB, list, AllocString("BOX"))), 2);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x4EDFB, list, AllocString("boxes"))), 0);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x4EDFB, list, AllocString("Hint"))), 0);  // the special mode
  EXPECT_EQ(Element(h1).stackIndex, 0);
  EXPECT_EQ(Element(h3).stackIndex, 0);
}

TEST_F(HudListTest, UpdatesRunOnlyInTheirViewStatesAndRemoveExpiredElements) {
  const uint32_t a = Make("a", box), b = Make("b", hint), d = Make("d", AllocString("third"));
  // "b" runs out during its own update, is deleted at once, and "d" slides into its place. The log
  // shows "d" still updated in that same pass, so the walk must not step past it.
  Of(b).expireOnUpdate = true;
  for (uint32_t e : {a, b, d}) Add(e);
  struct Gate {
    uint32_t byte;
    uint32_t state;
    bool runs;
  };
  // Three bytes each stop the update while nonzero, even in view state 1, which otherwise allows
  // it. The cases with address 0 test the state alone.
  for (const Gate& g : {Gate{0, 4, false}, Gate{0x2C4AA0, 1, false}, Gate{0x2C2EFC, 1, false},
                        Gate{0x2C2F3E, 1, false}, Gate{0, 0, false}}) {
    if (g.byte) PlantU8(g.byte, 1);
    viewState = g.state;
    Update();
    if (g.byte) PlantU8(g.byte, 0);
    EXPECT_TRUE(log.empty()) << g.byte << " " << g.state;
  }
  for (uint32_t state : {1u, 2u, 3u, 11u}) {
    viewState = state;
    Update();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b", "delete b 1", "update d", "update a", "update d",
                                           "update a", "update d", "update a", "update d"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "d"}));
}

TEST_F(HudListTest, DrawingRunsLastFirstSkippingExpiredElements) {
  const uint32_t a = Make("a", box), b = Make("b", hint), d = Make("d", AllocString("third"));
  for (uint32_t e : {a, b, d}) Add(e);
  // A display time of 0 keeps "b" from being drawn, but it stays listed, since taking it out is
  // left to the update.
  Element(b).displayTime = 0.0f;
  // State 11 allows updates but not drawing, unless the in-game answer is 1. The blocking byte set
  // further down wins even over that.
  viewState = 11;
  Draw();
  EXPECT_TRUE(log.empty());
  inGame = 1;
  Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw d", "draw a"}));
  log.clear();
  PlantU8(0x2C4AA0, 1);
  Draw();
  EXPECT_TRUE(log.empty());
  PlantU8(0x2C4AA0, 0);
  inGame = 0;
  viewState = 2;
  Draw();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(Listed().size(), 3u);  // drawing never removes
}

TEST_F(HudListTest, FindingByIndexKeyAndName) {
  const uint32_t a = Make("a", box, 4), b = Make("b", hint, 5), d = Make("d", AllocString("BOX"), 5);
  // Wanting the focus keeps "d" from replacing "a", whose type name is the same text.
  Of(d).wantsFocus = true;
  for (uint32_t e : {a, b, d}) Add(e);
  // Index -1 would read its element at -12 + 4 = -8 from the entries. Planting a value there shows
  // that the bounds check, and not a lucky 0, gives the answer.
  memory::Store32(List().array.entries - 8, 0x5A5A);  // what a signed index would find before the entries
  memory::Store32(List().array.entries + 12 * 3 + 4, 0x5B5B);  // and the free place after the last entry
  const std::pair<int32_t, uint32_t> at[] = {{0, a}, {2, d}, {3, 0}, {-1, 0}};
  for (const auto& [i, e] : at) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F1DD, list, i)), e) << i;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, list, 2)), b);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, list, 9)), 0u);
  // Both "a" and "d" match this text; the older one is returned. Adding the style, as below, is
  // what reaches "d".
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F1F7, list, AllocString("bOx"))), a);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4F1F7, list, AllocString("none"))), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x4F26E, list, AllocString("box"), 5)), d);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x4F26E, list, AllocString("hint"), 4)), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudListTest, ClearingDeletesLastFirstAndKeepsTheFocusWord) {
  const uint32_t a = Make("a", box), f = Make("f", hint);
  Of(f).wantsFocus = true;
  Add(a);
  Add(f);
  Call<Thiscall, void(uint32_t)>(0x4EFB0, list);
  // Clearing works from the end, whereas destroying the list deletes from the front.
  EXPECT_EQ(log, (std::vector<std::string>{"delete f 1", "delete a 1"}));
  EXPECT_EQ(List().array.count, 0);
  EXPECT_EQ(List().focused, f);
  // An entry without an element is only taken out.
  const uint32_t b = Make("b", box), d = Make("d", hint);
  Add(b);
  Add(d);
  Entry(0).element = 0;
  log.clear();
  Call<Thiscall, void(uint32_t)>(0x4EFB0, list);
  EXPECT_EQ(log, std::vector<std::string>{"delete d 1"});
  EXPECT_EQ(List().array.count, 0);
}

TEST_F(HudListTest, RemovingMatchingElementsLooksAgainAtTheSamePlace) {
  const uint32_t a = Make("a", box), b = Make("b", hint), d = Make("d", AllocString("third")), e = Make("e", box);
  Of(a).removeFor = 0x77;
  Of(b).removeFor = 0x77;
  Of(e).removeFor = 0x78;
  for (uint32_t x : {a, b, d, e}) Of(x).wantsFocus = true;  // nothing replaces anything
  for (uint32_t x : {a, b, d, e}) Add(x);
  // "a" and "b" match and are neighbours. Once "a" is gone "b" moves to index 0, so stepping on
  // after a removal would miss it.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4EFEC, list, 0x77u);
  EXPECT_EQ(log, (std::vector<std::string>{"delete a 1", "delete b 1"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"d", "e"}));
}

TEST_F(HudListTest, TheListIsDestroyedFirstToLast) {
  for (const char* n : {"a", "b"}) {
    const uint32_t e = Make(n, AllocString(n));
    Add(e);
  }
  const uint32_t entries = List().array.entries;
  // Flag bit 0 asks for the list's own block to be freed as well, which comes last, after the
  // elements and the entry storage.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x50443, list, 1u)), list);
  EXPECT_EQ(log, (std::vector<std::string>{"delete a 1", "delete b 1", "free " + std::to_string(entries),
                                           "free " + std::to_string(list)}));
  // Without bit 0 the list keeps its own memory; the entry array frees itself only with it.
  const uint32_t other = Alloc(36);
  Call<Thiscall, uint32_t(uint32_t)>(0x4ED9C, other);
  const uint32_t otherEntries = memory::Ref<HudList>(other).array.entries;
  log.clear();
  // Flags of 2 have bit 0 clear, so the entry storage is released but not the list block.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x50443, other, 2u)), other);
  EXPECT_EQ(log, std::vector<std::string>{"free " + std::to_string(otherEntries)});
  const uint32_t array = Alloc(20);
  Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4DBD9, array, 4);
  const uint32_t arrayEntries = memory::Ref<HudEntryArray>(array).entries;
  log.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4DC60, array, 1u)), array);
  EXPECT_EQ(log, (std::vector<std::string>{"free " + std::to_string(arrayEntries), "free " + std::to_string(array)}));
  EXPECT_EQ(memory::Ref<HudEntryArray>(array).vtable, 0x1B97E0u);
}

TEST_F(HudListTest, The26thEntryGrowsTheArrayTo50) {
  for (int i = 0; i < 26; ++i) {
    // A different type name for each element keeps any of them from being replaced, so the count
    // really reaches 26.
    const uint32_t e = Make("e" + std::to_string(i), AllocString("t" + std::to_string(i)));
    Add(e);
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{50}));
  EXPECT_EQ(List().array.count, 26);
  EXPECT_EQ(Entry(0).key, 1);
  EXPECT_EQ(Entry(25).key, 26);
}

TEST_F(HudListTest, GrowthDoublesBelow1000ThenAdds500OrTheStep) {
  // With step 0, 999 doubles to 1998 but 1000 grows by 500 to 1500. A negative capacity also takes
  // the fixed 500, so -2 gives 498. A nonzero step overrides both: 30 + 7 = 37.
  const std::pair<std::pair<int32_t, uint16_t>, int32_t> table[] = {
      {{25, 0}, 50}, {{999, 0}, 1998}, {{1000, 0}, 1500}, {{1400, 0}, 1900}, {{-2, 0}, 498}, {{30, 7}, 37}};
  const uint32_t array = Alloc(20);
  for (const auto& [given, grown] : table) {
    memory::Ref<HudEntryArray>(array).capacity = given.first;
    memory::Ref<HudEntryArray>(array).step = given.second;
    // The faked SetCapacity reads the old storage address, so each pass gives it a real block; a
    // count of 0 means nothing is copied.
    memory::Ref<HudEntryArray>(array).entries = Alloc(12);
    memory::Ref<HudEntryArray>(array).count = 0;
    capacities.clear();
    Call<Thiscall, void(uint32_t)>(0x4F2C7, array);
    EXPECT_EQ(capacities, (std::vector<int32_t>{grown})) << given.first;
  }
}

TEST_F(HudListTest, RemovingAnEntryMovesTheLaterOnesDown) {
  const uint32_t array = Alloc(20);
  Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4DBD9, array, 4);
  for (uint32_t k = 1; k <= 3; ++k) {
    const uint32_t entry = Alloc(12);
    memory::Store32(entry, k);
    memory::Store32(entry + 4, 0x100 * k);
    memory::Store8(entry + 8, uint8_t(k));
    Call<Thiscall, void(uint32_t, uint32_t)>(0x5045F, array, entry);
  }
  const HudEntryArray& a = memory::Ref<HudEntryArray>(array);
  auto removeAt = [&](int32_t i) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x4DC1E, array, i) & 0xFF; };
  // Index 3 equals the count, so it is already out of range, just like -1. Neither call may change
  // the array.
  EXPECT_EQ(removeAt(3), 0u);
  EXPECT_EQ(removeAt(-1), 0u);
  EXPECT_EQ(removeAt(0), 1u);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(memory::Load32(a.entries), 2u);
  // Offset 16 is the second entry's element (12 + 4) and offset 20 its flag byte (12 + 8), so all
  // parts of the third entry moved down together.
  EXPECT_EQ(memory::Load32(a.entries + 16), 0x300u);
  EXPECT_EQ(memory::Load8(a.entries + 20), 3);
  EXPECT_EQ(removeAt(1), 1u);  // the last: only the count goes down
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(memory::Load32(a.entries + 12), 3u);
  EXPECT_EQ(c.esp, kStackTop);
  // Flags of 0 free the entries but not the array itself, whose entries word is still readable for
  // the next check.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x4DC60, array, 0u)), array);
  EXPECT_EQ(log, (std::vector<std::string>{"free " + std::to_string(a.entries)}));
}

class HudFactoryTest : public HudListTest {
 protected:
  void SetUp() override {
    HudListTest::SetUp();
    // The five element constructors. One shared fake records which address ran and gives the block
    // a working table, so the list can call into it.
    for (uint32_t at : {0x4E2C3u, 0x4E21Bu, 0x4E17Fu, 0x4DE55u, 0x4EC70u}) {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, at](uint32_t e) {
        made.push_back(at);
        memory::Store32(e, vtable);
        Element(e).fadeTarget = 128;
        Element(e).displayTime = 4.0f;
        // All five share one type name, so wanting the focus is what keeps each from replacing the
        // one before.
        elements[e] = ListTestElement{box, false, {}, 0xFFFFFFFF, 0, true, false, "made"};
        return e;
      });
    }
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, [this](uint32_t, uint32_t key) { log.push_back("key " + Narrow(key)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4D36A, [this](uint32_t, uint32_t key) { log.push_back("title " + Narrow(key)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4D09B, [this](uint32_t, uint32_t n) { log.push_back("panel " + Narrow(n)); });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x4DB69, [this](uint32_t, int32_t s, uint32_t flag) {
      log.push_back("start " + std::to_string(s) + " " + std::to_string(flag));
    });
    // Drops the list's own 36 bytes, leaving the factories' sizes alone in the record.
    allocations.clear();
    key = AllocString("k1");
  }
  std::vector<uint32_t> made;
  uint32_t key = 0;
};

TEST_F(HudFactoryTest, EachKindIsMadeSetAndListed) {
  const uint32_t a = Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, key, 7);
  const uint32_t b = Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, key, 2);
  const uint32_t cc = Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, AllocString("t1"), key, 4);
  // This kind takes no style: its signed counter is stored at 0x648 instead, and no style call
  // appears in the log.
  const uint32_t d = Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5060A, key, AllocString("p1"), -3);
  // Here the countdown is started before the key is set, and the display time of 4 from the
  // constructor is replaced by -1.
  const uint32_t e = Call<Cdecl, uint32_t(int32_t, uint32_t, int32_t)>(0x5072B, 90, key, 0);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(allocations, (std::vector<uint32_t>{1988, 2144, 3556, 1964, 1632}));
  EXPECT_EQ(made, (std::vector<uint32_t>{0x4E2C3, 0x4E21B, 0x4E17F, 0x4DE55, 0x4EC70}));
  EXPECT_EQ(log, (std::vector<std::string>{"key k1", "style made 7", "key k1", "style made 2", "title t1", "key k1",
                                           "style made 4", "key k1", "panel p1", "start 90 1", "key k1",
                                           "style made 0"}));
  // The list is fresh, so the keys run from 1 in the order of the calls.
  int32_t id = 1;
  for (uint32_t x : {a, b, cc, d, e}) EXPECT_EQ(Element(x).id, id++);
  EXPECT_EQ(int32_t(memory::Load32(d + 0x648)), -3);
  EXPECT_EQ(memory::Load32(e + 0x654), 0x8026545Fu);
  EXPECT_EQ(Element(e).displayTime, -1.0f);
  EXPECT_EQ(Element(a).displayTime, 4.0f);
}

TEST_F(HudFactoryTest, AFailedAllocationMakesNothing) {
  // Each factory must return 0 before it runs a constructor or setter, or adds to the list.
  failAllocation = true;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, key, 7)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, key, 2)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, key, key, 4)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5060A, key, key, 1)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t, int32_t)>(0x5072B, 5, key, 0)), 0u);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(List().array.count, 0);
}

}  // namespace
}  // namespace hud

namespace hud {
namespace {

// Built on the plain HUD fixture because HudListTest replaces 0x437F6, the very routine checked
// here.
class HudEntryCapacityTest : public testing_hud::HudTest {};

// The capacity is stored, the entries are reallocated to 12 bytes each, and a count above the
// new capacity is cut down to it.
TEST_F(HudEntryCapacityTest, SetCapacityReallocatesAndCutsTheCount) {
  struct Case {
    int32_t count, capacity, count2;
  };
  // The counts lie above the new capacity by three and by one, equal to it, below it, and at zero;
  // just the first two are cut.
  for (Case k : std::vector<Case>{{7, 4, 4}, {5, 4, 4}, {4, 4, 4}, {3, 10, 3}, {0, 1, 0}}) {
    SCOPED_TRACE(k.capacity);
    const uint32_t array = Alloc(20);
    HudEntryArray& a = memory::Ref<HudEntryArray>(array);
    a.vtable = 0x1B97E0;
    // An arbitrary address that is never read, since the faked reallocation only records it and
    // returns another one.
    a.entries = 0x6A10;
    a.count = k.count;
    a.capacity = 0x55;
    a.step = 0x21;
    std::vector<std::pair<uint32_t, uint32_t>> reallocs;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x55988, [&](uint32_t block, uint32_t size) {
      EXPECT_EQ(a.capacity, k.capacity);  // stored before the storage moves
      reallocs.push_back({block, size});
      return 0x7B20u;
    });
    Call<Thiscall, void(uint32_t, int32_t)>(0x437F6, array, k.capacity);
    EXPECT_EQ(reallocs, (std::vector<std::pair<uint32_t, uint32_t>>{{0x6A10u, uint32_t(k.capacity) * 12}}));
    EXPECT_EQ(a.entries, 0x7B20u);
    EXPECT_EQ(a.capacity, k.capacity);
    EXPECT_EQ(a.count, k.count2);
    EXPECT_EQ(a.step, 0x21);
    EXPECT_EQ(a.vtable, 0x1B97E0u);
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace hud
