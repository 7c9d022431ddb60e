// The world-object classes' tables in the image: each declared slot holds the class's own known
// routine (its deleting destructor, update, drawing, contact and damage entries and
// member accessors), or WorldObject's own accessors and damage entry where the class keeps the
// base's; the rest answer from a marker-filled record (the position's address, the heading, the
// radius, height and scale, the members at their offsets), move, turn and size the object through
// the base's own setters, delete through the destructor the class runs, or do nothing, and each
// logs its first run once.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Checks virtual tables held in guest memory in two ways: the slots declared for a table are
// compared with the list in kTables, and single slots are called on marker-filled records. For a
// call, Object prepares the table and the record, SlotAt loads the slot's entry, and Call runs it
// with the convention and signature that slot needs. Setters, destructors and frees are replaced
// by Fake routines that append text to a local calls vector, so a test can compare who was called,
// in what order and with what arguments. StandInLines then counts the log lines under a routine's
// name, and ExpectMarkersKept shows that the record was not written to.
constexpr uint32_t kTestRecordBytes = 768;
// The guest addresses at which the tests install their fakes. A slot that called a different entry
// would not reach the recorder, and the recorded calls would not match.
constexpr uint32_t kTestSetPositionAt = 0x5D8CE, kTestSetIndexedShort4At = 0x5A186, kTestSetIndexedWord8At = 0x5A1CB, kTestGameObjectDestroyAt = 0x5D7EA,
                   kTestGroupObjectDestroyAt = 0x108795, kTestAnimatedObjectDestroyAt = 0xFED07,
                   kTestOperatorDeleteAt = 0x558D4, kTestFreeUncountedAt = 0x558B5;

// WorldObject's damage entry and member accessors, and its component list (a stand-in).
const std::map<uint32_t, uint32_t> kWorldBase = {
    {29, 0xDBD5E}, {34, 0xD9E88}, {37, 0xD9ED0}, {38, 0xCD614}, {40, 0xD9E8F}, {41, 0}};

// The expected contents of one table, keyed by slot number. The comparison is exact, so a slot the
// table declares and this record omits fails just as a missing slot does.
struct TableCase {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> slots;  // slot, entry (0: a stand-in)
  bool worldBase = false;              // the WorldObject base's slots besides
};

