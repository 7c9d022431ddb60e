#pragma once
// TargetingAnimatedObject: an animated object that character code points at a target (or a
// destination point). Its sequence of animations raises it, runs a beam that fades the target
// in or out with a particle column and a trail, may call up a further object at the
// destination, and winds down again. It also hurts nearby objects of one definition.
// (Character code knows its command methods as Bind, CountLinks, Start, Seize and TargetPoint.)

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/world/animated_object.h"

namespace world {

inline constexpr uint32_t kTargetingObjectVtable = 0x1C72A4;
inline constexpr uint32_t kTargetingObjectSize = 400;

struct TargetingAnimatedObject {
  AnimatedObject base;     // +0
  uint32_t target;         // +336 ObjectHandle
  uint32_t heldA;          // +340 ObjectHandle
  uint32_t heldB;          // +344 ObjectHandle
  int32_t stateFrames;     // +348 frames in state 3
  int32_t state;           // +352 sequence state 0..5
  uint8_t running;         // +356 a command is pending
  uint8_t finished;        // +357 the beam ran out (or a stop request)
  uint8_t beamShown;       // +358
  uint8_t toDestination;   // +359 call up an object at the destination
  uint8_t commandFlag;     // +360
  uint8_t pad361;
  uint16_t beamMode;       // +362 2 rising, 1 falling, other: alpha 0
  int32_t trail;           // +364
  int32_t beamFrames;      // +368
  int32_t bendFrames;      // +372
  math::Vec3f beamStart;   // +376
  math::Vec3f destination; // +388

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t word5);  // TargetingAnimatedObject::TargetingAnimatedObject
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void SetValue(X86Context& c, uint32_t self, float value);
  static double GetValue(X86Context& c, uint32_t self);
  static uint8_t IsAnimationFlagged(uint32_t self);
  static uint32_t SetTargetRising(X86Context& c, uint32_t self, uint32_t object, uint32_t flag);   // Bind
  static int32_t CountLiveHeldObjects(X86Context& c, uint32_t self);                               // CountLinks
  static uint32_t SetTargetFading(X86Context& c, uint32_t self, uint32_t object, uint32_t flag);   // Start
  static uint32_t StartTargetSequence(X86Context& c, uint32_t self, uint32_t object, uint32_t flag);  // Seize
  static void SetDestination(X86Context& c, uint32_t self, uint32_t point, uint32_t flag);        // TargetPoint
  static void UpdateTargetBeam(X86Context& c, uint32_t self);
  static void DamageNearbyNamed(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(TargetingAnimatedObject) == kTargetingObjectSize &&
              offsetof(TargetingAnimatedObject, target) == 336 && offsetof(TargetingAnimatedObject, state) == 352 &&
              offsetof(TargetingAnimatedObject, running) == 356 && offsetof(TargetingAnimatedObject, commandFlag) == 360 &&
              offsetof(TargetingAnimatedObject, beamMode) == 362 && offsetof(TargetingAnimatedObject, trail) == 364 &&
              offsetof(TargetingAnimatedObject, bendFrames) == 372 &&
              offsetof(TargetingAnimatedObject, beamStart) == 376 && offsetof(TargetingAnimatedObject, destination) == 388);

}  // namespace world
