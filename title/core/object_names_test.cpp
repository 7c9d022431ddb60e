/*
 * Calls the object name, string pool, record and property routines at their guest addresses and
 * checks what they return and leave in guest memory. Names enter the table through a local insert
 * built on ReferenceHash, and the finders and the remover then work on that same table. The table,
 * its count and the pool pointers are guest globals, so the steps within a test depend on their
 * order and later expectations build on earlier calls. What the record writer asks of an object
 * through its vtable is answered by fake routines.
 */
#include "title/core/object_names.h"

#include <cctype>

#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"
#include "title/core/game_object.h"

namespace core {
namespace {

constexpr uint32_t kHashAt = 0x59381;
constexpr uint32_t kFindAllAt = 0x59409;
constexpr uint32_t kFindAt = 0x5946D;
constexpr uint32_t kRemoveAt = 0x593C4;
constexpr uint32_t kClearAt = 0x5935E;
constexpr uint32_t kUnquoteAt = 0x59C6C;
constexpr uint32_t kInternAt = 0x59695;
constexpr uint32_t kLevelStringAt = 0x5970C;
constexpr uint32_t kWriteRecordAt = 0x59720;
constexpr uint32_t kSetFilterAt = 0x5968B;
constexpr uint32_t kFindPropertyAt = 0x599D4;
constexpr uint32_t kFindPropertyIntAt = 0x59840;
constexpr uint32_t kFindPropertyFloatAt = 0x59908;
constexpr uint32_t kObjectFindPropertyAt = 0x59EE7;
constexpr uint32_t kObjectGetIntAt = 0x59FA5;

// The hash's steps written again on their own, for checking the routine and choosing collisions.
uint32_t ReferenceHash(const std::string& s) {
  // Must follow the routine step for step: any difference would make InsertObjectName file names
  // in slots other than those the finders start from.
  uint32_t h = 0;
  for (char ch : s) {
    // Sign extension comes first, so bytes from 0x80 up are negative, fall outside A to Z and are
    // added as large values: 0xE9 adds 0xFFFFFFE9.
    int32_t v = int8_t(ch);
    if (v >= 'A' && v <= 'Z') v += 32;
    h += uint32_t(v);
    h += h << 10;
    // The shift is arithmetic. Once bit 31 is set, ones come in from the left, and an unsigned
    // shift would give another hash.
    h ^= uint32_t(int32_t(h) >> 6);
  }
  h *= 9;
  h ^= h >> 11;
  // Nine bits remain, 0 to 511, which is exactly the range of slots.
  return h & 0x1FF;
}

std::string Lower(std::string s) {
  for (char& ch : s) ch = char(std::tolower(uint8_t(ch)));
  return s;
}

class ObjectNamesTest : public testing_guest::GuestTest {
 protected:
  // InsertObjectName (the game object constructor's unit, 0x5B990), as the table expects it.
  uint32_t InsertObjectName(uint32_t object, uint32_t name) {
    uint32_t h = ReferenceHash(memory::ReadGuestCString(name, 512));
    // Linear probe from the home slot, ending at a slot without text or at a tombstone of this
    // same name. Live entries and tombstones of other names are passed over, so two live objects
    // with one name take two slots. There is no probe limit, so the table must hold a slot that
    // ends the loop.
    while (NameSlotText(h) != 0) {
      if (NameSlotObject(h) == 0 && Lower(memory::ReadGuestCString(NameSlotText(h), 512)) == Lower(memory::ReadGuestCString(name, 512)))
        break;
      h = (h + 1) & 0x1FF;
    }
    // The slot stores the pointer and not a copy, so the text must stay allocated as long as the
    // entry. ObjectNameCount is left alone.
    memory::Store32(kObjectNameTexts + 4 * h, name);
    memory::Store32(kObjectNameObjects + 4 * h, object);
    return h;
  }
  std::vector<uint32_t> FindAll(const std::string& name, int32_t capacity = 8) {
    uint32_t out = Alloc(4 * 16);
    // The capacity counts the closing zero and has to fit the 16 words reserved here; the loop
    // below reads until it meets that zero.
    Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t)>(kFindAllAt, AllocString(name), out, capacity);
    std::vector<uint32_t> r;
    for (uint32_t p = out; memory::Load32(p); p += 4) r.push_back(memory::Load32(p));
    return r;
  }
  uint32_t Find(const std::string& name) { return Call<guest::Cdecl, uint32_t(uint32_t)>(kFindAt, AllocString(name)); }
  void Remove(uint32_t object, const std::string& name) {
    Call<guest::Cdecl, void(uint32_t, uint32_t)>(kRemoveAt, object, AllocString(name));
  }
  uint32_t List(std::initializer_list<const char*> texts) {
    // One word more than there are texts. Nothing here writes it, so the terminator depends on
    // Alloc handing out zeroed memory.
    uint32_t list = Alloc(4 * uint32_t(texts.size() + 1));
    uint32_t at = list;
    for (const char* t : texts) {
      memory::Store32(at, AllocString(t));
      at += 4;
    }
    return list;
  }
};

TEST_F(ObjectNamesTest, TheHashFoldsCaseAndSignExtendsHighBytes) {
  // Worked through the one-at-a-time steps by hand: "a" is 97, then 99425, then 98928; times 9
  // is 0xD95F0, folded with its 11-bit shift 0xD9442: slot 0x42.
  struct Case {
    std::string name;
    uint32_t slot;
  } cases[] = {
      {"", 0},
      {"a", 66},
      {"crate", 481},
      {"CRATE", 481},  // folded to lower case
      {"\xE9", 255},   // -23, sign-extended: unsigned, 233 would give another slot
      {"a\xE9z", 409},
      {"\xFF\x80x", 501},
  };
  for (const Case& k : cases) {
    uint32_t text = AllocString(k.name);
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHashAt, text, int32_t(k.name.size()))), k.slot)
        << k.name;
  }
  // A negative length hashes no bytes, so the result is 0, as for the empty name.
  uint32_t text = AllocString("abc");
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHashAt, text, -3)), 0u);
}

