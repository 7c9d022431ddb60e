/*
 * Builds kind objects through their real create entry while the routines they call are replaced by
 * recording fakes, then checks what was recorded. The fixture's set-up installs the fakes and
 * wires the tables they are reached through; a test then plants data, creates an object, calls one
 * of its operations by table slot or by entry, and compares the logs. Random draws come from a
 * shared script consumed from the front, so the order of draws is part of what is tested. Logs
 * build up within a test and are cleared by hand between cases. A test that needs other arguments
 * or answers fakes the same entry again, and the later fake takes over.
 */
#include "title/components/kind_classes.h"

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "title/components/entries.h"
#include "title/components/positioned_objects.h"
#include "title/components/segment_effects.h"
#include "title/components/stand_in_templates.h"
#include "title/components/test_component_owner.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kKindClassesCreateAt = 0xF25FF;  // CreateKindObject
constexpr uint32_t kTestEffectType = 0x10000;  // the effect object's type record in these tests
// The shared operations' values of the title's data, where the kind operations keep them.
constexpr uint32_t kPlainFinishSizeAt = guest::UnlocatedData(14, 0xA143C, 4);
constexpr uint32_t kStartScaleFactorAt = guest::UnlocatedData(14, 0xA1450, 4);
constexpr uint32_t kStartSlowFactorAt = guest::UnlocatedData(14, 0xA1454, 4);
constexpr uint32_t kStartSlowScaleAt = guest::UnlocatedData(14, 0xA1458, 4);

// One recorded call of the damage routine at 0x48E4A. The fake fills it by position, so the field
// order must follow the push_back there. The routine's sixth argument is not kept, and tests that
// check it install a recorder of their own.
struct DamageCall {
  uint32_t target, attacker;
  float amount, maximum;
  // The two outputs are kept as the addresses passed, so a test can check that the hit's own
  // output words were handed on, not what was stored in them.
  uint32_t bits, amountOut, stopOut, push;
};

// Gives each test an owner with a render part, a scripted random source and one log per faked
// routine. Objects made by NewTarget share the owner's table, so a fake on an owner slot may be
// entered for a target too and has to tell them apart by address.
class KindClassesTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because the lines below write into renderVtable, which it
    // provides.
    ComponentOwnerTest::SetUp();
    // The kind registry: a table without rows, so every kind reads 1.0, 0.0, 0.0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    // Nothing is released here: the block's address is only logged, in order, which lets the
    // deletion test check that the properties copy goes before the object.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    // The lookup answers with the record it was asked about and remembers it, so the row count
    // fake below can check that it is asked with this same key.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t) {
      tableKey = record;
      return record;
    });
    // The database is two words whose first points at its table. The table has 24 words so that
    // index 19, the slot through which the row count is asked, lies inside it.
    uint32_t db = Alloc(8), table = Alloc(4 * 24);
    memory::Store32(db, table);
    memory::Store32(table + 4 * 19, OwnerSlotAt(44));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // The row count is asked of the text database with the key record just looked up.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(OwnerSlotAt(44), [this, db](uint32_t self, uint32_t key) {
      // Checks the receiver as well as the key: the call has to arrive through the database's
      // table with the database itself as its object. The answer 0 then means a table without
      // rows.
      EXPECT_EQ(self, db);
      EXPECT_EQ(key, tableKey);
      return 0u;
    });
    // The effect object's class, as the image's table names it, and the conversion to it.
    uint32_t locator = Alloc(20);
    // This follows Microsoft's C++ type information layout: the word just before a class's table
    // points at a locator, and the locator's word at offset 12 names the type. The conversion
    // below is asked for that type word.
    memory::Store32(locator + 12, kTestEffectType);
    PlantU32(kEffectObjectVtable - 4, locator);
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t object, int32_t, uint32_t, uint32_t to, uint32_t) {
          // The conversion succeeds for one pairing, the fixture's owner asked for as the effect
          // type. Another object or another type gives 0, as a failed dynamic cast does.
          return to == kTestEffectType && object == owner ? object : 0u;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [](uint32_t self, uint32_t source) {
      memory::Store32(self, memory::Load32(source));
      return self;
    });
    // The render part's slots, each asked of the render part the owner's slot 38 gives.
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(2), [this](uint32_t part, uint32_t item) {
      EXPECT_EQ(part, render);
      items.push_back(item);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(4), [this](uint32_t part, uint32_t item) {
      EXPECT_EQ(part, render);
      items.push_back(item);
    });
    // The answer 0 takes the path without a model. The shock test fakes this slot again with a
    // model of its own.
    Fake<Thiscall, uint32_t(uint32_t)>(RenderSlot(1), [this](uint32_t part) {  // no model
      EXPECT_EQ(part, render);
      return 0u;
    });
    // A slot's byte offset is four times its number, so slots 1, 2 and 4 sit at 4, 8 and 16. Slot
    // 12 is added by the shock test, which is the one that needs it.
    memory::Store32(renderVtable + 4, RenderSlot(1));
    memory::Store32(renderVtable + 8, RenderSlot(2));
    memory::Store32(renderVtable + 16, RenderSlot(4));
    Fake<Thiscall, void(uint32_t, float)>(OwnerSlotAt(14), [this](uint32_t o, float s) {
      EXPECT_EQ(o, owner);
      ownerScale = s;
    });
    // The heading is logged as a full 32-bit value, so 65533 stays distinct from -3 in the heading
    // checks.
    Fake<Thiscall, void(uint32_t, int32_t)>(OwnerSlotAt(2), [this](uint32_t o, int32_t heading) {
      EXPECT_EQ(o, owner);
      headings.push_back(heading);
    });
    // The object's 64-bit state is two words, the low one at offset 80 and the high one at 84.
    // State bit 35 is therefore bit 3 of the high word, the 0x8 that many tests store or expect.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t low, uint32_t high) {
      memory::Store32(self + 80, low);
      memory::Store32(self + 84, high);
    });
    // Takes the next scripted draw, or 0 once the script is empty. The value is repeated in both
    // halves of the word, so 0x1234 comes back as 0x12341234 and a caller reads the same 16-bit
    // draw from either half. Script values must fit in 16 bits for this to hold.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      ++draws;
      uint32_t v = script.empty() ? 0u : script.front();
      if (!script.empty()) script.erase(script.begin());
      return v | v << 16;
    });
    // Besides the arguments, the call is noted in hitSteps, which the roll, impact and proc fakes
    // share. That common list is what lets a test check the order across different routines.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t bits, uint32_t,
                        uint32_t amountOut, uint32_t stopOut, uint32_t push) {
          damage.push_back({target, attacker, lo, hi, bits, amountOut, stopOut, push});
          hitSteps.push_back("damage");
        });
    // The power roll and proc, each with the object and the power name it is handed.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t source, uint32_t name) {
      rolls.push_back({source, name});
      hitSteps.push_back("roll");
      return uint8_t(rollPasses);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t source, uint32_t name) {
      procCalls.push_back({target, source, name});
      hitSteps.push_back("proc");
      ++procs;
    });
    // The position is logged as an address, which shows that the target's own position field was
    // passed and not a copy of it.
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x722EA, [this](uint32_t at, float, int32_t kindA, int32_t variantA, int32_t kindB, int32_t variantB,
                        uint32_t flags) {
          ++impacts;
          impactAt.push_back(at);
          EXPECT_EQ(flags, 0u);
          impactSides = {kindA, variantA, kindB, variantB};
          hitSteps.push_back("impact");
        });
    // The target's impact variant (slot 13) and kind (slot 11), neither with an argument.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(13), [this](uint32_t o) {
      surfaceOf.push_back(o);
      return 2u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(11), [this](uint32_t o) {
      surfaceOf.push_back(o);
      return 17u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [](uint32_t block) { return block; });
    // The two vectors are copied during the call, since the caller may keep them in temporary
    // storage that is reused afterwards.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t group, uint32_t at, uint32_t d) {
      pointed.push_back({group, memory::Ref<Vec3f>(at), memory::Ref<Vec3f>(d)});
    });
    // Trails on the owner: attached through their entry.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, float, int32_t, int32_t, int32_t, int32_t, float, float)>(
        kAttachFollowTrailComponentAt, [this](uint32_t, uint32_t, uint32_t, uint32_t, float, int32_t red, int32_t,
                                              int32_t, int32_t, float, float) {
          trails.push_back(red);
          return true;
        });
    // An owner's node point: the node's number as its x, the object as its y.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [](uint32_t out, uint32_t object, int32_t node) {
      memory::Ref<Vec3f>(out) = {float(node), float(object), 7.5f};
      return out;
    });
    // Segments go to a manager of their own.
    SegmentEffectManagerPointer = Alloc(sizeof(SegmentEffectManager));
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t, int32_t, float, float,
                        uint32_t) {
          segmentEnds.push_back({ax, ay, az, bx, by, bz});
          ++segments;
          return 1u;
        });
  }
  // Entry numbers for the render slots start at 0xAB0. The motion slot in the last test uses
  // 0xAC8, which is 24 further on, so a render slot number of 24 would share its entry.
  static constexpr uint32_t RenderSlot(uint32_t n) { return dispatch::TitleEntry(14, 0xAB0 + n); }

  // An omitted owner is marked by ~0u and not by 0, because 0 is a case of its own: Create(24, 0)
  // builds an object that has no owner. The receiver is the fixed number 0x1000, not an allocated
  // object.
  uint32_t Create(int32_t kind, uint32_t forOwner = ~0u) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kKindClassesCreateAt, 0x1000u,
                                                                 forOwner == ~0u ? owner : forOwner, kind);
  }
  // The first word of an object is its table, which serves here as the identity of its class.
  uint32_t TableOf(uint32_t k) { return memory::Load32(k); }
  // Returns the record by value, so changing the result does not change the object. Tests that
  // need another damage value store it through the pointer at offset 8 instead.
  KindProperties Properties(uint32_t k) { return memory::Ref<KindProperties>(memory::Load32(k + 8)); }
  // Calls the hit through the object's own table, so the operation that runs is the one its class
  // installed. The amount word is passed as a bare number that is later compared, while stop is an
  // address the hit may write to.
  void Hit(uint32_t k, uint32_t effect, uint32_t target, uint32_t stop) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(k, kKindHitSlot), k, effect, target,
                                                                          hitAmount, stop);
  }
  // A hit's damage: one amount, and the hit's outputs handed on with the push it gives.
  static void ExpectHandedOn(const DamageCall& d, uint32_t amountOut, uint32_t stopOut, uint32_t push = 0) {
    EXPECT_EQ(d.maximum, d.amount);
    EXPECT_EQ(d.amountOut, amountOut);
    EXPECT_EQ(d.stopOut, stopOut);
    EXPECT_EQ(d.push, push);
  }
  // The block is 0x400 bytes, enough for the position at 56 and the state words at 80 and 84. A
  // target read further in, such as the shock test's hero with a field at 1872, needs a larger
  // block.
  uint32_t NewTarget() {
    uint32_t t = Alloc(0x400);
    memory::Store32(t, ownerVtable);
    return t;
  }

  // Holds copies of the point and direction, so that entries from successive draws stay
  // independent of each other.
  struct Pointed {
    uint32_t group;
    Vec3f at, direction;
  };
  struct Proc {
    uint32_t target, source, name;
  };
  // The script is used up from the front. A test assigns it afresh before each case so that draws
  // left over from an earlier object cannot shift the next one's.
  std::vector<uint32_t> script, freed, items;
  std::vector<int32_t> trails, headings;
  // The power name is logged with the source so that the later proc can be checked to use the same
  // name as the roll.
  std::vector<std::pair<uint32_t, uint32_t>> rolls;  // source, power name
  std::vector<Proc> procCalls;
  std::vector<uint32_t> impactAt, surfaceOf;
  std::vector<std::string> hitSteps;
  std::vector<Pointed> pointed;
  std::vector<std::array<float, 6>> segmentEnds;
  uint32_t tableKey = 0;
  std::vector<DamageCall> damage;
  uint32_t hitAmount = 0x7A5130;  // the hit's amount word, handed on
  // Written by the unlink fakes that two of the tests install at 0x50E28, with the address of the
  // grid node they were given.
  uint32_t unlinked = 0;
  int draws = 0, procs = 0, impacts = 0, segments = 0;
  std::array<int32_t, 4> impactSides{};  // the last impact's kind and variant of each side
  bool rollPasses = false;
};

