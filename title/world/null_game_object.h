#pragma once
// The null game object and the null members: what an empty handle reads as and what a class
// without a member hands out for it, so that a virtual call on either always lands. The null
// object is a GameObject with a table of its own; the null members are static one-word
// objects of the image (their table word only); the default operations answer with fixed
// values, static default objects or a zero vector.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/world/object_handles.h"

namespace world {

inline constexpr uint32_t kNullGameObjectVtable = 0x1C3D7C;
GUEST_DATA(kNullGameObjectStorage, 0x44F340, 88);

// Fourteen static members of the image, 4 bytes apart (the one at 0x1E5734 belongs to the
// shared member classes' accessor).
GUEST_IMAGE_DATA(kNullMembers, 0x1E5714, 14 * 4);
inline constexpr uint32_t kNullMemberRecord = 0x1E5728;   // what GetGlobalRecord answers
inline constexpr uint32_t kNullMemberService = 0x1E5730;  // what GetGlobalService answers

// Static default objects handed out by the default operations: an empty handle, a script
// reference record (20 bytes), the no-animation player, and two words nothing writes.
GUEST_DATA(kDefaultEmptyHandle, 0x44F9D0, 4);
GUEST_DATA(kDefaultScriptReference, 0x44F9D4, 20);
inline constexpr uint32_t kDefaultAnimationPlayer = 0x2ADB2C;
GUEST_DATA(kDefaultWordA, 0x44F9B0, 4);
GUEST_DATA(kDefaultWordB, 0x44F9E8, 4);

struct NullGameObject {
  static uint32_t Construct(X86Context& c, uint32_t self);                  // NullGameObject::NullGameObject
  static void Destroy(X86Context& c, uint32_t self);                        // ~NullGameObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);  // slot 20
};

// The null-member accessors answer their member whatever object they are asked on.
uint32_t GetGlobalService(uint32_t self);
uint32_t GetGlobalRecord(uint32_t self);

}  // namespace world