// Slot numbers have meaning only within their own table: slot 0 is called as a move for
// ListedWorldObject but as a deleting destructor for SpriteRowsCompanion. PayloadCarrierObject
// leaves worldBase off and spells out 29, 37, 38, 40 and 41 itself; turning it on would also
// demand slot 34, which its list does not have. The entries marked as spawn targets are further
// tables with addresses of their own, so each has its own row.
const TableCase kTables[] = {
    {"SpriteRowsCompanion", 0x1C60A4, {{0, 0}, {1, 0xF9D82}, {2, 0xFF3B3}}},
    {"TrailCompanion", 0x1C73D0, {{0, 0xFF396}}},
    {"ListedWorldObject", 0x1C60B4, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {20, 0xFF65F}, {22, 0xFA00A}}},
    {"ParticleColumn", 0x1C618C, {{0, 0}, {1, 0}, {4, 0}, {10, 0}, {14, 0}, {20, 0xFF704}, {22, 0xFA57C}}},
    {"DebrisSpawner", 0x1C664C, {{1, 0}, {3, 0}, {20, 0x1012DB}, {22, 0x1012FD}}},
    {"DebrisPiece", 0x1C677C, {{0, 0}, {1, 0}, {3, 0}, {20, 0x1014D4}, {22, 0x1014F0}, {23, 0xFBE71}}},
    {"DebrisFragment", 0x1C683C, {{0, 0}, {1, 0}, {20, 0}, {22, 0x101A9E}, {23, 0xFC400}}},
    {"PulseRingField", 0x1C6D04, {{1, 0}, {3, 0}, {20, 0x1027D1}, {22, 0x1027F7}}},
    {"GridNodeObject", 0x1C6EBC, {{20, 0x103570}}},
    {"AreaParticleEmitter", 0x1C6F7C, {{1, 0}, {5, 0}, {20, 0xFE6EE}, {22, 0xFE47B}}},
    {"ComponentCarrier", 0x1C7034, {{20, 0x102F5A}, {22, 0x102F76}}},
    {"HandleValueObject", 0x1C77BC, {{0, 0}, {20, 0x102F2C}, {40, 0}}},
    {"CyclingVariantObject", 0x1C7704,
     {{1, 0}, {20, 0x102BFD}, {22, 0x102C50}, {23, 0xFDDF9}, {34, 0x102BEF}, {35, 0}, {41, 0x102BF6}}},
    {"ActiveGroupObject", 0x1C6244, {{1, 0}, {20, 0xFF720}, {22, 0}, {38, 0}, {41, 0}}},
    {"ForceBarrier", 0x1C68FC, {{1, 0}, {20, 0}, {22, 0xFCAFC}, {23, 0xFC6E8}, {25, 0xFCDA8}, {38, 0}, {41, 0}}},
    {"CyclingSprayHazard", 0x1C6A14, {{1, 0}, {20, 0}, {22, 0xFCF0E}, {38, 0}, {41, 0}}},
    {"HeroStreamHazard", 0x1C6B1C, {{1, 0}, {20, 0}, {22, 0xFD4E1}, {38, 0}, {41, 0}}},
    {"AnimatedHeroPusher", 0x1C6C0C,
     {{1, 0}, {20, 0x10243D}, {22, 0x102466}, {25, 0xFDB96}, {35, 0}, {38, 0}, {41, 0}}},
    {"ArcLinkObject", 0x1C761C, {{1, 0}, {20, 0x103545}, {22, 0x101FF5}, {23, 0x101E11}, {38, 0}, {41, 0}}},
    {"FlashingOverlayObject", 0x1C6324, {{1, 0}, {7, 0}, {20, 0x101073}, {22, 0xFB1DB}, {23, 0xFB0AF}}, true},
    {"AnimatedSoundObject", 0x1C63FC, {{1, 0}, {20, 0x10108F}, {22, 0x1010AB}, {23, 0xFB3CC}, {35, 0}}, true},
    {"SpinningObject", 0x1C64B4,
     {{1, 0}, {7, 0}, {20, 0x10118C}, {22, 0x1011F9}, {23, 0xFB47C}, {29, 0xFB72B}}, true},
    {"FadingWorldObject", 0x1C6574, {{1, 0}, {7, 0}, {20, 0x1012B9}, {23, 0xFB7C6}, {29, 0xFB793}}, true},
    {"LinkedObjectDispenser", 0x1C6DD4, {{1, 0}, {20, 0x102CE3}, {22, 0x102CFF}, {35, 0xFDF74}}, true},
    {"LinkedObjectDispenser (spawn target)", 0x1C6DC4, {{1, 0}}},
    {"ChildHoldingObject", 0x1C70FC, {{20, 0x102FCA}, {22, 0x10358C}, {29, 0x103713}}, true},
    {"AnimatedObject", 0x1C71EC,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {14, 0}, {15, 0}, {20, 0}, {22, 0xFED30}, {23, 0xF869B},
      {29, 0xF87CA}},
     true},
    {"TargetingAnimatedObject", 0x1C72A4, {{1, 0}, {7, 0}, {20, 0x10318C}, {22, 0xFEF93}, {23, 0xF9132}, {29, 0xF91D7}}, true},
    {"BeamEmitterObject", 0x1C7424,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {7, 0}, {20, 0x10338E}, {22, 0xFFCE6}, {23, 0xFABC8}, {29, 0xFADD9}}, true},
    {"BeamEmitterObject (spawn target)", 0x1C74DC, {{1, 0xFAD7B}}},
    {"PayloadCarrierObject", 0x1C754C,
     {{1, 0}, {7, 0}, {20, 0x1033AA}, {22, 0xFAF38}, {23, 0x100EF6}, {29, 0x101046}, {37, 0}, {38, 0}, {40, 0x100ED1},
      {41, 0}}},
};