// Every kind of the kind table, and kinds outside it: the object has its class's table (kinds of
// one class share it, no two classes do) and its copy of the properties holds the kind passed.
TEST_F(KindClassesTest, EveryKindBuildsTheClassOfTheKindTable) {
  // One row is one expected class with the kinds that share it. When ownKind is false the
  // properties must read kind 0: kind 59, for instance, gets the default class and a stored kind
  // of 0, not 59.
  struct Row {
    const char* name;
    std::vector<int32_t> kinds;
    bool ownKind;  // the object keeps its own kind number, else kind 0
  } rows[] = {{"20", {0, 20}, true},
              {"shared", {5, 7, 9, 10, 15, 16}, true},
              {"default", {41, 42, 59, -1, 0x7FFFFFFF}, false},
              {"4", {4, 30, 31}, true},
              {"8", {8, 11, 12, 13}, true},
              {"18", {18, 19}, true},
              {"35", {35, 38}, true},
              {"37", {37, 39}, true}};
  // The grouped rows and the single kinds added below name each number from 0 to 59 once, plus -1
  // and 0x7FFFFFFF as values outside the table. A kind that moves to another class has to change
  // rows here as well.
  std::vector<Row> all(std::begin(rows), std::end(rows));
  for (int32_t kind : {1, 2, 3, 6, 14, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 36, 40, 43, 44, 45, 46,
                       47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58})
    all.push_back({"own", {kind}, true});
  std::vector<uint32_t> tables;
  for (const Row& row : all) {
    // The first kind is built once for reference and again in the loop, so two objects of the same
    // kind are also shown to share a table.
    const uint32_t first = TableOf(Create(row.kinds[0]));
    for (int32_t kind : row.kinds) {
      const uint32_t k = Create(kind);
      EXPECT_EQ(TableOf(k), first) << row.name << " kind " << kind;
      EXPECT_EQ(Properties(k).kind, row.ownKind ? kind : 0) << kind;
    }
    // The row's table is compared with those of all earlier rows before it joins them, which makes
    // the check cover each pair of rows. Adding it first would make it fail against itself.
    for (uint32_t other : tables) EXPECT_NE(other, first) << row.name << " kind " << row.kinds[0];
    tables.push_back(first);
  }
  // Kinds that share a class can still differ in their members. The word at 20 separates 35 from
  // 38, and the variant separates 18 from 19.
  EXPECT_EQ(memory::Load32(Create(35) + 20), 1u);  // startFlag
  EXPECT_EQ(memory::Load32(Create(38) + 20), 0u);
  EXPECT_EQ(Ptr<KindObject18>(Create(18))->variant, 1);
  EXPECT_EQ(Ptr<KindObject18>(Create(19))->variant, 2);
  EXPECT_EQ(Ptr<KindObject37>(Create(39))->variant, 1);
  EXPECT_EQ(Ptr<KindObject4>(Create(31))->kindNumber, 31);
}

// Kind 11 is built here for the family of 8, 11, 12 and 13. Each build hands two items to the
// render part, and the first of them is used to recognise which pair was picked.
TEST_F(KindClassesTest, Kinds8To13PickOneOfThreeItemPairsByADrawModuloThree) {
  std::vector<uint32_t> firstItems;
  for (uint32_t draw : {0u, 1u, 2u, 3u, 65535u}) {
    // Without this reset the check for exactly two items would also count those of the earlier
    // builds.
    items.clear();
    script = {draw};
    Create(11);
    ASSERT_EQ(items.size(), 2u);
    firstItems.push_back(items[0]);
    EXPECT_EQ(memory::Load8(owner + kEffectObjectOriented), 1);  // the owner is marked
  }
  EXPECT_NE(firstItems[0], firstItems[1]);
  EXPECT_NE(firstItems[1], firstItems[2]);
  EXPECT_EQ(firstItems[0], firstItems[3]);  // 3 % 3
  EXPECT_EQ(firstItems[0], firstItems[4]);  // 65535 % 3
}

