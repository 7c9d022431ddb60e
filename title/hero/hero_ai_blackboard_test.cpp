/*
 * Runs the blackboard's construct, update and destroy routines in guest memory, with a set of the
 * routines around them replaced by fakes. SetUp plants the vtables and float constants, installs
 * the fakes and constructs the board last. A test fills swept and entries, calls Update, then
 * reads the board through W and F, whose offsets are bytes from its start, and compares the order
 * recorded in calls. Several fakes check their own arguments, so a wrong hero, leader or query
 * mask fails inside the call.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_ai_controller.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kBoardTestPosition = 0x0F4600;
constexpr uint32_t kBoardTestHeading = 0x0F4610;
constexpr uint32_t kBoardTestIntSlot = 0x0F4620;
constexpr uint32_t kBoardTestAttachment = 0x0F4630;
constexpr uint32_t kBoardTestPartFlags = 0x0F4640;
constexpr uint32_t kBoardTestPartBusy = 0x0F4650;

// Handles hold their object directly here; the link lists are recorded.
class HeroAiBlackboardTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The hero and the leader answer in slots 1 and 3, while swept objects use the longer table
    // below, whose last slot is the attachment.
    vtable = MakeVtable({0, kBoardTestPosition, 0, kBoardTestHeading});
    std::vector<uint32_t> slots(38, 0);
    slots[1] = kBoardTestPosition, slots[37] = kBoardTestAttachment;
    objectVtable = Alloc(4 * 38);
    for (uint32_t k = 0; k < 38; ++k) PlantU32(objectVtable + 4 * k, slots[k]);
    board = Alloc(128);
    hero = Object(0, 0, 0, 0);
    PlantU32(hero, vtable);
    leader = Object(3, 4, 0, 0);
    PlantU32(leader, vtable);
    // Serves both as the sweep's width and as the distance left when nothing is found: EmptyScene
    // expects 999 at 68 and 72.
    PlantF32(0x1B47FC, 999.0f);
    PlantF32(0x1B4A94, 40.0f);
    part = Alloc(16);
    PlantU32(part, MakeVtable({0, 0, kBoardTestPartFlags, 0, 0, 0, 0, 0, 0, kBoardTestPartBusy}));
    const uint32_t db = Alloc(16);
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, kBoardTestIntSlot}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // Must agree with Object, which plants x at 56 and y at 60.
    Fake<Thiscall, uint32_t(uint32_t)>(kBoardTestPosition, [](uint32_t o) { return o + 56; });
    Fake<Thiscall, uint32_t(uint32_t)>(kBoardTestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x1234u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kBoardTestAttachment, [this](uint32_t o) {
      EXPECT_NE(o, hero);  // a candidate's own part
      EXPECT_NE(o, leader);
      return part;
    });
    // The part's flags and busy test answer bytes, as the attachment member's own routines do.
    Fake<Thiscall, uint8_t(uint32_t)>(kBoardTestPartFlags, [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return uint8_t(partFlags);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(kBoardTestPartBusy, [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return uint8_t(partBusy);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t o) {
      memory::Store32(h, o);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // Logs just the two list heads at 36 and 40, but zeroes whichever handle is passed.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      if (h == board + 36 || h == board + 40) L("release " + std::to_string(h - board));
      memory::Store32(h, 0);
    });
    // The stored 1 marks the list as non-empty without building real links; the order is kept in
    // calls instead.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t v) {
      EXPECT_EQ(b, v + 32);
      L("link " + std::to_string(a - board) + " " + Name(v));
      memory::Store32(a, 1);
      return 0u;
    });
    // The key keeps the text's guest address unchanged, so entries are matched by address and no
    // string is compared.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      memory::Store32(r, key);
      return r;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      return std::sqrt(x * x + y * y + z * z);
    });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4);
      return std::sqrt(x * x + y * y);
    });
    // Differs on purpose from the planted distance of 5, so EmptyScene can tell the word fed by
    // this call (76) from the computed one (64).
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x5C205, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, hero);
      EXPECT_EQ(b, leader);
      return 2.5;
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      EXPECT_EQ(memory::Load32(m), 0x800100u);
      EXPECT_EQ(memory::Load32(m + 4), 0xACu);
      L("push");
    });
    Fake<Cdecl, void()>(0x59128, [this] { L("pop"); });
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float, float, float, int32_t heading, float length, float width, uint32_t, uint32_t,
                        uint32_t list, uint32_t, float, uint32_t) {
          EXPECT_EQ(heading, 0x1234);
          EXPECT_EQ(length, 40.0f);
          EXPECT_EQ(width, 999.0f);
          uint32_t next = 0;
          // Nodes are made from the back so that the list runs in the order of swept: for {a, b},
          // b's node gets next 0, a's node points to it and the head is a. An empty swept stores a
          // null head.
          for (size_t k = swept.size(); k-- > 0;) {
            const uint32_t node = Alloc(16);
            PlantU32(node, next), PlantU32(node + 12, swept[k]);
            next = node;
          }
          PlantU32(list, next);
        });
    // Low word at 80, high word at 84: a high word of 0x10 is bit 36 of the joined mask.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return uint64_t(memory::Load32(o + 80)) | uint64_t(memory::Load32(o + 84)) << 32;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kBoardTestIntSlot, [this](uint32_t, uint32_t section, uint32_t name, uint32_t column, uint32_t out) {
          EXPECT_EQ(memory::Load32(section), 0x1B4CC8u);
          const auto it = entries.find({memory::Load32(name), memory::Load32(column)});
          // A missing entry answers 0 and leaves out untouched; the "no class entry" row depends
          // on this.
          if (it == entries.end()) return uint8_t(0);
          memory::Store32(out, uint32_t(it->second));
          return uint8_t(1);
        });
    // Comes after the fakes, so that any of them the constructor reaches is already in place.
    Call<Thiscall, uint32_t(uint32_t)>(kAiBlackboardConstructAt, board);
  }
  void L(const std::string& s) { calls.push_back(s); }
  std::string Name(uint32_t o) { return names.count(o) ? names[o] : "?"; }
  // The block is large enough for the hero to share this layout, since tests also plant into it at
  // 432 and 1136.
  uint32_t Object(float x, float y, uint32_t low, uint32_t high, const std::string& name = "") {
    const uint32_t o = Alloc(2048);
    PlantU32(o, objectVtable);
    PlantF32(o + 56, x), PlantF32(o + 60, y);
    PlantU32(o + 80, low), PlantU32(o + 84, high);
    PlantU32(o + 44, AllocString(name.empty() ? "obj" : name));
    names[o] = name;
    return o;
  }
  // Seen from the hero at the origin, the point (6, 8, 1) is 10 away horizontally, which
  // EmptyScene expects at 80; the height of 1 does not enter.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, float, float, float)>(kAiBlackboardUpdateAt, board, hero, leader,
                                                                            6.0f, 8.0f, 1.0f);
  }
  uint32_t W(uint32_t o) { return memory::Load32(board + o); }
  float F(uint32_t o) { return memory::LoadF32(board + o); }
  uint32_t vtable = 0, objectVtable = 0, board = 0, hero = 0, leader = 0, part = 0;
  uint32_t partFlags = 1, partBusy = 0;
  std::vector<uint32_t> swept;
  std::map<uint32_t, std::string> names;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> entries;
  std::vector<std::string> calls;
};

TEST_F(HeroAiBlackboardTest, EmptyScene) {
  // Stale values go in first, so the zeros expected below prove that Update clears these words and
  // does not just leave what construction wrote.
  for (uint32_t o = 44; o <= 60; o += 4) PlantU32(board + o, 0x77);
  PlantU32(board + 84, 5), PlantU32(board + 88, 6), PlantU32(board + 92, 7);
  Update();
  for (uint32_t o = 44; o <= 60; o += 4) EXPECT_EQ(W(o), 0u) << o;
  for (uint32_t o : {84u, 88u, 92u}) EXPECT_EQ(W(o), 0u) << o;
  EXPECT_EQ(F(68), 999.0f);
  EXPECT_EQ(F(72), 999.0f);
  EXPECT_EQ(F(64), 5.0f);
  EXPECT_EQ(F(76), 2.5f);
  EXPECT_EQ(F(80), 10.0f);
  EXPECT_EQ(F(24), 3.0f);
  EXPECT_EQ(F(28), 4.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"release 36", "release 40", "push", "pop"}));
  // The lookup keys: the section checked by the int lookup fake, then the three columns that
  // LiftOrGrab uses in its entries.
  EXPECT_EQ(W(96), 0x1B4CC8u);
  EXPECT_EQ(W(104), 0x1BD2C4u);
  EXPECT_EQ(W(112), 0x1BD2CCu);
  EXPECT_EQ(W(120), 0x1BD34Cu);
}

TEST_F(HeroAiBlackboardTest, ObjectsAreSorted) {
  // a is 10 away and b about 1.4, yet a is expected at 44 with 10 at 72: the first one swept is
  // kept, not the nearest. b goes to the list at 40.
  const uint32_t a = Object(6, 8, 0, 0x10, "a"), b = Object(1, 1, 0, 0x10, "b");
  const uint32_t owned = Object(1, 1, 0x40000000, 0x10, "owned");
  // These two carry both 0x40000000 and 0x200 in the low word, matching the count of 2 at 92.
  // owned and harmless carry one of the bits each and appear in no link.
  const uint32_t threat = Object(1, 1, 0x40000200, 0x10, "threat"), threat2 = Object(1, 1, 0x40000200, 0x10, "t2");
  const uint32_t harmless = Object(1, 1, 0x200, 0x10, "harmless"), other = Object(1, 1, 0, 0, "other");
  // The hero's own first target counts as an other object.
  const uint32_t mine = Object(1, 1, 0, 0x10, "mine");
  // mine has the same mask as a and b; being in this list is what sends it to 52 and to the list
  // at 36.
  const uint32_t node = Alloc(16);
  PlantU32(node + 12, mine);
  PlantU32(hero + 432, node);
  swept = {a, owned, threat, b, harmless, other, threat2, mine};
  Update();
  EXPECT_EQ(W(44), a);
  EXPECT_EQ(F(72), 10.0f);
  EXPECT_EQ(W(88), 1u);
  EXPECT_EQ(W(60), threat);
  EXPECT_EQ(W(92), 2u);
  EXPECT_EQ(W(52), mine);
  EXPECT_EQ(W(56), 0u);
  EXPECT_EQ(W(84), 2u);
  EXPECT_EQ(calls, (std::vector<std::string>{"release 36", "release 40", "push", "pop", "link 40 b", "link 36 other",
                                             "link 36 mine"}));
}

TEST_F(HeroAiBlackboardTest, LiftOrGrab) {
  // The class entry is held against this value: a class of 2 can be picked, a class of 3 is
  // refused.
  PlantU8(hero + 1136, 2);
  const auto K = [](uint32_t name, uint32_t column) { return std::pair{name, column}; };
  swept.clear();
  const uint32_t x = Object(3, 4, 0x80000000, 0, "x");
  const uint32_t nameX = memory::Load32(x + 44);
  struct Row {
    std::map<std::pair<uint32_t, uint32_t>, int32_t> entries;
    uint32_t low, flags, busy;
    bool picked;
  };
  // Column 0x1BD2CC is the lift entry, 0x1BD34C the grab entry and 0x1BD2C4 the class. A lift
  // entry of 1 also needs 0x80000000 in the low word: the first and fourth rows differ in this and
  // only the first is picked. A grab depends on the part too: flags 1 with busy 0 is picked, flags
  // 2 or busy 1 is not.
  const std::vector<Row> rows = {
      {{{K(nameX, 0x1BD2CC), 1}, {K(nameX, 0x1BD2C4), 2}}, 0x80000000, 1, 0, true},
      {{{K(nameX, 0x1BD2CC), 1}, {K(nameX, 0x1BD2C4), 3}}, 0x80000000, 1, 0, false},  // class too high
      {{{K(nameX, 0x1BD2CC), 1}}, 0x80000000, 1, 0, false},                           // no class entry
      {{{K(nameX, 0x1BD2CC), 1}, {K(nameX, 0x1BD2C4), 1}}, 0, 1, 0, false},           // not liftable now
      {{{K(nameX, 0x1BD2CC), 2}, {K(nameX, 0x1BD34C), 1}, {K(nameX, 0x1BD2C4), 1}}, 0x80000000, 1, 0, false},
      {{{K(nameX, 0x1BD34C), 1}, {K(nameX, 0x1BD2C4), 2}}, 0, 1, 0, true},  // grabbable
      {{{K(nameX, 0x1BD34C), 0}, {K(nameX, 0x1BD2C4), 2}}, 0, 1, 0, false},
      {{{K(nameX, 0x1BD34C), 1}, {K(nameX, 0x1BD2C4), 2}}, 0, 2, 0, false},  // the part refuses
      {{{K(nameX, 0x1BD34C), 1}, {K(nameX, 0x1BD2C4), 2}}, 0, 1, 1, false},  // the part is busy
  };
  // The rows share one board, so a refused row after a picked one also shows that 48 and 68 are
  // reset.
  for (size_t k = 0; k < rows.size(); ++k) {
    entries = rows[k].entries;
    PlantU32(x + 80, rows[k].low);
    partFlags = rows[k].flags, partBusy = rows[k].busy;
    // With x swept twice, a pick takes the first and leaves one to be counted at 84; without a
    // pick both are counted, giving 2.
    swept = {x, x};
    calls.clear();
    Update();
    EXPECT_EQ(W(48), rows[k].picked ? x : 0u) << k;
    EXPECT_EQ(F(68), rows[k].picked ? 5.0f : 999.0f) << k;
    EXPECT_EQ(W(84), rows[k].picked ? 1u : 2u) << k;
  }
}

TEST_F(HeroAiBlackboardTest, DestructionReleasesTheSevenHandlesFromTheLast) {
  std::vector<uint32_t> released;
  // Replaces the fake from SetUp, which would log just the handles at 36 and 40.
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { released.push_back(h - board); });
  Call<Thiscall, void(uint32_t)>(0x9067C, board);
  EXPECT_EQ(released, (std::vector<uint32_t>{60, 56, 52, 48, 44, 40, 36}));
  // The stack pointer is back at its start, so the call left no argument behind.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace hero
