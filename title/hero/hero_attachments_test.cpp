/*
 * Exercises the hero's attachment, side and shield routines through their guest addresses, with
 * hand-built records in guest memory. Helpers outside the tested routines, such as the list
 * cursor, the type comparison and the memory release, are replaced by fakes that record their
 * calls or imitate just enough behaviour. The tests write raw offsets, so they also pin the record
 * layouts, and several compare the stack pointer before and after to confirm that the calling
 * convention balances.
 */
#include "title/hero/hero_attachments.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kTypeIdOfObjectAt = 0x16213E;
constexpr uint32_t kTypeInfoEqualsAt = 0x161C40;

class HeroAttachmentsTest : public testing_guest::GuestTest {
 protected:
  // The base set-up runs first, since the allocation and the fakes below depend on the guest
  // environment it prepares.
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // The test's objects carry their type record in their first word.
    Fake<Cdecl, uint32_t(uint32_t)>(kTypeIdOfObjectAt, [](uint32_t object) { return memory::Load32(object); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kTypeInfoEqualsAt, [this](uint32_t a, uint32_t b) {
      ++comparisons;
      return a == b ? 1u : 0u;
    });
  }
  uint32_t Object(uint32_t type) {
    const uint32_t o = Alloc(16);
    memory::Store32(o, type);
    return o;
  }
  // Links the objects in list order from the head (the newest attached first).
  void AttachInListOrder(const std::vector<uint32_t>& objects) {
    // Starts at the head word in the hero and then moves to each new node, whose first word is its
    // next pointer. The last node's next word is never written, so the list ends only because
    // fresh memory reads as zero.
    uint32_t link = hero + kHeroAttachedObjects;
    for (uint32_t o : objects) {
      const uint32_t node = Alloc(16);
      memory::Store32(link, node);
      // The back link holds the address of the word that points here: the head for the first node,
      // the previous node after that.
      memory::Store32(node + 4, link);
      memory::Store32(node + 12, o);
      link = node;
    }
  }
  uint32_t Find(uint32_t type) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kFindAttachedObjectOfTypeAt, hero, type);
  }
  uint32_t hero = 0;
  int comparisons = 0;
};

TEST_F(HeroAttachmentsTest, TheLastOfTheTypeInTheListIsTheFirstAttached) {
  const uint32_t shield = 0x1C0100, blade = 0x1C0200;
  // Two objects share a type on purpose, with another between them, so that returning the first
  // match would give the wrong one.
  const uint32_t newest = Object(shield), b = Object(blade), oldest = Object(shield);
  AttachInListOrder({newest, b, oldest});
  EXPECT_EQ(Find(shield), oldest);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(comparisons, 3);  // every object is looked at
  EXPECT_EQ(Find(blade), b);
  EXPECT_EQ(Find(0x1C0300), 0u);
}

TEST_F(HeroAttachmentsTest, AHeroWithNothingAttached) {
  EXPECT_EQ(Find(0x1C0100), 0u);
  EXPECT_EQ(comparisons, 0);
}

TEST_F(HeroAttachmentsTest, TheThreeFlagBytesAreRaisedAndLowered) {
  // The filler covers 976 to 987, so a write that strays beside the three flags shows up.
  memory::FillGuest(hero + 976, 0x5A, 12);
  Call<Cdecl, void(uint32_t, uint32_t)>(components::kSetHeroFlagBytesAt, hero, 1u);
  EXPECT_EQ(c.esp, kStackTop);
  // Index 4 stands for offset 980, 5 for 981 and 7 for 983. Offset 982, between them, must keep
  // its filler.
  const uint8_t raised[12] = {0x5A, 0x5A, 0x5A, 0x5A, 1, 1, 0x5A, 1, 0x5A, 0x5A, 0x5A, 0x5A};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory::Load8(hero + 976 + i), raised[i]) << 976 + i;
  Call<Cdecl, void(uint32_t, uint32_t)>(components::kSetHeroFlagBytesAt, hero, 0u);
  for (uint32_t at : {980u, 981u, 983u}) EXPECT_EQ(memory::Load8(hero + at), 0) << at;
  EXPECT_EQ(memory::Load8(hero + 982), 0x5A);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

class HeroSidesTest : public testing_guest::GuestTest {};

TEST_F(HeroSidesTest, OpponentsAndShields) {
  const uint32_t hero = Alloc(2048), other = Alloc(2048);
  auto opponent = [&] { return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kIsOpponentAt, hero, other); };
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kIsOpponentAt, hero, hero)), 0u);
  EXPECT_EQ(opponent(), 1u);
  struct Case {
    uint32_t heroHigh, otherHigh, otherLow, expected;
  };
  // A hero with no side bits still has the mask 0x06, so 0x02 and 0x04 are refused and 0x08 is an
  // opponent. Bit 0x01 is in no mask, so sharing it changes nothing. The last row sets every low
  // bit below 0x800000 to show that only that bit marks a defeat.
  const Case cases[] = {{0, 0x02, 0, 0},  {0, 0x04, 0, 0},          {0, 0x08, 0, 1},  {0x08, 0x08, 0, 0},
                        {0x10, 0x10, 0, 0}, {0x10, 0x08, 0, 1},      {0x01, 0x01, 0, 1}, {0, 0, 0x800000, 0},
                        {0, 0x20, 0x7FFFFF, 1}};
  for (const Case& k : cases) {
    Hero(hero).base.stateMaskHigh = k.heroHigh;
    // Offset 84 is the other object's high state word and offset 80 its low one.
    memory::Store32(other + 84, k.otherHigh);
    memory::Store32(other + 80, k.otherLow);
    EXPECT_EQ(opponent(), k.expected) << k.heroHigh << " " << k.otherHigh << " " << k.otherLow;
  }
  auto unshielded = [&] {
    // Dirties the upper bytes of the result register; the answer is a byte, so only the lowest one
    // may count.
    c.eax = 0xAAAAAA00;
    return Call<guest::Thiscall, uint8_t(uint32_t, uint32_t)>(kIsUnshieldedTargetAt, hero, other);
  };
  memory::Store32(other + 84, 0);
  // The object has no shield here, yet the answer is 0, because the hero's own unshieldedTest
  // field is still zero.
  EXPECT_EQ(unshielded(), 0);
  Hero(hero).unshieldedTest = 1;
  EXPECT_EQ(unshielded(), 1);
  memory::Store32(other + 84, 0x200);
  EXPECT_EQ(unshielded(), 0);
}

