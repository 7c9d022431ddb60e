/*
 * Runs script command handlers, and the routines behind them, at their guest addresses against
 * planted memory, then checks what they return and what they leave behind. A test lays out an
 * argument block with Block, replaces the routines the handler depends on with Fake lambdas that
 * record their arguments, makes the call and compares flags, addresses or a text log. Many fakes
 * capture locals by reference, so a test can change an answer between two calls without installing
 * the fake again. SetUp registers four named targets whose flag bytes show which of them a handler
 * touched.
 */
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "title/math/test_math.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The first five are entry points the tests call, the next three are routines replaced by fakes,
// and the last five are data addresses. kAddCallbackAt is also faked, by its bare number, in the
// HUD callback test.
constexpr uint32_t kSetFlagAt = 0x13E26;
constexpr uint32_t kSelectAt = 0x13EC3;
constexpr uint32_t kScriptSetFlagAt = 0x13EE9;
constexpr uint32_t kGetHudValueAt = 0x13DF9;
constexpr uint32_t kAddCallbackAt = 0x13C46;
constexpr uint32_t kStricmpAt = 0x164A87;
constexpr uint32_t kFindByNameAt = 0x4F1F7;
constexpr uint32_t kAssignAt = 0x1125C;
// Names stand 12 bytes apart and count from 1, so "door", number 2, is planted at kNamesAt + 24.
constexpr uint32_t kNamesAt = 0x1B4818;
constexpr uint32_t kRegistry = 0x44F6D8;
constexpr uint32_t kCount = 0x44F61C;
// This address and kHudName are only compared with the arguments of the faked lookup; no test
// reads through them.
constexpr uint32_t kHudList = 0x2C4B78;
constexpr uint32_t kHudName = 0x1B477C;

// Digits come out in upper case with no prefix or padding, so 0x6600 gives "6600"; expected log
// lines must be written the same way.
std::string HandlerHex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

class ScriptHandlersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // Ignores case and answers 0 for a match, which is why the targets "GATE" and "gate" both
    // answer to name 1.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kStricmpAt, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str()));
    });
    // The empty first entry only keeps the index equal to the name's number; the loop starts at 1
    // and never plants it.
    const char* names[] = {"", "gate", "door", "lift", "bell"};
    for (uint32_t n = 1; n <= 4; ++n) PlantString(kNamesAt + 12 * n, names[n]);
    // The order matters because Flags reports in it. Two spellings of one name with another
    // between them tell a first match from all matches, and "lamp" has no number at all.
    for (const char* t : {"GATE", "door", "gate", "lamp"}) AddTarget(t);
  }
  // Builds the chain of pointers from a registry word to an entry, from entry + 12 to the object,
  // and from object + 44 to its name. The entry goes in at the current count, which is then
  // raised.
  void AddTarget(const std::string& name) {
    const uint32_t object = Alloc(704);
    memory::Store32(object + 44, AllocString(name));
    // The tests expect 0 or 1 to be stored here, so a flag still at 7 was not written.
    memory::Store8(object + 700, 7);
    const uint32_t entry = Alloc(16);
    memory::Store32(entry + 12, object);
    const uint32_t count = memory::Load32(kCount);
    memory::Store32(kRegistry + 4 * count, entry);
    memory::Store32(kCount, count + 1);
    targets.push_back(object);
  }
  std::vector<uint8_t> Flags() {
    std::vector<uint8_t> f;
    for (uint32_t t : targets) f.push_back(memory::Load8(t + 700));
    return f;
  }
  // Mode 0 clears the first target with the name, a positive mode sets it to 1, and -1 sets all
  // targets with the name and clears the rest. The answer says whether the number is valid, not
  // whether a target was found.
  uint8_t SetFlag(int32_t n, int32_t mode) { return Call<Cdecl, uint8_t(int32_t, int32_t)>(kSetFlagAt, n, mode); }
  // The first word is the payload's size in bytes, with flags or-ed into its low bits; the payload
  // follows. Block({2, 5}, 3) stores 11, 2, 5.
  uint32_t Block(std::vector<uint32_t> payload, uint32_t flags = 0) {
    const uint32_t b = Alloc(4 * uint32_t(payload.size() + 1));
    memory::Store32(b, uint32_t(4 * payload.size()) | flags);
    for (size_t i = 0; i < payload.size(); ++i) memory::Store32(b + 4 * uint32_t(i + 1), payload[i]);
    return b;
  }
  std::vector<uint32_t> targets;
};