// Shared helpers for building a record, finding a slot and proving a record unchanged. Object has
// to run for a table before SlotAt reads from it, and the tests below keep that order.
class DerivedWorldTableSlotsTest : public testing_guest::StandInTest {
 protected:
  // An object of the given table, its bytes after the table word a marker pattern.
  uint32_t Object(uint32_t table) {
    // Planting comes first because SlotAt later loads the entry from guest memory at the table's
    // address.
    dispatch::PlantVirtuals(table);
    const uint32_t object = Alloc(kTestRecordBytes);
    // The loop starts at 4 to leave the table word alone. Byte 4 becomes 49 (0x31) and byte 5
    // becomes 60 (0x3C), so the heading at +4 reads 0x3C31. The step of 11 is odd, so the pattern
    // repeats only after 256 bytes and neighbouring bytes always differ. The words at +8, +12 and
    // +20 come out as finite floats, which matters because a NaN would never compare equal.
    for (uint32_t i = 4; i < kTestRecordBytes; ++i) memory::Store8(object + i, uint8_t(i * 11 + 5));
    memory::Store32(object, table);
    return object;
  }
  // Entries are four-byte words, so slot 20 of table 0x1C71EC is loaded from 0x1C71EC + 80, which
  // is 0x1C723C.
  static uint32_t SlotAt(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }
  // Recomputes the pattern Object wrote and stops at the first byte that differs. The default
  // start skips the table word, so a test that cares about that word must check it separately. The
  // fatal assertion leaves only this helper, and the calling test carries on.
  static void ExpectMarkersKept(uint32_t object, uint32_t from = 4) {
    for (uint32_t i = from; i < kTestRecordBytes; ++i)
      ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 11 + 5)) << "byte " << i;
  }
};

// Works on the declarations alone: no record is built and no slot is called. The scoped trace puts
// the class name in a failure, since all the tables share one loop.
TEST_F(DerivedWorldTableSlotsTest, EachTableDeclaresTheClassesRoutinesAndTheBasesAccessors) {
  for (const TableCase& k : kTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(k.table);
    std::map<uint32_t, uint32_t> expected = k.slots;
    // The class's own slots are in the map before the base's are added, and emplace leaves an
    // existing key alone. For SpinningObject, slot 29 therefore stays 0xFB72B instead of becoming
    // 0xDBD5E, and its six slots plus the base's six make eleven entries. Assigning by index would
    // lose such overrides.
    if (k.worldBase)
      for (const auto& [slot, entry] : kWorldBase) expected.emplace(slot, entry);
    EXPECT_EQ(declared, expected);
  }
}

