/*
 * Attaches data-holding components to test owners through their guest entry points and checks the
 * fields that the constructors leave in guest memory. The first fixture replaces the random
 * routine with a fixed answer and plants a class for each component table before a test body runs.
 * The second builds on it and fills new storage with a marker byte, so a field that was cleared
 * can be told from memory that merely happened to be zero. A typical test calls an attach entry,
 * takes the front component of the owner's list and compares it with the arguments; where a class
 * allows one component per owner, a second attach must return false.
 */
#include "title/components/data_holder_components.h"

#include <string>
#include <utility>
#include <vector>

#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;
using U = uint32_t;

// The first two are routines that the tests replace with fakes; the third is a data word that
// tests write directly to set the tick a constructor will read.
constexpr uint32_t kHolderTestRandomAt = 0xE7AED;
constexpr uint32_t kHolderTestReinitAt = 0x60126;
constexpr uint32_t kHolderTestGameTick = 0x2AFD58;

// Tests that need marked storage derive from this class, so a table added to the list in SetUp is
// available to both fixtures.
class DataHolderComponentsTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    // The fake captures the fixture and reads the member at call time, so a test can change the
    // number after set-up and the next call returns the new one.
    Fake<Cdecl, uint32_t()>(kHolderTestRandomAt, [this]() { return random; });
    // Each entry pairs a table with its type record. A 0 marks a class for which the header has no
    // record constant. A new component class needs an entry here before its attach entry is
    // tested.
    for (auto [table, type] : {std::pair{kTypedComponentDVtable, 0u}, {kTemplatePulseVtable, 0u},
                               {kAnchorPointsVtable, 0u}, {kTypedComponentEVtable, 0u}, {kTypedComponentFVtable, 0u},
                               {kNameSetVtable, kNameSetType}, {kValueRecordVtable, kValueRecordType},
                               {kTypedComponentGVtable, 0u}, {kTickStampVtable, kTickStampType},
                               {kTemplateReinitVtable, kTemplateReinitType}, {kTypedComponentHVtable, kTypedComponentHType},
                               {kOwnerHandleVtable, kOwnerHandleType}, {kRangeVtable, 0u}})
      image_class_testing::PlantImageComponentClass(*this, table, type);
  }
  // Fixed so that expected phases can be worked out by hand, as in 1234 % 100 = 34.
  uint32_t random = 1234;
};

// The phase is the random number modulo the period: 1234 % 7 = 2, 1234 % 1234 = 0, and 1234 % 2000
// stays 1234. Kinds 1 to 4 use template indices 0 to 3, and a kind outside that range, such as 0
// or 5, falls to index 4.
TEST_F(DataHolderComponentsTest, PulseTemplatesFollowTheKindAndThePhaseStaysBelowThePeriod) {
  struct Case {
    int32_t kind;
    uint32_t templateIndex;
    int32_t period, phase;
  };
  for (Case k : std::vector<Case>{{1, 0, 100, 34}, {4, 3, 7, 2}, {0, 4, 1234, 0}, {5, 4, 2000, 1234}, {2, 1, 0, 0}}) {
    SCOPED_TRACE(k.kind);
    // A new owner for each case keeps the front of the list unambiguous.
    owner = NewOwner();
    ASSERT_TRUE((Call<Cdecl, bool(U, U, int32_t, int32_t)>(kAttachTemplatePulseComponentAt, owner, 9, k.period, k.kind)));
    const TemplatePulseComponent& p = memory::Ref<TemplatePulseComponent>(Attached(owner).front());
    EXPECT_EQ(p.templ, kPulseTemplateAt[k.templateIndex]);
    EXPECT_EQ(p.phase, k.phase);
    EXPECT_EQ(p.period, k.period == 0 ? 1 : k.period);  // a period of 0 counts as 1
    EXPECT_EQ(p.valueA, 9u);
  }
}

