/*
 * Drives the attach routines, the paired move's update and the deleting destructors through their
 * guest addresses, then reads guest memory to see what they did. The fixture supplies owners, a
 * component list per owner, and records of allocations and frees; setting refuseAdds makes a list
 * turn an add away. Most tests follow one pattern: attach, attach again, then look at the newest
 * component, which stands at the front of the list. Collaborators such as script references and
 * the kind registry are replaced by fakes that log their arguments, so a test can check the order
 * of calls as well as the outcome.
 */
#include "title/components/state_bit_components.h"

#include <string>
#include <vector>

#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"
#include "title/script/entries.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

// The first four are routines that the paired move test replaces with logging fakes. The last is
// the address where that test plants a script object's table pointer.
constexpr uint32_t kSmallTestRunSequenceAt = 0xCE418;
constexpr uint32_t kSmallTestApplyDefinitionAt = 0xCF9B2;
constexpr uint32_t kSmallTestWithByteCopyAt = 0x22AF6;
constexpr uint32_t kSmallTestWithByteDestroyAt = 0x22B1F;
constexpr uint32_t kSmallTestEmptyScript = 0x1DF280;

// Shared setup for the tests below. A class has to be planted here before a test attaches it or
// reads its table from the image, so a new image class needs its table added to SetUp.
class StateBitComponentsTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    for (uint32_t table : {kHandleByteComponentVtable, kStateBitComponentVtable, kStateBitComponentBVtable,
                           kScriptHandleComponentVtable, kScriptComponentVtable, kTypedComponentIVtable,
                           kKindObjectComponentVtable})
      image_class_testing::PlantImageComponentClass(*this, table);
    // This class is planted with its type record as well, because a test compares the attached
    // component's type with that fixed address.
    image_class_testing::PlantImageComponentClass(*this, kFloatValueComponentVtable, kFloatValueComponentType);
  }
  // Suits the factories whose one argument is the owner; those with further arguments spell out
  // their own signature, since the pushed arguments must match it.
  bool Attach(uint32_t at, uint32_t o) { return Call<Cdecl, bool(uint32_t)>(at, o); }
};

// The bit 0x200 is set by the attach itself, and the refused second attach leaves it set. The
// allocation count staying at 1 shows that the search comes before the allocation, so a refusal
// has nothing to free.
TEST_F(StateBitComponentsTest, ASecondStateBitComponentIsRefusedAndTheBitStays) {
  EXPECT_TRUE(Attach(kAttachStateBitComponentAt, owner));
  EXPECT_EQ(memory::Ref<core::GameObject>(owner).stateMaskLow & 0x200u, 0x200u);
  EXPECT_FALSE(Attach(kAttachStateBitComponentAt, owner));
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(lastSize, 16u);
  EXPECT_EQ(Attached(owner).size(), 1u);
  // Unchecked: a refused add still answers true and the refused one waits as the orphan.
  const uint32_t other = NewOwner();
  refuseAdds = true;
  EXPECT_TRUE(Attach(kAttachStateBitComponentAt, other));
  EXPECT_TRUE(Attached(other).empty());
  // The one member is the refused component, not the attached one: the marker B test below has two
  // attached and one refused and still counts one here.
  EXPECT_EQ(OwnerListMembers(RegistryList.kAddress).size(), 1u);
  EXPECT_TRUE(freed.empty());
}

// The byte at flags70 decides whether the requested mode is kept. Each case asks for 5: with 251
// the component holds 1, with 252 it holds 5. The pair sits on either side of the boundary, and 0
// and 255 cover the two ends of the byte's range.
TEST_F(StateBitComponentsTest, StateBitBKeepsItsModeOnlyOutsideTheSpawnSlots) {
  struct Case {
    uint8_t slotByte, mode;
  };
  for (Case k : std::vector<Case>{{251, 1}, {252, 5}, {0, 1}, {255, 5}}) {
    SCOPED_TRACE(int(k.slotByte));
    // A new owner for each case, since a second attach to the same owner could be refused and
    // would leave the earlier mode in place.
    const uint32_t o = NewOwner();
    memory::Ref<core::GameObject>(o).flags70 = k.slotByte;
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint8_t)>(kAttachStateBitComponentBAt, o, 5)));
    const StateBitComponentB& b = memory::Ref<StateBitComponentB>(Attached(o).front());
    EXPECT_EQ(b.mode, k.mode);
    EXPECT_EQ(b.value, 0u);
    EXPECT_EQ(memory::Ref<core::GameObject>(o).stateMaskLow & 0x200u, 0x200u);
  }
}

