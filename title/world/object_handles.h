#pragma once
// Object handles: the title's weak references to game objects. A handle is one guest word,
// 0 when empty or the address of a link node whose value (+12) is the target. The word is
// itself the head of a link list holding that one node; its partner sits in the target's
// referrer list (GameObject +32), so destroying the target releases the pair and leaves
// every referring handle empty. An empty handle reads as the null game object, never as 0,
// and a handle never refers to the null game object.
//
// A handle word must hold 0 or a live node before its first set: members are built with
// math::ObjectHandle::Init or InitFrom, and emptied (set to 0) or released before their
// storage goes away.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/math/handles_and_floats.h"

namespace world {

using math::ObjectHandle;

// The object an empty handle reads as: a GameObject whose operations are harmless defaults.
inline constexpr uint32_t kNullGameObject = core::kNullGameObject;

// ObjectHandle::Get: the target, or the null game object for an empty handle.
uint32_t ObjectHandleGet(uint32_t handle);
// ObjectHandle::Set: follows a new target; the current one keeps its node, 0 or the null
// game object empties the handle.
void ObjectHandleSet(X86Context& c, uint32_t handle, uint32_t target);
// 0 for the null game object, anything else unchanged: a plain null after a handle read.
uint32_t NullToZero(uint32_t object);

// The target a handle word names, 0 when empty (a read that does not go through Get).
inline uint32_t HandleTarget(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node ? memory::Ref<core::LinkNode>(node).value : 0;
}

}  // namespace world