// Both rounds attach to the same owner, so the second add finds the first component in the list
// and asks it about the newcomer. That is why the sibling slot needs a working answer here.
TEST_F(DataHolderComponentsTest, TypedComponentEHoldsItsValueOnlyWithTheFlag) {
  static constexpr uint32_t kAcceptsAt = dispatch::TitleEntry(14, 0xCF8);
  // Asked by the list's add of the newcomer about each component already attached.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAcceptsAt, [](uint32_t self, uint32_t sibling) {
    EXPECT_NE(self, sibling);
    return 1u;
  });
  // Table slots are four bytes wide, so the slot number is scaled by 4 to reach the entry that
  // gets the fake's address.
  PlantU32(kTypedComponentEVtable + 4 * kAcceptsSiblingSlot, kAcceptsAt);
  const uint32_t point = Alloc(12);
  // Only y is given a value of its own; finding 3.0 at point.y shows that the constructor copied
  // from the caller's vector at the right offset.
  memory::StoreF32(point + 4, 3.0f);
  for (uint8_t flag : {0, 1}) {
    ASSERT_TRUE((Call<Cdecl, bool(U, U, U, U, U, U, U, uint8_t)>(kAttachTypedComponentEAt, owner, point, 77, 2, 3, 4,
                                                                  5, flag)));
    const TypedComponentE& e = memory::Ref<TypedComponentE>(Attached(owner).front());
    // The value 77 is stored in valueA in both rounds, but heldValue receives it only when the
    // flag is set and is 0 otherwise.
    EXPECT_EQ(e.heldValue, flag ? 77u : 0u);
    EXPECT_EQ(e.valueA, 77u);
    EXPECT_EQ(e.valueE, 5u);
    EXPECT_EQ(e.point.y, 3.0f);
    EXPECT_EQ(e.base.vtable, kTypedComponentEVtable);
  }
  EXPECT_EQ(lastSize, 56u);
}

TEST_F(DataHolderComponentsTest, RangesAreEndlessWhenNegativeAndComeInTwosOrFours) {
  ASSERT_TRUE((Call<Cdecl, bool(U, U, int32_t, float, float, U)>(kAttachRangeComponentAt, owner, 3, -1, 2.0f, 5.5f, 8)));
  const RangeComponent& r = memory::Ref<RangeComponent>(Attached(owner).front());
  EXPECT_EQ(r.endless, 1u);
  EXPECT_EQ(r.span, 3.5f);
  EXPECT_EQ(r.index, 3u);
  // Only a negative duration is endless.
  for (int32_t duration : {0, 1}) {
    const uint32_t o = NewOwner();
    ASSERT_TRUE((Call<Cdecl, bool(U, U, int32_t, float, float, U)>(kAttachRangeComponentAt, o, 1, duration, 2.0f, 1.0f, 8)));
    const RangeComponent& d = memory::Ref<RangeComponent>(Attached(o).front());
    EXPECT_EQ(d.endless, 0u) << duration;
    EXPECT_EQ(d.duration, duration);
    EXPECT_EQ(d.span, -1.0f);
  }
  struct Case {
    uint8_t four;
    std::vector<uint32_t> indices;  // newest first
  };
  // Because the list has the newest component first, attaching indices 0, 1, 2, 3 in that order is
  // read back as 3, 2, 1, 0.
  for (Case k : std::vector<Case>{{0, {1, 0}}, {1, {3, 2, 1, 0}}}) {
    const uint32_t o = NewOwner();
    EXPECT_TRUE((Call<Cdecl, bool(U, int32_t, uint8_t)>(kAttachRangeComponentSetAt, o, 40, k.four)));
    std::vector<uint32_t> indices;
    for (uint32_t a : Attached(o)) {
      indices.push_back(memory::Ref<RangeComponent>(a).index);
      EXPECT_EQ(memory::Ref<RangeComponent>(a).endless, 0u);
      EXPECT_EQ(memory::Ref<RangeComponent>(a).valueA, 4u);
    }
    EXPECT_EQ(indices, k.indices);
  }
}

