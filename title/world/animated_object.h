#pragma once
// AnimatedObject, a world object that shows one model of a resource pack and plays one
// animation on it through a one-track animation player. Level entities build it from their
// definition; character classes build it from a pack and item names and keep it as a prop.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kAnimatedObjectVtable = 0x1C71EC;
inline constexpr uint32_t kAnimatedObjectPackNameSize = 32;

struct AnimatedObject {
  WorldObject base;                            // +0
  uint32_t handle;                             // +248 ObjectHandle
  char packName[kAnimatedObjectPackNameSize];  // +252
  uint32_t playerPose;                         // +284 the one-track AnimationPlayer starts here
  uint8_t trackCount;                          // +288
  uint8_t trackCapacity;                       // +289
  uint16_t flagSummary;                        // +290
  uint32_t item;                               // +292 track 0: animation item, 0 = none
  uint32_t track4;                             // +296
  float factor1;                               // +300
  uint32_t track12;                            // +304
  float factor2;                               // +308
  uint32_t track20;                            // +312
  float time;                                  // +316
  uint16_t playFlags;                          // +320
  uint16_t track30;                            // +322
  float speed;                                 // +324
  uint8_t drawModel;                           // +328
  uint8_t drawSecondPass;                      // +329
  uint8_t paused;                              // +330
  uint8_t takesDamage;                         // +331
  uint8_t activateByDistance;                  // +332
  uint8_t pad333;
  uint16_t lastResult;                         // +334

  // AnimatedObject::AnimatedObject, from a pack and its item names.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t pack, uint32_t modelItem, uint32_t secondItem,
                            uint32_t animation, float x, float y, float z);
  // The fifth word goes to the world-object base unchanged.
  static uint32_t ConstructFromDefinition(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                          uint32_t word5);
  static void Destroy(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void PlayAnimation(X86Context& c, uint32_t self, uint32_t animation, uint32_t flags);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t IsHandleTarget(X86Context& c, uint32_t self, uint32_t object);
};
static_assert(sizeof(AnimatedObject) == 336 && offsetof(AnimatedObject, handle) == 248 &&
              offsetof(AnimatedObject, packName) == 252 && offsetof(AnimatedObject, playerPose) == 284 &&
              offsetof(AnimatedObject, trackCount) == 288 && offsetof(AnimatedObject, item) == 292 &&
              offsetof(AnimatedObject, factor1) == 300 && offsetof(AnimatedObject, factor2) == 308 &&
              offsetof(AnimatedObject, time) == 316 && offsetof(AnimatedObject, playFlags) == 320 &&
              offsetof(AnimatedObject, speed) == 324 && offsetof(AnimatedObject, drawModel) == 328 &&
              offsetof(AnimatedObject, paused) == 330 && offsetof(AnimatedObject, activateByDistance) == 332 &&
              offsetof(AnimatedObject, lastResult) == 334);

}  // namespace world