// The kind of a case picks both the call signature and the expected answer, so a new row needs the
// kind that matches its slot. The offset is read only for kMember; the other kinds have their
// field offsets fixed in the switch.
TEST_F(DerivedWorldTableSlotsTest, TheRecordStandInsAnswerFromTheRecord) {
  enum Kind { kPosition, kHeading, kRadius, kHeight, kScale, kMember };
  struct Case {
    uint32_t table, slot;
    Kind kind;
    uint32_t offset;  // of a member
    const char* standIn;
  } const cases[] = {
      {0x1C60B4, 1, kPosition, 0, "core::SlotPosition<kListedTable>"},
      {0x1C60B4, 5, kRadius, 0, "core::SlotRadius<kListedTable>"},
      {0x1C60B4, 7, kHeight, 0, "core::SlotHeight<kListedTable>"},
      {0x1C618C, 1, kPosition, 0, "core::SlotPosition<kColumnTable>"},
      {0x1C664C, 3, kHeading, 0, "core::SlotHeading<kSpawnerTable>"},
      {0x1C677C, 3, kHeading, 0, "core::SlotHeading<kPieceTable>"},
      {0x1C683C, 1, kPosition, 0, "core::SlotPosition<kFragmentTable>"},
      {0x1C6D04, 3, kHeading, 0, "core::SlotHeading<kRingFieldTable>"},
      {0x1C6F7C, 5, kRadius, 0, "core::SlotRadius<kAreaEmitterTable>"},
      {0x1C7704, 35, kMember, 156, "CyclingVariantHolderStandIn"},
      {0x1C77BC, 40, kMember, 96, "HandleValueObjectValuesStandIn"},
      {0x1C6244, 38, kMember, 88, "GroupTableRenderPart<kActiveGroupTable>"},
      {0x1C68FC, 41, kMember, 136, "GroupTableComponents<kBarrierTable>"},
      {0x1C6A14, 1, kPosition, 0, "core::SlotPosition<kSprayTable>"},
      {0x1C6B1C, 38, kMember, 88, "GroupTableRenderPart<kStreamTable>"},
      {0x1C6C0C, 35, kMember, 152, "AnimatedHeroPusherHolderStandIn"},
      {0x1C761C, 41, kMember, 136, "GroupTableComponents<kArcTable>"},
      {0x1C6324, 7, kHeight, 0, "core::SlotHeight<kOverlayTable>"},
      {0x1C63FC, 35, kMember, 252, "AnimatedSoundObjectHolderStandIn"},
      {0x1C64B4, 7, kHeight, 0, "core::SlotHeight<kSpinningTable>"},
      {0x1C6574, 1, kPosition, 0, "core::SlotPosition<kFadingTable>"},
      {0x1C6DD4, 1, kPosition, 0, "core::SlotPosition<kDispenserTable>"},
      {0x1C71EC, 1, kPosition, 0, "core::SlotPosition<kAnimatedTable>"},
      {0x1C71EC, 3, kHeading, 0, "core::SlotHeading<kAnimatedTable>"},
      {0x1C71EC, 15, kScale, 0, "core::SlotScale<kAnimatedTable>"},
      {0x1C71EC, 5, kRadius, 0, "core::SlotRadius<kAnimatedTable>"},
      {0x1C7424, 7, kHeight, 0, "core::SlotHeight<kBeamTable>"},
      {0x1C754C, 37, kMember, 136, "PayloadCarrierAttachmentStandIn"},
      {0x1C754C, 38, kMember, 88, "PayloadCarrierRenderPartStandIn"},
      {0x1C754C, 41, kMember, 184, "PayloadCarrierComponentsStandIn"},
      {0x1C6574, 41, kMember, 180, "WorldTableComponents<kFadingTable>"},
      {0x1C63FC, 41, kMember, 180, "WorldTableComponents<kSoundObjectTable>"},
      {0x1C72A4, 41, kMember, 180, "WorldTableComponents<kTargetingTable>"},
      {0x1C7424, 3, kHeading, 0, "core::SlotHeading<kBeamTable>"},
      {0x1C72A4, 1, kPosition, 0, "core::SlotPosition<kTargetingTable>"},
      {0x1C72A4, 7, kHeight, 0, "core::SlotHeight<kTargetingTable>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.standIn);
    const uint32_t object = Object(k.table);
    const uint32_t slot = SlotAt(k.table, k.slot);
    // The second call must give the same answer as the first, and the count after the loop shows
    // that it added no log line.
    for (int twice = 0; twice < 2; ++twice) {
      switch (k.kind) {
        case kPosition:
          // The answer is an address inside the record, not the coordinates stored there. The
          // kMember case works the same way: slot 35 of table 0x1C7704 must give the object's
          // address plus 156.
          EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot, object)), object + 56);
          break;
        case kHeading:
          EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(slot, object)), memory::Load16(object + 4));
          break;
        case kRadius:
          // The field is a float while the slot returns a double. Widening is exact, so plain
          // equality is right here and no tolerance is needed.
          EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot, object)), double(memory::LoadF32(object + 8)));
          break;
        case kHeight:
          EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot, object)), double(memory::LoadF32(object + 12)));
          break;
        case kScale:
          EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot, object)), double(memory::LoadF32(object + 20)));
          break;
        case kMember:
          EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot, object)), object + k.offset);
          break;
      }
    }
    EXPECT_EQ(StandInLines(k.standIn), 1u);
    ExpectMarkersKept(object);
  }
}

