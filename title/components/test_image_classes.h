#pragma once
// What the image holds for a component class whose virtual table it gives, planted for tests
// (the image is not loaded there): the complete-object locator in front of the table, naming
// the class's type record in a two-class hierarchy over the component base, the component
// list's default walks (slots 0 to 4 do nothing and answer no) and AcceptsSibling (slot 5
// accepts), then the class's own slots bound with GUEST_VIRTUAL.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/component_classes.h"
#include "title/components/registered_object.h"
#include "title/components/entries.h"
#include "title/math/entries.h"
#include "title/script/entries.h"

namespace components::image_class_testing {

inline void ImageClassWalkIdle(uint32_t) {}
inline uint32_t ImageClassWalkAnswersNo(uint32_t, uint32_t) { return 0; }
inline void ImageClassWalkIdleWithArgument(uint32_t, uint32_t) {}
inline uint32_t ImageClassAcceptsSibling(uint32_t, uint32_t) { return 1; }

// Plants the class of table `vtable`. `type` is its type record where its address is known; with
// 0 a descriptor of the test's own stands for it. Returns the type record the locator names.
inline uint32_t PlantImageComponentClass(testing_guest::GuestTest& t, uint32_t vtable, uint32_t type = 0) {
  static const uint32_t idle = dispatch::RegisterHostCallback(
      &guest::Thunk<&ImageClassWalkIdle, guest::Thiscall>, "planted component walk");
  static const uint32_t answersNo = dispatch::RegisterHostCallback(
      &guest::Thunk<&ImageClassWalkAnswersNo, guest::Thiscall>, "planted component walk");
  static const uint32_t idleWithArgument = dispatch::RegisterHostCallback(
      &guest::Thunk<&ImageClassWalkIdleWithArgument, guest::Thiscall>, "planted component walk");
  static const uint32_t accepts = dispatch::RegisterHostCallback(
      &guest::Thunk<&ImageClassAcceptsSibling, guest::Thiscall>, "planted component accepts");
  if (!type) type = t.Alloc(0x48);
  // Locator (+0), hierarchy (+20), base array (+36), base descriptors of the class (+44) and
  // of the component base (+72).
  const uint32_t r = t.Alloc(100);
  memory::Store32(r + 12, type);
  memory::Store32(r + 16, r + 20);
  memory::Store32(r + 28, 2);
  memory::Store32(r + 32, r + 36);
  memory::Store32(r + 36, r + 44);
  memory::Store32(r + 40, r + 72);
  memory::Store32(r + 44, type);
  memory::Store32(r + 48, 1);
  memory::Store32(r + 56, 0xFFFFFFFFu);
  memory::Store32(r + 72, RegisteredObjectTypeId());
  memory::Store32(r + 84, 0xFFFFFFFFu);
  memory::Store32(vtable - 4, r);
  memory::Store32(vtable, idle);
  memory::Store32(vtable + 4, answersNo);
  for (uint32_t slot = 2; slot <= 4; ++slot) memory::Store32(vtable + 4 * slot, idleWithArgument);
  memory::Store32(vtable + 4 * kAcceptsSiblingSlot, accepts);
  dispatch::PlantVirtuals(vtable);
  return type;
}

// One class's deleting destructor (slot 20): its table, the size of its object, and what it
// releases before the base's destructor runs, in order: "links+N" for the handle at +N,
// "script+N" for the script reference at +N.
struct DeletingDestructorCase {
  uint32_t table;
  uint32_t size;
  std::vector<std::string> released = {};
};

// Runs slot 20 of each class on an object whose words are distinct and whose table word is a
// derived class's, with flags 0, 1 and words with other bits beside bit 0: each puts its class's
// table back, releases what it holds, runs the base's destructor once on the object, frees the
// storage only when bit 0 asks, answers the object and leaves its other words alone. `freed`
// is the fixture's record of the blocks operator delete was given.
inline void ExpectDeletingDestructors(testing_guest::GuestTest& t, const std::vector<DeletingDestructorCase>& cases,
                                      std::vector<uint32_t>& freed) {
  auto events = std::make_shared<std::vector<std::string>>();
  auto tableAtBase = std::make_shared<uint32_t>(0);
  auto object = std::make_shared<uint32_t>(0);
  const auto at = [object](uint32_t address) { return std::to_string(address - *object); };
  t.Fake<guest::Thiscall, void(uint32_t)>(kRegisteredObjectDestroy.kAddress, [=](uint32_t self) {
    events->push_back(self == *object ? "base" : "base of another");
    *tableAtBase = memory::Load32(self);
  });
  t.Fake<guest::Cdecl, uint32_t(uint32_t)>(math::kReleaseLinks.kAddress, [=](uint32_t head) {
    events->push_back("links+" + at(head));
    return 0u;
  });
  t.Fake<guest::Thiscall, void(uint32_t)>(script::kScriptRefDtorAt,
                                          [=](uint32_t self) { events->push_back("script+" + at(self)); });
  for (const DeletingDestructorCase& k : cases)
    for (const uint32_t flags : {0u, 1u, 0xFFFFFFFEu, 0x80000001u}) {
      SCOPED_TRACE(testing::Message() << "table " << std::hex << k.table << " flags " << flags);
      events->clear();
      freed.clear();
      *object = t.Alloc(k.size);
      for (uint32_t i = 4; i < k.size; i += 4) memory::Store32(*object + i, 0x6E000000u + i);
      memory::Store32(*object, 0x6EEE0000u);  // a derived class's table
      const uint32_t slot = memory::Load32(k.table + 4 * kDeletingDestructorSlot);
      EXPECT_EQ((t.Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(slot, *object, flags)), *object);
      std::vector<std::string> expected = k.released;
      expected.push_back("base");
      EXPECT_EQ(*events, expected);
      EXPECT_EQ(*tableAtBase, k.table);
      EXPECT_EQ(freed, (flags & 1) ? std::vector<uint32_t>{*object} : std::vector<uint32_t>{});
      for (uint32_t i = 4; i < k.size; i += 4) EXPECT_EQ(memory::Load32(*object + i), 0x6E000000u + i) << i;
      EXPECT_EQ(t.c.esp, testing_guest::GuestTest::kStackTop);
    }
}

}  // namespace components::image_class_testing