TEST_F(StateBitComponentsTest, ValueComponentsHoldTheirArgumentsOnce) {
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, float)>(kAttachTypedComponentIAt, owner, 2.5f)));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, float)>(kAttachTypedComponentIAt, owner, 3.5f)));
  const TypedComponentI& i = memory::Ref<TypedComponentI>(Attached(owner).front());
  EXPECT_EQ(i.scale, 1.0f);
  EXPECT_EQ(i.value, 2.5f);
  const uint32_t other = NewOwner();
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint8_t, uint32_t)>(kAttachHandleByteComponentAt, owner, 7, other)));
  // The owner already has a TypedComponentI, so the front of the list being the new component
  // shows that adds go to the head.
  const uint32_t h = Attached(owner).front();
  EXPECT_EQ(memory::Ref<HandleByteComponent>(h).value, 7u);
  // The field holds the address of a link record, not the object's own address; the object is
  // found in the word 12 bytes into that record.
  EXPECT_EQ(memory::Load32(memory::Ref<HandleByteComponent>(h).other + 12), other);
  // Flag 1 asks the deleting destructor to free the memory too, which is why the address turns up
  // in the freed list.
  Slot20(h, 1);
  EXPECT_EQ(memory::Ref<core::GameObject>(other).referrers, 0u);  // the handle went with it
  EXPECT_EQ(freed, std::vector<uint32_t>{h});
  EXPECT_TRUE(Attach(kAttachMarkerComponentCAt, owner));
  EXPECT_FALSE(Attach(kAttachMarkerComponentCAt, owner));
  // The float value component is found by the image's type record of its class.
  const uint32_t third = NewOwner();
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, float)>(kAttachFloatValueComponentAt, third, 4.25f)));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, float)>(kAttachFloatValueComponentAt, third, 1.5f)));
  EXPECT_EQ(TypeOf(Attached(third).front()), 0x1DDE60u);
  EXPECT_EQ(memory::Ref<FloatValueComponent>(Attached(third).front()).value, 4.25f);
}

// The 68-byte block component is attached once by the image's factory and found by the
// image's type record of its class.
TEST_F(StateBitComponentsTest, TheBlockComponentIsAttachedOnceUnderTheImageTypeRecord) {
  // The answers of both calls are not looked at; the list size below proves that the second call
  // added nothing.
  Call<Cdecl, bool(uint32_t)>(0x34D16, owner);
  Call<Cdecl, bool(uint32_t)>(0x34D16, owner);
  ASSERT_EQ(Attached(owner).size(), 1u);
  EXPECT_EQ(lastSize, 68u);
  EXPECT_EQ(TypeOf(Attached(owner).front()), 0x1DDED8u);
  // Only the six words are compared with zero. The member after them is not written by the
  // construction, so its contents are not something to rely on.
  for (uint32_t w : memory::Ref<BlockComponent>(Attached(owner).front()).words) EXPECT_EQ(w, 0u);
}

// These two factories do not search for an existing component, so two calls with the same
// reference leave two components. The component keeps its own copy of the reference, made by the
// copy routine, and must destroy that copy when it is deleted.
TEST_F(StateBitComponentsTest, ScriptComponentsAlwaysAdd) {
  // The fake copies the words at 4 and 8 and writes a table address in the first word, which is
  // enough to tell a copied reference from an untouched field.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(script::kScriptRefCopyAt, [](uint32_t self, uint32_t other) {
    memory::Store32(self, 0x1BA8C8);
    memory::Store32(self + 4, memory::Load32(other + 4));
    memory::Store32(self + 8, memory::Load32(other + 8));
    return self;
  });
  std::vector<uint32_t> destroyed;
  Fake<Thiscall, void(uint32_t)>(script::kScriptRefDtorAt, [&](uint32_t ref) { destroyed.push_back(ref); });
  const uint32_t ref = Alloc(12);
  memory::Store32(ref + 4, 0x4000);
  memory::Store32(ref + 8, 3);
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachScriptComponentAt, owner, ref)));
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachScriptComponentAt, owner, ref)));
  EXPECT_EQ(Attached(owner).size(), 2u);
  EXPECT_EQ(lastSize, 28u);
  // Index 2 is the word at offset 8 of the reference, where 3 was stored above.
  EXPECT_EQ(memory::Ref<ScriptComponent>(Attached(owner).front()).script[2], 3u);
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachScriptHandleComponentAt, owner, ref)));
  EXPECT_EQ(lastSize, 32u);
  const uint32_t first = Attached(owner).front();
  Slot20(first, 1);
  // A single entry also shows that the three attaches destroyed no reference of their own. The
  // offset is taken from ScriptComponent although the deleted component is a
  // ScriptHandleComponent; both place the script right after the base, at 12.
  EXPECT_EQ(destroyed, std::vector<uint32_t>{first + uint32_t(offsetof(ScriptComponent, script))});
}