// Uses chosen values in place of the marker pattern. 3.25 and -7.5 are exact in binary and compare
// without rounding.
TEST_F(DerivedWorldTableSlotsTest, TheHeadingRadiusAndHeightAreTheBaseFields) {
  const uint32_t object = Object(0x1C6F7C);
  memory::StoreF32(object + 8, 3.25f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(0x1C6F7C, 5), object)), 3.25);
  const uint32_t piece = Object(0x1C677C);
  // 0xC350 is 50000, above the signed 16-bit range, so this covers a heading with its top bit set,
  // which the marker heading 0x3C31 does not.
  memory::Store16(piece + 4, 0xC350);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotAt(0x1C677C, 3), piece)), 0xC350);
  const uint32_t spinner = Object(0x1C64B4);
  memory::StoreF32(spinner + 12, -7.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(0x1C64B4, 7), spinner)), -7.5);
}

// The fake reads the three floats through the pointer it receives, so the test proves that the
// caller's point arrives readable and in order, as well as that the call is made. The fake writes
// nothing, so any changed marker would come from the slot itself.
TEST_F(DerivedWorldTableSlotsTest, TheMoveGoesThroughTheBasesMove) {
  std::vector<std::string> calls;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetPositionAt, [&](uint32_t self, uint32_t p) {
    calls.push_back(std::to_string(self) + " " + std::to_string(memory::LoadF32(p)) + " " +
                    std::to_string(memory::LoadF32(p + 4)) + " " + std::to_string(memory::LoadF32(p + 8)));
  });
  const uint32_t point = Alloc(12);
  memory::StoreF32(point, 12.5f);
  memory::StoreF32(point + 4, -3.75f);
  memory::StoreF32(point + 8, 40.0f);
  struct Case {
    uint32_t table;
    const char* standIn;
  } const cases[] = {{0x1C618C, "core::SlotMoveTo<kColumnTable>"},
                     {0x1C677C, "core::SlotMoveTo<kPieceTable>"},
                     {0x1C683C, "core::SlotMoveTo<kFragmentTable>"},
                     {0x1C60B4, "core::SlotMoveTo<kListedTable>"},
                     {0x1C71EC, "core::SlotMoveTo<kAnimatedTable>"},
                     {0x1C77BC, "core::SlotMoveTo<kHandleValueTable>"},
                     {0x1C7424, "core::SlotMoveTo<kBeamTable>"}};
  for (const Case& k : cases) {
    // The recorder holds this vector by reference, so it is emptied for each table; otherwise
    // calls from earlier rows would remain in the comparison.
    calls.clear();
    const uint32_t object = Object(k.table);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.table, 0), object, point);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.table, 0), object, point);
    // Two identical entries are expected because the slot is called twice: each call must be
    // forwarded, although only the first is logged. std::to_string prints six decimals, hence
    // 12.500000.
    EXPECT_EQ(calls, (std::vector<std::string>(2, std::to_string(object) + " 12.500000 -3.750000 40.000000")))
        << k.standIn;
    EXPECT_EQ(StandInLines(k.standIn), 1u) << k.standIn;
    ExpectMarkersKept(object);
  }
}