TEST_F(KindClassesTest, ConstructorsSetTheirFlagsAndOwnerBits) {
  // Both expected words are compared for equality, so an extra bit fails a case as much as a
  // missing one. In the owner's high word 0x8 is state bit 35 and 0x10 is state bit 36.
  struct Case {
    int32_t kind;
    uint32_t flags;
    uint32_t ownerHigh;  // bits OR'd into the owner's high state word
  } cases[] = {{44, 0x19, 0x8}, {46, 0x19, 0x8}, {55, 0x19, 0x8}, {49, 0x14, 0x8}, {50, 0x16, 0x8},
               {57, 0x14, 0x8}, {14, 0x84, 0},   {17, 0x4, 0},    {33, 0x4, 0x10},  {24, 0x40, 0},
               {51, 0x10, 0x8}, {32, 0, 0x10},   {53, 0x14, 0},   {47, 0x10, 0x8},  {56, 0x10, 0x8},
               {54, 0, 0x8},    {43, 0, 0x8},    {22, 0, 0},      {29, 0, 0},       {25, 0, 0},
               {40, 0, 0},      {58, 0, 0},      {2, 0, 0},       {36, 0, 0}};
  for (const Case& k : cases) {
    // The constructors OR their bits in and all cases share one owner, so the word is cleared each
    // time. Otherwise the 0x8 left by kind 44 would still be there when kind 14 is expected to add
    // nothing.
    memory::Store32(owner + 84, 0);
    const uint32_t object = Create(k.kind);
    EXPECT_EQ(memory::Load32(object + 12), k.flags) << k.kind;
    EXPECT_EQ(memory::Load32(owner + 84), k.ownerHigh) << k.kind;
  }
  EXPECT_EQ(memory::Load32(Create(24, 0) + 12), 0x40u);  // even without an owner
  // The model and trail classes that mark their owner (the effect's model-orientation flag), and
  // those of the same families that do not.
  const std::pair<int32_t, bool> marking[] = {{8, true},   {13, true},  {22, true},  {29, true},  {44, true},
                                              {45, true},  {46, true},  {47, true},  {48, true},  {55, true},
                                              {56, true},  {23, false}, {24, false}, {49, false}, {50, false}};
  for (const auto& [kind, marks] : marking) {
    // 0x5C is neither 0 nor 1, so a constructor that writes the byte at all can be told from one
    // that leaves it alone.
    memory::Store8(owner + kEffectObjectOriented, 0x5C);
    Create(kind);
    EXPECT_EQ(memory::Load8(owner + kEffectObjectOriented), marks ? 1 : 0x5C) << kind;
  }
  // Kinds 23 and 24 turn the owner by a 16-bit draw modulo 65534 (24 draws its scale first).
  for (auto [draw, heading] : {std::pair{65533u, 65533}, {65534u, 0}, {65535u, 1}}) {
    headings.clear();
    script = {draw};
    Create(23);
    script = {0x1234u, draw};
    Create(24);
    // One heading comes from each of the two kinds. The values also show that a 16-bit draw is
    // reduced: the fake returns 65535 as 0xFFFFFFFF, which would leave 3 modulo 65534 if the whole
    // word were used, where the expected heading is 1.
    EXPECT_EQ(headings, (std::vector<int32_t>{heading, heading})) << draw;
  }
  // The members the constructors set: rates and a speed of the game's data (planted apart from
  // the defaults here), flags bytes cleared and pulses at 1.0.
  PlantF32(guest::UnlocatedData(14, 0xA1004, 4), 0.375f);  // kind 40's rate
  PlantF32(guest::UnlocatedData(14, 0xA1008, 4), 2.75f);   // kind 58's speed
  PlantF32(guest::UnlocatedData(14, 0xA1048, 4), 0.625f);  // kind 54's rate
  EXPECT_EQ(Ptr<KindObject>(Create(40))->rate, 0.375f);
  EXPECT_EQ(Properties(Create(58)).speed, 2.75f);
  const uint32_t k54 = Create(54);
  EXPECT_EQ(Ptr<KindObject>(k54)->rate, 0.625f);
  EXPECT_EQ(Ptr<KindObject54>(k54)->active, 1);
  EXPECT_EQ(Ptr<KindObject47>(Create(47))->pulse, 1.0f);
  EXPECT_EQ(Ptr<KindObject56>(Create(56))->pulse, 1.0f);
  // Kind 43 starts at level 1 at node 9 of the object its owner was made for.
  const uint32_t source = NewTarget();
  // The link to the source is stored before the create call, since the constructor asks for the
  // node's point while it runs.
  memory::Store32(owner + kEffectObjectSource, source);
  const uint32_t k43 = Create(43);
  EXPECT_EQ(Ptr<KindObject43>(k43)->level, 1);
  EXPECT_EQ(Ptr<KindObject43>(k43)->origin.x, 9.0f);
  // The object's address went through the same conversion to float in the fake, so the two sides
  // agree even where a float cannot hold the address exactly.
  EXPECT_EQ(Ptr<KindObject43>(k43)->origin.y, float(source));
  EXPECT_EQ(Ptr<KindObject43>(k43)->origin.z, 7.5f);
}

// Kind 14 carries a grid node, so its deletion has three effects to check: the node is unlinked,
// the properties copy is freed and the object's own block is freed.
TEST_F(KindClassesTest, DeletingAKindObjectFreesItsCopyAndItself) {
  const uint32_t k = Create(14);
  // The copy's address is read before the deletion, while the object's pointer to it can still be
  // relied on.
  const uint32_t copy = memory::Load32(k + 8);
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t node) {
    unlinked = node;
    return node;
  });
  // The argument 1 asks the deleting destructor to free the object's storage as well, by
  // Microsoft's convention for these entries. The swirl test passes 0 and keeps the storage.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(k, kKindDeleteSlot), k, 1u);
  EXPECT_EQ(unlinked, k + offsetof(KindObject14, gridNode));
  EXPECT_EQ(freed, (std::vector<uint32_t>{copy, k}));
}

TEST_F(KindClassesTest, PowerHitsAddTheirBitsToTheDamage) {
  // The base bits are 0x04000000. The object's power flag adds 0x800 and a passed roll adds 0x100,
  // each independently of the other, so both together give 0x04000900.
  struct Case {
    bool powerFlag, roll;
    uint32_t bits;
  } cases[] = {{false, false, 0x04000000}, {true, false, 0x04000800}, {true, true, 0x04000900}, {false, true, 0x04000100}};
  for (const Case& k : cases) {
    damage.clear();
    rolls.clear();
    procCalls.clear();
    impactAt.clear();
    surfaceOf.clear();
    hitSteps.clear();
    rollPasses = k.roll;
    const uint32_t object = Create(44);
    // The power flag is OR'd in after construction so that the flags kind 44 sets for itself stay
    // as they were.
    memory::Store32(object + 12, memory::Load32(object + 12) | (k.powerFlag ? 0x100 : 0));
    uint32_t source = Alloc(88);
    // The source is linked after the object was built, so the roll and the proc depend on what the
    // owner holds at the time of the hit.
    memory::Store32(owner + kEffectObjectSource, source);
    uint32_t target = NewTarget(), stop = Alloc(4);
    Hit(object, owner, target, stop);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].bits, k.bits);
    EXPECT_EQ(damage[0].attacker, owner);
    ExpectHandedOn(damage[0], hitAmount, stop);
    // The hit's own side, then the target's kind and variant.
    EXPECT_EQ(impactSides, (std::array<int32_t, 4>{6, 1, 17, 2}));
    EXPECT_EQ(impactAt, std::vector<uint32_t>{target + 56});  // the target's position
    // Two entries, both the target: one from each of the two slots, with neither of them asked of
    // the owner.
    EXPECT_EQ(surfaceOf, (std::vector<uint32_t>{target, target}));
    // The source's roll, the impact, the damage, then the source's proc on the target by the same power.
    EXPECT_EQ(hitSteps, (std::vector<std::string>{"roll", "impact", "damage", "proc"}));
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_EQ(rolls[0].first, source);
    // The name is only required to be present. What matters is that the proc below carries the
    // same word as the roll.
    EXPECT_NE(rolls[0].second, 0u);
    ASSERT_EQ(procCalls.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{procCalls[0].target, procCalls[0].source, procCalls[0].name}),
              (std::vector<uint32_t>{target, source, rolls[0].second}));
  }
  // The simulated stack pointer is back where it began, so the calls removed exactly the arguments
  // that were pushed.
  EXPECT_EQ(c.esp, kStackTop);
}

// Kind 45 damages its target and then goes on to objects found around it. The faked search returns
// the target, the effect, a marked object and one ordinary object, and the last is the only one
// that may be hit again.
TEST_F(KindClassesTest, TheChainNeverHitsTheFirstTargetTheEffectOrMarkedObjectsAgain) {
  const uint32_t object = Create(45);
  const uint32_t target = NewTarget(), marked = NewTarget(), other = NewTarget(), stop = Alloc(4);
  memory::Store32(marked + 84, 0x8);  // state bit 35
  Ptr<KindObject45>(object)->chainRange = 12.5f;
  std::vector<uint32_t> mask;
  // The mask is read out during the call as two words. The high word 0x2C is 4 + 8 + 32, that is
  // state bits 34, 35 and 37, so it covers the bit set on the marked object.
  Fake<Cdecl, void(uint32_t)>(0x590FF, [&](uint32_t m) { mask = {memory::Load32(m), memory::Load32(m + 4)}; });
  Fake<Cdecl, void()>(0x59128, [] {});
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
      0xE3573, [&](float x, float y, float z, uint32_t, float range, float value, uint32_t, uint32_t, uint32_t list,
                   uint32_t, float, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10.0f, 20.0f, 30.0f}));  // from the target
        EXPECT_EQ(range, 12.5f);
        EXPECT_EQ(value, -1.0f);
        uint32_t next = 0;
        // Each node is put at the front, so the list reads target, owner, marked, other. The
        // ordinary object comes last, and the walk has to step over the three skipped ones to
        // reach it. A node holds the next node at 0 and the object at 12.
        for (uint32_t found : {other, marked, owner, target}) {
          uint32_t node = Alloc(16);
          memory::Store32(node, next);
          memory::Store32(node + 12, found);
          next = node;
        }
        memory::Store32(list, next);
      });
  Hit(object, owner, target, stop);
  EXPECT_EQ(mask, (std::vector<uint32_t>{0x00020200, 0x2C}));
  // Two calls in total: the target first, then the ordinary object. The search result holds the
  // marked object whatever the mask says, so it is the hit's own test that keeps it out.
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, target);
  EXPECT_EQ(damage[1].target, other);
  EXPECT_EQ(damage[1].bits, 0x08000000u);
  for (const DamageCall& d : damage) ExpectHandedOn(d, hitAmount, stop);
  // Without a source no proc follows the first damage; the chained object is procked all the same.
  ASSERT_EQ(procCalls.size(), 1u);
  EXPECT_EQ(procCalls[0].target, other);
  EXPECT_EQ(procCalls[0].source, 0u);
}