// The component lives through exactly two updates here. The first runs the owner's steps, moves it
// and sets the bit 0x200000; the second clears that bit, detaches and frees the component and does
// not move again. The partner's handle has to be released on the way out, or its referrers would
// not return to zero.
TEST_F(StateBitComponentsTest, APairedMoveTakesTwoUpdates) {
  // The partner stands elsewhere; the owner's script comes from the empty script object.
  const uint32_t partner = NewOwner();
  memory::Ref<core::GameObject>(partner).position = {40, 50, 60};
  memory::Ref<core::GameObject>(owner).stateMaskLow = 0x20;
  static constexpr uint32_t kMoveToAt = dispatch::TitleEntry(14, 0xCE9);
  static constexpr uint32_t kNoSourceAt = dispatch::TitleEntry(14, 0xCEA);
  static constexpr uint32_t kMemberAt = dispatch::TitleEntry(14, 0xCEB);
  static constexpr uint32_t kHolderAt = dispatch::TitleEntry(14, 0xCEC);
  static constexpr uint32_t kRaiseAt = dispatch::TitleEntry(14, 0xCED);
  static constexpr uint32_t kEntryRefAt = dispatch::TitleEntry(14, 0xCEE);
  // The slots are patched in the owner's own table, so the update reaches these fakes by ordinary
  // virtual calls.
  const uint32_t table = memory::Load32(owner);
  memory::Store32(table + 4 * core::kSlotMoveTo, kMoveToAt);
  memory::Store32(table + 4 * 39, kNoSourceAt);
  memory::Store32(table + 4 * core::kSlotAnimation, kMemberAt);
  const uint32_t member = Alloc(4), holder = Alloc(4);
  // The position in each list is the slot number: the holder is fetched through slot 6 of the
  // member, and the raise goes through slot 4 of the holder.
  memory::Store32(member, MakeVtable({0, 0, 0, 0, 0, 0, kHolderAt}));
  memory::Store32(holder, MakeVtable({0, 0, 0, 0, kRaiseAt}));
  PlantU32(kSmallTestEmptyScript, MakeVtable({kEntryRefAt}));
  // The first update, logged in its order: each step with the object or record it is handed.
  std::vector<uint32_t> moves;
  std::vector<std::string> log;
  // Both are addresses chosen by the code under test for its temporaries. The fakes note them when
  // they are filled, so that later steps can be matched to the same storage.
  uint32_t ref = 0, wrapped = 0;
  auto who = [&](uint32_t o) { return std::string(o == owner ? "owner" : o == partner ? "partner" : "another"); };
  Fake<guest::Conv<guest::kCalleePops, guest::Reg::Ecx>, void(uint32_t, uint32_t)>(
      kMoveToAt, [&](uint32_t o, uint32_t at) {
        EXPECT_EQ(o, owner);
        moves.push_back(at);
        log.push_back("move");
      });
  // Slot 39 answers 0, and the entry is then asked of the empty script planted above.
  Fake<Thiscall, uint32_t(uint32_t)>(kNoSourceAt, [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return 0u;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kMemberAt, [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return member;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kHolderAt, [&](uint32_t m) {
    EXPECT_EQ(m, member);
    return holder;
  });
  // Tells the wrapped copy from the raw reference; handing over the unwrapped one would be logged
  // as another and fail the comparison.
  Fake<Thiscall, void(uint32_t, uint32_t)>(kRaiseAt, [&](uint32_t h, uint32_t w) {
    EXPECT_EQ(h, holder);
    log.push_back(w == wrapped ? "raise the wrapped" : "raise another");
  });
  // The result is returned through storage that the caller provides, so the fake has to answer
  // that same address.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kEntryRefAt, [&](uint32_t, uint32_t out, uint32_t name) {
    EXPECT_EQ(name, kPairedMoveEntryName);
    ref = out;
    log.push_back("entry");
    return out;
  });
  Fake<Cdecl, void(uint32_t)>(kSmallTestRunSequenceAt, [&](uint32_t o) { log.push_back("sequence " + who(o)); });
  Fake<Cdecl, void(uint32_t)>(kSmallTestApplyDefinitionAt, [&](uint32_t o) { log.push_back("definition " + who(o)); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kSmallTestWithByteCopyAt,
                                                         [&](uint32_t self, uint32_t from, uint32_t mode) {
                                                           EXPECT_EQ(from, ref);
                                                           wrapped = self;
                                                           log.push_back("wrap " + std::to_string(mode));
                                                           return self;
                                                         });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSmallTestWithByteDestroyAt, [&](uint32_t self, uint32_t flags) {
    EXPECT_EQ(self, wrapped);
    log.push_back("unwrap " + std::to_string(flags));  // 0: destroyed in place, not freed
    return self;
  });
  Fake<Thiscall, void(uint32_t)>(script::kScriptRefDtorAt, [&](uint32_t r) {
    log.push_back(r == ref ? "unref" : "unref another");
  });

  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachPairedMoveComponentAt, owner, partner)));
  // Attaching changes the list state of both objects, the owner before the partner.
  EXPECT_EQ(listState10, (std::vector<uint32_t>{owner, partner}));
  const uint32_t p = Attached(owner).front();
  // The update is read from the component's table, as the update walk would find it, so this also
  // checks that the slot is filled.
  const uint32_t update = memory::Load32(memory::Load32(p) + 4 * kComponentUpdateSlot);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(update, p, 0u)));
  // The argument is the address of the partner's position field, not a copy of its coordinates.
  EXPECT_EQ(moves, std::vector<uint32_t>{partner + uint32_t(offsetof(core::GameObject, position))});
  // The owner's sequence and definition, its script's entry wrapped in the object-script mode
  // and raised, both temporaries destroyed, then the move onto the partner.
  EXPECT_EQ(log, (std::vector<std::string>{"sequence owner", "definition owner", "entry", "wrap 19",
                                           "raise the wrapped", "unwrap 0", "unref", "move"}));
  EXPECT_EQ(memory::Ref<core::GameObject>(owner).stateMaskLow & 0x200200u, 0x200200u);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(update, p, 0u)));
  EXPECT_EQ(memory::Ref<core::GameObject>(owner).stateMaskLow & 0x200200u, 0x200u);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
  EXPECT_EQ(memory::Ref<core::GameObject>(partner).referrers, 0u);
  // Still one move after two updates: the second does the cleanup alone.
  EXPECT_EQ(moves.size(), 1u);
}