// Attaching looks up the colour from the source's type number, stores it, and passes it on to the
// template routine. When the type has no colour, attach returns false, the storage is freed and
// the template routine is not called.
TEST_F(DataHolderComponentsTest, TemplateReinitRecoloursByTypeAndASourceWithoutColourAttachesNothing) {
  memory::Store32(kHolderTestGameTick, 500);
  std::vector<std::vector<uint32_t>> reinits;
  // The fake checks the template address and the three floats itself and records only the twelve
  // integer arguments. The recorded list therefore has fewer entries than the call has arguments.
  Fake<Cdecl, void(U, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>(
      kHolderTestReinitAt, [&](U def, U a, U b, U cc, U d, U e, U f, U g, U h, float s1, float s2, float z, U i, U j,
                               U k, U l) {
        EXPECT_EQ(def, kTypeColourTemplate);
        EXPECT_EQ(s1, kTemplateSpread());
        EXPECT_EQ(s2, kTemplateSpread());
        EXPECT_EQ(z, 0.0f);
        reinits.push_back({a, b, cc, d, e, f, g, h, i, j, k, l});
      });
  const uint32_t source = Alloc(256);
  memory::Store32(source + kCollectibleTypeNumberOffset, 2);
  ASSERT_TRUE((Call<Cdecl, bool(U, U)>(kAttachTemplateReinitComponentAt, owner, source)));
  const TemplateReinitComponent& t = memory::Ref<TemplateReinitComponent>(Attached(owner).front());
  EXPECT_EQ(std::vector<int32_t>(t.colour, t.colour + 4), (std::vector<int32_t>{128, 0, 218, 22}));
  EXPECT_EQ(t.createdTick, 500);
  EXPECT_EQ(t.source, source);
  ASSERT_EQ(reinits.size(), 1u);
  // Type 2 gives the colour 128, 0, 218, 22. It is passed twice in a row, followed by the four
  // constants 1, 1, 7, 0.
  EXPECT_EQ(reinits[0], (std::vector<uint32_t>{128, 0, 218, 22, 128, 0, 218, 22, 1, 1, 7, 0}));
  EXPECT_FALSE((Call<Cdecl, bool(U, U)>(kAttachTemplateReinitComponentAt, owner, source)));  // one per owner
  // Type 6 has no colour: the component ends itself and nothing is attached.
  const uint32_t other = NewOwner();
  memory::Store32(source + kCollectibleTypeNumberOffset, 6);
  EXPECT_FALSE((Call<Cdecl, bool(U, U)>(kAttachTemplateReinitComponentAt, other, source)));
  EXPECT_TRUE(Attached(other).empty());
  EXPECT_TRUE(OwnerListMembers(RegistryList.kAddress).empty());
  // One free in total: it belongs to the type 6 component, so the refused duplicate above freed
  // nothing.
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(reinits.size(), 1u);
}

// Types 0 and 5 are the ends of the coloured range, and 9 lies outside it. For 9 the routine
// writes 255 to the first three outputs and leaves the fourth as the caller had it.
TEST_F(DataHolderComponentsTest, TypeColoursFollowTheSixKinds) {
  struct Case {
    int32_t type;
    std::vector<uint32_t> colour;
  };
  const uint32_t object = Alloc(256), out = Alloc(16);
  for (Case k : std::vector<Case>{{0, {236, 29, 0, 44}}, {5, {178, 128, 0, 28}}, {9, {255, 255, 255, 99}}}) {
    memory::Store32(object + kCollectibleTypeNumberOffset, uint32_t(k.type));
    // Reset before each call, because a surviving 99 is how the test sees that the fourth output
    // was not written.
    memory::Store32(out + 12, 99);
    Call<Cdecl, void(U, U, U, U, U)>(kGetTypeColourAt, object, out, out + 4, out + 8, out + 12);
    EXPECT_EQ((std::vector<uint32_t>{memory::Load32(out), memory::Load32(out + 4), memory::Load32(out + 8),
                                     memory::Load32(out + 12)}),
              k.colour);
  }
}

// One per owner: the component holds its owner, the game tick of its creation and its value.
TEST_F(DataHolderComponentsTest, TickStampsKeepTheirOwnerTickAndValue) {
  memory::Store32(kHolderTestGameTick, 4321);
  ASSERT_TRUE((Call<Cdecl, bool(U, U)>(kAttachTickStampComponentAt, owner, 0x5A5A1234u)));
  EXPECT_EQ(lastSize, 20u);
  ASSERT_EQ(Attached(owner).size(), 1u);
  const uint32_t t = Attached(owner).front();
  // This is a reference into guest memory, not a copy, so the checks after the refused attach read
  // the component as it is then.
  const TickStampComponent& stamp = memory::Ref<TickStampComponent>(t);
  EXPECT_EQ(stamp.createdTick, 4321);
  EXPECT_EQ(stamp.valueA, 0x5A5A1234u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, t + offsetof(RegisteredObject, owner))), owner);
  // The tick moves on before the second attempt. If the refused attach rewrote the existing stamp,
  // createdTick would become 4400 instead of staying 4321.
  memory::Store32(kHolderTestGameTick, 4400);
  EXPECT_FALSE((Call<Cdecl, bool(U, U)>(kAttachTickStampComponentAt, owner, 7u)));
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{t});
  EXPECT_EQ(stamp.createdTick, 4321);
  EXPECT_EQ(stamp.valueA, 0x5A5A1234u);
  // Another owner gets its own.
  const uint32_t other = NewOwner();
  ASSERT_TRUE((Call<Cdecl, bool(U, U)>(kAttachTickStampComponentAt, other, 7u)));
  const uint32_t second = Attached(other).front();
  EXPECT_EQ(memory::Ref<TickStampComponent>(second).createdTick, 4400);
  EXPECT_EQ(memory::Ref<TickStampComponent>(second).valueA, 7u);
  EXPECT_EQ(TypeOf(second), TypeOf(t));
}