// The hit sets the stop byte for both targets, but hands the ring over for just the one that
// carries state bit 35.
TEST_F(KindClassesTest, TheSwirlKindStopsItsEffectAtTheFirstTarget) {
  const uint32_t object = Create(52);
  // These members are set after construction so that the values reaching the ring can be traced
  // back to the object and not to the constructor's defaults.
  Ptr<KindObject52>(object)->ringDuration = 90;
  Ptr<KindObject52>(object)->ringParam = 0x5A5A;
  memory::StoreF32(memory::Load32(object + 8) + offsetof(KindProperties, damage), 4.5f);
  const uint32_t source = NewTarget();
  memory::Store32(owner + kEffectObjectSource, source);
  int rings = 0;
  std::vector<uint32_t> ringed;
  Fake<Cdecl, bool(uint32_t, uint32_t, int32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, int32_t)>(
      kAttachParticleRingComponentAt, [&](uint32_t to, uint32_t from, int32_t duration, uint32_t param, float d,
                                          uint32_t a, uint32_t b, uint32_t t3, int32_t sound) {
        EXPECT_EQ(from, source);
        EXPECT_EQ(duration, 90);
        EXPECT_EQ(param, 0x5A5Au);
        EXPECT_EQ(d, 4.5f);
        // three templates, one after another
        EXPECT_EQ((std::vector<uint32_t>{b - a, t3 - b}), (std::vector<uint32_t>(2, kStandInTemplateBytes)));
        // The ring receives the sound the object is holding, which is why the object marks itself
        // done afterwards.
        EXPECT_EQ(sound, Ptr<KindObject52>(object)->sound);
        ringed.push_back(to);
        ++rings;
        return true;
      });
  EXPECT_EQ(TableOf(object), kKindObject52Vtable);
  std::vector<uint32_t> targets;
  // The first target has an empty high state word and the second has bit 35 set. Both go through
  // the same object, so the first must not use up the ring.
  for (uint32_t high : {0u, 0x8u}) {
    const uint32_t target = NewTarget(), stop = Alloc(4);
    targets.push_back(target);
    memory::Store32(target + 84, high);
    KindObject52Hit(c, object, owner, target, 0u, stop);  // its table is the image's
    // The stop byte is written even for the target that gets no ring.
    EXPECT_EQ(memory::Load8(stop), 1) << high;
  }
  EXPECT_EQ(rings, 1);                                    // only the target with state bit 35
  EXPECT_EQ(ringed, std::vector<uint32_t>{targets[1]});
  EXPECT_EQ(Ptr<KindObject52>(object)->done, 1);          // the ring took over the sound
}

// The swirl kind lays its twenty ring elements from the image's radius, radius step and height
// step, keeps the image's value in its record, and closes with the image's pack and the item
// whose name the image's word points at.
TEST_F(KindClassesTest, TheSwirlKindLaysItsRingAndClosesWithTheImagesSound) {
  PlantF32(0x1B4FD4, 2.0f);
  PlantF32(0x1B49FC, 0.5f);
  PlantF32(0x1B4788, 0.25f);
  PlantF32(0x1B4A58, 7.0f);
  // The image's word holds the address of the name, not the text itself, so the string is
  // allocated first and its address planted.
  const uint32_t closing = AllocString("swirl closing");
  PlantU32(0x1E5914, closing);
  const uint32_t object = Create(52);
  const Ptr<KindObject52> k = object;
  EXPECT_EQ(k->ring[0].radius, 2.0f);
  EXPECT_EQ(k->ring[0].height, 0.0f);
  // Element i has radius 2.0 + i * 0.5 and height i * 0.25, so the last one, 19, has 2.0 + 9.5 =
  // 11.5 and 4.75.
  EXPECT_EQ(k->ring[19].radius, 11.5f);
  EXPECT_EQ(k->ring[19].height, 4.75f);
  EXPECT_EQ(Properties(object).extra, 7.0f);
  std::vector<std::pair<uint32_t, uint32_t>> looked;
  // The lookup returns the item's name address as its handle, which lets the sound fake below
  // check that the item it plays is the one looked up.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t) {
    looked.push_back({pack, item});
    return item;
  });
  std::vector<std::vector<float>> closed;
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t item, float x, float y, float z,
                                                                          float volume) {
    EXPECT_EQ(item, closing);
    closed.push_back({x, y, z, volume});
    return 0;
  });
  // Gives the object a running sound with a known handle, so that the stop made during destruction
  // can be recognised.
  k->sound = 77;
  stopped.clear();
  // With the argument 0 the object is torn down but its block is not freed. The closing sound and
  // the stop of the running one belong to the teardown itself.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kKindObject52DeletingDestructorAt, object, 0u);
  EXPECT_EQ(looked, (std::vector<std::pair<uint32_t, uint32_t>>{{0x1B72C0, closing}}));
  EXPECT_EQ(closed, (std::vector<std::vector<float>>{{10.0f, 20.0f, 30.0f, 1.0f}}));  // at the owner, full volume
  EXPECT_EQ(stopped, std::vector<int32_t>{77});
}

// Finishing kind 23 spawns objects of kind 24 and bursts into fifty particles. Calling the finish
// twice must give the results of one call.
TEST_F(KindClassesTest, TheSplitKindFinishesOnce) {
  const uint32_t object = Create(23);
  PlantF32(guest::UnlocatedData(14, 0xA1430, 4), 0.5f);  // the offset's scale
  PlantF32(guest::UnlocatedData(14, 0xA1434, 4), 3.0f);  // the speed
  PlantU32(guest::UnlocatedData(14, 0xA1438, 4), 0x5150);  // the value handed to the spawn
  const uint32_t kTemplate = guest::UnlocatedData(14, 0xA15C0, kStandInTemplateBytes);
  auto p = New<Vec3f>(), v = New<Vec3f>();
  *p = {5.0f, -6.0f, 7.0f};
  *v = {0.75f, -0.5f, 0.25f};
  int spawns = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      kSpawnEffectObjectsAt, [&](uint32_t registry, uint32_t creator, uint32_t at, uint32_t d, int32_t kind,
                                 uint32_t value) {
        EXPECT_EQ(registry, KindRegistryPointer.Get());
        EXPECT_EQ(creator, owner);
        // The position is passed on by address, so the spawn sees the caller's own vector, while
        // the direction is a separate vector.
        EXPECT_EQ(at, p.address);
        // the velocity's normalised copy (the normaliser doubles what it is handed)
        EXPECT_EQ(memory::Ref<Vec3f>(d).x, 1.5f);
        EXPECT_EQ(memory::Ref<Vec3f>(d).y, -1.0f);
        EXPECT_EQ(memory::Ref<Vec3f>(d).z, 0.5f);
        EXPECT_EQ(kind, 24);
        EXPECT_EQ(value, 0x5150u);
        ++spawns;
      });
  // Each sphere draw answers the next of distinct points; the normaliser stands in by doubling.
  int spheres = 0;
  // Each draw number gives a different point, so a draw taken out of order changes the result. The
  // factors are powers of two, which keeps the sums exact enough to compare floats for equality.
  auto sphere = [](int n) { return Vec3f{0.125f * float(n + 1), -0.0625f * float(n + 1), 0.25f}; };
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [&](uint32_t out) {
    memory::Ref<Vec3f>(out) = sphere(spheres++);
    return out;
  });
  // Doubling makes it visible whether a vector went through the normaliser. This is also why the
  // expected particle speeds use 6: the speed 3 times the doubling.
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t at) {
    Vec3f& u = memory::Ref<Vec3f>(at);
    u = {2 * u.x, 2 * u.y, 2 * u.z};
    return 1.0;
  });
  std::vector<std::array<float, 6>> emitted;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t at, uint32_t w,
                                                                      float preAge) {
    EXPECT_EQ(def, kTemplate);
    EXPECT_EQ(preAge, 0.0f);
    const Vec3f a = memory::Ref<Vec3f>(at), b = memory::Ref<Vec3f>(w);
    emitted.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
  });
  for (int i = 0; i < 2; ++i)
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(object, kKindFinishSlot), object, p.address, v.address);
  EXPECT_EQ(spawns, 1);
  // Fifty particles: each at the position plus an offset draw times 0.5, with the next draw
  // normalised times 3.
  ASSERT_EQ(emitted.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    const Vec3f o = sphere(2 * i), w = sphere(2 * i + 1);
    // Particle i uses draws 2i and 2i + 1. For i = 0 the offset draw is (0.125, -0.0625, 0.25),
    // giving (5.0625, -6.03125, 7.125), and the velocity draw (0.25, -0.125, 0.25) gives (1.5,
    // -0.75, 1.5).
    EXPECT_EQ(emitted[size_t(i)], (std::array<float, 6>{5.0f + 0.5f * o.x, -6.0f + 0.5f * o.y, 7.0f + 0.5f * o.z,
                                                        6 * w.x, 6 * w.y, 6 * w.z}))
        << i;
  }
}