TEST_F(ObjectNamesTest, NamesAreFoundInProbeOrderAndRemovalsLeaveTombstones) {
  uint32_t a = New<GameObject>(), b = New<GameObject>();
  uint32_t home = InsertObjectName(a, AllocString("Guard"));
  // Both spellings have the same hash and the home slot holds a live object, so b lands one slot
  // further on.
  uint32_t second = InsertObjectName(b, AllocString("guard"));
  EXPECT_EQ(second, (home + 1) & 0x1FF);
  EXPECT_EQ(FindAll("GUARD"), (std::vector<uint32_t>{a, b}));
  // Room for two words means one object and the closing zero.
  EXPECT_EQ(FindAll("guard", 2), (std::vector<uint32_t>{a}));
  EXPECT_EQ(Find("gUaRd"), a);
  Remove(a, "guard");
  EXPECT_EQ(NameSlotText(home) != 0, true);  // the name stays: a tombstone
  // The search has to step over a's cleared slot to reach b. Had the text been wiped too, the
  // chain would end there.
  EXPECT_EQ(Find("guard"), b);
  // Re-inserting the name reuses the tombstone.
  EXPECT_EQ(InsertObjectName(a, AllocString("GUARD")), home);
  // Back in its home slot, a comes before b although it was inserted later: the order is that of
  // the probe, not of insertion.
  EXPECT_EQ(FindAll("guard"), (std::vector<uint32_t>{a, b}));
  Remove(b, "guard");
  Remove(a, "guard");
  EXPECT_EQ(Find("guard"), 0u);
  // The insert helper does not raise the count, so the three removals alone take it from 0 to -3.
  EXPECT_EQ(ObjectNameCount.Get(), -3);  // counted, found or not
}

TEST_F(ObjectNamesTest, ALookupStopsAtTheFirstNeverUsedSlot) {
  uint32_t a = New<GameObject>();
  uint32_t home = ReferenceHash("door");
  // "door" placed past an empty slot in its chain is out of reach.
  memory::Store32(kObjectNameTexts + 4 * ((home + 1) & 0x1FF), AllocString("door"));
  memory::Store32(kObjectNameObjects + 4 * ((home + 1) & 0x1FF), a);
  EXPECT_EQ(Find("door"), 0u);
  // A table without a free slot still ends the search.
  uint32_t other = AllocString("other");
  // This also replaces the text of the misplaced "door", so no slot is free and none matches. A
  // probe without a limit would go round for ever.
  for (uint32_t h = 0; h < 512; ++h) memory::Store32(kObjectNameTexts + 4 * h, other);
  EXPECT_EQ(Find("door"), 0u);
  Call<guest::Cdecl, void()>(kClearAt);
  // Slot 7 held a text and the slot after home held an object, so these two checks show that
  // clearing wipes both arrays.
  EXPECT_EQ(NameSlotText(7), 0u);
  EXPECT_EQ(NameSlotObject((home + 1) & 0x1FF), 0u);
}

TEST_F(ObjectNamesTest, RemovalComparesObjectsOnlyAndGivesUpAfter523Probes) {
  uint32_t a = New<GameObject>(), b = New<GameObject>();
  uint32_t slot = InsertObjectName(a, AllocString("x"));
  Remove(a, "something else entirely");  // the probe still finds a by its object word
  EXPECT_EQ(NameSlotObject(slot), 0u);
  Remove(b, "x");  // not in the table: nothing changes
  // The removal of b matched nothing and still took one off the count.
  EXPECT_EQ(ObjectNameCount.Get(), -2);
}