// Each name has a slot of 256 bytes starting at offset 36, so name 3 begins at 36 + 768 = 804. Ten
// slots after the 36-byte head give the 2596 bytes checked at the end.
TEST_F(DataHolderComponentsTest, NameSetsCopyTheirTenNamesOnce) {
  // The texts must be in place before the attach, since the constructor copies them at that
  // moment. Numbering them makes a swapped or repeated slot visible.
  for (uint32_t i = 0; i < kNameSetCount; ++i) PlantString(kNameSetTextAt[i], "board text " + std::to_string(i));
  const uint32_t point = Alloc(12);
  ASSERT_TRUE((Call<Cdecl, bool(U, U)>(kAttachNameSetComponentAt, owner, point)));
  EXPECT_FALSE((Call<Cdecl, bool(U, U)>(kAttachNameSetComponentAt, owner, point)));
  const uint32_t n = Attached(owner).front();
  for (uint32_t i = 0; i < kNameSetCount; ++i)
    EXPECT_EQ(memory::ReadGuestCString(n + offsetof(NameSetComponent, names) + 256 * i, 255),
              "board text " + std::to_string(i));
  EXPECT_EQ(lastSize, 2596u);
}

// The storage a constructor gets is filled with a pattern, so a field it leaves unwritten shows.
class MarkedHolderTest : public DataHolderComponentsTest {
 protected:
  void SetUp() override {
    DataHolderComponentsTest::SetUp();
    // Installed after the base set-up so that this allocator is the one in use. It still records
    // lastSize, which ExpectBase compares with the class size.
    Fake<Cdecl, uint32_t(uint32_t)>(kOwnerListTestOperatorNewAt, [this](uint32_t size) {
      lastSize = size;
      const uint32_t at = AllocFilled(size);
      for (uint32_t i = 0; i < size; ++i) memory::Store8(at + i, 0xC5);
      return at;
    });
  }
  // Takes the address of a handle field, not its contents, and returns the object that the handle
  // currently leads to.
  uint32_t HandleTarget(uint32_t handle) { return Call<Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, handle); }
  uint32_t Point(float x, float y, float z) {
    const uint32_t p = Alloc(12);
    memory::Ref<math::Vec3f>(p) = {x, y, z};
    return p;
  }
  // Compares against the fixture's owner member, so a test that switches owners must assign that
  // member first. It must also run before another allocation replaces lastSize.
  void ExpectBase(uint32_t comp, uint32_t table, uint32_t size) {
    EXPECT_EQ(memory::Load32(comp), table);
    EXPECT_EQ(HandleTarget(comp + offsetof(RegisteredObject, owner)), owner);
    EXPECT_EQ(lastSize, size);
  }
};