// Four draws are made on ticks 10 to 13. The particle group is used on each of them, the segment
// on the two odd ones.
TEST_F(KindClassesTest, TheSpitterDrawsItsSegmentOnOddTicks) {
  const uint32_t object = Create(48);
  pointed.clear();  // the group's own construction points it
  Ptr<KindObject48>(object)->size = 4;
  // The group is begun by its address but ended by the handle stored in it, so a recognisable
  // handle is set here for the end fake to report.
  Ptr<KindObject48>(object)->particles.group = 0x6E;
  PlantF32(guest::UnlocatedData(14, 0xA140C, 4), 0.75f);  // the offset's scale
  PlantF32(guest::UnlocatedData(14, 0xA1410, 4), 1.5f);   // the drift's
  PlantF32(guest::UnlocatedData(14, 0xA1414, 4), 2.0f);   // the side points' offset
  const uint32_t group = object + offsetof(KindObject48, particles);
  std::vector<uint32_t> begun, ended;
  Fake<Thiscall, void(uint32_t)>(kParticleGroupBeginAt, [&](uint32_t g) { begun.push_back(g); });
  Fake<Cdecl, void(uint32_t)>(0x5E534, [&](uint32_t h) { ended.push_back(h); });
  // A unit direction, left as the normaliser finds it; distinct random vectors.
  std::vector<Vec3f> normalised;
  Fake<Cdecl, double(uint32_t)>(0x112FF, [&](uint32_t at) {
    normalised.push_back(memory::Ref<Vec3f>(at));
    return 1.0;
  });
  // This vector becomes the particle's offset and the one from kRandomInUnitCubeAt its drift.
  // Their values differ so that an exchange of the two would be noticed.
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.25f, -0.5f, 0.75f};
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(kRandomInUnitCubeAt, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {-0.125f, 0.375f, 0.625f};
    return out;
  });
  std::vector<std::array<float, 6>> emitted;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t at, uint32_t w, float) {
    EXPECT_EQ(def, guest::UnlocatedData(14, 0xA1500, kStandInTemplateBytes));
    const Vec3f a = memory::Ref<Vec3f>(at), b = memory::Ref<Vec3f>(w);
    emitted.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
  });
  auto p = New<Vec3f>(), v = New<Vec3f>();
  *p = {3.0f, -4.0f, 5.0f};
  *v = {0.6f, 0.8f, 0.0f};
  for (uint32_t tick = 10; tick < 14; ++tick) {
    // The tick is read from this word of the image, so it has to be planted before each draw.
    PlantU32(0x2AFD58, tick);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(object, kKindDrawSlot), object, p.address, v.address);
  }
  EXPECT_EQ(segments, 2);  // ticks 11 and 13
  // Each draw: the group pointed along the direction at the front point (the position plus the
  // direction times the size), one particle at a scaled offset with a scaled drift, the group ended.
  const Vec3f f{float(3.0 + double(float(0.6f * 4.0))), float(-4.0 + double(float(0.8f * 4.0))), 5.0f};
  ASSERT_EQ(pointed.size(), 4u);
  for (const Pointed& d : pointed) {
    EXPECT_EQ(d.group, group);
    EXPECT_EQ((std::vector<float>{d.at.x, d.at.y, d.at.z}), (std::vector<float>{f.x, f.y, f.z}));
    EXPECT_EQ((std::vector<float>{d.direction.x, d.direction.y, d.direction.z}), (std::vector<float>{0.6f, 0.8f, 0.0f}));
  }
  EXPECT_EQ(normalised.size(), 4u);
  EXPECT_EQ(begun, std::vector<uint32_t>(4, group));
  EXPECT_EQ(ended, std::vector<uint32_t>(4, 0x6Eu));
  // The offset is (0.25, -0.5, 0.75) times 0.75 and the drift (-0.125, 0.375, 0.625) times 1.5.
  // The position is not added, since the group has already been pointed there.
  const std::array<float, 6> particle{0.1875f, -0.375f, 0.5625f, -0.1875f, 0.5625f, 0.9375f};
  EXPECT_EQ(emitted, (std::vector<std::array<float, 6>>(4, particle)));
  // The side points: the front point plus and minus (-d.y, d.x, 0) times the offset.
  const float sx = float(-0.8f * 2.0), sy = float(0.6f * 2.0);
  ASSERT_EQ(segmentEnds.size(), 2u);
  EXPECT_EQ(segmentEnds[0], (std::array<float, 6>{float(double(f.x) + sx), float(double(f.y) + sy), 5.0f,
                                                  float(double(f.x) - sx), float(double(f.y) - sy), 5.0f}));
}

// A remainder by a period of 0 would be a division by zero. Treating the period as 1 makes the
// remainder 0 for any tick, so the sprite is drawn with a steady phase.
TEST_F(KindClassesTest, APulsingSpriteWithAZeroPeriodDrawsAsWithPeriodOne) {
  PlantU32(guest::UnlocatedData(14, 0xA145C, 4), 0);  // the pulse period
  PlantF32(guest::UnlocatedData(14, 0xA1464, 4), 1.5f);   // the size's base
  PlantF32(guest::UnlocatedData(14, 0xA1468, 4), 0.5f);   // its amplitude
  PlantF32(guest::UnlocatedData(14, 0xA146C, 4), 0.25f);  // the spin factor
  // The image argument is the word stored at this place, not the place's address, so the fake
  // below expects 0x3E3E.
  PlantU32(kThirdSpriteImage, 0x3E3E);
  int sprites = 0;
  // A period of one leaves no phase: the sine is asked of angle 0.
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t angle) {
    EXPECT_EQ(angle, 0);
    return 0.25;
  });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float, float size, int32_t r, int32_t g, int32_t b, int32_t alpha,
                   uint32_t image, int32_t spin, int32_t mode) {
        EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{-2.5f, 6.0f, 1.25f}));
        EXPECT_EQ(size, 1.625f);  // 1.5 + 0.5 * 0.25
        EXPECT_EQ(r, 40);
        EXPECT_EQ(g, 200);
        EXPECT_EQ(b, 40);
        EXPECT_EQ(alpha, 128);
        EXPECT_EQ(image, 0x3E3Eu);
        EXPECT_EQ(spin, 896);  // 7 * 512 * 0.25
        EXPECT_EQ(mode, 7);
        ++sprites;
      });
  auto p = New<Vec3f>();
  *p = {-2.5f, 6.0f, 1.25f};
  // Tick 7 drives the spin, 7 * 512 * 0.25 = 896, while the pulse angle stays 0 because of the
  // period.
  PlantU32(0x2AFD58, 7);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kKindDrawPulseSpriteAt, Create(1), p.address, p.address);
  EXPECT_EQ(sprites, 1);
}

// The spread is the object's word (which its constructor leaves as the block held it) times the
// burst factor, at most the cap; a word of 0 still emits both bursts.
TEST_F(KindClassesTest, PointBurstsOfNoCountStillEmitBothBurstsWithNoSpread) {
  const uint32_t object = Create(14);
  // The constructor does not set this word, so it is given a value here; otherwise the spread
  // would depend on what the block held before.
  memory::Store32(object + 20, 0);
  std::vector<float> spreads;
  std::vector<uint32_t> defs;
  Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
      0x406BD, [&](float x, float y, float z, float spread, int32_t count, int32_t steps, uint32_t def, float vx,
                   float vy, float vz) {
        EXPECT_EQ((std::vector<float>{x, y, z, vx, vy, vz}), (std::vector<float>{4.5f, -3.0f, 6.25f, 0, 0, 0}));
        EXPECT_EQ(count, 15);
        EXPECT_EQ(steps, 20);
        spreads.push_back(spread);
        defs.push_back(def);
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t node) {
    unlinked = node;
    return node;
  });
  auto p = New<Vec3f>();
  *p = {4.5f, -3.0f, 6.25f};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(object, kKindFinishSlot), object, p.address, p.address);
  EXPECT_EQ(spreads, (std::vector<float>{0.0f, 0.0f}));
  const uint32_t templates = guest::UnlocatedData(14, 0xA1740, 2 * kStandInTemplateBytes);
  // The two bursts use two templates that lie one after the other, in that order.
  EXPECT_EQ(defs, (std::vector<uint32_t>{templates, templates + kStandInTemplateBytes}));
  // Finishing also takes the object's grid node, at offset 24, out of its list, as deletion does.
  EXPECT_EQ(unlinked, object + 24);
  // Planted after the first case, where the word of 0 gives a spread of 0 whatever the factor is.
  PlantF32(guest::UnlocatedData(14, 0xA1494, 4), 0.25f);  // the burst factor
  PlantF32(guest::UnlocatedData(14, 0xA1498, 4), 2.0f);   // and its cap
  // 3 * 0.25 = 0.75 stays below the cap, 8 * 0.25 = 2.0 meets it exactly, and 1000000 * 0.25 =
  // 250000 is cut down to 2.0.
  for (auto [count, spread] : {std::pair{3u, 0.75f}, {8u, 2.0f}, {1000000u, 2.0f}}) {
    const uint32_t other = Create(14);
    memory::Store32(other + 20, count);
    spreads.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(other, kKindFinishSlot), other, p.address, p.address);
    EXPECT_EQ(spreads, (std::vector<float>{spread, spread})) << count;
  }
}

