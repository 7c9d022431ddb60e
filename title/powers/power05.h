#pragma once
// Power 5: a glowing line that reaches from the hero's hand along its facing, seizes the first
// object it meets, knocks it back once and damages it while the button is held.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power05Instance {
  PowerInstance base;       // +0
  int32_t lineStartTick;    // +48
  uint32_t target;          // +52, ObjectHandle
  uint8_t particles[56];    // +56, ParticleGroupRef (+60 the group handle)
  int32_t heldSound;        // +112, -1 none
  uint8_t started;          // +116
  uint8_t pad117[3];
  int32_t heldUpdates;      // +120
  int32_t freeUpdates;      // +124
  int32_t extensionStep;    // +128, -9 at construction
  math::Vec3f hand;         // +132, node 9 of the owner's model
  math::Vec3f endBase;      // +144
  float endHeight;          // +156
  float extension;          // +160, 0..1
  float heldHeight;         // +164
  float freeHeight;         // +168
  float handHeight;         // +172, at construction
  float maxExtension;       // +176
  uint32_t quadNode[2];     // +180, list node of the marker quad
  uint8_t quadBytes[2];     // +188
  int16_t quadValues[3];    // +190
  uint8_t quadRest[32];     // +196
  math::Vec3f marker;       // +228
  math::Vec3f facing;       // +240
  math::Vec3f line;         // +252, from the hand to the line's end
  uint8_t knockedBack;      // +264
  uint8_t pad265[3];
  int32_t updates;          // +268

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void SetTarget(X86Context& c, uint32_t self, uint32_t object);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Draw(X86Context& c, uint32_t self);
  // The bolt's segment loop: 20 jittered segments from the hand along the visible line.
  static void DrawBolt(X86Context& c, uint32_t self, uint32_t visible, int32_t heading);
};
static_assert(sizeof(Power05Instance) == 272 && offsetof(Power05Instance, target) == 52 &&
              offsetof(Power05Instance, heldSound) == 112 && offsetof(Power05Instance, started) == 116 &&
              offsetof(Power05Instance, extensionStep) == 128 && offsetof(Power05Instance, hand) == 132 &&
              offsetof(Power05Instance, endBase) == 144 && offsetof(Power05Instance, maxExtension) == 176 &&
              offsetof(Power05Instance, quadNode) == 180 && offsetof(Power05Instance, quadValues) == 190 &&
              offsetof(Power05Instance, marker) == 228 && offsetof(Power05Instance, facing) == 240 &&
              offsetof(Power05Instance, line) == 252 && offsetof(Power05Instance, knockedBack) == 264 &&
              offsetof(Power05Instance, updates) == 268);

// The descriptor class of power 5.
struct Power05 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower05Vtable = 0x1BE268;
inline constexpr uint32_t kPower05InstanceVtable = 0x1BE2C4;
inline constexpr uint32_t kPower05Descriptor = 0x418480;

inline constexpr uint32_t kPower05ConstructAt = 0xA0A24;
inline constexpr uint32_t kPower05CreateInstanceAt = 0xA278E;
inline constexpr uint32_t kPower05InstanceConstructAt = 0xA116A;
inline constexpr uint32_t kPower05InstanceDestructAt = 0xA14B9;
inline constexpr uint32_t kPower05InstanceDeletingDestructorAt = 0xA27C0;
inline constexpr uint32_t kPower05InstanceSetTargetAt = 0xA1138;
inline constexpr uint32_t kPower05InstanceUpdateAt = 0xA1562;
inline constexpr uint32_t kPower05InstanceDrawAt = 0xA0A6C;
inline constexpr uint32_t kPower05InstanceDrawBoltAt = 0xA0E59;
inline constexpr uint32_t kPickRandomDirectionAt = 0xA09C8;
// The held-target damage step, shared with another hero's copy of this power.
inline constexpr uint32_t kDamageHeldTargetAt = 0xCB1D2;

// A random unit direction from three global draws.
uint32_t PickRandomDirection(X86Context& c, uint32_t out);

}  // namespace powers