// Both setters receive a 32-bit word. The heading travels as an integer and the radius as the raw
// bits of a float, so the two fakes decode their argument differently.
TEST_F(DerivedWorldTableSlotsTest, TheHeadingAndRadiusGoThroughTheBasesIndexedSetters) {
  std::vector<std::string> calls;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetIndexedShort4At, [&](uint32_t self, uint32_t v) {
    calls.push_back("heading " + std::to_string(self) + " " + std::to_string(v));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetIndexedWord8At, [&](uint32_t self, uint32_t v) {
    // The bits are reinterpreted, not converted: 6.25 arrives as 0x40C80000. Had the slot
    // converted the number to an integer, the word would be 6, which read as a float prints as
    // 0.000000.
    calls.push_back("radius " + std::to_string(self) + " " + std::to_string(std::bit_cast<float>(v)));
  });
  // Deduction turns both string literals into plain pointers, so the two pairs have one type
  // although the names differ in length, as the braced list requires.
  for (const auto& [table, standIn] : {std::pair{0x1C71EC, "WorldTableSetHeading<kAnimatedTable>"},
                                       std::pair{0x1C7424, "WorldTableSetHeading<kBeamTable>"}}) {
    calls.clear();
    const uint32_t object = Object(table);
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(table, 2), object, 0x3FFF);
    // 0x8000 has to arrive as 32768. If the heading were narrowed to a signed 16-bit value on the
    // way, it would be sign-extended to 4294934592.
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(table, 2), object, 0x8000);
    EXPECT_EQ(calls, (std::vector<std::string>{"heading " + std::to_string(object) + " 16383",
                                               "heading " + std::to_string(object) + " 32768"}))
        << standIn;
    EXPECT_EQ(StandInLines(standIn), 1u) << standIn;
    ExpectMarkersKept(object);
  }
  struct Case {
    uint32_t table;
    const char* standIn;
  } const cases[] = {{0x1C71EC, "core::SlotSetRadius<kAnimatedTable>"},
                     {0x1C618C, "core::SlotSetRadius<kColumnTable>"},
                     {0x1C60B4, "core::SlotSetRadius<kListedTable>"}};
  for (const Case& k : cases) {
    calls.clear();
    const uint32_t object = Object(k.table);
    Call<Thiscall, void(uint32_t, float)>(SlotAt(k.table, 4), object, 6.25f);
    Call<Thiscall, void(uint32_t, float)>(SlotAt(k.table, 4), object, 6.25f);
    EXPECT_EQ(calls, (std::vector<std::string>(2, "radius " + std::to_string(object) + " 6.250000"))) << k.standIn;
    EXPECT_EQ(StandInLines(k.standIn), 1u) << k.standIn;
    ExpectMarkersKept(object);
  }
}

