/*
 * Exercises the TypedComponentL constructor, its deletion and DamageWhileAttached through their
 * guest entry points, against faked routines and object slots. The fixture's fields work both
 * ways: a test sets the attachment flags, parent handle or colour word that the fakes answer with,
 * then reads back the flags, poses and hits the fakes recorded. The answers have to be set before
 * the call that asks for them, because construction already reads the owner's state.
 */
#include "title/components/tint_component.h"

#include <string>
#include <vector>

#include "title/components/data_holder_components.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/core/game_object.h"
#include "title/math/handles_and_floats.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;

class TintComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The place in the list is the slot number. The zeros at 0, 1 and 4 only hold places, so that
    // entry 20 lands in slot 2 and entry 26 in slot 9.
    member = Alloc(16);
    memory::Store32(member, MakeVtable({0, 0, ComponentTestEntry(20), ComponentTestEntry(21), 0, ComponentTestEntry(22),
                                        ComponentTestEntry(23), ComponentTestEntry(24), ComponentTestEntry(25),
                                        ComponentTestEntry(26)}));
    // Slots are 32-bit words, hence the factor 4. Slot 3 answers the heading and slot 29 takes a
    // hit; the other four share entry 4, which hands out the one member object.
    for (uint32_t slot : {3u, 35u, 37u, 38u, 40u, 29u})
      memory::Store32(ownerTable + 4 * slot, slot == 3 ? ComponentTestEntry(27) : slot == 29 ? ComponentTestEntry(28)
                                                                                             : ComponentTestEntry(4));
    // The owner's slots, each asked of the owner.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(4), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return member;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(27), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      // The upper half is deliberately not zero: the component keeps a 16-bit heading, so only
      // 0x1234 may arrive in savedHeading.
      return 0xABCD1234u;
    });
    // One member object stands for the attachment (2, 3, 5, 8), the render part (9), the model
    // (6, then 7) and the motion values (9); each of its slots is asked of it.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(20), [this](uint32_t m) {
      EXPECT_EQ(m, member);
      return attachFlags;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(21), [this](uint32_t m, uint32_t f) {
      EXPECT_EQ(m, member);
      // Written to the same field that slot 2 reads, so a read after a write sees the new flags,
      // as it would on a real object.
      attachFlags = f;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(22), [this](uint32_t m) {
      EXPECT_EQ(m, member);
      return parentHandle;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(23), [this](uint32_t m) {
      EXPECT_EQ(m, member);
      return member;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(ComponentTestEntry(24), [this](uint32_t m, uint32_t o, uint32_t n) {
      EXPECT_EQ(m, member);
      poses.push_back({o, n});
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(25), [this](uint32_t m) {
      EXPECT_EQ(m, member);
      return attached ? 1u : 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(26), [this](uint32_t m) {
      EXPECT_EQ(m, member);
      return colourWord;
    });
    // The owner's hit slot: the record it is handed, and the record's strength then.
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(28), [this](uint32_t o, uint32_t record) {
      EXPECT_EQ(o, owner);
      // The strength is copied during the call, since the record is destroyed after the hit and
      // could not be read later.
      hits.push_back({record, memory::LoadF32(record + offsetof(math::HitRecord, strength))});
      ++hitRecords;
    });
    parentHandle = Alloc(4);
  }
  // Constructs a component for 40 steps without adding it to the owner's list; a test that needs
  // it there calls AddOrDelete itself. The level is what the threshold is derived from.
  uint32_t Build(int32_t level) {
    const uint32_t at = AllocFilled(sizeof(TypedComponentL));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(kTypedComponentLConstructAt, at, owner,
                                                                             0u, 40, level);
    return at;
  }
  uint32_t member = 0, attachFlags = 0, parentHandle = 0, parent = 0, colourWord = 0x44332211u;
  bool attached = false;
  // Counted apart from the list of hits so that the record's destructor fake can check that the
  // hit came first.
  int hitRecords = 0;
  std::vector<std::pair<uint32_t, float>> hits;
  std::vector<std::vector<uint32_t>> poses;
};

TEST_F(TintComponentTest, ConstructionRecordsColourHeadingAndThreshold) {
  // The threshold is the level divided by 8, rounded toward zero: -9 gives -1 and -7 gives 0. An
  // arithmetic shift right by 3 would give -2 and -1, which is why the negative cases are here.
  struct Case {
    int32_t level, threshold;
  } cases[] = {{7, 0}, {-9, -1}, {16, 2}, {-7, 0}};
  // Built first: each later construction deletes the unattached one before it.
  attachFlags = 3;
  const TypedComponentL& t = memory::Ref<TypedComponentL>(Build(0));
  EXPECT_EQ(t.wasAttached, 1);
  // From 0x44332211 the lowest byte, 0x11, is channel 0 and the highest, 0x44, is channel 3.
  EXPECT_EQ(t.startColour[0], 0x11u);
  EXPECT_EQ(t.startColour[3], 0x44u);
  EXPECT_EQ(t.currentColour[1], 0x22u);
  EXPECT_EQ(t.savedHeading, 0x1234);
  // Compares the low three bits only: bit 0 is set, bits 1 and 2 are clear, and nothing is
  // required of the higher bits.
  EXPECT_EQ(t.tintFlags & 7, 1);
  EXPECT_EQ(t.remaining, 40);
  EXPECT_EQ(t.total, 40);
  EXPECT_EQ(t.buildUp, 1u);
  for (const Case& k : cases) EXPECT_EQ(memory::Ref<TypedComponentL>(Build(k.level)).threshold, k.threshold) << k.level;
  // The stack pointer must be back at its start, which holds only if each guest call removed its
  // own arguments.
  EXPECT_EQ(c.esp, kStackTop);
  // Every channel whole, low byte first, also with the top bit set.
  colourWord = 0xF1C3A580u;
  const TypedComponentL& bright = memory::Ref<TypedComponentL>(Build(0));
  // All four bytes have their top bit set, so a sign-extended read would show, for instance
  // 0xFFFFFF80 instead of 0x80.
  const uint32_t channels[4] = {0x80, 0xA5, 0xC3, 0xF1};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(bright.startColour[k], channels[k]) << k;
    EXPECT_EQ(bright.currentColour[k], channels[k]) << k;
  }
}

// The destructor resets the list factor, restores the pose, clears the attachment flag it may
// have set, and deletes a companion only when there is one.
TEST_F(TintComponentTest, DestructionUndoesTheUpdatesSideEffects) {
  for (bool companion : {false, true}) {
    owner = MakeOwner();
    // The slots are written again for the new owner, apart from hit slot 29, which this test does
    // not need.
    for (uint32_t slot : {3u, 35u, 37u, 38u, 40u})
      memory::Store32(ownerTable + 4 * slot, slot == 3 ? ComponentTestEntry(27) : ComponentTestEntry(4));
    // Construction sees clear flags, so the flag found at deletion counts as the component's own
    // and is to be cleared.
    attachFlags = 0;
    const uint32_t t = Build(8);
    ASSERT_TRUE(AddOrDelete(c, owner, t));
    if (companion) ASSERT_TRUE((Call<Cdecl, bool(uint32_t)>(0x337A7, owner)));
    // The newest component stands first in the list, so the companion, added after the tint, is at
    // index 0.
    const uint32_t companionAt = companion ? Attached(owner)[0] : 0;
    // The companion is a G component: the image's class of that table.
    if (companion) {
      image_class_testing::PlantImageComponentClass(*this, kTypedComponentGVtable);
      memory::Store32(companionAt, kTypedComponentGVtable);
    }
    attachFlags = 5;
    // Emptied after construction and attachment, so that what follows counts the effects of the
    // deletion alone.
    freed.clear();
    listFloats.clear();
    poses.clear();
    DeleteComponent(c, t);
    EXPECT_EQ(listFloats, std::vector<float>{1.0f});
    EXPECT_EQ(poses, (std::vector<std::vector<uint32_t>>{{owner, 8}}));
    // 5 is bits 0 and 2; only bit 0 goes, and the unrelated bit 2 stays, leaving 4.
    EXPECT_EQ(attachFlags, 4u);
    EXPECT_EQ(freed.size(), companion ? 2u : 1u);
    EXPECT_TRUE(Attached(owner).empty());
  }
}

// Three calls cover the three paths: not attached does nothing, a live parent goes to the damage
// routine as attacker, and an empty parent handle goes through the owner's hit slot.
TEST_F(TintComponentTest, DamageWhileAttachedHitsFromTheParentOrThroughTheOwner) {
  std::vector<std::vector<float>> damage;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        // The OR of the three is zero only if each of them is zero.
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(target, owner);
        EXPECT_EQ(attacker, parent);
        damage.push_back({lo, hi, float(kind)});
      });
  // Takes the place of the colour answer SetUp gave this entry, because slot 9 also serves the
  // motion value. No colour is checked in this test.
  Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(26), [this](uint32_t m) {
    EXPECT_EQ(m, member);
    return 2.5;
  });
  // The record, built to refer to the owner, and destroyed after the hit.
  std::vector<std::string> record;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [&](uint32_t r, uint32_t o) {
    record.push_back("built " + std::to_string(r) + (o == owner ? " of the owner" : " of another"));
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [&](uint32_t r) {
    EXPECT_EQ(hitRecords, 1);
    record.push_back("destroyed " + std::to_string(r));
  });
  const uint32_t t = Build(0);
  Call<Thiscall, void(uint32_t)>(kDamageWhileAttachedAt, t);
  EXPECT_TRUE(damage.empty());
  attached = true;
  parent = Alloc(64);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, parentHandle, parent);
  Call<Thiscall, void(uint32_t)>(kDamageWhileAttachedAt, t);
  // Both ends of the damage range are twice the motion value, 2 * 2.5 = 5, so the amount is fixed.
  EXPECT_EQ(damage, (std::vector<std::vector<float>>{{5.0f, 5.0f, 32.0f}}));
  // Empties the handle while the member still reports itself attached, which leads to the hit
  // record instead of a second damage call.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, parentHandle, 0u);
  Call<Thiscall, void(uint32_t)>(kDamageWhileAttachedAt, t);
  EXPECT_EQ(hitRecords, 1);
  EXPECT_EQ(damage.size(), 1u);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].second, 5.0f);  // twice the value
  // The same address must appear in the construction, the hit and the destruction, in that order.
  const std::string at = std::to_string(hits[0].first);
  EXPECT_EQ(record, (std::vector<std::string>{"built " + at + " of the owner", "destroyed " + at}));
}

}  // namespace
}  // namespace components
