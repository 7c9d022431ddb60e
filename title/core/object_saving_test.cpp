/*
 * Exercises saving and restoring with fakes on both ends: a record writer that emits 24-byte
 * records, and a creation hook that notes what it is asked to make. Objects are filed in
 * successive grid cells, so records come out in creation order and the expected lists follow it.
 * The save tests look at return codes and bytes in guest memory; the restore tests build blocks by
 * hand, including damaged ones.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"
#include "title/core/object_system.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kToBlockAt = 0x5BCD7, kSaveAt = 0x5DC1B, kRestoreAt = 0x5BB9F;
constexpr uint32_t SaveSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x280 + n); }

class ObjectSavingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);
    vtable = MakeVtable({});
    // Restoring calls slot 26 of a created object for its extra state; the other slots stay 0.
    std::vector<uint32_t> slots(30, 0);
    slots[26] = SaveSlot(26);
    vtable = Alloc(4 * 30, 4);
    for (uint32_t i = 0; i < 30; ++i) memory::Store32(vtable + 4 * i, slots[i]);
    // The record writer: a 24-byte record naming the object, and its name in the text area.
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Esi>, uint32_t(uint32_t, uint32_t)>(
        0x59720, [this](uint32_t record, uint32_t o) {
          written.push_back(Name(o));
          // The offset has to be taken before the name moves StringPoolEnd. The zero word at +20
          // is an empty property list, which makes 24 bytes.
          memory::Store32(record, StringPoolEnd - StringPoolBase);
          memory::Store16(record + 4, 24);
          memory::Store32(record + 20, 0);
          const std::string name = Name(o);
          memory::WriteGuestCString(StringPoolEnd, name, 64);
          StringPoolEnd = StringPoolEnd + uint32_t(name.size()) + 1;
          return 24u;
        });
  }
  uint32_t Object(const std::string& name, uint32_t low) {
    const uint32_t o = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.name = AllocString(name);
    g.stateMaskLow = low;
    g.stateMaskHigh = 2;
    Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kPositionGridCells + 4 * cell++, o + 40, o);
    return o;
  }
  static std::string Name(uint32_t o) { return GuestText(memory::Ref<GameObject>(o).name); }
  int32_t ToBlock(int32_t pass, int32_t capacity = 4000) {
    written.clear();
    const uint32_t words = Alloc(12), buffer = Alloc(4000);
    const uint32_t text = Alloc(5000);
    StringPoolBase = text;
    StringPoolEnd = text;
    const int32_t r = Call<SaveObjectsConvention, int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t)>(
        kToBlockAt, words, buffer, capacity, pass, words + 4, words + 8);
    thinnable = memory::Load32(words + 4);
    skipped = memory::Load32(words + 8);
    EXPECT_EQ(memory::Load32(words), written.size());
    return r;
  }

  uint32_t vtable = 0, cell = 0, thinnable = 0, skipped = 0;
  std::vector<std::string> written;
};

TEST_F(ObjectSavingTest, PassesThinTheDisposableObjects) {
  Object("A", 0x10000);
  Object("T1", 0x1010000);
  Object("T2", 0x1010000);
  Object("T3", 0x2010000);
  Object("T4", 0x1010000);
  Object("T5", 0x1010000);
  Object("never", 0x4010000);
  struct Case {
    int32_t pass;
    std::vector<std::string> expected;
    uint32_t skipped;
  };
  // Five objects have a thinnable bit. Pass 1 takes the 2nd and 4th by count and T3 for its
  // 0x2000000 bit; pass 2 takes only the 3rd. The object named "never" has 0x4000000 and is not
  // even counted.
  for (const Case& k : {Case{0, {"A", "T1", "T2", "T3", "T4", "T5"}, 0}, Case{1, {"A", "T2", "T3", "T4"}, 2},
                        Case{2, {"A", "T3"}, 4}}) {
    EXPECT_EQ(ToBlock(k.pass), int32_t(24 * k.expected.size()));
    EXPECT_EQ(written, k.expected) << k.pass;
    EXPECT_EQ(thinnable, 5u);
    EXPECT_EQ(skipped, k.skipped);
  }
  // The filter hook's marked names are never written.
  Fake<Cdecl, uint32_t(uint32_t)>(SaveSlot(1), [](uint32_t text) { return GuestText(text) == "A" ? 1u : 0u; });
  RecordFilterHook = SaveSlot(1);
  ToBlock(0);
  EXPECT_EQ(written.front(), "T1");
  // Less than 512 bytes left after a record: out of space.
  RecordFilterHook = 0;
  // Six records make 144 bytes, and 144 >= 656 - 512, so the check after the sixth reports -1.
  EXPECT_EQ(ToBlock(0, 512 + 24 * 6), -1);
}

TEST_F(ObjectSavingTest, SaveRefusesWhenOnlyLeavingOutEveryThinnableObjectFits) {
  const uint32_t t1 = Object("T1", 0x1010000), t2 = Object("T2", 0x1010000), t3 = Object("T3", 0x1010000);
  const uint32_t output = Alloc(256);
  // Pass 0 needs 8 + 72 + 9 = 89 bytes; passes 1 and 2 keep one record each and need 8 + 24 + 3 =
  // 35. Pass 3 would fit with 8 bytes and no objects, but leaving out all three is refused.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t)>(kSaveAt, output, 16)), -1);
  EXPECT_EQ(memory::Load32(output), 0u);  // nothing written
  Object("A", 0x10000);
  // Everything fits at once: 4 records and the names "T1 T2 T3 A".
  const int32_t size = Call<Cdecl, int32_t(uint32_t, int32_t)>(kSaveAt, output, 256);
  EXPECT_EQ(memory::Load16(output), 4);
  EXPECT_EQ(memory::Load16(output + 2), 1);
  EXPECT_EQ(memory::Load32(output + 4), 8u + 96u);
  EXPECT_EQ(size, int32_t((8 + 96 + 11 + 3) & ~3));
  EXPECT_EQ(GuestText(output + 104 + memory::Load32(output + 8 + 72)), "A");
  // Fitting at pass 1: A and every second thinnable object, with their names "T2 A".
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t)>(kSaveAt, output, 64)), 64);
  // All four take 8 + 96 + 11 = 115 bytes. T2 and A take 8 + 48 + 5 = 61, and the end is rounded
  // up to 64.
  EXPECT_EQ(memory::Load16(output), 2);
  // Without thinnable objects, a block that does not fit is refused rather than overrun.
  for (uint32_t t : {t1, t2, t3}) memory::Ref<GameObject>(t).stateMaskLow = 0x4010000;
  memory::Store32(output + 40, 0xABCD);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t)>(kSaveAt, output, 16)), -1);
  EXPECT_EQ(memory::Load32(output + 40), 0xABCDu);
}

class ObjectRestoreTest : public ObjectSavingTest {
 protected:
  void SetUp() override {
    ObjectSavingTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x59653, [this](uint32_t type, uint32_t, uint32_t, uint32_t, uint32_t value, uint32_t list) {
          created.push_back(GuestText(type) + " " + std::to_string(int32_t(value)) + " " +
                            GuestText(memory::Load32(list)));
          return made;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SaveSlot(26), [this](uint32_t, uint32_t extra) { extras.push_back(extra); });
    Fake<Cdecl, void()>(0x5AAEB, [] {});
    // Shares the fixture's vtable, so the extra-state call reaches the slot 26 fake.
    made = Alloc(88);
    memory::Store32(made, vtable);
  }
  // One record with one property, then the texts "door" and "key=1".
  uint32_t Block(uint16_t flags, int16_t size = 40, int32_t count = 1, uint32_t typeWord = 0) {
    const uint32_t b = Alloc(128);
    memory::Store16(b, uint16_t(count));
    memory::Store16(b + 2, flags);
    // Header 8 plus record 40 puts the texts at 48. "door" with its terminator takes 5 bytes, so
    // "key=1" is at offset 5, the property word stored at b + 28.
    memory::Store32(b + 4, 48);
    memory::Store32(b + 8, typeWord);
    memory::Store16(b + 12, uint16_t(size));
    memory::Store16(b + 14, uint16_t(-3));
    memory::Store32(b + 28, 5);
    memory::Store32(b + 32, 0);
    PlantString(b + 48, "door");
    PlantString(b + 53, "key=1");
    return b;
  }
  int32_t Restore(uint32_t block, uint32_t filter = 0) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t)>(kRestoreAt, block, filter);
  }

  uint32_t made = 0;
  std::vector<std::string> created;
  std::vector<uint32_t> extras;
};

TEST_F(ObjectRestoreTest, RestoreTranslatesPropertyWordsOnceAndLoadsExtraState) {
  const uint32_t b = Block(1);
  EXPECT_EQ(Restore(b), 48);
  // The first restore replaced the property offset with an address and set flag 2. Translating
  // that address again would not lead to "key=1", so equal results show it is left alone.
  EXPECT_EQ(Restore(b), 48);
  EXPECT_EQ(created, (std::vector<std::string>{"door -3 key=1", "door -3 key=1"}));
  EXPECT_EQ(memory::Load16(b + 2), 3);
  EXPECT_EQ(extras, (std::vector<uint32_t>{(b + 8 + 4 + 31) & ~7u, (b + 8 + 4 + 31) & ~7u}));
  extras.clear();
  Restore(Block(0));
  EXPECT_TRUE(extras.empty());
  // A filtered restore without a hook re-creates nothing.
  created.clear();
  Restore(Block(0), 1);
  EXPECT_TRUE(created.empty());
}

TEST_F(ObjectRestoreTest, DamagedBlocksAreRefusedWhole) {
  struct Case {
    const char* what;
    int16_t size;
    int32_t count;
    uint32_t typeWord;
  };
  // The sound record runs from 8 to 48: a size of 44 would end at 52, inside the texts. With a
  // count of 2 the second record would start at 48, where no record fits before the texts.
  for (const Case& k : {Case{"size 0", 0, 1, 0}, Case{"negative size", -40, 1, 0}, Case{"past the texts", 44, 1, 0},
                        Case{"second record past the end", 40, 2, 0}, Case{"negative count", 40, -1, 0},
                        Case{"text before the area", 40, 1, 0xFFFFFFF0u}}) {
    created.clear();
    EXPECT_EQ(Restore(Block(1, k.size, k.count, k.typeWord)), 0) << k.what;
    // In the two-record case the first record is sound, yet it must not be created: the check
    // covers the block before any creation.
    EXPECT_TRUE(created.empty()) << k.what;
  }
  EXPECT_TRUE(LogContains("damaged"));
}

}  // namespace
}  // namespace core