// Kind 57 stops its sound when it finishes before the time limit and leaves it alone from the
// limit on. The burst and the end sound happen in either case.
TEST_F(KindClassesTest, ATimedSoundLeftRunningPastItsLimitIsNotStopped) {
  PlantF32(guest::UnlocatedData(14, 0xA149C, 4), 2.5f);  // the burst's size
  const uint32_t templates = guest::UnlocatedData(14, 0xA1800, 3 * kStandInTemplateBytes);
  auto p = New<Vec3f>();
  *p = {8.0f, -9.0f, 2.5f};
  // The burst at the position with no first template and the next two; the end sound there too.
  int bursts = 0, sounds = 0;
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [&](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t t3, float value) {
        EXPECT_EQ((std::vector<float>{x, y, z, size, value}), (std::vector<float>{8.0f, -9.0f, 2.5f, 2.5f, 0.0f}));
        EXPECT_EQ((std::vector<uint32_t>{a, b, t3}),
                  (std::vector<uint32_t>{0, templates + kStandInTemplateBytes, templates + 2 * kStandInTemplateBytes}));
        ++bursts;
      });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t, float x, float y, float z,
                                                                          float volume) {
    EXPECT_EQ((std::vector<float>{x, y, z, volume}), (std::vector<float>{8.0f, -9.0f, 2.5f, 1.0f}));
    ++sounds;
    return 0;
  });
  // The limit is read from the title's data and not planted, so the timers below follow whatever
  // value is there.
  const float limit = memory::LoadF32(guest::UnlocatedData(14, 0xA1478, 4));
  for (float timer : {0.0f, limit - 1.0f, limit, limit + 5.0f}) {
    stopped.clear();
    const uint32_t object = Create(57);
    Ptr<KindObject57>(object)->sound = 42;
    Ptr<KindObject57>(object)->timer = timer;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(Slot(object, kKindFinishSlot), object, p.address, p.address);
    // The comparison is strict: a timer equal to the limit already counts as past it, and the
    // sound is left running.
    EXPECT_EQ(stopped, timer < limit ? std::vector<int32_t>{42} : std::vector<int32_t>{}) << timer;
  }
  EXPECT_EQ(bursts, 4);
  EXPECT_EQ(sounds, 4);
}

// The radius is measured across the ground and the height has an upper bound but no lower one, so
// a hero 500 below the blast is still hit.
TEST_F(KindClassesTest, AHeroBlastReachesHeroesFarBelowInsideItsRadius) {
  PlantF32(guest::UnlocatedData(14, 0xA14A8, 4), 25.0f);  // the squared radius
  PlantF32(guest::UnlocatedData(14, 0xA14AC, 4), 1.5f);   // the height offset
  PlantF32(guest::UnlocatedData(14, 0xA14B0, 4), 4.0f);   // the height
  PlantF32(guest::UnlocatedData(14, 0xA149C, 4), 2.5f);   // the burst's size
  const Vec3f p0{20.0f, -30.0f, 40.0f};
  int bursts = 0;
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [&](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t t3, float value) {
        EXPECT_EQ((std::vector<float>{x, y, z, size, value}), (std::vector<float>{20.0f, -30.0f, 40.0f, 2.5f, 0.0f}));
        EXPECT_EQ((std::vector<uint32_t>{a, b, t3}), (std::vector<uint32_t>(3, 0)));
        ++bursts;
      });
  const uint32_t near = NewTarget(), far = NewTarget();
  // The objects are found through a table with entries 184 bytes apart, each holding its object's
  // pointer at 0x6C. Filling two entries shows that the search goes past the first.
  PlantU32(0x44A820 + 0x6C, near);
  PlantU32(0x44A820 + 184 + 0x6C, far);
  // Offsets from the blast point; the radius is 5 and dz - 1.5 may be at most 4.
  struct Case {
    Vec3f at;
    // With a squared radius of 25, (3, 4) gives 9 + 16 = 25 and is hit, while (3, 4.25) gives
    // 27.0625 and is not. For the height, 5.5 - 1.5 = 4.0 is still allowed and 5.75 - 1.5 = 4.25
    // is not.
    bool hit;
  } cases[] = {{{0.5f, 0.5f, -500}, true}, {{2.5f, -1.5f, 0.5f}, true}, {{3, 4, 0.5f}, true}, {{3, 4.25f, 0.5f}, false},
               {{-1, 2, 5.5f}, true}, {{-1, 2, 5.75f}, false}, {{10, -1, 0.5f}, false}};
  for (const Case& k : cases) {
    damage.clear();
    // Faked again for each case because the lambda refers to that case's offset. It writes the
    // position into the object at 56 and returns that address; the second object is kept a million
    // units away.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(1), [&](uint32_t o) {
      memory::Ref<Vec3f>(o + 56) = o == near ? Vec3f{p0.x + k.at.x, p0.y + k.at.y, p0.z + k.at.z} : Vec3f{1e6f, 0, 0};
      return o + 56;
    });
    auto p = New<Vec3f>();
    *p = p0;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kKindFinishHeroBlastAt, Create(1), p.address, p.address);
    ASSERT_EQ(damage.size(), k.hit ? 1u : 0u) << k.at.x << " " << k.at.y << " " << k.at.z;
    if (k.hit) {
      EXPECT_EQ(damage[0].target, near);
      EXPECT_EQ(damage[0].bits, 0x10000000u);
      // A blast does not come from an effect's hit, so there are no output words to hand on and
      // both are 0.
      ExpectHandedOn(damage[0], 0, 0);
    }
  }
  // One burst for each of the seven cases, including those in which nothing is in reach.
  EXPECT_EQ(bursts, 7);
}

TEST_F(KindClassesTest, AnAreaHitStopsTheEffectAndMarksEveryObjectFound) {
  std::vector<std::string> query;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [&](uint32_t m) {
    // The low word 0x800300 is state bits 8, 9 and 23, and the high word 0x2C is bits 34, 35 and
    // 37.
    EXPECT_EQ((std::vector<uint32_t>{memory::Load32(m), memory::Load32(m + 4)}), (std::vector<uint32_t>{0x800300, 0x2C}));
    query.push_back("push");
  });
  Fake<Cdecl, void()>(0x59128, [&] { query.push_back("pop"); });
  std::vector<uint32_t> found;
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
      0xE3573, [&](float x, float y, float z, uint32_t, float radius, float, uint32_t, uint32_t, uint32_t list,
                   uint32_t, float, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ((std::vector<float>{x, y, z, radius}), (std::vector<float>{10.0f, 20.0f, 30.0f, 7.25f}));
        query.push_back("cast");
        uint32_t next = 0;
        for (uint32_t object : found) {
          uint32_t node = Alloc(16);
          memory::Store32(node, next);
          memory::Store32(node + 12, object);
          next = node;
        }
        memory::Store32(list, next);
      });
  PlantF32(guest::UnlocatedData(14, 0xA1A34, 4), 1.5f);  // the duration's factor
  std::vector<uint32_t> marked;
  Fake<Cdecl, bool(uint32_t, int32_t)>(kAttachTypedComponentAAt, [&](uint32_t object, int32_t duration) {
    EXPECT_EQ(duration, 15);  // the integer part of 10.5 * 1.5
    marked.push_back(object);
    return true;
  });
  // Runs once with nothing found and once with two objects. The effect is stopped and the direct
  // target damaged both times; what changes is the list of marked objects.
  for (size_t n : {0u, 2u}) {
    found.assign(n, 0);
    for (uint32_t& o : found) o = NewTarget();
    marked.clear();
    damage.clear();
    query.clear();
    const uint32_t stop = Alloc(4), object = Create(46);
    memory::StoreF32(object + 20, 10.5f);  // the duration
    memory::StoreF32(object + 24, 7.25f);  // the radius
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kKindHitAreaComponentAt, object, owner,
                                                                          NewTarget(), hitAmount, stop);
    EXPECT_EQ(memory::Load8(stop), 1);
    // Each object found, in the list's order (the list holds them last first).
    EXPECT_EQ(marked, std::vector<uint32_t>(found.rbegin(), found.rend()));
    // The mask is pushed just before the search and popped right after it, so it cannot affect a
    // later one.
    EXPECT_EQ(query, (std::vector<std::string>{"push", "cast", "pop"}));
    // The objects found are marked but not damaged; the one damage call belongs to the hit.
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].bits, 0x08000000u);
    ExpectHandedOn(damage[0], hitAmount, stop);
  }
}