TEST_F(ScriptHandlersTest, NamedTargetFlagsSwitchByNumberAndMode) {
  for (int32_t n : {0, 5, -1}) {  // 5 is the registry count + 1
    EXPECT_EQ(SetFlag(n, 1), 0) << n;
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 7, 7, 7})) << n;
  }
  EXPECT_EQ(SetFlag(1, 0), 1);  // only the first match changes
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 7, 7, 7}));
  EXPECT_EQ(SetFlag(4, 1), 1);  // a name no target has
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 7, 7, 7}));
  EXPECT_EQ(SetFlag(1, -1), 1);  // only the named ones stay flagged
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{1, 0, 1, 0}));
}

TEST_F(ScriptHandlersTest, FlagHandlersCheckTheirBlockSize) {
  // One word is 4 bytes where this handler wants 8, so it answers -1 and changes no flag.
  const int32_t wrongSize = Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({2}));
  EXPECT_EQ(wrongSize, -1);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 7, 7, 7}));
  // The size word is 8 | 3 = 11 and is still accepted, so the two low bits take no part in the
  // size check. Mode 5 is stored as 1.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({2, 5}, 3))), 0);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 1, 7, 7}));
  // The size is right this time; the name number 9 is what gets refused.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({9, 0}))), -1);
  // Selecting takes a single word and acts like mode -1: door keeps its 1 and the three others
  // drop from 7 to 0.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kSelectAt, 0u, Block({2}))), 0);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kSelectAt, 0u, Block({2, 0}))), -1);
}

TEST_F(ScriptHandlersTest, HudValueIsTheNamedElementsFloatTruncated) {
  const uint32_t element = Alloc(1616);
  // Truncation toward zero gives -7, while rounding or flooring would give -8.
  memory::StoreF32(element + 1612, -7.9f);
  uint32_t found = element;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kFindByNameAt, [&](uint32_t list, uint32_t name) {
    EXPECT_EQ(list, kHudList);
    EXPECT_EQ(name, kHudName);
    return found;
  });
  // The size word is 3 with no payload; without its low bits it is 0, the size this handler
  // requires.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({}, 3))), -7);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({1}))), -1);
  // The fake reads this variable by reference, so from here on the lookup misses and the handler
  // must answer -1 instead of reading an element.
  found = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({}))), -1);
}

TEST_F(ScriptHandlersTest, CallbackTakesTheLowestFreeSlotAndAFullPoolDropsIt) {
  // Holds 22 state words from offset 8 up to 96, then 22 records of 20 bytes, one for each state
  // word.
  const uint32_t manager = Alloc(96 + 22 * 20);
  // 0xFFFFFFFF marks a free slot, so only 3 and 9 can be taken.
  for (uint32_t k = 0; k < 22; ++k) memory::Store32(manager + 8 + 4 * k, k == 3 || k == 9 ? 0xFFFFFFFFu : 1u);
  std::vector<std::pair<uint32_t, uint32_t>> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAssignAt, [&](uint32_t self, uint32_t source) {
    assigned.push_back({self, source});
    return self;
  });
  const uint32_t ref = Alloc(20);
  // Three calls meet two free slots: the first assigns to the record at manager + 156, the second
  // to the one at manager + 276, and the third assigns nothing.
  for (int i = 0; i < 3; ++i) Call<Thiscall, void(uint32_t, uint32_t)>(kAddCallbackAt, manager, ref);
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned[0].first, manager + 96 + 20 * 3);
  EXPECT_EQ(assigned[1].first, manager + 96 + 20 * 9);
  EXPECT_EQ(assigned[0].second, ref);
  // A taken slot is marked as used. Without such a mark on slot 3, the second call would have
  // chosen it again.
  EXPECT_EQ(memory::Load32(manager + 8 + 4 * 9), 1u);
}

