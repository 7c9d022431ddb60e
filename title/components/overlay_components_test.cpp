#include "title/components/overlay_components.h"

#include <initializer_list>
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
  static constexpr uint32_t MemberSlotAt(uint32_t n) { return dispatch::TitleEntry(14, 0xAB0 + n); }

  void SetUp() override {
    ComponentOwnerTest::SetUp();
    // The owner's members: a model member that gives the control member, and the attachment member.
    auto record = [this](std::initializer_list<std::pair<uint32_t, uint32_t>> slots) {
      uint32_t r = Alloc(8), table = Alloc(4 * 8);
      memory::Store32(r, table);
      for (const auto& [slot, at] : slots) memory::Store32(table + 4 * slot, at);
      return r;
    };
    const uint32_t control = record({{6, MemberSlotAt(0)}, {7, MemberSlotAt(1)}});
    const uint32_t model = record({{6, MemberSlotAt(6)}});
    const uint32_t attachment = record({{2, MemberSlotAt(2)}, {3, MemberSlotAt(3)}});
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(35), [model](uint32_t) { return model; });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(37), [attachment](uint32_t) { return attachment; });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(19), [this](uint32_t) { return ready; });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(6), [control](uint32_t) { return control; });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(2), [this](uint32_t) { return attachmentFlags; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(MemberSlotAt(3), [this](uint32_t, uint32_t f) { attachmentFlags = f; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MemberSlotAt(0), [this](uint32_t, uint32_t o, uint32_t f) {
      EXPECT_EQ(o, owner);
      EXPECT_EQ(f, 8u);
      ++controlRaises;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MemberSlotAt(1), [this](uint32_t, uint32_t o, uint32_t f) {
      EXPECT_EQ(o, owner);
      EXPECT_EQ(f, 8u);
      ++controlClears;
    });
    const uint32_t renderTable = Alloc(4 * 8);
    memory::Store32(renderTable + 8, RenderSlot(2));
    memory::Store32(renderTable + 16, RenderSlot(4));
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [renderTable](uint32_t self) {
      memory::Store32(self, renderTable);
      return self;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [](uint32_t) {});
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t self) { return self; });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [](uint32_t) {});
    Fake<Thiscall, void(uint32_t)>(0x146F7, [](uint32_t) {});
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(2), [](uint32_t, uint32_t) {});
    Fake<Thiscall, void(uint32_t, uint32_t)>(RenderSlot(4), [](uint32_t, uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [](uint32_t object, int32_t, uint32_t, uint32_t, uint32_t) { return object; });
  }
  static constexpr uint32_t RenderSlot(uint32_t n) { return dispatch::TitleEntry(14, 0xAB8 + n); }

  bool AttachA(int32_t duration) {
    return Call<Cdecl, bool(uint32_t, int32_t)>(kAttachTypedComponentAAt, owner, duration);
  }
  bool AttachB(uint8_t force) { return Call<Cdecl, bool(uint32_t, uint8_t)>(kAttachTypedComponentBAt, owner, force); }

  uint32_t member = 0, ready = 1, attachmentFlags = 0;
  int controlRaises = 0, controlClears = 0;
};

TEST_F(OverlayComponentsTest, RefusingOwnersGetNoOverlay) {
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
}

TEST_F(OverlayComponentsTest, TheAttachmentMarkIsUndoneOnlyWhenThisComponentSetIt) {
  struct Case {
    uint32_t flagsBefore, flagsAfter;
  } cases[] = {{0, 0}, {1, 1}, {0x100, 0x100}};  // only the low byte counts
  for (const Case& k : cases) {
    attached.clear();
    attachmentFlags = k.flagsBefore;
    ASSERT_TRUE(AttachA(30));
    EXPECT_EQ(attachmentFlags & 1, 1u);
    Delete(attached[0]);
    EXPECT_EQ(attachmentFlags, k.flagsAfter) << k.flagsBefore;
  }
  EXPECT_EQ(controlRaises, 3);
  EXPECT_EQ(controlClears, 3);
}

}  // namespace
}  // namespace components