// Every destructor and free routine named here is faked with its own label, so running the wrong
// one, an extra one or the right ones in the wrong order changes the recorded list.
TEST_F(DerivedWorldTableSlotsTest, TheDeletingDestructorsRunTheClassesDestructorThenFreeOnFlagBitZero) {
  std::vector<std::string> calls;
  // Builds one recorder per routine. The label is captured by value because the parameter is gone
  // once the outer lambda returns, while the vector is shared by reference.
  auto record = [&](const char* what) {
    return [&calls, what](uint32_t at) { calls.push_back(std::string(what) + " " + std::to_string(at)); };
  };
  Fake<Thiscall, void(uint32_t)>(kTestGameObjectDestroyAt, record("GameObject"));
  Fake<Thiscall, void(uint32_t)>(kTestGroupObjectDestroyAt, record("GroupObject"));
  Fake<Thiscall, void(uint32_t)>(kTestAnimatedObjectDestroyAt, record("AnimatedObject"));
  // The two frees are called as Cdecl and the destructors as Thiscall. A fake must use its
  // routine's convention, since that decides where the argument is found and who cleans the stack.
  Fake<Cdecl, void(uint32_t)>(kTestOperatorDeleteAt, record("delete"));
  Fake<Cdecl, void(uint32_t)>(kTestFreeUncountedAt, record("free uncounted"));
  // The slot is part of the row because the SpriteRowsCompanion table has its deleting destructor
  // at 0, while the others have it at 20.
  struct Case {
    uint32_t table, slot;
    const char* destructor;  // nullptr: none runs
    const char* free;
    const char* standIn;
  } const cases[] = {
      {0x1C60A4, 0, nullptr, "free uncounted", "SpriteRowsCompanionDeleteStandIn"},
      {0x1C683C, 20, "GameObject", "delete", "TableGameObjectDelete<kFragmentTable>"},
      {0x1C68FC, 20, "GroupObject", "delete", "GroupTableDelete<kBarrierTable>"},
      {0x1C6A14, 20, "GroupObject", "delete", "GroupTableDelete<kSprayTable>"},
      {0x1C6B1C, 20, "GroupObject", "delete", "GroupTableDelete<kStreamTable>"},
      {0x1C71EC, 20, "AnimatedObject", "delete", "AnimatedObjectDeleteStandIn"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.standIn);
    const uint32_t object = Object(k.table);
    const std::string at = " " + std::to_string(object);
    // 0x7FFFFFFE sets bits 1 to 30 with bit 0 clear, so nothing may be freed; 3 sets bit 0 along
    // with another bit, so the free must follow. Together they show that bit 0 alone decides. The
    // faked free only records, so the same record can be used for both passes and checked
    // afterwards.
    for (uint32_t flags : {0x7FFFFFFEu, 0x00000003u}) {
      calls.clear();
      // The object's address is returned in both passes, even when the block has been handed to
      // the free routine.
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(k.table, k.slot), object, flags)), object);
      std::vector<std::string> expected;
      if (k.destructor) expected.push_back(k.destructor + at);
      if (flags & 1) expected.push_back(k.free + at);
      EXPECT_EQ(calls, expected) << std::hex << flags;
    }
    EXPECT_EQ(StandInLines(k.standIn), 1u);
    ExpectMarkersKept(object);
  }
}

// Doing nothing is shown by the whole record staying as it was, while the single log line proves
// that the intended routine was reached.
TEST_F(DerivedWorldTableSlotsTest, TheUpdateAndTheLinkedNoticeDoNothing) {
  struct Case {
    uint32_t table, slot;
    const char* standIn;
  } const cases[] = {{0x1C6244, 22, "core::SlotUpdate<kActiveGroupTable>"},
                     {0x1C6DC4, 1, "LinkedObjectDispenserLinkedStandIn"}};
  for (const Case& k : cases) {
    const uint32_t object = Object(k.table);
    Call<Thiscall, void(uint32_t)>(SlotAt(k.table, k.slot), object);
    Call<Thiscall, void(uint32_t)>(SlotAt(k.table, k.slot), object);
    EXPECT_EQ(StandInLines(k.standIn), 1u) << k.standIn;
    // The marker check begins at byte 4, so the table word needs this comparison of its own.
    EXPECT_EQ(memory::Load32(object), k.table) << k.standIn;
    ExpectMarkersKept(object);
  }
  // The values the builders hand the column and the props that nothing reads back.
  const uint32_t column = Object(0x1C618C), prop = Object(0x1C71EC);
  // The slots take different argument types: an integer for 10 and a float for 14. The patterns of
  // 5, 2.5 and 0.75 each contain adjacent zero bytes, which the markers never do, so storing one
  // of them whole among the marked bytes would be noticed.
  for (int twice = 0; twice < 2; ++twice) {
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(0x1C618C, 10), column, 5);
    Call<Thiscall, void(uint32_t, float)>(SlotAt(0x1C618C, 14), column, 2.5f);
    Call<Thiscall, void(uint32_t, float)>(SlotAt(0x1C71EC, 14), prop, 0.75f);
  }
  // Slot 14 is called on both tables but is logged under a different name for each, so the two are
  // counted separately.
  for (const char* standIn : {"ParticleColumnWordStandIn", "ParticleColumnFloatStandIn", "AnimatedObjectFloatStandIn"})
    EXPECT_EQ(StandInLines(standIn), 1u) << standIn;
  ExpectMarkersKept(column);
  ExpectMarkersKept(prop);
}

}  // namespace
}  // namespace world