// The marker has no fields beyond the base, so its type is what sets it apart. The test covers a
// duplicate, a marker of another class on the same owner, and an add that the list refuses.
TEST_F(StateBitComponentsTest, MarkerBIsOnePerOwnerAndAnswersTrueWhenRefused) {
  EXPECT_TRUE(Attach(kAttachMarkerComponentBAt, owner));
  EXPECT_EQ(lastSize, sizeof(RegisteredObject));
  ASSERT_EQ(Attached(owner).size(), 1u);
  const uint32_t made = Attached(owner).front();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, made + offsetof(RegisteredObject, owner))), owner);
  EXPECT_FALSE(Attach(kAttachMarkerComponentBAt, owner));
  EXPECT_EQ(allocations, 1);
  // Another class's marker does not count as this one.
  EXPECT_TRUE(Attach(kAttachMarkerComponentCAt, owner));
  EXPECT_NE(TypeOf(Attached(owner).front()), TypeOf(made));
  const uint32_t other = NewOwner();
  refuseAdds = true;
  EXPECT_TRUE(Attach(kAttachMarkerComponentBAt, other));
  EXPECT_TRUE(Attached(other).empty());
  EXPECT_EQ(OwnerListMembers(RegistryList.kAddress).size(), 1u);
  EXPECT_TRUE(freed.empty());
}