// The shock runs along the target's model: a delayed callback at the target raised by its height
// times the scale, ten segments between random sections (lifetime 40 + a draw modulo 50), the
// hero's state and tint, then the damage with bits 0x20.
TEST_F(KindClassesTest, TheShockHitRunsTenSegmentsAlongTheModelAndStunsAHero) {
  const uint32_t object = Create(14);
  // Ref gives a reference into the object's record, so this assignment reaches the object, unlike
  // a change to the copy that Properties returns.
  memory::Ref<KindProperties>(memory::Load32(object + 8)).damage = 6.5f;
  // The target needs 2048 bytes because its state number is kept at offset 1872, beyond the block
  // NewTarget makes.
  const uint32_t target = Alloc(2048), amount = Alloc(4), stop = Alloc(4);
  memory::Store32(target, ownerVtable);
  memory::Store32(target + 80, 0x100000);  // a hero
  memory::Store32(target + 1872, 3);        // not in state 15
  Fake<Thiscall, double(uint32_t)>(OwnerSlotAt(7), [&](uint32_t o) {
    EXPECT_EQ(o, target);
    return 6.0;
  });
  struct Scheduled {
    uint32_t manager, routine;
    int32_t delay;
    float value, x, y, z;
    uint32_t object;
  };
  std::vector<Scheduled> scheduled;
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
      0xE7DC5, [&](uint32_t m, uint32_t routine, int32_t delay, float value, float x, float y, float z, uint32_t o) {
        scheduled.push_back({m, routine, delay, value, x, y, z, o});
      });
  Fake<Thiscall, uint32_t(uint32_t)>(RenderSlot(1), [this](uint32_t part) {
    EXPECT_EQ(part, render);
    return 0x7700u;
  });
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t model) {
    EXPECT_EQ(model, 0x7700u);
    return 5;
  });
  std::vector<int32_t> sections;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n, uint32_t out,
                   uint32_t outSize, uint32_t outMatrix, float scale) {
        EXPECT_EQ(model, 0x7700u);
        EXPECT_EQ(std::vector<float>({x, y, z, scale}), std::vector<float>({10.0f, 20.0f, 30.0f, 1.0f}));
        EXPECT_EQ(std::vector<uint32_t>({pose, uint32_t(heading), outSize, outMatrix}), std::vector<uint32_t>(4, 0));
        sections.push_back(n);
        // The section number is written into all three coordinates, so section 3 becomes (3, 103,
        // 203) and each segment end can be traced to the section it came from.
        memory::Ref<Vec3f>(out) = {float(n), float(100 + n), float(200 + n)};
      });
  std::vector<std::vector<uint32_t>> pairs;
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
      0x6121C, [&](float, float, float, float, float, float, int32_t width, int32_t, float a, float b, uint32_t colour) {
        // The floats are kept as their bit patterns so that they fit in one list with the integers
        // and are compared exactly.
        pairs.push_back({uint32_t(width), std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b), colour});
        return 0x9000u + uint32_t(pairs.size());
      });
  std::vector<int32_t> requested;
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [&](uint32_t h, int32_t s) {
    EXPECT_EQ(h, target);
    requested.push_back(s);
    return 1u;
  });
  std::vector<uint32_t> tints;
  // The base table has to be given slot 12 before the hit, because the tint is set through the
  // render part's table.
  memory::Store32(renderVtable + 4 * 12, RenderSlot(12));
  Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(12), [&](uint32_t r, uint32_t colour) {
    EXPECT_EQ(r, render);
    tints.push_back(colour);
  });
  std::vector<std::vector<uint32_t>> damageArgs;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t bits, uint32_t x, uint32_t am, uint32_t st,
                   uint32_t push) {
        damageArgs.push_back({t, a, std::bit_cast<uint32_t>(lo), std::bit_cast<uint32_t>(hi), bits, x, am, st, push});
      });
  // Per segment: two sections modulo 5, then the lifetime draw.
  const uint32_t lives[10] = {0, 49, 50, 99, 123, 7, 1000, 65535, 2, 3};
  // The three values of a segment are queued in the order they are drawn. For i = 0 they are 3, 11
  // and 0, giving sections 3 and 1 (11 modulo 5) and a lifetime of 40.
  for (uint32_t i = 0; i < 10; ++i) script.insert(script.end(), {i + 3, 2 * i + 11, lives[i]});
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(object, kKindHitSlot), object, owner,
                                                                        target, amount, stop);
  const float scale = memory::LoadF32(guest::UnlocatedData(14, 0xA1A28, 4));
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].manager, SegmentEffectManagerPointer.Get());
  EXPECT_EQ(scheduled[0].routine, kKindShockCallbackAt);
  EXPECT_EQ(scheduled[0].delay, 25);
  // The target's stored position was not filled in, so x and y are 0 and z is just the height 6.0
  // times the scale.
  EXPECT_EQ(std::vector<float>({scheduled[0].value, scheduled[0].x, scheduled[0].y, scheduled[0].z}),
            std::vector<float>({1.0f, 0.0f, 0.0f, float(6.0 * scale)}));
  EXPECT_EQ(scheduled[0].object, target);
  // Two sections for each of the ten segments.
  ASSERT_EQ(sections.size(), 20u);
  const Ptr<SegmentEffectManager> m = SegmentEffectManagerPointer.Get();
  ASSERT_EQ(m->segmentCount, 10);
  const uint32_t paramA = std::bit_cast<uint32_t>(memory::LoadF32(guest::UnlocatedData(14, 0xA1A38, 4)));
  const uint32_t paramB = std::bit_cast<uint32_t>(memory::LoadF32(guest::UnlocatedData(14, 0xA1A3C, 4)));
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int32_t a = int32_t((i + 3) % 5), b = int32_t((2 * i + 11) % 5);
    EXPECT_EQ(sections[2 * i], a);
    EXPECT_EQ(sections[2 * i + 1], b);
    const Ptr<SegmentEntry> s = m->segments[i];
    // The chosen draws cover both ends of the range: 0, 50 and 1000 give 40, 49 and 99 give 89,
    // and 65535 gives 40 + 35 = 75.
    EXPECT_EQ(s->lifetime, 40 + int32_t(lives[i] % 50));
    EXPECT_EQ(std::vector<float>({s->pointA.x, s->pointA.y, s->pointA.z, s->pointB.x, s->pointB.y, s->pointB.z}),
              std::vector<float>({float(a), float(100 + a), float(200 + a), float(b), float(100 + b), float(200 + b)}));
    EXPECT_EQ(s->target, 0u);
    // width 150, blue 255, green 100, red 120
    EXPECT_EQ(pairs[i], (std::vector<uint32_t>{150, paramA, paramB, 0xC8000000u | 120 << 16 | 100 << 8 | 255}));
  }
  EXPECT_EQ(requested, std::vector<int32_t>{2});
  EXPECT_EQ(tints, std::vector<uint32_t>{0x64AA7878});
  EXPECT_EQ(damageArgs, (std::vector<std::vector<uint32_t>>{
                            {target, owner, std::bit_cast<uint32_t>(6.5f), std::bit_cast<uint32_t>(6.5f), 0x20, 0,
                             amount, stop, 0}}));

  // A hero in state 15 keeps its state but is tinted; a model without sections adds no segment.
  memory::Store32(target + 1872, 15);
  // With no sections there is nothing to take a draw modulo of, so the segments have to be left
  // out before a section is picked.
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t model) {
    EXPECT_EQ(model, 0x7700u);
    return 0;
  });
  sections.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(object, kKindHitSlot), object, owner,
                                                                        target, amount, stop);
  EXPECT_TRUE(sections.empty());
  EXPECT_EQ(m->segmentCount, 10);
  EXPECT_EQ(requested, std::vector<int32_t>{2});
  // One tint from each of the two hits, though the second did not ask for a new state.
  EXPECT_EQ(tints.size(), 2u);
}

// The callback is the routine the shock hit schedules. It makes four flashes, one puff and one
// cloud at once, and puts off two random effect pairs through the segment manager.
TEST_F(KindClassesTest, TheShockCallbackSchedulesTwoPairsAndLeavesACloud) {
  PlantF32(guest::UnlocatedData(14, 0xA1440, 4), 1.5f);   // the growth's two factors
  PlantF32(guest::UnlocatedData(14, 0xA1444, 4), 0.5f);
  PlantF32(guest::UnlocatedData(14, 0xA144C, 4), 2.25f);  // the pairs' parameter
  auto p = New<Vec3f>();
  *p = {-7.0f, 11.0f, 3.5f};
  const std::vector<float> at{-7.0f, 11.0f, 3.5f};
  int puffs = 0, clouds = 0;
  std::vector<int32_t> delays;
  std::vector<float> growths;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return AllocFilled(size); });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                          float, float, float, float, float, float)>(
      0x402CD, [&](uint32_t self, float x, float y, float z, float, float, float, float, float, float, float, float,
                   float, float, float growth, float, float, float) {
        EXPECT_EQ((std::vector<float>{x, y, z}), at);
        growths.push_back(growth);
        return self;
      });
  // The puff is the effect routines' own: its point burst stands for it.
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [](uint32_t out) { return out; });
  Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
      0x406BD, [&](float x, float y, float z, float, int32_t, int32_t, uint32_t, float, float, float) {
        EXPECT_EQ((std::vector<float>{x, y, z}), at);
        ++puffs;
      });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t, float x, float y, float z, float) {
    EXPECT_EQ((std::vector<float>{x, y, z}), at);
    return 0;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
      0xE7DC5, [&](uint32_t manager, uint32_t routine, int32_t delay, float value, float x, float y, float z,
                   uint32_t object) {
        EXPECT_EQ(manager, SegmentEffectManagerPointer.Get());
        EXPECT_EQ(routine, kEmitRandomEffectPairAt);
        EXPECT_EQ((std::vector<float>{value, x, y, z}), (std::vector<float>{2.25f, -7.0f, 11.0f, 3.5f}));
        EXPECT_EQ(object, 0u);
        delays.push_back(delay);
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPositionedObjectConstructAt,
                                                        [&](uint32_t self, uint32_t position, int32_t mode) {
                                                          EXPECT_EQ(position, p.address);
                                                          EXPECT_EQ(mode, 0);
                                                          ++clouds;
                                                          return self;
                                                        });
  // Called with a position's address and 1.0, the value that the shock hit gives when it schedules
  // this routine.
  Call<Cdecl, void(uint32_t, float)>(kKindShockCallbackAt, p.address, 1.0f);
  // Four flashes growing by the product of the two factors each.
  EXPECT_EQ(growths, (std::vector<float>{0.0f, 0.75f, 1.5f, 2.25f}));
  EXPECT_EQ(puffs, 1);
  EXPECT_EQ(delays, (std::vector<int32_t>{3, 9}));
  EXPECT_EQ(clouds, 1);
}