// The effect's position is the referred record's three integers; the ten colour and radius words
// follow as floats, then 1.0, the second word scaled, 0 and 0. Without memory nothing is built.
TEST_F(ScriptHandlersTest, EffectRecordsBuildTheEffectAtTheRecordsPosition) {
  // The factor for the block's second word: 10 * 0.25 = 2.5, the scaled argument expected below.
  PlantF32(0x1B4790, 0.25f);
  const uint32_t record = Alloc(12);
  memory::Store32(record, uint32_t(-40)), memory::Store32(record + 4, 25), memory::Store32(record + 8, 7);
  std::vector<std::pair<uint32_t, int32_t>> asked;
  Fake<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(0x13C5FB, [&](uint32_t module, int32_t at, uint32_t out) {
    asked.emplace_back(module, at);
    memory::Store32(out, record);
    return 0;
  });
  // Only a token for the new effect's address; the faked constructor records it and never reads
  // through it.
  uint32_t allocated = 0x7100;
  std::vector<uint32_t> sizes;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t n) {
    sizes.push_back(n);
    return allocated;
  });
  std::vector<std::vector<float>> built;
  std::vector<uint32_t> selves;
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float, float,
                          float, float, float, uint32_t, uint32_t)>(
      0x402CD, [&](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4, float a5,
                   float a6, float a7, float a8, float a9, float one, float scaled, uint32_t w0, uint32_t w1) {
        selves.push_back(self);
        built.push_back({x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, one, scaled, float(w0), float(w1)});
        return self;
      });
  // The record's script address comes first, then the word to be scaled, then the ten effect
  // words. The final -10 must arrive as -10.0, which shows that the words are converted as signed
  // integers.
  const uint32_t block = Block({0x30, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, uint32_t(-10)});
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13D07, 0x6600u, block)), 0);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, int32_t>>{{0x6600u, 0x30}}));
  EXPECT_EQ(sizes, std::vector<uint32_t>{200});
  EXPECT_EQ(selves, std::vector<uint32_t>{0x7100});
  EXPECT_EQ(built, (std::vector<std::vector<float>>{{-40, 25, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, -10, 1.0f, 2.5f, 0, 0}}));
  // With no memory the handler still answers 0 but must skip the constructor, so built keeps just
  // the entry from the first call.
  allocated = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13D07, 0x6600u, block)), 0);
  EXPECT_EQ(built.size(), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

// Every listed object pushes every active player (in the active list's order) that stands
// closer than the radius: a hit of the given strength, then a push away from the object.
TEST_F(ScriptHandlersTest, ObjectsPushThePlayersWithinTheRadius) {
  std::vector<std::string> log;
  // Coordinates are cut to whole numbers, so 4.47 is logged as 4 and -3.54 as -3.
  auto at = [](const math::Vec3f& v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + "," + std::to_string(int(v.z)); };
  auto thing = [&](const std::string& name, math::Vec3f p) {
    const uint32_t o = Alloc(96);
    memory::Ref<math::Vec3f>(o + 56) = p;
    memory::Store32(o + 44, AllocString(name));
    return o;
  };
  const uint32_t positionSlot = testing_script::ScriptTestRoutine(0x70), hurtSlot = testing_script::ScriptTestRoutine(0x71);
  const uint32_t moverSlot = testing_script::ScriptTestRoutine(0x72), pushSlot = testing_script::ScriptTestRoutine(0x73);
  Fake<Thiscall, uint32_t(uint32_t)>(positionSlot, [](uint32_t self) { return self + 56; });
  // Objects and players share this table. The handler picks a routine by its index, so the zeros
  // between the entries must keep their number.
  const uint32_t table = MakeVtable({0, positionSlot, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, hurtSlot, 0, 0, 0, 0, moverSlot});
  // o1 reaches A only (B stands exactly at the radius), o2 B only, o3 both.
  const uint32_t o1 = thing("o1", {10, 20, 0}), o2 = thing("o2", {10, 35, 0}), o3 = thing("o3", {12, 26, 0});
  // With radius 8, o1 to A is (3, 4, 5), about 7.1 long, and o1 to B is exactly 8, which must not
  // count. o2 to B is 7, and o3 is less than 6 from both.
  const uint32_t heroA = thing("A", {13, 24, 5}), heroB = thing("B", {10, 28, 0});
  // C stands within reach of every object, in the slot the words beside the active list name.
  const uint32_t heroC = thing("C", {10, 27.5f, 0});
  for (uint32_t o : {o1, o2, o3, heroA, heroB, heroC}) memory::Store32(o, table);
  const uint32_t mover = Alloc(8);
  memory::Store32(mover, MakeVtable({0, 0, 0, 0, pushSlot}));
  auto name = [&](uint32_t o) { return memory::ReadGuestCString(memory::Load32(o + 44), 8); };
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x68FB7, [&](uint32_t self, uint32_t module, uint32_t value) {
    log.push_back("name " + HandlerHex(module) + " " + HandlerHex(value));
    memory::WriteGuestCString(self, "crate", 256);
    return self;
  });
  // The list of found objects ends with a zero word; no count is returned.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t text, uint32_t out, int32_t capacity) {
    log.push_back("find " + memory::ReadGuestCString(text, 64) + " " + std::to_string(capacity));
    memory::Store32(out, o1), memory::Store32(out + 4, o2), memory::Store32(out + 8, o3), memory::Store32(out + 12, 0);
  });
  uint32_t record = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [&](uint32_t r, uint32_t hero) {
    record = r;
    log.push_back("record " + name(hero));
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [&](uint32_t r) { log.push_back(r == record ? "~record" : "~other"); });
  // The faked constructor writes nothing, so the 7.0 at record + 8 was stored by the handler,
  // converted from the integer in the block.
  Fake<Thiscall, void(uint32_t, uint32_t)>(hurtSlot, [&](uint32_t hero, uint32_t r) {
    EXPECT_EQ(r, record);
    log.push_back("hurt " + name(hero) + " " + std::to_string(memory::LoadF32(r + 8)));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(moverSlot, [&](uint32_t hero) {
    log.push_back("mover " + name(hero));
    return mover;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(pushSlot, [&](uint32_t m, uint32_t v) {
    EXPECT_EQ(m, mover);
    log.push_back("push " + at(memory::Ref<math::Vec3f>(v)));
  });
  PlantU32(0x2C2F94, 2);
  // The active list holds player numbers 1 and 0, which index entries 184 bytes apart, so A is
  // handled before B.
  PlantU32(0x2C2F84, 1), PlantU32(0x2C2F88, 0);
  // The words just before and just after the list name player 2; reading past either end would
  // bring C into the log.
  PlantU32(0x2C2F80, 2), PlantU32(0x2C2F8C, 2);
  PlantU32(0x44A88C, heroB), PlantU32(0x44A88C + 184, heroA), PlantU32(0x44A88C + 2 * 184, heroC);
  // The words are the name's script address, the radius, the hit strength and the push strength.
  const uint32_t block = Block({0x51, 8, 7, 5});
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13F19, 0x6600u, block)), 0);
  // The pushed vector is object minus player with the height dropped, scaled to length 5. For o1
  // and A that is (-3, -4), already 5 long; for o3 and A, (-1, 2) becomes (-2.24, 4.47) and is
  // logged as -2,4.
  EXPECT_EQ(log, (std::vector<std::string>{"name 6600 51", "find crate 100",
                                           "record A", "hurt A 7.000000", "mover A", "push -3,-4,0", "~record",
                                           "record B", "hurt B 7.000000", "mover B", "push 0,5,0", "~record",
                                           "record A", "hurt A 7.000000", "mover A", "push -2,4,0", "~record",
                                           "record B", "hurt B 7.000000", "mover B", "push 3,-3,0", "~record"}));
  // A radius of 0 reaches nobody.
  log.clear();
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13F19, 0x6600u, Block({0x51, 0, 7, 5}))), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"name 6600 51", "find crate 100"}));
  EXPECT_EQ(c.esp, kStackTop);
}