// The holder of a kind-21 object made through the kind registry for its owner; the object is
// its to read, not to delete.
TEST_F(StateBitComponentsTest, TheKindObjectComponentMakesAKind21ObjectForItsOwner) {
  constexpr uint32_t kRegistry = 0x7A040;
  struct Made {
    uint32_t registry, owner;
    int32_t kind;
  };
  std::vector<Made> made;
  // The fake registry reads this variable at the time of the call, so the test can change the
  // answer between constructions.
  uint32_t answer = 0x7B100;
  Fake<Cdecl, uint32_t()>(0xEE9A2, [] { return kRegistry; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xF25FF, [&](uint32_t registry, uint32_t o, int32_t kind) {
    made.push_back({registry, o, kind});
    return answer;
  });
  // The second round makes the registry answer 0: the construction still completes, returns its
  // own address and stores the 0, so a reader of kindObject must allow for null.
  for (uint32_t result : {0x7B100u, 0u}) {
    answer = result;
    made.clear();
    const uint32_t at = AllocFilled(sizeof(KindObjectComponent));
    // A known pattern fills the memory first, so a field that the constructor skipped would show
    // it; value, at offset 12, would read 0x5A5A000C instead of 0.
    for (uint32_t i = 0; i < sizeof(KindObjectComponent); i += 4) memory::Store32(at + i, 0x5A5A0000u + i);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kKindObjectComponentConstructAt, at, owner)), at);
    const KindObjectComponent& k = memory::Ref<KindObjectComponent>(at);
    EXPECT_EQ(k.base.vtable, KindObjectComponentVtable());
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, at + offsetof(RegisteredObject, owner))), owner);
    EXPECT_EQ(k.value, 0u);
    EXPECT_EQ(k.kindObject, result);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].registry, kRegistry);
    EXPECT_EQ(made[0].owner, owner);
    EXPECT_EQ(made[0].kind, 21);
    // A construction of a component deletes the orphan this one would have left.
    DeleteComponent(c, at);
  }
  // Its factory: one per owner, true even when the list refuses it.
  answer = 0x7B200;
  made.clear();
  const uint32_t o = NewOwner();
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t)>(kAttachKindObjectComponentAt, o)));
  ASSERT_EQ(Attached(o).size(), 1u);
  EXPECT_EQ(memory::Ref<KindObjectComponent>(Attached(o).front()).kindObject, 0x7B200u);
  EXPECT_EQ(lastSize, sizeof(KindObjectComponent));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(kAttachKindObjectComponentAt, o)));
  // The refused second attach asked the registry for nothing, so no extra kind object is made.
  EXPECT_EQ(made.size(), 1u);
  const uint32_t refusing = NewOwner();
  refuseAdds = true;
  // Drops the deletions of the loop above, leaving the check at the end to speak for the refused
  // attach alone.
  freed.clear();
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t)>(kAttachKindObjectComponentAt, refusing)));
  EXPECT_TRUE(Attached(refusing).empty());
  EXPECT_TRUE(freed.empty());
}

// Slot 20 of every class of the family: the common steps, with what each holder releases first
// (the script holder's target handle before its script).
TEST_F(StateBitComponentsTest, DeletingDestructorsReleaseWhatTheyHoldBeforeTheBase) {
  const auto links = [](size_t at) { return "links+" + std::to_string(at); };
  const auto script = [](size_t at) { return "script+" + std::to_string(at); };
  image_class_testing::ExpectDeletingDestructors(
      *this,
      {{kStateBitComponentVtable, sizeof(StateBitComponent)},
       {kStateBitComponentBVtable, sizeof(StateBitComponentB)},
       {kFloatValueComponentVtable, sizeof(FloatValueComponent)},
       {kTypedComponentIVtable, sizeof(TypedComponentI)},
       {kKindObjectComponentVtable, sizeof(KindObjectComponent)},
       {kHandleByteComponentVtable, sizeof(HandleByteComponent), {links(offsetof(HandleByteComponent, other))}},
       {kScriptHandleComponentVtable, sizeof(ScriptHandleComponent),
        {links(offsetof(ScriptHandleComponent, target)), script(offsetof(ScriptHandleComponent, script))}},
       {kScriptComponentVtable, sizeof(ScriptComponent), {script(offsetof(ScriptComponent, script))}}},
      freed);
}

}  // namespace
}  // namespace components