// Both stored points must equal the argument even after the caller's vector is overwritten. The
// marker would also show in the state word if the constructor did not clear it.
TEST_F(MarkedHolderTest, TypedComponentDCopiesItsPointTwice) {
  const uint32_t point = Point(1.5f, -2.5f, 3.25f);
  ASSERT_TRUE((Call<Cdecl, bool(U, U, U, U, uint8_t, uint8_t)>(kAttachTypedComponentDAt, owner, 0x1111u, point, 0x2222u,
                                                                uint8_t(0x33), uint8_t(0x44))));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kTypedComponentDVtable, 52);
  memory::Ref<math::Vec3f>(point) = {9.0f, 9.0f, 9.0f};  // copies, not the caller's point
  const TypedComponentD& d = memory::Ref<TypedComponentD>(at);
  EXPECT_EQ(d.valueA, 0x1111u);
  EXPECT_EQ(d.state, 0u);
  for (const math::Vec3f& v : {d.pointA, d.pointB}) {
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.5f);
    EXPECT_EQ(v.z, 3.25f);
  }
  EXPECT_EQ(d.valueB, 0x2222u);
  EXPECT_EQ(d.flagA, 0x33);
  EXPECT_EQ(d.flagB, 0x44);
  // Always adds: a second one joins the first.
  ASSERT_TRUE((Call<Cdecl, bool(U, U, U, U, uint8_t, uint8_t)>(kAttachTypedComponentDAt, owner, 5u, point, 6u,
                                                                uint8_t(0), uint8_t(1))));
  EXPECT_EQ(Attached(owner).size(), 2u);
}

// The cleared word sits between the third and fourth values, so the arguments do not land in four
// consecutive fields. Reading the five words in layout order catches a value stored one place off.
TEST_F(MarkedHolderTest, TypedComponentFStoresItsFourValuesAroundAClearedState) {
  ASSERT_TRUE((Call<Cdecl, bool(U, U, U, U, U)>(kAttachTypedComponentFAt, owner, 0xA1u, 0xB2u, 0xC3u, 0xD4u)));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kTypedComponentFVtable, 32);
  const TypedComponentF& f = memory::Ref<TypedComponentF>(at);
  EXPECT_EQ((std::vector<uint32_t>{f.valueA, f.valueB, f.valueC, f.state, f.valueD}),
            (std::vector<uint32_t>{0xA1, 0xB2, 0xC3, 0, 0xD4}));
  ASSERT_TRUE((Call<Cdecl, bool(U, U, U, U, U)>(kAttachTypedComponentFAt, owner, 1u, 2u, 3u, 4u)));
  EXPECT_EQ(Attached(owner).size(), 2u);
}

