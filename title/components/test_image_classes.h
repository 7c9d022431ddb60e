#pragma once
// What the image holds for a component class whose virtual table it gives, planted for tests
// (the image is not loaded there): the complete-object locator in front of the table, naming
// the class's type record in a two-class hierarchy over the component base, the component
// list's default walks (slots 0 to 4 do nothing and answer no) and AcceptsSibling (slot 5
// accepts), then the class's own slots bound with GUEST_VIRTUAL.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/component_classes.h"
#include "title/components/registered_object.h"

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

}  // namespace components::image_class_testing
