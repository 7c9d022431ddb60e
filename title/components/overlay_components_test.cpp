/*
 * Tests the two overlay attach entry points, A and B, against an owner built from fakes. SetUp
 * wires the owner's slots to small records whose own slots check which object they are asked of,
 * and gathers the effects in flags, counters and two logs. The tests set the owner's state, attach
 * through the guest entry points and compare those records, in some cases after deleting the
 * component as well. The fakes read the fixture's fields when called, so a test can change the
 * owner between two attaches.
 */
#include "title/components/overlay_components.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "title/components/entries.h"
#include "title/components/test_component_owner.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class OverlayComponentsTest : public testing_owner::ComponentOwnerTest {
 protected:
  // Entry numbers for the member fakes. RenderSlot starts 8 further on, so n has to stay below 8
  // here or a member fake would replace a render fake.
  static constexpr uint32_t MemberSlotAt(uint32_t n) { return dispatch::TitleEntry(14, 0xAB0 + n); }

  void SetUp() override {
    ComponentOwnerTest::SetUp();
    // The owner's members: a model member that gives the control member, and the attachment member.
    auto record = [this](std::initializer_list<std::pair<uint32_t, uint32_t>> slots) {
      // An object of 8 bytes whose first word points to a table of eight slots, so a slot number
      // above 7 would write past the table. Slot 6, for example, is stored at byte 24.
      uint32_t r = Alloc(8), table = Alloc(4 * 8);
      memory::Store32(r, table);
      for (const auto& [slot, at] : slots) memory::Store32(table + 4 * slot, at);
      return r;
    };
    const uint32_t control = record({{6, MemberSlotAt(0)}, {7, MemberSlotAt(1)}});
    const uint32_t model = record({{6, MemberSlotAt(6)}});
    const uint32_t attachment = record({{2, MemberSlotAt(2)}, {3, MemberSlotAt(3)}});
    // Each slot is asked of its own object: the owner, its model object, control and attachment members.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(35), [this, model](uint32_t o) {
      EXPECT_EQ(o, owner);
      return model;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(37), [this, attachment](uint32_t o) {
      EXPECT_EQ(o, owner);
      return attachment;
    });
    // Reads ready at call time, so a test that sets it to 0 after SetUp makes the owner refuse
    // from then on.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(19), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return ready;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(6), [model, control](uint32_t m) {
      EXPECT_EQ(m, model);
      return control;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(2), [this, attachment](uint32_t a) {
      EXPECT_EQ(a, attachment);
      return attachmentFlags;
    });
    // The write lands in the same word that slot 2 reads, so a mark set at attach is what slot 2
    // answers when the component is deleted.
    Fake<Thiscall, void(uint32_t, uint32_t)>(MemberSlotAt(3), [this, attachment](uint32_t a, uint32_t f) {
      EXPECT_EQ(a, attachment);
      attachmentFlags = f;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MemberSlotAt(0), [this, control](uint32_t m, uint32_t o,
                                                                                        uint32_t f) {
      EXPECT_EQ(m, control);
      EXPECT_EQ(o, owner);
      EXPECT_EQ(f, 8u);
      ++controlRaises;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MemberSlotAt(1), [this, control](uint32_t m, uint32_t o,
                                                                                        uint32_t f) {
      EXPECT_EQ(m, control);
      EXPECT_EQ(o, owner);
      EXPECT_EQ(f, 8u);
      ++controlClears;
    });
    // Slot 2 lies at byte 8 and slot 4 at byte 16. The constructor fake below plants this table in
    // the render part, which routes the part's later slot calls to the logging fakes.
    const uint32_t renderTable = Alloc(4 * 8);
    memory::Store32(renderTable + 8, RenderSlot(2));
    memory::Store32(renderTable + 16, RenderSlot(4));
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [renderTable](uint32_t self) {
      memory::Store32(self, renderTable);
      return self;
    });
    // The members' steps, each logged with its member's place in its component.
    auto log = [this](const char* what, uint32_t at) { members.push_back(what + std::string(" ") + std::to_string(at)); };
    Fake<Thiscall, void(uint32_t)>(0x10513A, [log](uint32_t self) { log("render part gone", self); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t self) { return self; });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [log](uint32_t player) { log("animation cleared", player); });
    Fake<Thiscall, void(uint32_t)>(0x146F7, [log](uint32_t player) { log("animation reset", player); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(2), [this, log](uint32_t part, uint32_t item) {
      log("render part first", part);
      items.push_back(item);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(4), [this, log](uint32_t part, uint32_t item) {
      log("render part second", part);
      items.push_back(item);
    });
    // The type conversion answers with the same object, so a registered object found on the owner
    // is taken for a TypedComponentA; the two expectations pin the direction of the conversion.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [](uint32_t object, int32_t, uint32_t from, uint32_t to, uint32_t) {
          EXPECT_EQ(from, RegisteredObjectTypeId());
          EXPECT_EQ(to, TypedComponentAType());
          return object;
        });
  }
  static constexpr uint32_t RenderSlot(uint32_t n) { return dispatch::TitleEntry(14, 0xAB8 + n); }

  bool AttachA(int32_t duration) {
    return Call<Cdecl, bool(uint32_t, int32_t)>(kAttachTypedComponentAAt, owner, duration);
  }
  bool AttachB(uint8_t force) { return Call<Cdecl, bool(uint32_t, uint8_t)>(kAttachTypedComponentBAt, owner, force); }

  uint32_t member = 0, ready = 1, attachmentFlags = 0;
  int controlRaises = 0, controlClears = 0;
  std::vector<std::string> members;
  std::vector<uint32_t> items;
};