// Different values in each field show a swapped pair of arguments. After the refused attach, the
// list and valueA must be as they were, so a duplicate neither replaces nor updates the first
// record.
TEST_F(MarkedHolderTest, ValueRecordIsOnePerOwner) {
  using Attach = bool(U, U, float, uint8_t, U, U);
  ASSERT_TRUE((Call<Cdecl, Attach>(kAttachValueRecordComponentAt, owner, 0x5151u, 2.75f, uint8_t(0x6A), 0x7171u, 0x8181u)));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kValueRecordVtable, 32);
  const ValueRecordComponent& v = memory::Ref<ValueRecordComponent>(at);
  EXPECT_EQ(v.valueA, 0x5151u);
  EXPECT_EQ(v.level, 2.75f);
  EXPECT_EQ(v.flag, 0x6A);
  EXPECT_EQ(v.valueB, 0x7171u);
  EXPECT_EQ(v.valueC, 0x8181u);
  EXPECT_FALSE((Call<Cdecl, Attach>(kAttachValueRecordComponentAt, owner, 1u, 1.0f, uint8_t(1), 1u, 1u)));
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{at});
  EXPECT_EQ(v.valueA, 0x5151u);
}

TEST_F(MarkedHolderTest, TypedComponentGHoldsItsLevelOnceAndAnswersYes) {
  ASSERT_TRUE((Call<Cdecl, bool(U, float)>(kAttachTypedComponentGAt, owner, 4.625f)));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kTypedComponentGVtable, 16);
  EXPECT_EQ(memory::Ref<TypedComponentG>(at).level, 4.625f);
  EXPECT_FALSE((Call<Cdecl, bool(U, float)>(kAttachTypedComponentGAt, owner, 1.0f)));
  EXPECT_EQ(memory::Ref<TypedComponentG>(at).level, 4.625f);
  EXPECT_EQ(Attached(owner).size(), 1u);
  for (uint32_t argument : {0u, 0x4D2u}) {
    // Starts the result register with all bits set. A routine that wrote only the low byte would
    // return 0xFFFFFF01, which fails the comparison with 1.
    c.eax = 0xFFFFFFFF;
    EXPECT_EQ((Call<Thiscall, uint32_t(U, U)>(kTypedComponentGAnswersYesAt, at, argument)), 1u);
    // In this calling convention the callee removes its stack argument, so the stack pointer has
    // to be back at the top after each call.
    EXPECT_EQ(c.esp, kStackTop);
  }
}

// The two holders of their owner: a handle that follows the owner, and their values.
TEST_F(MarkedHolderTest, OwnerHoldingComponentsHandleTheirOwner) {
  // Choice 0 selects template A. The value 3 shows that a nonzero choice other than 1 selects
  // template B.
  for (uint32_t choice : {0u, 3u}) {
    // The class allows one component per owner, so the second round needs a new owner. Assigning
    // the fixture's member keeps ExpectBase comparing with the right one.
    owner = NewOwner();
    ASSERT_TRUE((Call<Cdecl, bool(U, U, U)>(kAttachTypedComponentHAt, owner, 0x9A9Au, choice)));
    const uint32_t at = Attached(owner).at(0);
    ExpectBase(at, kTypedComponentHVtable, 28);
    const TypedComponentH& h = memory::Ref<TypedComponentH>(at);
    EXPECT_EQ(h.state, 0u);
    EXPECT_EQ(h.valueA, 0x9A9Au);
    EXPECT_EQ(h.templ, choice ? kHTemplateB : kHTemplateA) << choice;
    EXPECT_EQ(HandleTarget(at + offsetof(TypedComponentH, ownerRef)), owner);
    EXPECT_FALSE((Call<Cdecl, bool(U, U, U)>(kAttachTypedComponentHAt, owner, 1u, 1u)));
    EXPECT_EQ(Attached(owner).size(), 1u);
  }
  owner = NewOwner();
  ASSERT_TRUE((Call<Cdecl, bool(U, float)>(kAttachOwnerHandleComponentAt, owner, 7.125f)));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kOwnerHandleVtable, 20);
  EXPECT_EQ(HandleTarget(at + offsetof(OwnerHandleComponent, ownerRef)), owner);
  EXPECT_EQ(memory::Ref<OwnerHandleComponent>(at).level, 7.125f);
  EXPECT_FALSE((Call<Cdecl, bool(U, float)>(kAttachOwnerHandleComponentAt, owner, 1.0f)));
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{at});
  EXPECT_EQ(memory::Ref<OwnerHandleComponent>(at).level, 7.125f);
}

