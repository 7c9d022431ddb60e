#pragma once
// ArcLinkObject, a group object that links itself to an object named in its properties and,
// while enabled, draws a flickering bundle of lines between five of its model points and the
// linked object's, loops a sound, sprays particles and pushes or hurts heroes near the arc.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kArcLinkObjectVtable = 0x1C761C;

struct ArcLinkObject {
  uint8_t group[152];  // +0   GroupObject
  uint8_t enabled;     // +152
  uint8_t pad153[3];
  uint32_t linkName;   // +156 name of the object to link, 0 = none
  uint32_t linked;     // +160 ObjectHandle
  int32_t loopHandle;  // +164 -1 = none
  uint32_t loopItem;   // +168
  uint32_t unused172;  // +172

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t word, uint32_t position,
                            uint32_t properties);  // ArcLinkObject::ArcLinkObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Draw(X86Context& c, uint32_t self);
  static void SetEnabled(X86Context& c, uint32_t self, uint32_t flag);
  static void Update(X86Context& c, uint32_t self);
  static void HeroPass(X86Context& c);
};
static_assert(sizeof(ArcLinkObject) == 176 && offsetof(ArcLinkObject, enabled) == 152 &&
              offsetof(ArcLinkObject, linked) == 160 && offsetof(ArcLinkObject, loopItem) == 168);

}  // namespace world