TEST_F(OverlayComponentsTest, RefusingOwnersGetNoOverlay) {
  // The 0x40 bit is enough to refuse, as ready is still 1. The second half clears the word and
  // drops ready instead, and there force does not help.
  memory::Store32(owner + 84, 0x40);
  EXPECT_FALSE(AttachA(30));
  EXPECT_FALSE(AttachB(0));
  EXPECT_TRUE(attached.empty());
  ready = 0;
  memory::Store32(owner + 84, 0);
  EXPECT_FALSE(AttachA(30));
  EXPECT_FALSE(AttachB(1));
  EXPECT_TRUE(attached.empty());
}

TEST_F(OverlayComponentsTest, ForceSkipsOnlyTheStateTest) {
  memory::Store32(owner + 84, 0x2);
  // B keeps no single instance: two forced attaches leave two components, where a second attach of
  // A only refreshes the first.
  EXPECT_TRUE(AttachB(1));
  EXPECT_TRUE(AttachB(1));  // each attach adds one more
  EXPECT_EQ(attached.size(), 2u);
  EXPECT_EQ(attachmentFlags & 1, 1u);
}

TEST_F(OverlayComponentsTest, ASecondAttachOnlyRefreshesTheDuration) {
  EXPECT_TRUE(AttachA(30));
  EXPECT_FALSE(AttachA(90));
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(Ptr<TypedComponentA>(attached[0])->duration, 90);
  EXPECT_EQ(AskedOf(41), std::vector<uint32_t>{owner});
}

TEST_F(OverlayComponentsTest, TheAttachmentMarkIsUndoneOnlyWhenThisComponentSetIt) {
  // Traced: 0 becomes marked at attach and is cleared again on delete; 1 was marked before, so the
  // delete leaves it; 0x100 has a low byte of 0, so it counts as unmarked, has bit 0 set while
  // attached and returns to 0x100.
  struct Case {
    uint32_t flagsBefore, flagsAfter;
  } cases[] = {{0, 0}, {1, 1}, {0x100, 0x100}};  // only the low byte counts
  for (const Case& k : cases) {
    // Emptied so that attached[0] is this round's component and not the one deleted in the last
    // round.
    attached.clear();
    attachmentFlags = k.flagsBefore;
    ASSERT_TRUE(AttachA(30));
    EXPECT_EQ(attachmentFlags & 1, 1u);
    Delete(attached[0]);
    EXPECT_EQ(attachmentFlags, k.flagsAfter) << k.flagsBefore;
  }
  // One raise and one clear for each of the three rounds: the control member is told whatever the
  // attachment flags were before.
  EXPECT_EQ(controlRaises, 3);
  EXPECT_EQ(controlClears, 3);
}

// The overlay's model: its first and second items handed to the render part's slots 2 and 4 and the
// animation's one track from the pack, then, when it goes, the animation reset and the render part
// destroyed.
TEST_F(OverlayComponentsTest, TheOverlayLoadsItsThreeItemsAndReleasesItsMembers) {
  for (bool a : {true, false}) {
    attached.clear();
    members.clear();
    items.clear();
    lookedUp.clear();
    ASSERT_TRUE(a ? AttachA(30) : AttachB(0));
    const uint32_t k = attached[0];
    const uint32_t render = k + (a ? offsetof(TypedComponentA, renderPart) : offsetof(TypedComponentB, renderPart));
    const uint32_t player = k + (a ? offsetof(TypedComponentA, animation) : offsetof(TypedComponentB, animation));
    ASSERT_EQ(lookedUp.size(), 3u);
    for (const LookedUp& l : lookedUp) {
      EXPECT_EQ(l.pack, lookedUp[0].pack);
      EXPECT_EQ(l.load, 1u);
    }
    EXPECT_EQ(items, (std::vector<uint32_t>{lookedUp[0].item, lookedUp[1].item}));
    // three items of their own
    EXPECT_NE(lookedUp[0].item, lookedUp[1].item);
    EXPECT_NE(lookedUp[0].item, lookedUp[2].item);
    EXPECT_NE(lookedUp[1].item, lookedUp[2].item);
    EXPECT_EQ(memory::Load32(player + 8), lookedUp[2].item);  // the track's clip
    Delete(k);
    const auto at = [](const char* what, uint32_t where) { return what + std::string(" ") + std::to_string(where); };
    // Compared after the delete, so one list covers both halves of the life: two item calls while
    // building, then the animation cleared and reset before the render part goes.
    EXPECT_EQ(members, (std::vector<std::string>{at("render part first", render), at("render part second", render),
                                                 at("animation cleared", player), at("animation reset", player),
                                                 at("render part gone", render)}))
        << a;
  }
}

}  // namespace
}  // namespace components