// The swirl kind's own constructor entry builds the whole object on storage full of a pattern.
TEST_F(KindClassesTest, TheSwirlKindsConstructorEntryBuildsItsRecord) {
  PlantF32(0x1B4FD4, 3.0f);
  PlantF32(0x1B49FC, 0.75f);
  PlantF32(0x1B4788, 0.5f);
  PlantF32(0x1B4A58, 6.5f);
  const uint32_t source = Alloc(88);
  memory::Store32(owner + kEffectObjectSource, source);
  // The owner starts with another bit set, so the later check for 0x48 shows that the constructor
  // adds 0x8 and keeps what was there.
  memory::Store32(owner + 84, 0x40);
  // One draw for the angle of each of the twenty ring elements, all different, so that the order
  // in which the ring is filled can be checked.
  for (uint32_t i = 0; i < 20; ++i) script.push_back(0x100 + 7 * i);
  const uint32_t object = AllocFilled(sizeof(KindObject52));
  // A member the constructor failed to write would keep the pattern 0xD7 and fail its check, where
  // a zeroed block could hide it.
  for (uint32_t i = 0; i < sizeof(KindObject52); ++i) memory::Store8(object + i, 0xD7);
  // The outer parentheses keep the commas of the template arguments from being read as separate
  // macro arguments.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kKindObject52ConstructAt, object, owner, 52)), object);
  const Ptr<KindObject52> k = object;
  EXPECT_EQ(k->base.vtable, kKindObject52Vtable);
  EXPECT_EQ(k->base.owner, owner);
  EXPECT_EQ(k->base.flags, 0x14u);
  EXPECT_EQ(k->done, 0);
  EXPECT_EQ(Properties(object).kind, 52);
  EXPECT_EQ(Properties(object).extra, 6.5f);
  for (uint32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(k->ring[i].radius, 3.0f + float(i) * 0.75f) << i;
    EXPECT_EQ(k->ring[i].height, float(i) * 0.5f) << i;
    // The draw comes back with its value in both halves, so the plain number expected here means
    // that just 16 bits of it are kept.
    EXPECT_EQ(k->ring[i].angle, 0x100 + 7 * i) << i;
  }
  EXPECT_EQ(memory::Load32(owner + 84), 0x48u);  // state bit 35 joins the owner's others
  ASSERT_EQ(played.size(), 1u);
  // The sound is played from the effect's source, not from the effect object that owns the kind.
  EXPECT_EQ(played[0].emitter, source);
  EXPECT_EQ(k->sound, 101);
  EXPECT_EQ(held, std::vector<int32_t>{101});
}

// Shared operations reached by their own entries: the plain hit deals the copy's damage with its
// fixed bits, the plain finish bursts at the position, the starts rescale the owner.
TEST_F(KindClassesTest, ThePlainHitDealsTheCopysDamageWithItsFixedBits) {
  // Keeps the argument between the bits and the amount output, which the fixture's DamageCall
  // leaves out, so that it can be checked to be 0.
  struct Applied {
    uint32_t target, attacker;
    float lo, hi;
    uint32_t bits, fifth, amountOut, stopOut, push;
  };
  std::vector<Applied> applied;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t bits, uint32_t fifth,
                   uint32_t amountOut, uint32_t stopOut, uint32_t push) {
        applied.push_back({target, attacker, lo, hi, bits, fifth, amountOut, stopOut, push});
      });
  // A passing roll together with the power flag set below would add bits in kind 44's own hit. The
  // plain hit's bits stay at 0x10000000, and no proc or impact follows.
  rollPasses = true;
  const uint32_t object = Create(44);
  memory::Store32(object + 12, memory::Load32(object + 12) | 0x100);  // the power flag is not read
  memory::StoreF32(memory::Load32(object + 8) + offsetof(KindProperties, damage), 13.25f);
  memory::Store32(owner + kEffectObjectSource, Alloc(88));
  const uint32_t target = NewTarget(), amount = Alloc(4), stop = Alloc(4);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPlainKindHitAt, object, owner, target, amount,
                                                                        stop);
  ASSERT_EQ(applied.size(), 1u);
  const Applied& a = applied[0];
  EXPECT_EQ(a.target, target);
  EXPECT_EQ(a.attacker, owner);
  EXPECT_EQ(a.lo, 13.25f);
  EXPECT_EQ(a.hi, 13.25f);
  EXPECT_EQ(a.bits, 0x10000000u);
  EXPECT_EQ(a.fifth, 0u);
  EXPECT_EQ(a.amountOut, amount);
  EXPECT_EQ(a.stopOut, stop);
  EXPECT_EQ(a.push, 0u);
  EXPECT_EQ(procs, 0);
  EXPECT_EQ(impacts, 0);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(KindClassesTest, ThePlainFinishBurstsAtThePosition) {
  struct Burst {
    float x, y, z, size;
    uint32_t a, b, cc;
    float value;
  };
  std::vector<Burst> bursts;
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [&](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value) {
        bursts.push_back({x, y, z, size, a, b, cc, value});
      });
  PlantF32(kPlainFinishSizeAt, 4.75f);
  const uint32_t object = Create(44), position = Alloc(12), velocity = Alloc(12);
  // Position and velocity get different numbers, so a burst placed by the wrong vector would be
  // seen.
  memory::Ref<Vec3f>(position) = {11.0f, -22.0f, 33.5f};
  memory::Ref<Vec3f>(velocity) = {1.0f, 2.0f, 3.0f};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPlainKindFinishAt, object, position, velocity);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].x, 11.0f);
  EXPECT_EQ(bursts[0].y, -22.0f);
  EXPECT_EQ(bursts[0].z, 33.5f);
  EXPECT_EQ(bursts[0].size, 4.75f);
  EXPECT_EQ((std::vector<uint32_t>{bursts[0].a, bursts[0].b, bursts[0].cc}), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(bursts[0].value, 0.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(KindClassesTest, TheStartsRescaleTheOwnerAndOneSlowsItsMotion) {
  PlantF32(kStartScaleFactorAt, 1.25f);
  PlantF32(kStartSlowFactorAt, 0.375f);
  PlantF32(kStartSlowScaleAt, 3.0f);
  // The motion object is reached through its own table, which has twelve words with just number 8
  // filled in, the one the slowing start uses.
  const uint32_t motion = Alloc(16), motionTable = Alloc(4 * 12);
  memory::Store32(motion, motionTable);
  constexpr uint32_t kMotionSlot8At = dispatch::TitleEntry(14, 0xAC8);
  memory::Store32(motionTable + 4 * 8, kMotionSlot8At);
  std::vector<std::pair<uint32_t, float>> slowed;
  Fake<Thiscall, void(uint32_t, float)>(kMotionSlot8At, [&](uint32_t m, float f) { slowed.push_back({m, f}); });
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(34), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return motion;
  });
  // The owner's table is given slot 34 here, since this is the test that needs the owner to hand
  // out its motion object.
  memory::Store32(ownerVtable + 4 * 34, OwnerSlotAt(34));
  const uint32_t object = Create(44), position = Alloc(12);
  ownerScale = 2.0f;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kKindStartScaleAt, object, position, 0u, 0u);
  // The owner's present scale is multiplied, not replaced: 2.0 * 1.25 = 2.5.
  EXPECT_EQ(ownerScale, 2.5f);
  EXPECT_TRUE(slowed.empty());
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kKindStartSlowAndScaleAt, object, position, 0u, 0u);
  // The second start works on the result of the first and uses its own factor: 2.5 * 3.0 = 7.5.
  EXPECT_EQ(ownerScale, 7.5f);
  // The slow factor reaches the motion object unchanged, and once; the check after the first start
  // shows that the plain rescale leaves the motion alone.
  EXPECT_EQ(slowed, (std::vector<std::pair<uint32_t, float>>{{motion, 0.375f}}));
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace components