// The named function of the shared script (or of the empty default script) becomes a HUD
// callback in the derived form; both temporary references are destroyed.
TEST_F(ScriptHandlersTest, HudCallbackIsTheSharedScriptsNamedFunction) {
  std::vector<std::string> log;
  const uint32_t lookup = testing_script::ScriptTestRoutine(0x74);
  uint32_t ref = 0, derived = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(lookup, [&](uint32_t script, uint32_t r, uint32_t text) {
    ref = r;
    log.push_back("lookup " + HandlerHex(script) + " " + memory::ReadGuestCString(text, 64));
    return r;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x68FB7, [&](uint32_t self, uint32_t module, uint32_t value) {
    log.push_back("name " + HandlerHex(module) + " " + HandlerHex(value));
    memory::WriteGuestCString(self, "onTick", 256);
    return self;
  });
  const uint32_t shared = Alloc(8), slot = Alloc(4);
  memory::Store32(shared, MakeVtable({lookup}));
  // The default script is an object in place at this address, so its first word is its table.
  PlantU32(0x1DF280, MakeVtable({lookup}));
  Fake<Cdecl, uint32_t()>(0x50AAD, [&] { return slot; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1122E, [&](uint32_t d, uint32_t from) {
    derived = d;
    log.push_back(from == ref ? "derive" : "derive other");
    return d;
  });
  Fake<Cdecl, uint32_t()>(0x50B38, [] { return 0x7A000u; });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x13C46, [&](uint32_t manager, uint32_t d) {
    log.push_back("add " + HandlerHex(manager) + (d == derived ? " derived" : " other"));
  });
  Fake<Thiscall, void(uint32_t)>(0x6945D, [&](uint32_t r) {
    // The derived form is destroyed through the reference at its offset 4, and before the
    // reference it was made from.
    log.push_back(r == derived + 4 ? "~derived" : r == ref ? "~ref" : "~other");
  });
  // The second pass leaves the slot at 0, so the lookup must run on the default script at 0x1DF280
  // instead.
  for (uint32_t script : {shared, 0u}) {
    log.clear();
    memory::Store32(slot, script);
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x14111, 0x6600u, Block({0x2A}))), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"name 6600 2A", "lookup " + HandlerHex(script ? script : 0x1DF280) + " onTick",
                                             "derive", "add 7A000 derived", "~derived", "~ref"}));
    EXPECT_NE(derived, ref);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace script