TEST_F(HeroSidesTest, AttachObjectLinksBothLists) {
  const uint32_t hero = Alloc(2048), object = Alloc(64);
  std::vector<std::vector<uint32_t>> linked;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [&](uint32_t a, uint32_t b, uint32_t v) {
    linked.push_back({a, b, v});
    return 0x100u;
  });
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kAttachObjectAt, hero, 0);
  EXPECT_TRUE(linked.empty());
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kAttachObjectAt, hero, object);
  // Attaching 0 must not reach the link routine, so the one recorded call is the second. It pairs
  // the hero's list with the word 4 bytes into the object.
  EXPECT_EQ(linked, (std::vector<std::vector<uint32_t>>{{hero + 2032, object + 4, object}}));
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroSidesTest, PlaceAttachedObjectsWalksTheList) {
  const uint32_t hero = Alloc(2048);
  // A heading above 0x7FFF tells the two widenings apart: it must arrive as 36864, not as the
  // negative -28672.
  memory::Store16(hero + 4, 0x9000);
  const uint32_t a = Alloc(16), b = Alloc(16);
  // Only slot 3 is filled, so a call through another slot would not reach the placing fake.
  const uint32_t vt = MakeVtable({0, 0, 0, 0x0F8000});
  PlantU32(a, vt), PlantU32(b, vt);
  const uint32_t n1 = Alloc(16), n2 = Alloc(16);
  PlantU32(hero + 2032, n1);
  PlantU32(n1, n2), PlantU32(n1 + 12, a), PlantU32(n2 + 12, b);
  uint32_t cursor = 0;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5293A, [&](uint32_t cur, uint32_t list, uint32_t lo, uint32_t hi) {
    EXPECT_EQ(list, hero + 2032);
    EXPECT_EQ(lo | hi, 0u);
    cursor = cur;
    // The walk reads its current node from the cursor's second word, so the fake puts the first
    // node there.
    memory::Store32(cur + 4, memory::Load32(list));
    return 0u;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x529B5, [&](uint32_t cur) {
    EXPECT_EQ(cur, cursor);
    // Follows the current node's first word to the next node; after n2 this stores 0 and the loop
    // stops.
    memory::Store32(cur + 4, memory::Load32(memory::Load32(cur + 4)));
    return 0u;
  });
  int ended = 0;
  Fake<guest::Thiscall, void(uint32_t)>(0x5299D, [&](uint32_t cur) {
    EXPECT_EQ(cur, cursor);
    ++ended;
  });
  std::vector<std::vector<float>> placed;
  Fake<guest::Thiscall, void(uint32_t, float, float, float, int32_t)>(0x0F8000, [&](uint32_t o, float x, float y, float z, int32_t h) {
    placed.push_back({float(o == a ? 1 : 2), x, y, z, float(h)});
  });
  const uint32_t esp = c.esp;
  Call<guest::Thiscall, void(uint32_t, float, float, float)>(kPlaceAttachedObjectsAt, hero, 1.5f, 2.5f, 3.5f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(placed, (std::vector<std::vector<float>>{{1, 1.5f, 2.5f, 3.5f, float(0x9000)}, {2, 1.5f, 2.5f, 3.5f, float(0x9000)}}));
  // The cursor has to be closed exactly once, after both objects are placed.
  EXPECT_EQ(ended, 1);
}

TEST_F(HeroSidesTest, RemoveEntriesWithKey) {
  const uint32_t manager = Alloc(792);
  // Slots 2 and 9 are skipped below, so their keys here are never used. The -1 shows that a
  // negative key is left alone when 0 is removed.
  const int32_t keys[10] = {0, 1, 0, 2, -1, 0, 1, 0, 0, 0};
  std::vector<uint32_t> entries(10, 0);
  for (uint32_t k = 0; k < 10; ++k) {
    if (k == 2 || k == 9) continue;  // free slots
    entries[k] = Alloc(16);
    PlantU32(entries[k] + 4, uint32_t(keys[k]));
    PlantU32(manager + 740 + 4 * k, entries[k]);
  }
  // Eight slots are filled; four of them have key 0, which leaves a count of 4.
  PlantU32(manager + 96, 8);
  std::vector<uint32_t> freed;
  Fake<guest::Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  Call<guest::Thiscall, void(uint32_t, int32_t)>(kRemoveEntriesWithKeyAt, manager, 0);
  EXPECT_EQ(freed, (std::vector<uint32_t>{entries[0], entries[5], entries[7], entries[8]}));
  EXPECT_EQ(memory::Load32(manager + 96), 4u);
  for (uint32_t k : {0u, 5u, 7u, 8u}) EXPECT_EQ(memory::Load32(manager + 740 + 4 * k), 0u);
  for (uint32_t k : {1u, 3u, 4u, 6u}) EXPECT_EQ(memory::Load32(manager + 740 + 4 * k), entries[k]);
}

}  // namespace
}  // namespace hero