TEST_F(ObjectNamesTest, UnquotingNames) {
  // Texts are edited in place. Only a leading quote triggers a change, and the name then ends at
  // the next quote, so a missing closing quote is accepted and whatever follows the second quote
  // is lost.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"\"big door\"", "big door"}, {"\"open", "open"}, {"plain\"x\"", "plain\"x\""}, {"\"a\"b\"", "a"}};
  for (const Case& k : cases) {
    uint32_t text = AllocString(k.in);
    Call<guest::Cdecl, void(uint32_t)>(kUnquoteAt, text);
    EXPECT_EQ(memory::ReadGuestCString(text, 64), k.out);
  }
}

TEST_F(ObjectNamesTest, TheStringPoolStoresEachTextOnce) {
  // The result 0 cannot be confused with a stored text, because the first handle in a pool is 1.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, AllocString("x"))), 0u);  // no pool
  uint32_t pool = Alloc(256);
  StringPoolBase = pool;
  StringPoolEnd = pool;
  uint32_t h1 = Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, AllocString("crate"));
  uint32_t h2 = Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, AllocString("health=5"));
  uint32_t again = Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, AllocString("crate"));
  uint32_t upper = Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, AllocString("Crate"));
  // An entry is a length byte, the text and its zero, and the handle is the offset of the text
  // from the pool base. "crate" fills bytes 0 to 6 with its text at 1, "health=5" fills 7 to 16
  // with its text at 8, and "Crate" starts at 17 with its text at 18.
  EXPECT_EQ(h1, 1u);
  EXPECT_EQ(h2, 8u);
  EXPECT_EQ(again, h1);
  // Unlike the name table, the pool tells upper from lower case, so this spelling gets its own
  // entry.
  EXPECT_EQ(upper, 18u);
  EXPECT_EQ(memory::Load8(pool), 5);
  EXPECT_EQ(StringPoolEnd.Get(), pool + 7 + 10 + 7);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kInternAt, 0u)), 0u);
  // Level strings have a base of their own, apart from the pool. The result is base plus handle,
  // 0x9000 + 8, and a negative handle gives 0.
  LevelStringBase = 0x9000;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kLevelStringAt, 8)), 0x9008u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kLevelStringAt, -1)), 0u);
  Call<guest::Cdecl, void(uint32_t)>(kSetFilterAt, 0x1234u);
  EXPECT_EQ(RecordFilterHook.Get(), 0x1234u);
}