TEST_F(MarkedHolderTest, AnchorPointsSurroundTheOwnersPosition) {
  // Distinct offsets, so a swapped pair or sign shows.
  PlantF32(kAnchorRear.kAddress, 3.0f);
  PlantF32(kAnchorSide.kAddress, 5.0f);
  PlantF32(kAnchorFront.kAddress, 7.0f);
  PlantF32(kAnchorWing.kAddress, 11.0f);
  PlantF32(kAnchorNose.kAddress, 13.0f);
  PlantF32(kAnchorLowHeight.kAddress, 17.0f);
  PlantF32(kAnchorHighHeight.kAddress, 19.0f);
  PlantF32(kAnchorNoseHeight.kAddress, 23.0f);
  memory::Ref<core::GameObject>(owner).position = {100.0f, 200.0f, 300.0f};
  ASSERT_TRUE((Call<Cdecl, bool(U)>(kAttachAnchorPointsComponentAt, owner)));
  const uint32_t at = Attached(owner).at(0);
  ExpectBase(at, kAnchorPointsVtable, 72);
  // From the position 100, 200, 300: the first point subtracts the rear offset 3 from both x and y
  // and adds the low height 17, giving 97, 197, 317. The second uses the side offset 5, subtracted
  // from x and added to y. The next two add the front offset 7 to x and take the wing offset 11 to
  // either side in y. The last moves 13 forward and keeps y.
  const float expected[5][3] = {{97, 197, 317}, {95, 205, 317}, {107, 189, 319}, {107, 211, 319}, {113, 200, 323}};
  const AnchorPointsComponent& a = memory::Ref<AnchorPointsComponent>(at);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.anchors[i].x, expected[i][0]) << i;
    EXPECT_EQ(a.anchors[i].y, expected[i][1]) << i;
    EXPECT_EQ(a.anchors[i].z, expected[i][2]) << i;
  }
  ASSERT_TRUE((Call<Cdecl, bool(U)>(kAttachAnchorPointsComponentAt, owner)));
  EXPECT_EQ(Attached(owner).size(), 2u);
}

// Slot 20 of every class of the family: the common steps, and the two holders of a handle to
// their owner release it first.
TEST_F(DataHolderComponentsTest, DeletingDestructorsPutBackTheirTableReleaseTheirHandleAndFreeOnFlag) {
  using image_class_testing::DeletingDestructorCase;
  // These strings name the handle expected to be released by its byte offset: 24 in the H
  // component and 12 in the owner handle component. Deriving them with offsetof keeps them in step
  // with the layouts.
  const std::string ownerRefH = "links+" + std::to_string(offsetof(TypedComponentH, ownerRef));
  const std::string ownerRef = "links+" + std::to_string(offsetof(OwnerHandleComponent, ownerRef));
  image_class_testing::ExpectDeletingDestructors(
      *this,
      {{kTypedComponentDVtable, sizeof(TypedComponentD)}, {kTemplatePulseVtable, sizeof(TemplatePulseComponent)},
       {kAnchorPointsVtable, sizeof(AnchorPointsComponent)}, {kTypedComponentEVtable, sizeof(TypedComponentE)},
       {kTypedComponentFVtable, sizeof(TypedComponentF)}, {kNameSetVtable, sizeof(NameSetComponent)},
       {kValueRecordVtable, sizeof(ValueRecordComponent)}, {kTypedComponentGVtable, sizeof(TypedComponentG)},
       {kTickStampVtable, sizeof(TickStampComponent)}, {kTemplateReinitVtable, sizeof(TemplateReinitComponent)},
       {kTypedComponentHVtable, sizeof(TypedComponentH), {ownerRefH}},
       {kOwnerHandleVtable, sizeof(OwnerHandleComponent), {ownerRef}}, {kRangeVtable, sizeof(RangeComponent)}},
      freed);
}

}  // namespace
}  // namespace components