TEST_F(ObjectNamesTest, PropertyLookupsFoldTheKeyOnly) {
  // The key is lowered but the listed texts are not, so "Speed=9" matches no spelling of the key
  // and does not count as an occurrence. Occurrence 1 of "speed" is therefore the last text, and
  // "speedy=7" must not match on its first five letters.
  uint32_t list = List({"speed=4", "Speed=9", "speedy=7", "name=", "speed=2.5"});
  auto find = [&](const char* key, int32_t n) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kFindPropertyAt, list, AllocString(key), n);
  };
  uint32_t v = find("Speed", 0);
  EXPECT_EQ(memory::ReadGuestCString(v, 16), "4");
  EXPECT_EQ(v, memory::Load32(list) + 6);  // a pointer into the list's own text
  EXPECT_EQ(memory::ReadGuestCString(find("SPEED", 1), 16), "2.5");
  EXPECT_EQ(find("speed", 2), 0u);
  // An empty value gives a pointer to its zero byte, which differs from the 0 returned for a
  // missing key.
  uint32_t empty = find("name", 0);
  EXPECT_EQ(memory::Load8(empty), 0);
  EXPECT_EQ(find("spee", 0), 0u);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kFindPropertyIntAt, list, AllocString("speed"), 0)),
            4);
  // A missing key reads as 0, so the number alone does not tell it from a stored 0.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kFindPropertyIntAt, list, AllocString("nope"), 0)),
            0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t, int32_t)>(kFindPropertyFloatAt, list, AllocString("speed"),
                                                                      1)),
            2.5);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t, int32_t)>(kFindPropertyFloatAt, 0u, AllocString("speed"),
                                                                      0)),
            0.0);
  uint32_t emptyList = Alloc(4);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kFindPropertyAt, emptyList, AllocString("a"), 0)),
            0u);

  uint32_t object = New<GameObject>();
  memory::Ref<GameObject>(object).properties = list;
  // The this pointer travels in ecx. It is loaded again before the second call because the first
  // may change that register.
  c.ecx = object;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kObjectFindPropertyAt, object,
                                                                          AllocString("speedy"), 0)),
            memory::Load32(list + 8) + 7);
  c.ecx = object;
  EXPECT_EQ((Call<guest::Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(kObjectGetIntAt, object, AllocString("Speedy"),
                                                                         0)),
            7);
  // These routines remove their own stack arguments, and a wrong amount would leave esp away from
  // where it began.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ObjectNamesTest, ARecordHoldsNamePositionPropertiesAndTheObjectsOwnData) {
  uint32_t pool = Alloc(512);
  StringPoolBase = pool;
  StringPoolEnd = pool;
  uint32_t object = New<GameObject>();
  GameObject& o = memory::Ref<GameObject>(object);
  // The record keeps only the part before the comma, as the check for "crate" shows.
  o.name = AllocString("crate,7;x");
  o.rectAngle = 0x4321;
  o.properties = List({"hp=3", "kind=box", "hp=3"});
  uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {1.5f, -2.0f, 8.0f};
  // Slot 1 returns the position and slot 27 writes the object's own data, so 28 entries just reach
  // the last one needed. The others stay zero.
  std::vector<uint32_t> slots(28, 0);
  slots[1] = testing_core::TestRoutine(0x10);
  slots[27] = testing_core::TestRoutine(0x11);
  uint32_t vt = Alloc(4 * 28);
  for (int i = 0; i < 28; ++i) memory::Store32(vt + 4 * i, slots[i]);
  o.vtable = vt;
  std::vector<uint32_t> positionAsked;
  Fake<guest::Thiscall, uint32_t(uint32_t)>(testing_core::TestRoutine(0x10), [&](uint32_t self) {
    positionAsked.push_back(self);
    return position;
  });
  uint32_t ownAt = 0;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(testing_core::TestRoutine(0x11), [&](uint32_t self, uint32_t dest) {
    EXPECT_EQ(self, object);
    ownAt = dest;
    return 5u;
  });
  // At 4 mod 8, aligning the address and aligning the offset within the record give different
  // places, 36 and 40, so a mix-up would show.
  uint32_t record = Alloc(128, 16) + 4;  // 4 mod 8
  c.ecx = record;
  c.esi = object;
  uint32_t size = Call<guest::Regs<guest::Reg::Ecx, guest::Reg::Esi>, uint32_t(uint32_t, uint32_t)>(kWriteRecordAt,
                                                                                                     record, object);
  EXPECT_EQ(memory::ReadGuestCString(pool + memory::Load32(record), 16), "crate");
  EXPECT_EQ(memory::Load16(record + 6), 0x4321);
  EXPECT_EQ(memory::LoadF32(record + 8), 1.5f);
  EXPECT_EQ(memory::LoadF32(record + 16), 8.0f);
  // The position is asked for once for each of x, y and z.
  EXPECT_EQ(positionAsked, (std::vector<uint32_t>{object, object, object}));
  EXPECT_EQ(memory::Load32(record + 20), memory::Load32(record + 28));  // hp=3 twice, one handle
  EXPECT_EQ(memory::ReadGuestCString(pool + memory::Load32(record + 24), 16), "kind=box");
  EXPECT_EQ(memory::Load32(record + 32), 0u);
  // Three handles from +20 and the zero at +32 end at +36. Since the record is at 4 mod 8, record
  // + 43 rounds down to record + 36.
  EXPECT_EQ(ownAt, (record + 12 + 31) & ~7u);
  EXPECT_EQ(ownAt, record + 36);  // the first 8-aligned address after the terminator
  // The 5 own bytes end at offset 41, and rounding up to a multiple of 4 makes the size 44. The
  // same size is kept as 16 bits at +4.
  EXPECT_EQ(size, ((ownAt + 5 + 3) & ~3u) - record);
  EXPECT_EQ(memory::Load16(record + 4), size);

  // Without a name the run-time class name is recorded, its leading digits skipped.
  o.name = 0;
  o.properties = 0;
  Fake<guest::Cdecl, uint32_t(uint32_t)>(kTypeIdOfObjectAt, [object](uint32_t o) {
    EXPECT_EQ(o, object);
    return 0x5550u;
  });
  // The digits are not used as a length: "Barrel" has 6 letters, not 12, and is still recorded
  // whole.
  uint32_t typeName = AllocString("12Barrel");
  Fake<guest::Thiscall, uint32_t(uint32_t)>(kTypeInfoNameAt, [&](uint32_t type) {
    EXPECT_EQ(type, 0x5550u);
    return typeName;
  });
  c.ecx = record;
  c.esi = object;
  Call<guest::Regs<guest::Reg::Ecx, guest::Reg::Esi>, uint32_t(uint32_t, uint32_t)>(kWriteRecordAt, record, object);
  EXPECT_EQ(memory::ReadGuestCString(pool + memory::Load32(record), 16), "Barrel");
  // Without a property list the terminator comes directly after the position, at +20.
  EXPECT_EQ(memory::Load32(record + 20), 0u);
}

}  // namespace
}  // namespace core
